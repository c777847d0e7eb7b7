#include "scenes/slice_entry.h"

#include "platform/scene.h"
#include "platform/ui.h"

namespace slice_entry {

void AddButton(RectTransform* uiRoot) {
    if (!uiRoot) return;
    Button* button =
        UI::CreateButton("SliceGame", uiRoot, {150, 110}, "SLICE", Color{0.55f, 0.32f, 0.85f, 0.92f});
    if (Image* image = button->image()) {
        image->sprite = UI::RoundedSprite(Color::white(), 30);
        image->type = Image::Type::Sliced;
    }
    RectTransform* rect = UI::RectOf(button);
    rect->SetAnchors({1, 1}, {1, 1});
    rect->SetAnchoredPosition({-100, -285});
    if (Text* label = button->GetComponentInChildren<Text>()) {
        label->color = Color::white();
        label->fontSize = 34;
    }
    button->onClick.AddListener([] { SceneManager::LoadScene("Slice"); });
}

}  // namespace slice_entry
