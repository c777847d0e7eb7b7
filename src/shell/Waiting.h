// The floating value label: a pooled text that shows "$" + value over a note for one second,
// following the note's point on the screen and drifting upwards.
#pragma once
#include <string>

#include "framework/core/ISpawnable.h"
#include "platform/camera.h"
#include "platform/engine.h"
#include "platform/ui.h"

class Waiting : public Component, public Tarnwick::ISpawnable {
    COMPONENT(Waiting)
public:
    Ref<Text> label;
    Ref<Transform> target;
    Vector3 offset{};
    Vector3 jitter{};
    float age = 0;
    float lifetime = 1.0f;
    float rise = 80.0f;  // canvas units over the lifetime

    // Starts the label over `follow`: text "$" + text, with a random jitter of up to 0.2 on x and y,
    // placed through `view` (the main camera when null).
    void Show(Transform* follow, const std::string& text, Vector3 withOffset, bool withJitter,
              Camera* view = nullptr);
    void LateUpdate() override;
    void OnSpawn() override { age = 0; }
    void OnKill() override { target = nullptr; }
    static void Reflect(TypeBuilder<Waiting>& t);

private:
    void Place();

    // Found once per label shown: the camera it follows the note with and its root canvas.
    Ref<Camera> camera_;
    Ref<Canvas> canvas_;
    bool onCanvas_ = false;  // the label's transform is a RectTransform
};
