// The count-money demonstration's picture: at start-up (after the scene has set the fields) a
// 1250 x 1000 colour texture with a 32-bit depth buffer that the demonstration camera renders
// into and the panel's raw image shows. The camera clears to its background colour at alpha 0,
// so the panel shows through around the hands.
#pragma once
#include <memory>

#include "platform/camera.h"
#include "platform/engine.h"
#include "platform/ui.h"

class RawCountImg : public Component {
    COMPONENT(RawCountImg)
public:
    static constexpr int kWidth = 1250, kHeight = 1000, kDepthBits = 32;

    Ref<RawImage> rawImage;  // this object's raw image when not set
    Ref<Camera> cam;         // the demonstration camera
    std::shared_ptr<RenderTexture> texture;

    void Start() override;
    static void Reflect(TypeBuilder<RawCountImg>& t);
};
