// The ranking board's keys, labels, place check, growth of the invented entries, re-seeding
// from the time away, and the name generator.
#include "meta/RankingManager.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <random>
#include <regex>
#include <string_view>
#include <vector>

#include "shell/MultiHaptic.h"
#include "shell/OfflineMgr.h"
#include "wallet/KeyRegistry.h"
#include "wallet/SaveManager.h"

REGISTER_TYPE(RankingManager);

namespace {
// Both key lists share one order, top three first and then the two neighbours, so an index means
// the same entry in each.
constexpr std::string_view kNickKeys[] = {keys::nick_1, keys::nick_2, keys::nick_3, keys::nick_998,
                                          keys::nick_999};
constexpr std::string_view kCashKeys[] = {keys::no1_cash, keys::no2_cash, keys::no3_cash, keys::no998_cash,
                                          keys::no999_cash};

// Scores are stored as decimal text because they need 64 bits. The whole text must be a number in
// range: a missing key, "12x" or an overflowing value reads as 0.
std::int64_t ReadCash(std::string_view key) {
    std::string text = Prefs::GetString(key, "0");
    std::int64_t v = 0;
    auto res = std::from_chars(text.data(), text.data() + text.size(), v);
    if (res.ec != std::errc() || res.ptr != text.data() + text.size()) return 0;
    return v;
}

void WriteCash(std::string_view key, std::int64_t v) { Prefs::SetString(key, std::to_string(v)); }

// Toward zero, clamped to the 64-bit range.
std::int64_t ToInt64(double d) {
    // NaN fails both comparisons below and would reach the cast, whose result is then undefined.
    if (std::isnan(d)) return 0;
    // The bound is 2^63 itself, because the largest 64-bit integer has no exact double.
    if (d >= 9223372036854775808.0) return std::numeric_limits<std::int64_t>::max();
    if (d < -9223372036854775808.0) return std::numeric_limits<std::int64_t>::min();
    return static_cast<std::int64_t>(d);
}

std::int64_t AddClamped(std::int64_t a, std::int64_t b) {
    std::int64_t out = 0;
    // A sum can overflow only when both operands have the same sign, so the sign of b tells which
    // end of the range was passed.
    if (__builtin_add_overflow(a, b, &out))
        return b > 0 ? std::numeric_limits<std::int64_t>::max() : std::numeric_limits<std::int64_t>::min();
    return out;
}

// A small random factor that keeps invented scores from being exact multiples of the player's.
float DrawR() { return Random::Range(0.99f, 1.0f); }

void SetLabel(const Ref<Text>& label, std::string text) {
    if (Text* t = label.get()) t->SetText(std::move(text));
}

std::string Money(std::int64_t v) { return SaveManager::NumDispose(v, 2); }

// Yields one item more than there are commas, empty ones included, so the result has at least one
// element and can be picked from.
std::vector<std::string> Split(std::string_view list) {
    std::vector<std::string> out;
    std::size_t start = 0;
    while (true) {
        std::size_t comma = list.find(',', start);
        out.emplace_back(
            list.substr(start, comma == std::string_view::npos ? std::string_view::npos : comma - start));
        if (comma == std::string_view::npos) break;
        start = comma + 1;
    }
    return out;
}

// Picks are uniform over the entries, so repeats act as weights: "a", listed five times, comes up
// five times as often as "u", listed once.
const std::vector<std::string>& V() {
    static const auto l =
        Split("a,a,a,a,a,e,e,e,e,e,e,e,e,e,e,e,i,i,i,o,o,o,u,y,ee,ee,ea,ea,ey,eau,ei,oa,oo,ou,ou,ay");
    return l;
}
const std::vector<std::string>& C1() {
    static const auto l = Split("s,s,s,s,t,t,t,t,t,n,n,r,l,d,sm,sl,sh,sh,th,th,th");
    return l;
}
const std::vector<std::string>& C2() {
    static const auto l = Split("sh,sh,st,st,b,c,f,g,h,k,l,m,p,p,ph,wh");
    return l;
}
// Used from the second syllable on, since clusters such as "ck" or "mm" cannot open a name.
const std::vector<std::string>& C3() {
    static const auto l = Split("x,ss,ss,ch,ch,ck,ck,dd,kn,rt,gh,mm,nd,nd,nn,pp,ps,tt,ff,rr,rk,mp,ll");
    return l;
}
const std::vector<std::string>& C4() {
    static const auto l = Split("j,j,j,v,v,w,w,w,z,qu,qu");
    return l;
}

std::string Capitalised(std::string s) {
    if (!s.empty() && s[0] >= 'a' && s[0] <= 'z') s[0] = static_cast<char>(s[0] - 'a' + 'A');
    return s;
}
// The player's place, 1 to 1000 whatever the store holds (a place outside would overflow the
// neighbours' numbers and the drop after a long absence).
int StoredIndex() { return std::clamp(Prefs::GetInt(keys::curIndex, 1000), 1, 1000); }

}  // namespace

