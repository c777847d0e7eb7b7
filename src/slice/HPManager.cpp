/*
 * Keeps the level's progress and moves it into saved xp on request. PostReset computes the
 * maximum, cuts add through AddProgress, and RequestHpFill starts Pour, which raises HpFilled when
 * done. The progress values are static, so they are read without an instance.
 */
#include "slice/HPManager.h"

#include <algorithm>
#include <cstdlib>

#include "slice/LevelsManager.h"

namespace Carvelon {

using TemplateKit::Events;

void HPManager::Awake() {
    instance = this;
    Subscribe(Events::PostReset, [this] {
        StopAllCoroutines();
        // A stopped Pour can't clear the flag itself, and later fill requests would be ignored.
        pouring = false;
        currentProgress = 0;
        maxProgress =
            (LevelsManager::instance ? LevelsManager::instance->ObjectCount() : 0) * XpForSlicedObject;
        Events::ProgressChanged.Invoke();
    });
    Subscribe(Events::RequestHpFill, [this] {
        if (!pouring) StartCoroutine(Pour());
    });
}

void HPManager::Destroyed() {
    if (instance == this) instance = nullptr;
}

int HPManager::ProgressFor(int left, int right) {
    // Multiplies before dividing to keep integer precision: 30/70 gives 50 * 60 / 100 = 30, and
    // 100/0 gives 0.
    return XpForSlicedObject * (100 - std::abs(left - right)) / 100;
}

void HPManager::AddProgress(int amount) {
    currentProgress += amount;
    Events::ProgressChanged.Invoke();
}

// Over one second the level's progress moves into xp; a half-second pause on either side.
Co HPManager::Pour() {
    pouring = true;
    const int p = currentProgress;
    const int h = Prefs::GetInt(XpKey, 0);
    co_await WaitForSeconds(0.5f);
    float elapsed = 0.0f, v = 0.0f;
    while (v < 1.0f) {
        co_await NextFrame();
        elapsed += Time::deltaTime();
        v = std::min(elapsed / 1.0f, 1.0f);
        // Worked out from the start values, not added up, so rounding can't lose points: with p =
        // 80 and h = 100, halfway shows 40 left and 140 xp, and v = 1 moves the rest.
        const int m = static_cast<int>(v * static_cast<float>(p));
        currentProgress = p - m;
        Events::ProgressChanged.Invoke();
        Prefs::SetInt(XpKey, h + m);
        Events::HpChanged.Invoke();
    }
    co_await WaitForSeconds(0.5f);
    pouring = false;
    Events::HpFilled.Invoke();
}

void HPManager::Reflect(TypeBuilder<HPManager>& t) {
    t.Field("pouring", &HPManager::pouring)
        .Property("currentProgress", [](HPManager*) { return HPManager::currentProgress; })
        .Property("maxProgress", [](HPManager*) { return HPManager::maxProgress; })
        .Method("AddProgress", &HPManager::AddProgress)
        .Static("ProgressFor", &HPManager::ProgressFor);
}

REGISTER_TYPE(HPManager);

}  // namespace Carvelon
