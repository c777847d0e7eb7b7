// The wallet: the compact number format and its rounding, first-start defaults, the order and
// arguments of what UpdateMoney / UpdateGems tell the rest of the game, and the console entry.
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "engine/console/commands.h"
#include "fixture.h"
#include "platform/animation.h"
#include "platform/ui.h"
#include "wallet/NumberFormat.h"
#include "wallet/SaveManager.h"
#include "wallet/MissionCounters.h"

namespace {

// The two ends of the 64-bit range. kMin has no positive counterpart in std::int64_t, so its row
// would catch a formatter that simply negates the number to strip the sign.
constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();

struct FormatCase {
    std::int64_t number;
    int digits;
    const char* dot;    // with "." as the separator
    const char* comma;  // with ","
};

TEST(NumDispose, CompactFormTable) {
    const FormatCase cases[] = {
        {0, 2, "0", "0"},
        {999, 2, "999", "999"},
        {-999, 2, "-999", "-999"},
        {1000, 2, "1K", "1K"},
        {1234, 2, "1.23K", "1,23K"},
        {-1500, 2, "-1.5K", "-1,5K"},
        {1500000, 1, "1.5M", "1,5M"},
        {999999, 2, "1000K", "1000K"},  // the unit is chosen before rounding
        {1005, 2, "1.01K", "1,01K"},    // single precision: 1.005f x 100 rounds to 100.5
        {1234567890123, 2, "1.23T", "1,23T"},
        {45000000, 1, "45M", "45M"},
        {kMax, 2, "9.22ab", "9,22ab"},
        {kMin, 2, "-9.22ab", "-9,22ab"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.number) + " digits " + std::to_string(c.digits));
        SaveManager::decimalSeparator = ".";
        EXPECT_EQ(SaveManager::NumDispose(c.number, c.digits), c.dot);
        SaveManager::decimalSeparator = ",";
        EXPECT_EQ(SaveManager::NumDispose(c.number, c.digits), c.comma);
    }
    // The separator is static and outlives this test. Tests without the WalletTest fixture, such
    // as the digits range test that expects "1.234K", do not set it themselves.
    SaveManager::decimalSeparator = ".";
}

// Covers the rounding step alone. -1.236 with two digits scales to -123.6, goes to -124 and comes
// back as -1.24.
TEST(NumDispose, RoundTable) {
    struct Case {
        float value;
        int digits;
        float expected;
    };
    const Case cases[] = {
        {2.5f, 0, 3.0f},
        {-2.5f, 0, -2.0f},  // halves go up, also below zero
        {1.234f, 2, 1.23f},
        {-1.236f, 2, -1.24f},
        {0.4f, 0, 0.0f},
        {1e10f, 0, 2147483647.0f},  // clamped to 32 bits
        {-1e10f, 0, -2147483648.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.value) + " digits " + std::to_string(c.digits));
        // A float cannot hold 2147483647 exactly and stores 2147483648, so the clamped rows rely
        // on this tolerant comparison.
        EXPECT_FLOAT_EQ(SaveManager::Round(c.value, c.digits), c.expected);
    }
}

// With "K" as the last unit, 1234567 would need a third one, so Compact logs once and returns all
// the digits. 123456 still fits as 123.456 thousands and prints 123.46K, and the unchanged log
// count shows that the fitting case stays silent.
TEST(NumDispose, PastTheLastUnitLogsAndPrintsPlainDecimal) {
    Log::ClearMemory();
    const std::string_view two[] = {"", "K"};
    EXPECT_EQ(NumberFormat::Compact(1234567, 2, two, "."), "1234567");
    EXPECT_EQ(Log::Count("超出单位表中的最大单位"), 1u);
    EXPECT_EQ(NumberFormat::Compact(123456, 2, two, "."), "123.46K");
    EXPECT_EQ(Log::Count("超出单位表中的最大单位"), 1u);
}

