// The save notice strip, built from interface elements on its own top-most canvas.
#include "engine/save_notice.h"

#include "engine/prefs_store.h"
#include "platform/engine.h"
#include "platform/ui.h"

namespace engine {

void ShowSaveNotice() {
    const std::string& notice = PrefsStore::Notice();
    if (notice.empty() || GameObject::Find("SaveNotice")) return;
    Canvas* canvas = UI::CreateCanvas("SaveNotice", {720, 1280}, 0.5f, 32000);
    DontDestroyOnLoad(canvas->gameObject());
    Image* strip = UI::CreateImage("Strip", canvas->transform(), {}, Color{0.62f, 0.1f, 0.08f, 0.92f});
    strip->raycastTarget = false;  // touches go through to the game
    RectTransform* rt = strip->rectTransform();
    rt->SetAnchors({0, 1}, {1, 1});
    rt->SetPivot({0.5f, 1});
    rt->SetSizeDelta({0, 56});
    rt->SetAnchoredPosition({0, 0});
    Text* text = UI::CreateText("Text", strip->transform(), {}, notice, 24, TextAnchor::MiddleCenter);
    text->color = Color::white();
    text->raycastTarget = false;
    RectTransform* tr = text->rectTransform();
    tr->SetAnchors({0, 0}, {1, 1});
    tr->SetSizeDelta({-24, 0});
    tr->SetAnchoredPosition({0, 0});
}

}  // namespace engine
