// The money counter the player sees: it counts up to the wallet's balance over a moment instead
// of jumping, pops its icon and throws a burst of coins from it on every gain; spending shows at
// once. The wallet's own label (`source`) keeps the exact balance and is drawn invisible. The
// coins are a fixed pool of images moved here, so a burst allocates nothing.
#pragma once
#include <array>
#include <cstdint>

#include "platform/engine.h"
#include "platform/ui.h"

class MoneyCounter : public Component {
    COMPONENT(MoneyCounter)
public:
    Ref<Text> label;             // what the player reads
    Ref<RectTransform> icon;     // pops on a gain; the coins fly from it
    float countSeconds = 0.45f;  // real time from the old to the new balance
    static constexpr int kCoins = 10;
    std::array<Ref<Image>, kCoins> coins;

    double shown() const { return shown_; }
    int flying() const;

    void Start() override;
    void LateUpdate() override;
    static void Reflect(TypeBuilder<MoneyCounter>& t);

private:
    struct Coin {
        Vector2 position, velocity;
        float life = 0;
    };
    void Burst();
    void Show(std::int64_t value);
    double shown_ = 0, from_ = 0;
    std::int64_t target_ = 0;
    float elapsed_ = 0;
    bool started_ = false;
    std::array<Coin, kCoins> flight_{};
    std::uint32_t seed_ = 0x9e3779b9u;
};