// Gives each test a wallet wired to real labels and an animator, plus a recorder for the
// notifications. A test calls MakeWallet first, then Probe if it needs to check the order of
// events.
class WalletTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        SaveManager::decimalSeparator = ".";
    }

    // The wallet with its two labels and the money counter's animator.
    SaveManager* MakeWallet() {
        // The labels and the animator are assigned after AddComponent but before EndBuild, so the
        // wallet is fully wired when the frame below runs. The first-start test reads both labels
        // as soon as this function returns.
        engine::BeginBuild();
        GameObject* ui = GameObject::CreateWith<RectTransform>("Wallet");
        money = GameObject::CreateWith<RectTransform>("MoneyText", ui->transform())->AddComponent<Text>();
        gems = GameObject::CreateWith<RectTransform>("GemText", ui->transform())->AddComponent<Text>();
        animator = GameObject::Create("CashShake", ui->transform())->AddComponent<Animator>();
        animator->controller = AnimatorController::MoneyCounter();
        auto* w = ui->AddComponent<SaveManager>();
        w->moneyText = money;
        w->gemText = gems;
        w->shakeCahs = animator;
        engine::EndBuild();
        Frames(1);
        return w;
    }

    // Every listener writes what it saw, with the balances and labels of that moment. The gem
    // listeners subscribe first: the wallet's order does not depend on who subscribed first.
    void Probe(SaveManager* w) {
        w->gemsChanged.Add(w, [this] { calls.push_back("gemOffers"); });
        w->gemsChanged.Add(w, [this] { calls.push_back("gemButton"); });
        // This event is static, unlike the two that belong to the wallet. Reading the store inside
        // the callback captures the halfway state: the lifetime total is already raised while the
        // balance is still the old one.
        MissionCounters::added.Add(w, [this](const std::string& kind, int value) {
            calls.push_back("mission " + kind + " " + std::to_string(value) + " total=" +
                            Prefs::GetString("MoneyTotal") + " money=" + Prefs::GetString("Money"));
        });
        w->balanceChanged.Add(w, [this] {
            calls.push_back("buttons money=" + Prefs::GetString("Money") + " label=" + money->text() +
                            " gemLabel=" + gems->text());
        });
        w->balanceChanged.Add(w, [this] { calls.push_back("ranking"); });
    }

    // Set by MakeWallet and replaced on each call, so after a second call they point at the new
    // wallet's objects. Probe's callbacks read the labels through these fields.
    Text* money = nullptr;
    Text* gems = nullptr;
    Animator* animator = nullptr;
    // Grows with each notification; a test clears it before the step it wants to examine.
    std::vector<std::string> calls;
};

}  // namespace

TEST_F(WalletTest, FirstStartWritesTheDefaultsAndShowsThemAndLaterStartsKeepTheBalances) {
    SaveManager* w = MakeWallet();
    EXPECT_EQ(SaveManager::instance, w);
    EXPECT_EQ(Prefs::GetString("Money"), "30");
    EXPECT_EQ(Prefs::GetString("MoneyTotal"), "30");
    EXPECT_EQ(Prefs::GetString("Gems"), "0");
    EXPECT_EQ(money->text(), "30");
    EXPECT_EQ(gems->text(), "0");

    // Resetting the world leaves the store alone, which is what makes the next wallet a later
    // start. MoneyTotal is not rewritten here and must stay at 30, even though Money is now
    // larger.
    engine::ResetWorld();
    Prefs::SetString("Money", "1234");
    Prefs::SetString("Gems", "1500000");
    MakeWallet();
    EXPECT_EQ(Prefs::GetString("Money"), "1234");
    EXPECT_EQ(Prefs::GetString("MoneyTotal"), "30");
    EXPECT_EQ(money->text(), "1.23K");
    EXPECT_EQ(gems->text(), "1.5M");
}

