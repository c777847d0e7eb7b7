// The gem shop: its keys, the income estimate, the stored exchange values, the offer pictures and
// the exchange with its banknote flight.
#include "ads/NoAdFunc.h"

#include <charconv>
#include <cmath>
#include <limits>

#include "effects/EffectManagerFly.h"
#include "shell/MultiHaptic.h"
#include "wallet/KeyRegistry.h"
#include "wallet/SaveManager.h"

namespace {

// Prices three gem-for-cash exchanges from stored numbers alone. Awake sets the level mark that
// the estimate's keys need and seeds missing exchange values with -1, meaning no value yet.
// Opening the shop paints the offers and raises the stored values to the current estimate. An
// exchange then pays the stored value, the one its label shows, and refreshes both again.
constexpr int kRows = 39, kColumns = 19;  // the seal keys the seal machine keeps
constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();

// a x b, held at the ends of the 64-bit range instead of overflowing.
std::int64_t Times(std::int64_t a, std::int64_t b) {
    std::int64_t r;
    // An overflowing product has no zero factor, so the signs alone tell the end: unlike signs
    // give the smallest value, like signs the largest.
    if (__builtin_mul_overflow(a, b, &r)) return (a < 0) != (b < 0) ? kMin : kMax;
    return r;
}

std::int64_t Gems() { return SaveManager::instance ? SaveManager::instance->MyGems() : 0; }

}  // namespace

// Larger exchanges pay more per gem: 560 / 20 = 28 seconds of income, 2170 / 70 = 31 and 3400 /
// 100 = 34.
const std::array<NoAdFunc::Exchange, 3> NoAdFunc::kExchanges = {{
    {20, keys::gem2cash20, 560.0f},
    {70, keys::gem2cash70, 2170.0f},
    {100, keys::gem2cash100, 3400.0f},
}};

void NoAdFunc::Awake() {
    instance = this;
    m_levelIndex = Prefs::GetInt(keys::Level_map, 1);
    levelMark = keys::LevelMark(m_levelIndex);
    for (const Exchange& e : kExchanges)
        if (!Prefs::HasKey(e.key)) Prefs::SetString(e.key, "-1");
}

void NoAdFunc::OnDestroy() {
    if (instance == this) instance = nullptr;
}

std::int64_t NoAdFunc::Stored(std::string_view key) {
    const std::string text = Prefs::GetString(key, "-1");
    std::int64_t v = -1;
    const auto [end, err] = std::from_chars(text.data(), text.data() + text.size(), v);
    // The whole text must be one number in range: "12x" stops before the end and gives -1, as does
    // a number too large for 64 bits.
    return err == std::errc() && end == text.data() + text.size() ? v : -1;
}

std::int64_t NoAdFunc::获取当前1秒钟获取(float s) const {
    std::int64_t seals = 0;  // at most 741 x 2^31: no overflow
    for (int row = 1; row <= kRows; ++row)
        for (int column = 1; column <= kColumns; ++column)
            seals += Prefs::GetInt(keys::SealKey(row, column, levelMark));
    const std::int64_t sheets = Prefs::GetInt(keys::MarkedKey(keys::mp_gao, levelMark));
    // 100 seals, 10 sheets and factor 66 give 66000; x 0.4 is 26400 a second, and 560 seconds make
    // 14784000. Times holds the product at the 64-bit limits, so a huge one cannot wrap round to a
    // negative income.
    const std::int64_t a = Times(Times(seals, sheets), incomeFactor);
    float v = static_cast<float>(a) * 0.4f;
    v = v * s;
    // Out of the 64-bit range (infinity included) gives the smallest value, which no stored value
    // is below: such an estimate never becomes an exchange value.
    if (!(v < 0x1p63f && v >= -0x1p63f)) return kMin;
    return static_cast<std::int64_t>(v);
}

Text* NoAdFunc::ValueText(std::size_t i) const {
    const Ref<Text>* texts[] = {&gemtocash_1Text, &gemtocash_2Text, &gemtocash_3Text};
    // Counts from 0, as kExchanges does, while the exchange method takes 1 ... 3.
    return i < 3 ? texts[i]->get() : nullptr;
}

