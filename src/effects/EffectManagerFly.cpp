// The fly-to-counter effect: the manager made on first use, the five variants with their scale
// animations, scatter radii, flight times and arrival actions, on one real-time timeline per call.
#include "effects/EffectManagerFly.h"
#include "framework/core/ease.h"

#include <initializer_list>
#include <utility>

#include "effects/fly_assets.h"
#include "platform/animation.h"
#include "platform/application.h"
#include "platform/camera.h"
#include "platform/tween.h"
#include "platform/ui.h"
#include "shell/MultiHaptic.h"

namespace {

// Flies copies of an icon to a target: a copy scatters to a random point near the start, travels
// on, and runs its variant's arrival action. The ShowAwardEffect calls all lead to Fly, which puts
// the moves of one call on a single timeline. Gold copies are recycled: KindOf finds the icon's
// entry in idle_, TakeIcon hands out a copy and GiveIcon stores it again on landing. Star copies
// go to a handler if one is set, and unlock copies are destroyed shortly after landing.
struct Motion {
    // Greatest distance of the scatter point from the start.
    float radius;
    // Range in seconds from which a copy's flight time is drawn.
    float flightMin, flightMax;
    float flightAt;  // flight start, times the scatter time
};

// A point drawn uniformly inside the unit sphere.
Vector3 InsideUnitSphere() {
    // Draws from the enclosing cube and rejects points outside the sphere, which keeps the spread
    // even. About half the draws pass, so the loop is short.
    while (true) {
        Vector3 p{Random::Range(-1.0f, 1.0f), Random::Range(-1.0f, 1.0f), Random::Range(-1.0f, 1.0f)};
        if (p.x * p.x + p.y * p.y + p.z * p.z <= 1.0f) return p;
    }
}

// A chain of scale steps (target, seconds) played in order on game time.
void ScaleChain(Transform* t, std::initializer_list<std::pair<float, float>> steps) {
    Tween::Sequence chain = Tween::NewSequence().SetTarget(t);
    for (auto [to, seconds] : steps) chain.Append(Tween::Scale(t, to, seconds));
}

// Runs the bar's registered arrival animation.
void RealAnims(Component* bar) {
    if (!bar) return;
    // The bar is known here only as a Component, so the method is looked up by name. A type
    // without it, or with one that takes arguments, is passed over silently.
    const TypeInfo::Method* m = bar->GetType().FindMethod("RealAnims");
    if (!m || m->arity != 0) return;
    std::string result, err;
    if (!m->call(bar, {}, result, err)) Log::Error("RealAnims failed: " + err);
}

}  // namespace

// DontDestroyOnLoad keeps the manager, and the idle copies parented to it, across scene loads. If
// it is destroyed all the same, OnDestroy clears the pointer and the next call makes a new one.
EffectManagerFly* EffectManagerFly::Instance() {
    if (!_instance) {
        GameObject* go = GameObject::Create("EffectManager");
        DontDestroyOnLoad(go);
        _instance = go->AddComponent<EffectManagerFly>();
    }
    return _instance;
}

void EffectManagerFly::OnDestroy() {
    if (_instance == this) _instance = nullptr;
}

void EffectManagerFly::ShowAwardEffectGold(Vector3 start, Vector3 target, Transform* parent,
                                           const std::string& path, int siblingIndex, int count, Done done) {
    Fly(Variant::Gold, nullptr, start, target, parent, path, siblingIndex, count, std::move(done));
}

// Flies as Gold too, with the same motion and landing. Recycled copies are kept per icon, so gems
// and gold do not mix unless they share an icon.
void EffectManagerFly::ShowAwardEffectGems(Vector3 start, Vector3 target, Transform* parent,
                                           const std::string& path, int siblingIndex, int count, Done done) {
    Fly(Variant::Gold, nullptr, start, target, parent, path, siblingIndex, count, std::move(done));
}

void EffectManagerFly::ShowAwardEffectGoldStar(Vector3 start, Vector3 target, Transform* parent,
                                               const std::string& path, int siblingIndex, int count,
                                               Done done) {
    Fly(Variant::Star, nullptr, start, target, parent, path, siblingIndex, count, std::move(done));
}

void EffectManagerFly::ShowAwardEffectGoldStar2(Vector3 start, Vector3 target, Transform* parent,
                                                const std::string& path, int siblingIndex, int count,
                                                Done done) {
    Fly(Variant::Star2, nullptr, start, target, parent, path, siblingIndex, count, std::move(done));
}

void EffectManagerFly::ShowAwardEffectGoldUnlock(Component* unlockBar, Vector3 start, Vector3 target,
                                                 Transform* parent, const std::string& path, int siblingIndex,
                                                 int count, Done done) {
    Fly(Variant::Unlock, unlockBar, start, target, parent, path, siblingIndex, count, std::move(done));
}

