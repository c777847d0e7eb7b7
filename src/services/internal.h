// Shared innards of the local service stand-ins: the settings in force, the overlay canvas their
// panels live on, and each stand-in's reset and per-frame step (run by core.cpp's hooks).
#pragma once
#include <cstddef>
#include <string>
#include <utility>
#include <vector>

#include "platform/math.h"
#include "services/services.h"

class Button;
class GameObject;
class RectTransform;
class Text;
class Transform;

namespace services::detail {

Config& Cur();

// Appends to a history kept in memory for tests and the console, holding at most `max` entries:
// past it the oldest quarter goes at once, so a long session stays flat at little cost per entry.
template <class T>
void KeepNewest(std::vector<T>& history, T entry, std::size_t max) {
    if (history.size() >= max)
        history.erase(history.begin(), history.begin() + static_cast<long>(max / 4 + 1));
    history.push_back(std::move(entry));
}

// The persistent overlay canvas (created on first use, above every game canvas).
Transform* Overlay();
// Overlay pieces: a rectangle anchored by fractions of its parent, a label filling its parent
// rect at the given anchors, a button.
RectTransform* Panel(const std::string& name, Transform* parent, Vector2 anchorMin, Vector2 anchorMax,
                     Color color, bool rounded = false);
Text* Label(const std::string& name, Transform* parent, Vector2 anchorMin, Vector2 anchorMax,
            const std::string& text, int fontSize, Color color);
Button* PanelButton(const std::string& name, Transform* parent, Vector2 anchorMin, Vector2 anchorMax,
                    const std::string& label, Color color);

void ResetMainThread();
void ResetPublisher();
void ResetAds();
void ResetAnalytics();
void ResetReview();
void ResetClock();
void ResetHaptics();
void ShutdownHaptics();

void TickPublisher();
void TickAds();

}  // namespace services::detail
