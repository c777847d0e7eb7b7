// The wide-screen reference resolution of the loading canvas.
#include "shell/AutoCanvasScale.h"

#include "platform/application.h"

void AutoCanvasScale::Start() {
    if (!canvasScaler) canvasScaler = GetComponent<CanvasScaler>();
    // A width of zero would make the division below meaningless, so the scene's setting is kept.
    if (!canvasScaler || Screen::width() <= 0) return;
    float ratio = static_cast<float>(Screen::height()) / static_cast<float>(Screen::width());
    // A 768 x 1024 screen gives 1.33 and gets 768 x 1024 as its reference; 720 x 1280 gives 1.78
    // and is left alone.
    if (ratio < 1.48f)
        canvasScaler->referenceResolution = {static_cast<float>(Screen::width()),
                                             static_cast<float>(Screen::height())};
}

void AutoCanvasScale::Reflect(TypeBuilder<AutoCanvasScale>& t) {
    t.Property("referenceResolution", [](AutoCanvasScale* a) {
        return a->canvasScaler ? a->canvasScaler->referenceResolution : Vector2{};
    });
}

REGISTER_TYPE(AutoCanvasScale);
