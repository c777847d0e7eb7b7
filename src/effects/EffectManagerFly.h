// Reward icons flying to their counters: a burst of banknotes, gems or stars springs out of the
// place that paid, scatters, and flies to the counter (or to the unlock bar). Purely visual: the
// caller credits the wallet itself. Never placed in a scene: the first read of Instance() makes
// it on its own object ("EffectManager") that survives scene loads.
//
// Each call places its icons at once under the given parent and one timeline on real time, so
// the icons fly even while the game is paused through the time scale (their scale animation runs
// on game time and waits). Landed banknotes and gems wait hidden under the manager for the next
// burst of their kind, so a burst makes icons only when more fly at once than ever before. The callback, when
// given, runs once, after the last icon has landed. Nothing happens (no icons, no callback) without a main
// camera or a "UIRoot"-tagged canvas.
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "platform/engine.h"

class EffectManagerFly : public Component {
    COMPONENT(EffectManagerFly)
public:
    static inline EffectManagerFly* _instance = nullptr;
    static EffectManagerFly* Instance();

    // The printing line's star animations (DollorSpawnMove.AnimStarr / AnimStarr2) take over a
    // landed star; the line fills these in Awake and empties them in OnDestroy. Without one the
    // star is destroyed on landing.
    static inline std::function<void(GameObject*)> animStarr;
    static inline std::function<void(GameObject*)> animStarr2;

    using Done = std::function<void()>;

    // start / target: world positions of interface elements; parent: the container the icons go
    // under; siblingIndex -1 leaves the draw order alone.
    void ShowAwardEffectGold(Vector3 start, Vector3 target, Transform* parent, const std::string& path,
                             int siblingIndex, int count, Done done = {});
    void ShowAwardEffectGems(Vector3 start, Vector3 target, Transform* parent, const std::string& path,
                             int siblingIndex, int count, Done done = {});
    void ShowAwardEffectGoldStar(Vector3 start, Vector3 target, Transform* parent, const std::string& path,
                                 int siblingIndex, int count, Done done = {});
    void ShowAwardEffectGoldStar2(Vector3 start, Vector3 target, Transform* parent, const std::string& path,
                                  int siblingIndex, int count, Done done = {});
    // unlockBar: the unlock progress bar; its registered method "RealAnims" runs on each landing.
    void ShowAwardEffectGoldUnlock(Component* unlockBar, Vector3 start, Vector3 target, Transform* parent,
                                   const std::string& path, int siblingIndex, int count, Done done = {});

    // A burst of `count` icons from the middle of the screen to the interface element at
    // `targetPath` (an object path such as "UIRoot/TopBar/MoneyText"), under the "UIRoot" canvas.
    static void FlyTo(const std::string& path, const std::string& targetPath, int count);

    void OnDestroy() override;
    static void Reflect(TypeBuilder<EffectManagerFly>& t);

private:
    enum class Variant { Gold, Star, Star2, Unlock };
    // The kind of icon whose landed copies wait for reuse: its place in `idle_` (a new kind takes
    // the place of one whose icon is gone).
    int KindOf(GameObject* icon);
    // A copy of the kind's icon under `parent` with the icon's local placement, a waiting one if any.
    GameObject* TakeIcon(int kind, Transform* parent);
    // A landed copy waits hidden under the manager.
    void GiveIcon(int kind, GameObject* copy);

    struct Idle {
        Ref<GameObject> icon;
        std::vector<Ref<GameObject>> copies;
    };
    std::vector<Idle> idle_;
    void Fly(Variant variant, Component* unlockBar, Vector3 start, Vector3 target, Transform* parent,
             const std::string& path, int siblingIndex, int count, Done done);
};
