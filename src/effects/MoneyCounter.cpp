// The counting money label, its icon pop and the coin burst.
#include "effects/MoneyCounter.h"

#include <algorithm>
#include <cmath>

#include "platform/time.h"
#include "platform/tween.h"
#include "wallet/SaveManager.h"

// The counter polls the wallet in LateUpdate and compares the balance with target_, so no one has
// to report a payment. A gain restarts the count from the number on display and calls Burst, which
// only fills free coin slots; the same LateUpdate then advances both the count and the coins by
// unscaled time. A coin slot is free exactly while its life is not above zero.
int MoneyCounter::flying() const {
    int n = 0;
    for (const Coin& c : flight_) n += c.life > 0 ? 1 : 0;
    return n;
}

void MoneyCounter::Start() {
    for (auto& c : coins)
        if (c) c->gameObject()->SetActive(false);
}

void MoneyCounter::Show(std::int64_t value) {
    if (Text* t = label.get()) {
        // Written only when it reads differently: the label lays out again only then.
        std::string text = SaveManager::NumDispose(value, 2);
        if (text != t->text()) t->SetText(std::move(text));
    }
}

void MoneyCounter::LateUpdate() {
    SaveManager* wallet = SaveManager::instance;
    if (!wallet) return;
    const std::int64_t balance = wallet->MyMoney();
    const float dt = Time::unscaledDeltaTime();
    // The first balance seen is shown as it is, so loading a saved wallet neither counts up nor
    // throws coins.
    if (!started_) {
        started_ = true;
        shown_ = from_ = static_cast<double>(balance);
        target_ = balance;
        Show(balance);
    }
    if (balance != target_) {
        if (balance > target_) {
            // A gain during a running count starts from the number shown now, so the label never
            // jumps back.
            from_ = shown_;
            elapsed_ = 0;
            Burst();
        } else {
            shown_ = from_ = static_cast<double>(balance);  // spending shows at once
            elapsed_ = countSeconds;
            Show(balance);
        }
        target_ = balance;
    }
    if (shown_ != static_cast<double>(target_)) {
        elapsed_ += dt;
        const float t = countSeconds > 0 ? std::clamp(elapsed_ / countSeconds, 0.0f, 1.0f) : 1.0f;
        // Fast at first, slow at the end: from 100 to 200, half the time gives 1 - 0.125 = 0.875,
        // so the label reads 188.
        const float ease = 1 - (1 - t) * (1 - t) * (1 - t);
        shown_ =
            t >= 1 ? static_cast<double>(target_) : from_ + (static_cast<double>(target_) - from_) * ease;
        Show(static_cast<std::int64_t>(std::llround(shown_)));
    }
    // The coins: thrown out along the bar, falling under gravity, fading at the end.
    for (int i = 0; i < kCoins; ++i) {
        Coin& c = flight_[static_cast<std::size_t>(i)];
        Image* img = coins[static_cast<std::size_t>(i)].get();
        if (c.life <= 0 || !img) continue;
        c.life -= dt;
        c.velocity.y -= 1800.0f * dt;
        c.position += c.velocity * dt;
        if (c.life <= 0) {
            // The slot is free again from here, and its image stays hidden until a later burst
            // takes it.
            img->gameObject()->SetActive(false);
            continue;
        }
        UI::RectOf(img)->SetAnchoredPosition(c.position);
        img->color.a = std::clamp(c.life / 0.25f, 0.0f, 1.0f);
    }
}

void MoneyCounter::Burst() {
    if (RectTransform* i = icon.get()) {
        Tween::Kill(i, true);
        // Back to full size first, or gains in quick succession would punch from a half-finished
        // scale.
        i->SetLocalScale({1, 1, 1});
        Tween::PunchScale(i, {0.25f, 0.25f, 0}, 0.3f, 5, 0.5f);
    }
    auto next = [this] {
        seed_ = seed_ * 1664525u + 1013904223u;
        return static_cast<float>(seed_ >> 8) / 16777216.0f;  // 0 .. 1
    };
    const Vector2 from = icon ? icon->anchoredPosition() : Vector2{};
    int thrown = 0;
    // At most six coins a burst: a second gain while six are still in the air gets the four left,
    // and a third gets none.
    for (int i = 0; i < kCoins && thrown < 6; ++i) {
        Coin& c = flight_[static_cast<std::size_t>(i)];
        Image* img = coins[static_cast<std::size_t>(i)].get();
        if (c.life > 0 || !img) continue;
        // Between -35 and 50 degrees, mostly forward and up.
        const float angle = (-35.0f + 85.0f * next()) * mathf::Deg2Rad;
        const float speed = 420.0f + 320.0f * next();
        c = {from, {std::cos(angle) * speed, std::sin(angle) * speed * 0.6f}, 0.55f + 0.2f * next()};
        img->color.a = 1;
        UI::RectOf(img)->SetAnchoredPosition(from);
        img->gameObject()->SetActive(true);
        ++thrown;
    }
}

void MoneyCounter::Reflect(TypeBuilder<MoneyCounter>& t) {
    t.Field("label", &MoneyCounter::label)
        .Field("icon", &MoneyCounter::icon)
        .Field("countSeconds", &MoneyCounter::countSeconds)
        .Property("shown", [](MoneyCounter* m) { return m->shown(); })
        .Property("flying", [](MoneyCounter* m) { return m->flying(); });
}

REGISTER_TYPE(MoneyCounter);
