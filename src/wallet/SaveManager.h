// The wallet: money, gems and lifetime earnings, kept only in the preference store as decimal
// text ("Money", "Gems", "MoneyTotal"), and the compact number format of every money label.
// Every change of money or gems goes through UpdateMoney / UpdateGems, which announce it
// (balanceChanged, gemsChanged) to the subsystems above. One per level scene, reached through
// `instance`.
// A stored balance that is not a decimal integer is kept aside under "<key>_unreadable", logged,
// and the balance goes on from 0.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/animation.h"
#include "platform/engine.h"
#include "platform/event.h"
#include "platform/ui.h"

class SaveManager : public Component {
    COMPONENT(SaveManager)
public:
    static inline SaveManager* instance = nullptr;

    Ref<Text> moneyText;
    Ref<Text> gemText;
    Ref<Animator> shakeCahs;  // the money counter's animator; trigger "s" shakes it

    // Unit suffixes; entry i stands for 1000^i.
    static constexpr std::array<std::string_view, 9> symbol{"", "K", "M", "B", "T", "aa", "ab", "ac", "ad"};
    // The device's decimal separator in formatted numbers.
    static inline std::string decimalSeparator = ".";

    // Money or gems changed: what shows a balance or a price against it refreshes (the line's
    // buttons, then the ranking board's player entry, in the order they subscribed).
    Event<> balanceChanged;
    // Gems changed, raised after balanceChanged: what is priced in gems refreshes (the seal
    // machine's gem offers, then its gem button).
    Event<> gemsChanged;

    std::int64_t MyMoney() const;
    std::int64_t MyGems() const;
    std::int64_t MyMoneyTotal() const;
    // False only when "Money" is exactly the text "0".
    bool HaveMoney() const;

    // Adds `amount` (negative to spend; nothing refuses a spend below zero). A positive amount
    // also grows "MoneyTotal", shakes the counter and counts for the mission "m_earncashs"
    // (first); then the label, then balanceChanged.
    void UpdateMoney(double amount);
    // Adds `amount`; then the label, balanceChanged, gemsChanged.
    void UpdateGems(double amount);
    void UpdateMoneyText();
    void UpdateGemText();

    static std::string NumDispose(std::int64_t number, int digits);
    static float Round(float value, int digits);

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

    static void Reflect(TypeBuilder<SaveManager>& t);
};