void EffectManagerFly::Fly(Variant variant, Component* unlockBar, Vector3 start, Vector3 target,
                           Transform* parent, const std::string& path, int siblingIndex, int count,
                           Done done) {
    // This return and the one for a missing UIRoot canvas leave `done` uncalled.
    if (!Camera::main()) return;
    GameObject* uiRoot = GameObject::FindWithTag("UIRoot");
    if (!uiRoot || !uiRoot->GetComponent<Canvas>()) return;

    fly_assets::RegisterAll();
    static constexpr Motion kGold{300, 2.0f, 3.0f, 1.4f}, kStar{150, 1.0f, 1.7f, 1.4f},
        kUnlock{100, 0.6f, 0.8f, 1.1f};
    // Star and Star2 share one motion and differ in the handler that receives the copy.
    const Motion& motion = variant == Variant::Gold ? kGold : variant == Variant::Unlock ? kUnlock : kStar;

    GameObject* icon = Resources::Load<GameObject>(path);
    // Not a reason to return: the loop below adds nothing, and `done` is still put on the
    // timeline.
    if (!icon) Log::Warning("EffectManagerFly: no icon at " + path);
    // Held as a Ref because the bar may be destroyed while copies are in the air.
    Ref<Component> bar(unlockBar);

    // -1 marks copies that are not recycled and are cloned afresh.
    const int kind = icon && variant == Variant::Gold ? KindOf(icon) : -1;
    // The moves go on while game time is paused or slowed; the scale animations do not.
    Tween::Sequence timeline = Tween::NewSequence().SetRealtime(true);
    for (int i = 0; icon && i < count; ++i) {
        GameObject* copy = kind >= 0 ? TakeIcon(kind, parent) : Instantiate(icon, parent, false);
        if (!copy) break;
        Transform* t = copy->transform();
        switch (variant) {
            case Variant::Gold:
                Tween::Scale(t, 1.0f, 1.5f);
                break;
            case Variant::Star:
            case Variant::Star2:
                ScaleChain(t, {{1.35f, 0.2f}, {1.0f, 0.15f}, {1.15f, 0.15f}, {0.95f, 0.1f}, {0.7f, 0.8f}});
                break;
            case Variant::Unlock:
                ScaleChain(t, {{1.35f, 0.2f}, {1.0f, 0.15f}, {1.15f, 0.15f}, {0.8f, 0.1f}});
                break;
        }
        // -1 leaves the copy where parenting put it among its siblings.
        if (siblingIndex != -1) t->SetSiblingIndex(siblingIndex);
        // Used twice, as the length of the scatter and as the base of the flight's start, so both
        // must take the same draw.
        float d = Random::Range(0.4f, 0.6f);
        t->SetPosition(start);
        if (auto* anim = copy->GetComponentInChildren<Animator>(true)) anim->SetTrigger("jump");
        Vector3 scatter = InsideUnitSphere() * motion.radius + start;
        // Inserted at 0 so that all copies scatter at once rather than one after another.
        timeline.Insert(0.0f, Tween::Move(t, scatter, d).SetEase(Tarnwick::EaseType::Linear));
        timeline.SetEase(Tarnwick::EaseType::SineEaseOut);
        float flight = Random::Range(motion.flightMin, motion.flightMax);
        Ref<GameObject> landed(copy);
        // Runs seconds later, so it captures Refs and values, not raw pointers to scene objects.
        auto arrive = [variant, kind, landed, bar] {
            GameObject* go = landed.get();
            // A copy destroyed in flight gives no haptic and reaches no handler.
            if (!go) return;
            switch (variant) {
                case Variant::Gold:
                    MultiHaptic::HapTic(0);
                    // The manager may be gone by the time of landing; with nowhere to store the
                    // copy, it is destroyed.
                    if (EffectManagerFly* manager = _instance)
                        manager->GiveIcon(kind, go);
                    else
                        Destroy(go);
                    break;
                case Variant::Star:
                case Variant::Star2: {
                    MultiHaptic::HapTic(0);
                    // Looked up at landing, so a handler set or replaced during the flight counts.
                    // The handler takes over the copy, which is not destroyed here.
                    auto& handOver = variant == Variant::Star ? animStarr : animStarr2;
                    if (handOver)
                        handOver(go);
                    else
                        Destroy(go);
                    break;
                }
                case Variant::Unlock:
                    RealAnims(bar.get());
                    go->SetActive(false);
                    Destroy(go, 2.0f);
                    break;
            }
        };
        // With d = 0.5 a gold copy scatters until 0.5 s, hangs until 0.7 s and lands between 2.7
        // and 3.7 s. An unlock copy leaves at 0.55 s. A factor below 1 would make the two moves
        // overlap.
        timeline.Insert(
            motion.flightAt * d,
            Tween::Move(t, target, flight).SetEase(Tarnwick::EaseType::SineEaseInOut).OnComplete(arrive));
    }
    // Appended after the loop, so it follows the slowest copy and runs once per call, not once per
    // copy.
    if (done) timeline.AppendCallback([done = std::move(done)] { done(); });
}

