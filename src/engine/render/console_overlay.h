// The in-game console overlay: a panel over the top of the screen that runs the automation
// command language, with scrollback and a history of entered lines. The window opens it with F1
// (or a two-finger long press) and routes keys and typed text to it while it is open; the
// renderer draws it last. Engine-private.
#pragma once
#include <string>
#include <vector>

#include "platform/input.h"

struct UIVertex;

namespace engine::overlay {

bool Visible();
void SetVisible(bool visible);
void Toggle();

// Keys while open: Return runs the line, Backspace deletes, Up/Down walk the history,
// PageUp/PageDown scroll, Escape closes. True when the overlay took the key.
bool OnKey(KeyCode key);
void OnText(const std::string& utf8);

// Runs one line as if typed and entered (echoed into the scrollback with its result).
void Submit(const std::string& line);

const std::string& InputLine();
const std::vector<std::string>& Scrollback();

// Triangles of the panel and its text in screen pixels (origin bottom-left), untextured.
void BuildVertices(int width, int height, std::vector<UIVertex>& out);

}  // namespace engine::overlay
