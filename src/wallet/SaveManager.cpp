// The wallet's balances in the preference store, their updates in the documented order, and
// the labels.
#include "wallet/SaveManager.h"

#include <charconv>
#include <cmath>
#include <limits>

#include "wallet/KeyRegistry.h"
#include "wallet/MissionCounters.h"
#include "wallet/NumberFormat.h"

namespace {
// The whole text has to be consumed, so "12abc" fails although from_chars has already put 12 into
// v. Callers must ignore v when this returns false.
bool ParseBalance(std::string_view text, std::int64_t& v) {
    auto res = std::from_chars(text.data(), text.data() + text.size(), v);
    return !text.empty() && res.ec == std::errc() && res.ptr == text.data() + text.size();
}

// A stored balance that is not decimal text in the 64-bit range ("abc", "1e999", an integer
// key) is kept as it was under "<key>_unreadable" (or "_unreadable_2", ... when that is taken)
// and the balance goes on from 0.
void SetAside(std::string_view key) {
    std::string aside = std::string(key) + "_unreadable";
    // Looks for the first free name, so a value set aside earlier is not overwritten.
    for (int n = 2; Prefs::HasKey(aside); ++n) aside = std::string(key) + "_unreadable_" + std::to_string(n);
    std::string raw;
    // The walk over the store reveals the kind under which the key was saved, so the copy keeps
    // its type instead of turning into text.
    Prefs::ForEach([&](const std::string& k, Prefs::Kind kind, const std::string& text) {
        if (k != key) return;
        raw = text;
        if (kind == Prefs::Kind::Int)
            Prefs::SetInt(aside, Prefs::GetInt(key));
        else if (kind == Prefs::Kind::Float)
            Prefs::SetFloat(aside, Prefs::GetFloat(key));
        else
            Prefs::SetString(aside, text);
    });
    Log::Error("SaveManager: \"" + std::string(key) + "\" held an unreadable value (" + raw +
               "); kept it as \"" + aside + "\", the balance goes on from 0");
    // With "0" in place the next read parses, so one bad value is set aside and logged once.
    Prefs::SetString(key, "0");
}

// A missing key reads as 0 and nothing is written. An unreadable one rewrites the store, so even
// the const getters below can change preferences.
std::int64_t ReadBalance(std::string_view key) {
    std::int64_t v = 0;
    if (!Prefs::HasKey(key) || ParseBalance(Prefs::PeekString(key), v)) return v;
    SetAside(key);
    return 0;
}

// Toward zero, clamped to the 64-bit range.
std::int64_t ToInt64(double d) {
    // NaN fails both range comparisons, so without this line it would reach the cast, which is
    // undefined for it.
    if (std::isnan(d)) return 0;
    if (d >= 9223372036854775808.0) return std::numeric_limits<std::int64_t>::max();
    if (d < -9223372036854775808.0) return std::numeric_limits<std::int64_t>::min();
    return static_cast<std::int64_t>(d);
}

std::int32_t ToInt32(double d) {
    if (std::isnan(d)) return 0;
    if (d >= 2147483648.0) return std::numeric_limits<std::int32_t>::max();
    // The limit is one below the minimum because the cast truncates: -2147483648.9 still fits as
    // -2147483648.
    if (d <= -2147483649.0) return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(d);
}

// The fraction is cut from the sum, not from the amount: 30 plus 2.75 stores 32, while 30 minus
// 0.5 stores 29. Sums outside the 64-bit range stop at its ends.
void AddTo(std::string_view key, std::int64_t balance, double amount) {
    char text[24];  // any 64-bit value in decimal, without a heap string
    auto end = std::to_chars(text, text + sizeof text, ToInt64(static_cast<double>(balance) + amount)).ptr;
    // to_chars writes no terminating zero, so the length has to come from its end pointer.
    Prefs::SetString(key, std::string_view(text, static_cast<std::size_t>(end - text)));
}
}  // namespace

