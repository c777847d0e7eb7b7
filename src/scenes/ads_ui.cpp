// The rewarded-video manager and the toast of a level scene.
#include "scenes/ads_ui.h"

#include "ads/Tip.h"
#include "ads/UpBtnsAdManager.h"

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

    // Under the money bar, clear of the offer panels' texts and of the seal grid.
    Image* pill = UI::CreateImage("Tip", rootRect, {600, 110}, Color{0.08f, 0.09f, 0.12f, 0.9f},
                                  UI::RoundedSprite(Color::white(), 60));
    pill->type = Image::Type::Sliced;
    pill->raycastTarget = false;
    UI::RectOf(pill)->SetAnchors({0.5f, 1}, {0.5f, 1});
    UI::RectOf(pill)->SetAnchoredPosition({0, -300});
    Text* text = UI::CreateLabel("Text", pill->transform(), {580, 100}, {0, 0}, "", 48, Color::white());
    auto* show = pill->gameObject()->AddComponent<TipShow>();
    show->group = pill->gameObject()->AddComponent<CanvasGroup>();
    show->group->blocksRaycasts = false;
    pill->gameObject()->SetActive(false);
    tip->text = text;
    tip->tipobj = pill->gameObject();
}

}  // namespace ads_ui
