// The note-value bar: its window on the ladder, the strip's redraw with the grown slot, fill and
// check marks, the flying note of a new record and the two stars of level 1.
#include "meta/UnlockBar.h"

#include <algorithm>

#include "effects/EffectManagerFly.h"
#include "line/DollorSpawnMove.h"
#include "line/LevelRules.h"
#include "line/PrintMachine.h"
#include "platform/application.h"
#include "platform/camera.h"
#include "platform/tween.h"
#include "platform/ui_tween.h"
#include "shell/SdkInit.h"
#include "wallet/KeyRegistry.h"

namespace {

// Shows a level's stored highest note value as a five-slot window on the value ladder. Start sets
// up the waiting stars and draws the strip; a record from the seal machine enters 刷新进度条和界面, which
// picks the target slot and launches the flying note, handing the bar itself to the effect.
// RealAnims sets pictures, scales, fill and marks, and starts the star flights, which stored flags
// hold to one each. Awake must run first, because reading the highest value needs levelMark.
constexpr const char* kStarPath = "Others/FlyStar";

void Show(const Ref<GameObject>& go, bool on) {
    if (go) go->SetActive(on);
}

// A screen pixel as a world point of the interface that `under` belongs to.
Vector3 ScreenToInterface(Vector2 screen, Transform* under) {
    auto* rect = dynamic_cast<RectTransform*>(under);
    Canvas* canvas = rect ? rect->rootCanvas() : nullptr;
    // Without a root canvas there is nothing to convert with, so the pixel itself comes back at
    // depth 0.
    if (!canvas) return {screen.x, screen.y, 0.0f};
    const Vector2 local = canvas->ScreenToCanvas(screen);
    return canvas->transform()->TransformPoint({local.x, local.y, 0.0f});
}

}  // namespace

void UnlockBar::Awake() {
    instance = this;
    // The stored level is forced into 1 ... kLevels before the rules and the key mark are looked
    // up with it.
    level = std::clamp(Prefs::GetInt(keys::Level_map, 1), 1, LevelRules::kLevels);
    levelMark = keys::LevelMark(level);
}

void UnlockBar::OnDestroy() {
    // Only the registered bar clears the pointer, so destroying an older bar leaves a newer one
    // reachable.
    if (instance == this) instance = nullptr;
}

void UnlockBar::Start() {
    if (PrintMachine::instance)
        PrintMachine::instance->recordReached.Add(
            this, [this](Transform* from, int v) { 刷新进度条和界面(from, v); });
    const int m = 获取当前最大面值();
    Show(flyStar2, false);
    Show(flyStar, level == 1 && SideModes() != 0 && m <= 9);
    // The second star can only fly on level 1, so it waits only there.
    if (level == 1 && m >= 20 && m < 50 && SideModes() == 1) Show(flyStar2, true);
    RealAnims();
}

int UnlockBar::SideModes() { return SdkInit::instance ? SdkInit::instance->IfHaveSpecialMode : 1; }

int UnlockBar::获取当前最大面值() const {
    return Prefs::GetInt(keys::MarkedKey(keys::MaxCashValue, levelMark));
}

int UnlockBar::Window() const { return LevelRules::For(level).UnlockWindowFor(获取当前最大面值()); }

int UnlockBar::根据面值获取index(int value) { return PrintMachine::通过钱面值获取index(value); }

std::string UnlockBar::PicturePath(int level, int value) {
    return "Unlocks/Level_" + std::to_string(level) + "/u_" + std::to_string(value);
}

void UnlockBar::RealAnims() {
    const int m = 获取当前最大面值();
    const int w = Window();
    if (level == 1) {
        if (m <= 9 && SideModes() != 0) Show(flyStar, true);
        if (m >= 20 && m <= 49 && SideModes() != 0) Show(flyStar2, true);
    }
    // A ladder or a strip too short for the window ends the redraw.
    if (w + kSlots > static_cast<int>(std::min(所有面值.size(), 所有面值Index.size())) ||
        images.size() < static_cast<std::size_t>(kSlots))
        return;
    for (int i = 0; i < kSlots; ++i) {
        Image* image = images[static_cast<std::size_t>(i)].get();
        if (!image) return;
        const auto entry = static_cast<std::size_t>(w + i);
        image->sprite = 所有面值[entry];
        Transform* slot = image->transform()->parent();
        // An earlier scale tween is stopped first, or two tweens would drive the same slot when
        // redraws follow closely.
        if (slot) Tween::Kill(slot);
        if (所有面值Index[entry] == m) {
            if (slot) Tween::Scale(slot, 1.08f, 0.2f);
            if (fillImg) {
                Tween::Kill(fillImg.get());
                // Slot 0 gives an empty bar, slot 2 gives 0.5 and slot 4 gives 1. If no slot holds
                // the highest value, the fill and the marks stay as they were.
                Tween::FillAmount(fillImg.get(), static_cast<float>(i) * 0.25f, 0.2f);
            }
            更新对号(i);
        } else if (slot) {
            Tween::Scale(slot, 0.85f, 0.2f);
        }
        // These checks run once per slot, up to five times a redraw; the flags they store keep the
        // later passes from launching the star again.
        if (w == 0) FirstStarCheck(m);
        if (w == 4 && m >= 11 && m <= 100) SecondStarCheck(m);
    }
}

void UnlockBar::更新对号(int i) {
    // Marks up to and including i are shown and the rest hidden: i = 2 shows marks 0, 1 and 2.
    for (std::size_t k = 0; k < rightMarks.size(); ++k) Show(rightMarks[k], static_cast<int>(k) <= i);
}