void RankingManager::Awake() {
    instance = this;
    // The first name's key stands for the whole set: if it exists, the stored board is left as it
    // is.
    if (!Prefs::HasKey(keys::nick_1)) {
        for (std::string_view k : kNickKeys) Prefs::SetString(k, "");
        for (std::string_view k : kCashKeys) Prefs::SetString(k, "0");
        Prefs::SetInt(keys::curIndex, 1000);
    }
    curIndex = StoredIndex();
    hearsWallet_ = false;
    hearsOffline_ = false;
    // Tried here and again in Start, because the wallet or the offline check may wake after this
    // component. The flags keep a second try from subscribing twice.
    HearWallet();
    HearOffline();
}

// The time away re-seeds the board (the offline check runs when the level scene starts).
void RankingManager::HearOffline() {
    if (hearsOffline_ || !OfflineMgr::instance) return;
    hearsOffline_ = true;
    OfflineMgr::instance->measured.Add(this, [this](double seconds) { 通过离线时间来确定初始化(seconds); });
}

// A wallet that wakes after the board is heard from Start.
void RankingManager::HearWallet() {
    if (hearsWallet_ || !SaveManager::instance) return;
    hearsWallet_ = true;
    SaveManager::instance->balanceChanged.Add(this, [this] { 更新玩家数值(); });
}

void RankingManager::Start() {
    HearWallet();
    HearOffline();
    更新玩家数值();
    UpdateMoneyText();
}

void RankingManager::OnDestroy() {
    if (instance == this) instance = nullptr;
}

std::int64_t RankingManager::PlayerScore() const {
    return SaveManager::instance ? SaveManager::instance->MyMoneyTotal() : 0;
}

void RankingManager::Update() {
    float scale = Time::timeScale();
    if (scale <= 0) return;
    // Dividing by the time scale turns game time into real time: at scale 2 a delta of 0.04 counts
    // as 0.02 s. At scale 0 the method has already returned, so the countdown rests during a
    // pause.
    updateTime -= Time::deltaTime() / scale;
    if (updateTime > 0) return;
    updateTime = 2.0f;
    float s = static_cast<float>(PlayerScore());
    if (s != lastValue) {
        // The growth is replaced only when the score changes. After a rise from 1000 to 1500 it
        // stays 500, and the invented entries keep growing by it at each check even while the
        // player earns nothing.
        短时间内增长 = std::fabs(s - lastValue);
        lastValue = s;
    }
    if (短时间内增长 > 0) 更新其他玩家的数值(短时间内增长);
}

void RankingManager::更新玩家数值() {
    std::int64_t s = PlayerScore();
    // The player's row is the bottom one at place 1000 and the middle one at any better place.
    SetLabel(StoredIndex() == 1000 ? moy_1000Text : moy_999Text, "$ " + Money(s));
    SetLabel(btn_moyShow, "$" + Money(s));
    UpdateMoneyText();
}

