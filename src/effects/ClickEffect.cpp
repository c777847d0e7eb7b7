// The tap effect: expire old copies first, then one new copy per touch that began this frame.
#include "effects/ClickEffect.h"

#include <charconv>
#include <cstdlib>

#include "platform/application.h"
#include "platform/input.h"
#include "platform/log.h"
#include "platform/time.h"

// Shows a short effect at each new touch or left click by moving copies of a sample between two
// lists. Update sends expired copies from activatedFXList to pool, then PlayFX takes one back or
// clones the sample. Expiry runs first, so a copy that ends in this frame can serve a tap in the
// same frame. The start time is kept as text in the copy's name, so an active copy must not be
// renamed.
void ClickEffect::Awake() {
    if (!fxSample) {
        Log::Error("没有找到屏幕特效");
        SetEnabled(false);
        return;
    }
    fxSample->SetActive(false);
    pool.reserve(kCapacity);
    activatedFXList.reserve(kCapacity);
}

void ClickEffect::Update() {
    if (!fxSample) return;
    const double now = Time::time();
    // Runs backwards, so erasing an entry does not shift those still to be checked.
    for (std::size_t i = activatedFXList.size(); i-- > 0;) {
        GameObject* fx = activatedFXList[i].get();
        if (!fx) {  // destroyed from outside: forget it
            activatedFXList.erase(activatedFXList.begin() + static_cast<long>(i));
            continue;
        }
        const double start = std::strtod(fx->name.c_str(), nullptr);
        if (now - start > fxLifeTime) {
            fx->SetActive(false);
            // Must come before the erase, which overwrites or destroys this entry.
            pool.push_back(activatedFXList[i]);
            activatedFXList.erase(activatedFXList.begin() + static_cast<long>(i));
        }
    }

    if (Application::isMobilePlatform()) {
        const int n = Input::touchCount();
        for (int i = 0; i < n; ++i) {
            const Touch touch = Input::GetTouch(i);
            // Began lasts one frame, so a held finger makes one effect.
            if (touch.phase == TouchPhase::Began) PlayFX(touch.position);
        }
    } else if (Input::GetMouseButtonDown(0)) {
        PlayFX(Input::mousePosition());
    }
}

void ClickEffect::PlayFX(Vector2 screenPoint) {
    if (!fxSample || !fxContainer) return;
    GameObject* fx = nullptr;
    while (!fx && !pool.empty()) {  // skip copies destroyed from outside
        fx = pool.back().get();
        pool.pop_back();
    }
    if (!fx) {
        fx = Instantiate(fxSample.get());
        fx->name.reserve(32);  // the start time's text, written again at every reuse
    }

    char buf[32];
    // Writes the shortest text that reads back as the same double. No terminating zero is added,
    // so the end comes from res.ptr.
    const auto res = std::to_chars(buf, buf + sizeof buf, Time::time());
    fx->name.assign(buf, res.ptr);
    activatedFXList.emplace_back(fx);

    Vector2 local{};
    RectTransformUtility::ScreenPointToLocalPointInRectangle(fxContainer.get(), screenPoint,
                                                             fxRenderCamera.get(), local);
    fx->transform()->SetParent(fxContainer.get(), false);
    if (auto* rt = dynamic_cast<RectTransform*>(fx->transform())) rt->SetAnchoredPosition({local.x, local.y});
    fx->SetActive(true);
}

void ClickEffect::Reflect(TypeBuilder<ClickEffect>& t) {
    t.Field("fxSample", &ClickEffect::fxSample)
        .Field("fxLifeTime", &ClickEffect::fxLifeTime)
        .Field("fxContainer", &ClickEffect::fxContainer)
        .Method("PlayFX", &ClickEffect::PlayFX);
}
REGISTER_TYPE(ClickEffect);
