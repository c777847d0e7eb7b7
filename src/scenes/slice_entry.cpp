/*
 * Attaches the button to the given root and lets a click switch scenes by name; a null root leaves
 * the interface unchanged.
 */
#include "scenes/slice_entry.h"

#include "effects/ScreenFit.h"
#include "effects/ui_style.h"
#include "platform/scene.h"
#include "platform/ui.h"

namespace slice_entry {

void AddButton(RectTransform* uiRoot) {
    if (!uiRoot) return;
    Button* button =
        ui_style::MakeButton("SliceGame", uiRoot, {150, 110}, ui_style::Tone::action, "SLICE", 34);
    RectTransform* rect = UI::RectOf(button);
    rect->SetAnchors({1, 1}, {1, 1});
    // Measured from the top right corner, so negative values move inwards.
    rect->SetAnchoredPosition({-95, -250});
    button->gameObject()->AddComponent<SafeAreaShift>()->top = true;
    button->onClick.AddListener([] { SceneManager::LoadScene("Slice"); });
}

}  // namespace slice_entry