// Only missing keys are seeded, so saved balances survive each scene. The 30 a new player starts
// with is also in the lifetime total.
void SaveManager::Awake() {
    instance = this;
    if (!Prefs::HasKey(keys::MoneyTotal)) Prefs::SetString(keys::MoneyTotal, "30");
    if (!Prefs::HasKey(keys::Money)) Prefs::SetString(keys::Money, "30");
    if (!Prefs::HasKey(keys::Gems)) Prefs::SetString(keys::Gems, "0");
}

void SaveManager::Start() {
    UpdateMoneyText();
    UpdateGemText();
}

void SaveManager::OnDestroy() {
    // A newer manager may already have taken the slot in its Awake, and it must stay there.
    if (instance == this) instance = nullptr;
}

std::int64_t SaveManager::MyMoney() const { return ReadBalance(keys::Money); }
std::int64_t SaveManager::MyGems() const { return ReadBalance(keys::Gems); }
std::int64_t SaveManager::MyMoneyTotal() const { return ReadBalance(keys::MoneyTotal); }
// Compares text without parsing, so "-5" counts as having money and an unreadable value is not set
// aside here.
bool SaveManager::HaveMoney() const { return Prefs::PeekString(keys::Money) != "0"; }

void SaveManager::UpdateMoney(double amount) {
    if (amount > 0) {
        AddTo(keys::MoneyTotal, MyMoneyTotal(), amount);
        if (Animator* shake = shakeCahs.get()) shake->SetTrigger("s");
        // The mission gets whole units: 0.75 is entered as 0, and 3 billion as 2147483647.
        MissionCounters::Add("m_earncashs", ToInt32(amount));
    }
    AddTo(keys::Money, MyMoney(), amount);
    UpdateMoneyText();
    // Raised after the store and the label are written, so listeners that read MyMoney see the new
    // balance.
    balanceChanged.Invoke();
}

// Gems have no lifetime total and no mission entry, so gains and spends take the same path.
void SaveManager::UpdateGems(double amount) {
    AddTo(keys::Gems, MyGems(), amount);
    UpdateGemText();
    balanceChanged.Invoke();
    gemsChanged.Invoke();
}

void SaveManager::UpdateMoneyText() {
    // The balance is read back from the store, not cached. 1234 shows as "1.23K", and an unset
    // label is skipped.
    if (Text* t = moneyText.get()) t->SetText(NumDispose(MyMoney(), 2));
}

void SaveManager::UpdateGemText() {
    if (Text* t = gemText.get()) t->SetText(NumDispose(MyGems(), 2));
}

std::string SaveManager::NumDispose(std::int64_t number, int digits) {
    // The largest 64-bit number needs entry 6 ("ab") of the nine suffixes, so the plain decimal
    // fallback is not reached from here.
    return NumberFormat::Compact(number, digits, symbol, decimalSeparator);
}

float SaveManager::Round(float value, int digits) { return NumberFormat::Round(value, digits); }

void SaveManager::Reflect(TypeBuilder<SaveManager>& t) {
    t.Field("moneyText", &SaveManager::moneyText)
        .Field("gemText", &SaveManager::gemText)
        .Field("shakeCahs", &SaveManager::shakeCahs)
        .Property("MyMoney", &SaveManager::MyMoney)
        .Property("MyGems", &SaveManager::MyGems)
        .Property("MyMoneyTotal", &SaveManager::MyMoneyTotal)
        .Property("HaveMoney", &SaveManager::HaveMoney)
        .Method("MyMoney", &SaveManager::MyMoney)
        .Method("MyGems", &SaveManager::MyGems)
        .Method("MyMoneyTotal", &SaveManager::MyMoneyTotal)
        .Method("HaveMoney", &SaveManager::HaveMoney)
        .Method("UpdateMoney", &SaveManager::UpdateMoney)
        .Method("UpdateGems", &SaveManager::UpdateGems)
        .Method("UpdateMoneyText", &SaveManager::UpdateMoneyText)
        .Method("UpdateGemText", &SaveManager::UpdateGemText)
        .Static("NumDispose", &SaveManager::NumDispose)
        .Static("Round", &SaveManager::Round);
}

REGISTER_TYPE(SaveManager);