void NoAdFunc::刷新兑换金额() {
    for (std::size_t i = 0; i < kExchanges.size(); ++i) {
        const Exchange& e = kExchanges[i];
        // Each call reads all 741 seal keys again, so one refresh goes through them three times;
        // this suits opening the shop or a purchase, not every frame.
        const std::int64_t now = 获取当前1秒钟获取(e.seconds);
        std::int64_t stored = Stored(e.key);
        // A stored 500 stays when the estimate is 300 and becomes 800 when it is 800. The initial
        // -1 gives way to any estimate from 0 up.
        if (stored < now) {
            stored = now;
            Prefs::SetString(e.key, std::to_string(stored));
        }
        if (Text* t = ValueText(i)) t->SetText(SaveManager::NumDispose(stored, 1));
    }
}

void NoAdFunc::刷新是否够钻石() {
    if (sps.size() < 2) return;
    const std::int64_t gems = Gems();
    // Stops at the shorter of the two lists, so a scene with fewer images is fine.
    for (std::size_t i = 0; i < kExchanges.size() && i < shopImgs.size(); ++i)
        if (Image* img = shopImgs[i].get()) img->sprite = sps[gems >= kExchanges[i].gems ? 1 : 0];
}

void NoAdFunc::当点击购买钻石() {
    MultiHaptic::HapTic(0);
    if (shopPanel) shopPanel->SetActive(true);
    刷新是否够钻石();
    刷新兑换金额();
}

void NoAdFunc::CloseShop() {
    if (shopPanel) shopPanel->SetActive(false);
}

void NoAdFunc::当点用钻石兑换现金(int index) {
    if (index < 1 || index > static_cast<int>(kExchanges.size()) || !SaveManager::instance) return;
    const Exchange& e = kExchanges[static_cast<std::size_t>(index - 1)];
    if (Gems() < e.gems) return;
    // Never refreshed (the shop not opened since the keys were made): no value to pay yet.
    const std::int64_t cash = Stored(e.key);
    // Checked before any gems are taken, so an exchange without a value costs nothing.
    if (cash < 0) return;
    MultiHaptic::HapTic(0);
    SaveManager::instance->UpdateGems(-static_cast<double>(e.gems));
    SaveManager::instance->UpdateMoney(static_cast<double>(cash));
    // The flight is only for show: the wallet is already settled, and a missing transform skips
    // the banknotes but not the payment.
    if (startpos && endposCash && parents)
        EffectManagerFly::Instance()->ShowAwardEffectGems(startpos->position(), endposCash->position(),
                                                          parents.get(), "Others/FlyCash", -1,
                                                          Random::Range(15, 20));
    // The spent gems can put other offers out of reach: 100 gems less 70 leave 30, enough for the
    // 20-gem exchange only.
    刷新是否够钻石();
    刷新兑换金额();
}

void NoAdFunc::Reflect(TypeBuilder<NoAdFunc>& t) {
    t.Field("shopPanel", &NoAdFunc::shopPanel)
        .Field("gemtocash_1Text", &NoAdFunc::gemtocash_1Text)
        .Field("gemtocash_2Text", &NoAdFunc::gemtocash_2Text)
        .Field("gemtocash_3Text", &NoAdFunc::gemtocash_3Text)
        .Field("levelMark", &NoAdFunc::levelMark)
        .Field("m_levelIndex", &NoAdFunc::m_levelIndex)
        .Field("incomeFactor", &NoAdFunc::incomeFactor)
        .Property("shopShown", [](NoAdFunc* f) { return f->shopPanel && f->shopPanel->activeSelf(); })
        .Method("当点击购买钻石", &NoAdFunc::当点击购买钻石)
        .Method("CloseShop", &NoAdFunc::CloseShop)
        .Method("当点用钻石兑换现金", &NoAdFunc::当点用钻石兑换现金)
        .Method("获取当前1秒钟获取", &NoAdFunc::获取当前1秒钟获取)
        .Method("刷新是否够钻石", &NoAdFunc::刷新是否够钻石)
        .Method("刷新兑换金额", &NoAdFunc::刷新兑换金额)
        .Static(
            "Stored", +[](const std::string& key) { return NoAdFunc::Stored(key); });
}

REGISTER_TYPE(NoAdFunc);
