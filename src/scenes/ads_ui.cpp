// The rewarded-video manager and the toast of a level scene.
#include "scenes/ads_ui.h"

#include "ads/Tip.h"
#include "ads/UpBtnsAdManager.h"
#include "effects/ui_style.h"

namespace ads_ui {

UpBtnsAdManager* AddManager(GameObject* managers) {
    return managers ? managers->AddComponent<UpBtnsAdManager>() : nullptr;
}

void BuildToast(RectTransform* uiRoot) {
    if (!uiRoot) return;
    GameObject* root = GameObject::CreateWith<RectTransform>("Toast", uiRoot);
    auto* rootRect = UI::RectOf(root->transform());
    rootRect->Stretch();
    auto* tip = root->AddComponent<Tip>();

    // Over the machine between the tap hint and the seal grid, which stay where they are on taller
    // screens relative to the middle: clear of every control, the note-value bar and the seals.
    Image* pill =
        ui_style::Rounded("Tip", rootRect, {600, 110}, {0, 90}, Color{0.08f, 0.09f, 0.12f, 0.9f}, 60);
    Text* text = UI::CreateLabel("Text", pill->transform(), {580, 100}, {0, 0}, "", 48, Color::white());
    auto* show = pill->gameObject()->AddComponent<TipShow>();
    show->group = pill->gameObject()->AddComponent<CanvasGroup>();
    show->group->blocksRaycasts = false;
    pill->gameObject()->SetActive(false);
    tip->text = text;
    tip->tipobj = pill->gameObject();
}

}  // namespace ads_ui