TEST_F(WalletTest, UpdateMoneyTable) {
    struct Case {
        const char* money;
        const char* total;
        double amount;
        const char* moneyAfter;
        const char* totalAfter;
        const char* label;
        bool shakes;
        std::vector<std::string> calls;  // with the balances each listener saw
    };
    // Fractions are cut, not rounded: 2.9 on top of 30 gives 32, and the mission counter gets 2.
    // Only a positive amount raises the total, reports to missions and shakes the counter; zero
    // and spending still notify the balance listeners. Huge amounts stop at the 64-bit limits, and
    // the mission value stops separately at the 32-bit maximum of 2147483647.
    const Case cases[] = {
        {"30",
         "30",
         2.9,
         "32",
         "32",
         "32",
         true,
         {"mission m_earncashs 2 total=32 money=30", "buttons money=32 label=32 gemLabel=0", "ranking"}},
        {"30", "30", -10, "20", "30", "20", false, {"buttons money=20 label=20 gemLabel=0", "ranking"}},
        {"30", "30", 0, "30", "30", "30", false, {"buttons money=30 label=30 gemLabel=0", "ranking"}},
        {"5", "100", -10, "-5", "100", "-5", false, {"buttons money=-5 label=-5 gemLabel=0", "ranking"}},
        {"9223372036854775000",
         "9223372036854775000",
         1e30,
         "9223372036854775807",
         "9223372036854775807",
         "9.22ab",
         true,
         {"mission m_earncashs 2147483647 total=9223372036854775807 money=9223372036854775000",
          "buttons money=9223372036854775807 label=9.22ab gemLabel=0", "ranking"}},
        {"-5",
         "30",
         -1e30,
         "-9223372036854775808",
         "30",
         "-9.22ab",
         false,
         {"buttons money=-9223372036854775808 label=-9.22ab gemLabel=0", "ranking"}},
    };
    SaveManager* w = MakeWallet();
    Probe(w);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.money) + " + " + std::to_string(c.amount));
        // One wallet serves all rows, so the balances are written straight into the store; this
        // works because UpdateMoney reads them from there.
        Prefs::SetString("Money", c.money);
        Prefs::SetString("MoneyTotal", c.total);
        calls.clear();
        w->UpdateMoney(c.amount);
        EXPECT_EQ(Prefs::GetString("Money"), c.moneyAfter);
        EXPECT_EQ(Prefs::GetString("MoneyTotal"), c.totalAfter);
        EXPECT_EQ(money->text(), c.label);
        EXPECT_EQ(calls, c.calls);
        // The animator needs a frame before its new state can be seen. The half second after it
        // brings the state back to Idle, otherwise a shake from this row could be mistaken for one
        // in the next.
        Frames(1);
        EXPECT_EQ(animator->IsInState("s"), c.shakes) << "the counter shakes only on earnings";
        Seconds(0.5);  // the shake is over
        ASSERT_TRUE(animator->IsInState("Idle"));
    }
}

// The balance listeners run before the gem listeners although Probe subscribes the gem ones first.
// No mission entry may appear, and the label already reads 12 when the first listener runs.
// Spending 20 from 12 leaves -8.
TEST_F(WalletTest, UpdateGemsWritesGemsOnlyAndTellsItsListenersInOrder) {
    SaveManager* w = MakeWallet();
    Probe(w);
    w->UpdateGems(12.7);
    EXPECT_EQ(Prefs::GetString("Gems"), "12");
    EXPECT_EQ(gems->text(), "12");
    EXPECT_EQ(calls, (std::vector<std::string>{"buttons money=30 label=30 gemLabel=12", "ranking",
                                               "gemOffers", "gemButton"}));
    EXPECT_EQ(Prefs::GetString("MoneyTotal"), "30") << "gems have no lifetime total";
    calls.clear();
    w->UpdateGems(-20);
    EXPECT_EQ(Prefs::GetString("Gems"), "-8") << "nothing clamps a spend at zero";
    EXPECT_EQ(calls.size(), 4u);
}

TEST_F(WalletTest, BalancesAreReadFreshFromTheStoreAndHaveMoneyComparesText) {
    SaveManager* w = MakeWallet();
    w->UpdateMoney(5);
    w->UpdateMoney(5);  // two updates in one frame both count
    EXPECT_EQ(w->MyMoney(), 40);
    EXPECT_EQ(w->MyMoneyTotal(), 40);
    Prefs::SetString("Money", "77");
    EXPECT_EQ(w->MyMoney(), 77) << "no cached copy";

    struct Case {
        const char* stored;
        bool have;
    };
    // HaveMoney is false only for the exact text "0". Both "-5" and "00" therefore count as having
    // money, although neither is a positive number.
    const Case cases[] = {{"0", false}, {"-5", true}, {"00", true}, {"30", true}};
    for (const auto& c : cases) {
        Prefs::SetString("Money", c.stored);
        EXPECT_EQ(w->HaveMoney(), c.have) << c.stored;
    }
}