void UnlockBar::FirstStarCheck(int m) {
    if (m != 10 || level != 1 || Prefs::GetInt(keys::flyanioms) != 0) return;
    // The flag is stored before the flight starts, so the next pass of the loop in RealAnims
    // already finds it set.
    Prefs::SetInt(keys::flyanioms, 1);
    if (SideModes() != 1) return;
    Show(flyStar, false);
    FlyStar(false);
}

void UnlockBar::SecondStarCheck(int m) {
    if (m != 50 || level != 1 || Prefs::GetInt(keys::flyanioms50) != 0) return;
    // As with the first star, storing comes before flying. Only a highest value of exactly 50 gets
    // this far.
    Prefs::SetInt(keys::flyanioms50, 1);
    if (SideModes() != 1) return;
    Show(flyStar2, false);
    FlyStar(true);
}

void UnlockBar::FlyStar(bool second) {
    GameObject* star = (second ? flyStar2 : flyStar).get();
    Transform* to = (second ? endpos2 : endpos).get();
    // Checked before the line is told, so the line is not made to wait for a star that never takes
    // off.
    if (!star || !to || !parenttrans) {
        Log::Warning("UnlockBar: a star has nowhere to fly");
        return;
    }
    // The line holds its cup button still until the star has landed on it.
    TellLineStarFlies();
    EffectManagerFly* fx = EffectManagerFly::Instance();
    const Vector3 from = star->transform()->position();
    if (second)
        fx->ShowAwardEffectGoldStar2(from, to->position(), parenttrans.get(), kStarPath, -1, 1);
    else
        fx->ShowAwardEffectGoldStar(from, to->position(), parenttrans.get(), kStarPath, -1, 1);
}

void UnlockBar::TellLineStarFlies() {
    if (DollorSpawnMove::instance) DollorSpawnMove::instance->星星动画解锁();
}

void UnlockBar::ShowPictures(int w) {
    for (int i = 0; i < kSlots && static_cast<std::size_t>(i) < images.size(); ++i) {
        const auto entry = static_cast<std::size_t>(w + i);
        // Unlike RealAnims, a ladder that ends inside the window still gets its leading slots
        // filled.
        if (entry >= 所有面值.size() || !images[static_cast<std::size_t>(i)]) return;
        images[static_cast<std::size_t>(i)]->sprite = 所有面值[entry];
    }
}

void UnlockBar::刷新进度条和界面(Transform* from, int value) {
    // The highest value is read from storage, not taken from `value`, so the new record must be
    // stored before this call. `value` only chooses the flying picture.
    const int m = 获取当前最大面值();
    const int w = Window();
    // The flight starts from the middle of the screen unless both a source object and a main
    // camera exist.
    Vector2 start{static_cast<float>(Screen::width()) * 0.5f, static_cast<float>(Screen::height()) * 0.5f};
    if (from)
        if (const Camera* cam = Camera::main()) {
            const Vector3 p = cam->WorldToScreenPoint(from->position());
            start = {p.x, p.y};
        }
    int slot = 0;
    for (int i = 0; i < kSlots; ++i) {
        const auto entry = static_cast<std::size_t>(w + i);
        // The note aims at the slot whose ladder value equals the stored highest; with no match it
        // goes to slot 0.
        if (entry < 所有面值Index.size() && 所有面值Index[entry] == m) slot = i;
    }
    // A window past the start of the ladder gets its pictures before the note leaves, so the
    // target slot already belongs to the new window. At the start of the ladder, the conditions of
    // the first star's flight are tested here too, so the line is told before that star leaves.
    if (w > 0)
        ShowPictures(w);
    else if (m == 10 && level == 1 && Prefs::GetInt(keys::flyanioms) == 0 && SideModes() == 1)
        TellLineStarFlies();
    if (images.size() <= static_cast<std::size_t>(slot) || !images[static_cast<std::size_t>(slot)]) return;
    Transform* parent = parenttrans ? parenttrans.get() : transform();
    EffectManagerFly::Instance()->ShowAwardEffectGoldUnlock(
        this, ScreenToInterface(start, parent),
        images[static_cast<std::size_t>(slot)]->transform()->position(), parent, PicturePath(level, value),
        -1, 1);
}

void UnlockBar::RefreshFromPath(const std::string& path, int value) {
    GameObject* go = GameObject::Find(path);
    // A path that finds no object passes null, which selects the screen's middle.
    刷新进度条和界面(go ? go->transform() : nullptr, value);
}

void UnlockBar::Reflect(TypeBuilder<UnlockBar>& t) {
    t.Field("level", &UnlockBar::level)
        .Field("levelMark", &UnlockBar::levelMark)
        .Field("flyStar", &UnlockBar::flyStar)
        .Field("flyStar2", &UnlockBar::flyStar2)
        .Field("rightMarks", &UnlockBar::rightMarks)
        .Field("所有面值Index", &UnlockBar::所有面值Index)
        .Property("window", [](UnlockBar* b) { return b->Window(); })
        .Property("fill", [](UnlockBar* b) { return b->fillImg ? b->fillImg->fillAmount : 0.0f; })
        .Method("RealAnims", &UnlockBar::RealAnims)
        .Method("更新对号", &UnlockBar::更新对号)
        .Method("获取当前最大面值", &UnlockBar::获取当前最大面值)
        // "刷新进度条和界面 PATH VALUE": from the object at PATH (the screen's middle without one).
        .Method("刷新进度条和界面", &UnlockBar::RefreshFromPath)
        .Static("根据面值获取index", &UnlockBar::根据面值获取index);
}

REGISTER_TYPE(UnlockBar);
