// The gem shop: a panel with three exchanges of 20, 70 and 100 gems for cash worth 560, 2170 and
// 3400 seconds of the line's income. Each exchange's cash value is stored ("gem2cash20" ...) and
// only ever rises: a later drop in income, or another line level, keeps the best rate reached.
// Each offer's picture tells whether the player can afford it; an exchange pays through the
// wallet and flies banknotes to the money counter. One per level scene, reached through
// `instance`; the gem button and the pay-with-gems offers (AbGemBuyOrNot) open it.
#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine.h"
#include "platform/graphics.h"
#include "platform/ui.h"

class NoAdFunc : public Component {
    COMPONENT(NoAdFunc)
public:
    static inline NoAdFunc* instance = nullptr;

    // The three exchanges (index 1 ... 3): gems spent, the key of the cash paid, seconds of income.
    struct Exchange {
        int gems;
        std::string_view key;
        float seconds;
    };
    static const std::array<Exchange, 3> kExchanges;

    Ref<GameObject> shopPanel;
    Ref<Text> gemtocash_1Text, gemtocash_2Text, gemtocash_3Text;  // the exchanges' cash values
    std::vector<std::shared_ptr<Sprite>> sps;                     // 0 cannot afford, 1 can
    std::vector<Ref<Image>> shopImgs;                             // the three offers' images
    Ref<Transform> startpos, endposCash, parents;                 // the banknotes' flight
    std::string levelMark;
    int m_levelIndex = 1;
    // The level's factor of the income estimate (level data: 1, 66, 10000, 660000).
    std::int64_t incomeFactor = 1;

    void Awake() override;
    void OnDestroy() override;

    // The gem button, and a pay-with-gems offer without enough gems: opens the shop.
    void 当点击购买钻石();
    void CloseShop();
    // Exchange `index` (1 ... 3); nothing happens for another index or too few gems.
    void 当点用钻石兑换现金(int index);
    // The cash the line earns in `s` seconds now: the stored seals' sum P times the sheets per
    // stack M times the level factor, x 0.4 x s in single precision, truncated (the smallest
    // 64-bit integer when out of range).
    std::int64_t 获取当前1秒钟获取(float s) const;
    // Each offer's picture against the gem balance.
    void 刷新是否够钻石();
    // Raises each stored exchange value to the income estimate where that is higher; the labels
    // show the stored values.
    void 刷新兑换金额();

    // The stored cash of an exchange (-1 when missing or unreadable).
    static std::int64_t Stored(std::string_view key);

    static void Reflect(TypeBuilder<NoAdFunc>& t);

private:
    Text* ValueText(std::size_t i) const;
};