TEST_F(WalletTest, TheConsoleReachesTheFormatAndTheBalances) {
    MakeWallet();
    console::Interpreter in = console::MakeInterpreter();
    EXPECT_EQ(in.Execute("call SaveManager.NumDispose 1234 2", 1), "1.23K");
    EXPECT_EQ(in.Execute("call SaveManager.NumDispose 999999 2", 2), "1000K");
    EXPECT_EQ(in.Execute("get SaveManager.MyMoney", 3), "30");
    // The console takes the same path as the game: 12.5 is cut to 12, so 30 becomes 42 in both the
    // balance and the label.
    EXPECT_EQ(in.Execute("call SaveManager.UpdateMoney 12.5", 4), "ok");
    EXPECT_EQ(in.Execute("get SaveManager.MyMoney", 5), "42");
    EXPECT_EQ(in.Execute("get SaveManager.moneyText", 6), "42");
    EXPECT_EQ(in.Execute("get SaveManager.HaveMoney", 7), "true");
    EXPECT_EQ(in.ExitCode(), 0);
}

// A balance that is not decimal text is kept aside, not lost to the next credit.
TEST_F(WalletTest, AnUnreadableBalanceIsKeptAsideAndTheWalletGoesOn) {
    struct Case {
        const char* name;
        // A function per row, because the last row must store an integer rather than a string.
        void (*store)();
        const char* kept;  // the aside key's value as the store dumps it
    } cases[] = {
        {"letters", [] { Prefs::SetString("Money", "abc"); }, "abc"},
        {"past the 64-bit range", [] { Prefs::SetString("Money", "1e999"); }, "1e999"},
        {"not a number", [] { Prefs::SetString("Money", "NaN"); }, "NaN"},
        {"empty text", [] { Prefs::SetString("Money", ""); }, ""},
        {"stored as an integer", [] { Prefs::SetInt("Money", 500); }, "500"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each row needs an empty store, as a leftover aside key would send the next bad value to
        // a numbered one. The bad value must be in place before MakeWallet, or the first start
        // would write the default of 30.
        engine::ResetWorld();
        Prefs::DeleteAll();
        Log::ClearMemory();
        c.store();
        SaveManager* w = MakeWallet();
        EXPECT_EQ(w->MyMoney(), 0);
        w->UpdateMoney(7);
        EXPECT_EQ(Prefs::GetString("Money"), "7");
        // The marker tells a key that was never written from one that holds empty text, which is
        // the right result for the "empty text" row.
        std::string kept = "<missing>";
        Prefs::ForEach([&](const std::string& key, Prefs::Kind, const std::string& text) {
            if (key == "Money_unreadable") kept = text;
        });
        EXPECT_EQ(kept, c.kept);
        // One message in total for building the wallet, reading the balance and crediting it, so
        // the value is moved aside once and not reported again.
        EXPECT_EQ(Log::Count("\"Money\" held an unreadable value"), 1u);
    }
    // A second bad value does not overwrite the first one kept.
    Prefs::SetString("Money", "xyz");
    // Continues from the last row, where the aside key holds the integer 500. Reading the balance
    // is enough to move "xyz" away, and GetInt confirms that the first value kept its integer
    // kind.
    EXPECT_EQ(SaveManager::instance->MyMoney(), 0);
    EXPECT_EQ(Prefs::GetInt("Money_unreadable"), 500);
    EXPECT_EQ(Prefs::GetString("Money_unreadable_2"), "xyz");
}

// Negative digits act like 0, so 1234 shows as 1K, and the oversized counts show all of 1.234K.
// Each call logs exactly once.
TEST(NumDispose, DigitsOutOfRangeAreAnErrorNotANaN) {
    struct Case {
        int digits;
        const char* shown;
    } cases[] = {{-2147483647 - 1, "1K"}, {-1, "1K"}, {2147483647, "1.234K"}, {40, "1.234K"}};
    for (const Case& c : cases) {
        Log::ClearMemory();
        EXPECT_EQ(SaveManager::NumDispose(1234, c.digits), c.shown) << c.digits;
        EXPECT_EQ(Log::Count("digits is out of range"), 1u) << c.digits;
    }
    Log::ClearMemory();
    // Scaling by ten to such a negative power would give zero, and dividing by it again would be
    // 0/0, which is NaN.
    EXPECT_FALSE(std::isnan(SaveManager::Round(1.5f, -2147483647 - 1)));
    EXPECT_EQ(Log::Count("digits is out of range"), 1u);
}
