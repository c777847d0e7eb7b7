// Adapts an interface canvas to wide screens: below a height / width of 1.48 the scaler's
// reference resolution becomes the screen's own size; taller screens keep the scene's setting.
#pragma once
#include "platform/engine.h"
#include "platform/ui.h"

class AutoCanvasScale : public Component {
    COMPONENT(AutoCanvasScale)
public:
    Ref<CanvasScaler> canvasScaler;

    void Start() override;
    static void Reflect(TypeBuilder<AutoCanvasScale>& t);
};