void RankingManager::UpdateMoneyText() {
    SetLabel(moy_1Text, "$ " + Money(ReadCash(keys::no1_cash)));
    SetLabel(moy_2Text, "$ " + Money(ReadCash(keys::no2_cash)));
    SetLabel(moy_3Text, "$ " + Money(ReadCash(keys::no3_cash)));
    SetLabel(moy_998Text, "$ " + Money(ReadCash(keys::no998_cash)));
    // The no999 entry takes the row the player does not occupy: above the player at place 1000,
    // below otherwise.
    SetLabel(StoredIndex() == 1000 ? moy_999Text : moy_1000Text, "$ " + Money(ReadCash(keys::no999_cash)));
    // The place check called at the end compares the score with these two, so they must be loaded
    // first.
    upMoney = ReadCash(keys::no998_cash);
    downMoney = ReadCash(keys::no999_cash);
    SetLabel(btn_moyShow, "$" + Money(PlayerScore()));
    刷新排名先后();
}

// Moves the player up by at most one place per call, then redraws the place numbers, row colours
// and names. A larger lead is worked off over later calls.
void RankingManager::刷新排名先后() {
    std::int64_t s = PlayerScore();
    curIndex = StoredIndex();
    // Before the first seeding every invented score is 0: nobody is passed yet.
    const bool seeded = !Prefs::GetString(keys::nick_1).empty();
    if (!seeded) {
    } else if (curIndex < 1000 && curIndex > kBestPlace && s >= upMoney) {
        // The passed entry slides into the row below the player and a newly invented one appears
        // above. The climb ends at kBestPlace: from 6 the player reaches 5 and stays there.
        curIndex -= 1;
        Prefs::SetInt(keys::curIndex, curIndex);
        // The old upper entry has to be copied down before its keys are overwritten, or both rows
        // would show the same name.
        Prefs::SetString(keys::nick_999, Prefs::GetString(keys::nick_998));
        Prefs::SetString(keys::nick_998, GenerateSurname());
        Prefs::SetString(keys::no999_cash, Prefs::GetString(keys::no998_cash, "0"));
        double r = DrawR();
        // The new rival starts up to 15 % ahead: with 增幅 at 2.5 and r = 1, a score of 1000 gives
        // 1150.
        WriteCash(keys::no998_cash, ToInt64(static_cast<double>(s) * (1.0 + 0.06 * 增幅 * r)));
        ShowUpAnim();
    } else if (curIndex >= 1000 && s >= downMoney) {
        // Leaving the last place needs no change to names or scores: the no999 entry is simply
        // drawn below the player from now on.
        curIndex -= 1;
        Prefs::SetInt(keys::curIndex, curIndex);
        ShowUpAnim();
    }
    // At place 1000 the window is fixed at 998 to 1000; elsewhere it is centred on the player, so
    // place 500 shows 499, 500 and 501.
    const bool bottom = curIndex == 1000;
    SetLabel(后三名排名数字_1, bottom ? "998" : std::to_string(curIndex - 1));
    SetLabel(后三名排名数字_2, bottom ? "999" : std::to_string(curIndex));
    SetLabel(后三名排名数字_3, bottom ? "1000" : std::to_string(curIndex + 1));
    if (Image* img = lastImg.get()) img->color = bottom ? colors[1] : colors[0];
    if (Image* img = twoImg.get()) img->color = bottom ? colors[0] : colors[1];
    SetLabel(btn_sortShow, "#" + std::to_string(curIndex));
    刷新名字显示();
}

void RankingManager::刷新名字显示() {
    SetLabel(nickName_1, Prefs::GetString(keys::nick_1));
    SetLabel(nickName_2, Prefs::GetString(keys::nick_2));
    SetLabel(nickName_3, Prefs::GetString(keys::nick_3));
    SetLabel(nickName_998, Prefs::GetString(keys::nick_998));
    // The same swap as for the scores, so that name and score of the no999 entry share a row.
    if (StoredIndex() == 1000) {
        SetLabel(nickName_999, Prefs::GetString(keys::nick_999));
        SetLabel(nickName_1000, "You");
    } else {
        SetLabel(nickName_1000, Prefs::GetString(keys::nick_999));
        SetLabel(nickName_999, "You");
    }
}

