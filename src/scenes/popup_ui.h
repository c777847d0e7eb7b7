// The level scenes' popup: one framework popup of type "Notice" over the whole interface (a dim
// backdrop that takes every touch, a card with title, message, icon, extra content and an
// OK / Later button row), popping in and out with its animator and ducking the music while
// shown. Popup builders of type "Notice" (the new-level notices) show on it.
#pragma once
#include "platform/ui.h"

namespace Tarnwick::UI {
class Popup;
}

namespace popup_ui {

constexpr const char* kNoticeType = "Notice";

Tarnwick::UI::Popup* BuildNotice(RectTransform* uiRoot);

}  // namespace popup_ui