// Returns the icon's entry, taking over one whose icon is gone before adding another. Entries are
// reused rather than erased, because landing callbacks hold their index.
int EffectManagerFly::KindOf(GameObject* icon) {
    int free = -1;
    for (std::size_t k = 0; k < idle_.size(); ++k) {
        // The whole list is searched before a free entry is used, as the icon may sit behind the
        // first free one.
        if (idle_[k].icon.get() == icon) return static_cast<int>(k);
        if (!idle_[k].icon && free < 0) free = static_cast<int>(k);
    }
    if (free < 0) {
        free = static_cast<int>(idle_.size());
        idle_.emplace_back();
    }
    Idle& idle = idle_[static_cast<std::size_t>(free)];
    // Copies left in a reused entry were cloned from the former icon and must not appear as the
    // new one.
    for (const Ref<GameObject>& copy : idle.copies)
        if (copy) Destroy(copy.get());
    idle.copies.clear();
    idle.icon = icon;
    return free;
}

// Hands out the copy stored last, or a new clone when none is left. Null means the icon itself is
// gone, and Fly then stops adding copies.
GameObject* EffectManagerFly::TakeIcon(int kind, Transform* parent) {
    Idle& idle = idle_[static_cast<std::size_t>(kind)];
    GameObject* icon = idle.icon.get();
    if (!icon) return nullptr;
    while (!idle.copies.empty()) {
        GameObject* copy = idle.copies.back().get();
        idle.copies.pop_back();
        // Skips copies destroyed while they lay idle.
        if (!copy) continue;
        Transform* t = copy->transform();
        const Transform* from = icon->transform();
        t->SetParent(parent, false);
        // The last flight left its own position and scale, so the copy is set back to the icon's
        // values, as a new clone would have them.
        t->SetLocalPosition(from->localPosition());
        t->SetLocalRotation(from->localRotation());
        t->SetLocalScale(from->localScale());
        // GiveIcon switched the copy off; this restores the state a clone would start in.
        copy->SetActive(icon->activeSelf());
        return copy;
    }
    return Instantiate(icon, parent, false);
}

void EffectManagerFly::GiveIcon(int kind, GameObject* copy) {
    const std::size_t k = static_cast<std::size_t>(kind);
    // A kind of -1 becomes a huge index in the cast and fails the range check, so the copy is
    // destroyed instead of stored.
    if (k >= idle_.size() || !idle_[k].icon) {
        Destroy(copy);
        return;
    }
    copy->SetActive(false);
    Tween::Kill(copy->transform());  // the scale animation on game time may still run
    // Under the manager, an idle copy no longer depends on the UI parent it flew in and is not
    // destroyed with it.
    copy->transform()->SetParent(transform(), false);
    idle_[k].copies.emplace_back(copy);
}

// Flies gold-style icons from the middle of the screen to an object found by path. The target's
// position is read once, so a target that moves during the flight is not followed.
void EffectManagerFly::FlyTo(const std::string& path, const std::string& targetPath, int count) {
    GameObject* root = GameObject::FindWithTag("UIRoot");
    GameObject* target = GameObject::Find(targetPath);
    if (!root || !target) {
        Log::Warning("EffectManagerFly: no \"UIRoot\" or no " + targetPath);
        return;
    }
    Vector3 centre{static_cast<float>(Screen::width()) * 0.5f, static_cast<float>(Screen::height()) * 0.5f,
                   0.0f};
    if (Canvas* canvas = root->GetComponent<Canvas>()) {
        // The middle of a 1080 x 1920 screen is (540, 960) in pixels; it goes to canvas units and
        // then to world space, which Fly's positions use. Without a Canvas the conversion is
        // skipped, but Fly then returns early anyway.
        Vector2 local = canvas->ScreenToCanvas({centre.x, centre.y});
        centre = root->transform()->TransformPoint({local.x, local.y, 0.0f});
    }
    Instance()->ShowAwardEffectGold(centre, target->transform()->position(), root->transform(), path, -1,
                                    count);
}

void EffectManagerFly::Reflect(TypeBuilder<EffectManagerFly>& t) {
    t.Static("FlyTo", &EffectManagerFly::FlyTo);
}

REGISTER_TYPE(EffectManagerFly);