void RankingManager::更新其他玩家的数值(double d) {
    const double base = d * 0.6;
    // With the 0.6 above, the entries gain 2.1, 1.5, 0.9, 0.24 and 0.09 times the player's growth:
    // d = 100 adds 210, 150, 90, 24 and 9. The two neighbours gain less than the player did, so
    // they can be caught. Fractions are cut off, so d = 1 adds 2, 1, 0, 0 and 0.
    const double factors[] = {3.5, 2.5, 1.5, 0.4, 0.15};
    for (int i = 0; i < 5; ++i)
        WriteCash(kCashKeys[i], AddClamped(ReadCash(kCashKeys[i]), ToInt64(base * factors[i])));
    UpdateMoneyText();
}

void RankingManager::通过离线时间来确定初始化(double seconds) {
    // Takes the present score as the baseline; otherwise the next check would count everything
    // earned so far as sudden growth.
    lastValue = static_cast<float>(PlayerScore());
    // A board never seeded (no first launch was measured) is seeded as on the first launch.
    if (seconds < 0 || Prefs::GetString(keys::nick_1).empty())
        重新排名和随机名字(false);
    else if (seconds > 3600)
        重新排名和随机名字(true);
    else
        UpdateMoneyText();
}

void RankingManager::重新排名和随机名字(bool drop) {
    for (std::string_view k : kNickKeys) Prefs::SetString(k, GenerateSurname());
    curIndex = StoredIndex();
    if (drop) {
        // Falls 70 % of the way to the bottom: place 500 loses 350 and becomes 850. The result
        // cannot pass 1000, and place 999 stays because 0.7 is cut to 0.
        curIndex += static_cast<int>(static_cast<float>(1000 - curIndex) * 0.7f);
        Prefs::SetInt(keys::curIndex, curIndex);
    }
    std::int64_t s = PlayerScore();
    // A floor of 100 gives a new player's board visible scores instead of zeros.
    const float c = s <= 100 ? 100.0f : static_cast<float>(s);
    const float p = static_cast<float>(curIndex);
    const float g = 增幅;
    auto cash = [](float v) { return ToInt64(static_cast<double>(v)); };
    // The top three scale with the player's score and place. For c = 100, place 1000, growth 2.5
    // and a random factor of 1 they get 668250, 649900 and 634125.
    WriteCash(keys::no1_cash, cash((c * 2.3f * g * DrawR() + c) * (p - 10.0f)));
    WriteCash(keys::no2_cash, cash((c * 2.28f * g * DrawR() + c) * (p - 30.0f)));
    WriteCash(keys::no3_cash, cash((c * 2.27f * g * DrawR() + c) * (p - 50.0f)));
    WriteCash(keys::no998_cash, cash(c * 0.1f * g * DrawR() + c));
    // At place 1000 this entry stands above the player and gets up to 15 % more, otherwise below
    // with up to 15 % less. For c = 100 that is about 115 or 85, against about 125 for no998, so
    // the rows stay in order.
    WriteCash(keys::no999_cash,
              curIndex == 1000 ? cash(c * 0.06f * g * DrawR() + c) : cash(c - c * 0.06f * g * DrawR()));
    UpdateMoneyText();
    更新玩家数值();
}

void RankingManager::OpenRanking() {
    MultiHaptic::HapTic(0);
    if (GameObject* panel = rankPanel.get()) panel->SetActive(true);
    // Also runs the place check, so opening the panel can itself move the player up.
    UpdateMoneyText();
}

void RankingManager::CLoseRanking() {
    MultiHaptic::HapTic(0);
    if (GameObject* panel = rankPanel.get()) panel->SetActive(false);
}

void RankingManager::ShowUpAnim() {
    if (GameObject* arrow = animArrow.get()) {
        // Switching on an object that is already active changes nothing, so it goes off first to
        // restart.
        arrow->SetActive(false);
        arrow->SetActive(true);
    }
}

std::string RankingManager::GenerateSurname() {
    // Seeded afresh on every call from a new random identifier.
    static std::random_device device;
    // Makes the identifier differ between calls even if the random device repeats itself.
    static std::uint64_t counter = 0;
    std::string id =
        std::to_string(device()) + "-" + std::to_string(device()) + "-" + std::to_string(++counter);
    std::mt19937 gen(static_cast<std::uint32_t>(std::hash<std::string>{}(id)));
    // The distribution needs a non-empty range, so n of 0 or less yields 0 without a draw.
    return GenerateSurnameWith(
        [&gen](int n) { return n <= 0 ? 0 : std::uniform_int_distribution<int>(0, n - 1)(gen); });
}

