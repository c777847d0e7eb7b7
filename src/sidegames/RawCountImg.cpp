// The demonstration's render texture, made once when the picture first comes up.
#include "sidegames/RawCountImg.h"

void RawCountImg::Start() {
    if (!rawImage) rawImage = GetComponent<RawImage>();
    texture = std::make_shared<RenderTexture>(kWidth, kHeight, kDepthBits);
    texture->name = "RawCountImg";
    if (rawImage) rawImage->texture = texture;
    if (Camera* c = cam.get()) {
        c->targetTexture = texture;
        c->clearFlags = CameraClearFlags::SolidColor;
        // Only alpha is overwritten, so the colour chosen in the scene stays; without a camera the
        // image still gets its texture, but nothing here draws into it.
        c->backgroundColor.a = 0.0f;
    }
}

void RawCountImg::Reflect(TypeBuilder<RawCountImg>& t) {
    // Both sizes read 0 until Start has made the texture.
    t.Property("width", [](RawCountImg* r) {
         return r->texture ? r->texture->width() : 0;
     }).Property("height", [](RawCountImg* r) { return r->texture ? r->texture->height() : 0; });
}

REGISTER_TYPE(RawCountImg);
