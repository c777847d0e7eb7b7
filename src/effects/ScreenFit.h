// Fitting the level to the screen's shape:
// - SafeAreaShift moves an interface element anchored to the top or bottom edge by the safe
//   area's inset there (tall phones), whenever the screen size changes.
// - ViewFit widens a camera's vertical field of view on screens narrower than the reference
//   shape, so the line keeps its width and the taller screen gains room above and below it.
// - ScreenShake jolts its camera for a moment after everything else has placed it (merges,
//   level advance); the camera's own placement is untouched, so the next frame starts clean.
#pragma once
#include <cstdint>

#include "platform/camera.h"
#include "platform/engine.h"
#include "platform/graphics.h"
#include "platform/ui.h"

class SafeAreaShift : public Component {
    COMPONENT(SafeAreaShift)
public:
    bool top = false;  // anchored to the top edge (else the bottom)

    void OnEnable() override { Apply(); }  // an element shown later is in place at once
    void Update() override { Apply(); }
    static void Reflect(TypeBuilder<SafeAreaShift>& t);

private:
    void Apply();
    int width_ = -1, height_ = -1;
    float applied_ = 0;
};

class ViewFit : public Component {
    COMPONENT(ViewFit)
public:
    float referenceAspect = 9.0f / 16.0f;  // width / height the field of view was chosen for
    float referenceFov = 50.0f;            // vertical degrees at that shape

    void LateUpdate() override;
    static void Reflect(TypeBuilder<ViewFit>& t);
};

class ScreenShake : public Component {
    COMPONENT(ScreenShake)
public:
    static inline ScreenShake* instance = nullptr;

    // Starts (or strengthens) a shake of `strength` world units fading over `seconds` of real time.
    void Shake(float strength = 0.08f, float seconds = 0.3f);
    float remaining() const { return left_; }
    // The next shake component to start (the next scene's camera) shakes once: a level advance.
    static void ShakeOnArrival();

    void Awake() override;
    void Start() override;
    void OnDestroy() override;
    void LateUpdate() override;
    static void Reflect(TypeBuilder<ScreenShake>& t);

private:
    float strength_ = 0, duration_ = 0, left_ = 0;
    Vector3 jolt_{}, written_{};
    bool joltApplied_ = false;
    std::uint32_t seed_ = 0x2545f491u;
};

// Scrolls a belt's texture with what rides on it: each frame the followed transform's movement
// along the belt's length moves the material's texture offset by as many tiles, so the ribs
// travel with the paper and stand still when the line stops. Jumps (a transform put back) are
// not scrolled.
class BeltScroll : public Component {
    COMPONENT(BeltScroll)
public:
    Ref<Transform> follow;     // moves with the belt's load
    float tileLength = 0.25f;  // world units per texture repeat along the belt
    float offset() const { return offset_; }

    void Start() override;
    void LateUpdate() override;
    static void Reflect(TypeBuilder<BeltScroll>& t);

private:
    Vector3 last_{};
    bool started_ = false;
    float offset_ = 0;
};