// Builds consonant and vowel pairs, then may add an ending. The result depends only on the numbers
// drawn and their order, so an added or moved draw changes the names a given source produces.
std::string RankingManager::GenerateSurnameWith(const std::function<int(int)>& rand) {
    static constexpr int kSyllables[9] = {2, 2, 2, 2, 2, 2, 3, 3, 3};
    auto pick = [&rand](const std::vector<std::string>& list) -> const std::string& {
        return list[static_cast<std::size_t>(rand(static_cast<int>(list.size())))];
    };
    // An upper limit, two syllables in six cases of nine and three in the rest; the length checks
    // below can end the loop earlier.
    const int k = kSyllables[rand(9)];
    std::string name;
    for (int i = 0; i < k; ++i) {
        int x = rand(1000);
        const std::vector<std::string>* list = nullptr;
        // Out of 1000, a later syllable takes C1 for 775 values, C3 for 100, C2 for 110 and C4 for
        // 15. The first syllable gives C3's share to C2.
        if (x < 775)
            list = &C1();
        else if (i > 0 && x < 875)
            list = &C3();
        else if (x <= 984)
            list = &C2();
        else
            list = &C4();
        name += pick(*list);
        name += pick(V());
        // Below four letters another syllable follows if the limit allows. Four letters stop with
        // 80 %, five with 99 % over both draws, and six or more stop here at the latest.
        if (name.size() < 4) continue;
        if (rand(1000) < 800) break;
        if (name.size() < 5) continue;
        if (rand(1000) < 950) break;
        if (name.size() > 5) break;
    }
    const int len = static_cast<int>(name.size());
    // Length shifts the odds of an ending: four letters add 40, while eight subtract 200 and leave
    // at most 799, out of reach of "ski" and all that follows. Below 400 the name stays as it is.
    const int y = len < 5 ? rand(1000) + len * 10 : rand(1000) - 25 * len;
    if (y >= 400 && y < 775)
        name += pick(C1());
    else if (y >= 775 && y < 825)
        name += pick(C2());
    else if (y >= 825 && y < 840)
        name += "ski";
    else if (y >= 840 && y < 860)
        name += "son";
    else if (y >= 860) {
        static const std::regex ending("(.+)(ay|e|ee|ea|oo)$");
        // Only names of up to five letters get this far, as six can reach 849 at most. "tona"
        // becomes "McTona" for its length and "shote" "McShote" for its final e, while "shona"
        // gets "ez".
        if (std::regex_match(name, ending) || len <= 4) return "Mc" + Capitalised(name);
        name += "ez";
    }
    return Capitalised(name);
}

void RankingManager::Reflect(TypeBuilder<RankingManager>& t) {
    // Writing curIndex from outside does not move the player: each place check reloads it from the
    // store.
    t.Field("curIndex", &RankingManager::curIndex)
        .Field("upMoney", &RankingManager::upMoney)
        .Field("downMoney", &RankingManager::downMoney)
        .Field("增幅", &RankingManager::增幅)
        .Field("短时间内增长", &RankingManager::短时间内增长)
        .Field("updateTime", &RankingManager::updateTime)
        .Field("lastValue", &RankingManager::lastValue)
        .Field("rankPanel", &RankingManager::rankPanel)
        .Field("animArrow", &RankingManager::animArrow)
        .Method("通过离线时间来确定初始化", &RankingManager::通过离线时间来确定初始化)
        .Method("更新玩家数值", &RankingManager::更新玩家数值)
        .Method("UpdateMoneyText", &RankingManager::UpdateMoneyText)
        .Method("OpenRanking", &RankingManager::OpenRanking)
        .Method("CLoseRanking", &RankingManager::CLoseRanking)
        .Method("ShowUpAnim", &RankingManager::ShowUpAnim);
}
