// Every key the wallet, the line and the shell keep in the preference store, by its stored text.
// Global keys are used as they are; level-scoped keys are a base name followed by the level mark
// ("" on level 1, "_2_", "_3_", "_4_"), built with LevelKey. A new key is added here, next to
// the others of its kind, and used only through its constant.
#pragma once
#include <string>
#include <string_view>

namespace keys {

// ---- global keys ----
// The wallet's balances, stored as decimal text.
inline constexpr std::string_view Money = "Money";
inline constexpr std::string_view Gems = "Gems";
inline constexpr std::string_view MoneyTotal = "MoneyTotal";
// The current level (also its scene index) and the number of level entries so far.
inline constexpr std::string_view Level_map = "Level_map";
inline constexpr std::string_view real_level = "real_level";
// Tutorial steps and show-once flags (0 or 1).
inline constexpr std::string_view teach_adddallor_1 = "teach_adddallor_1";
inline constexpr std::string_view teach_mix = "teach_mix";
inline constexpr std::string_view teach_adddallor_2 = "teach_adddallor_2";
inline constexpr std::string_view teach_addthink = "teach_addthink";
inline constexpr std::string_view tspeed_1 = "tspeed_1";
inline constexpr std::string_view waitometime = "waitometime";
inline constexpr std::string_view unlock50 = "unlock50";
inline constexpr std::string_view pingjia_1 = "pingjia_1";
inline constexpr std::string_view 乐观评价_1 = "乐观评价_1";
inline constexpr std::string_view 乐观评价_2 = "乐观评价_2";
inline constexpr std::string_view 乐观评价_3 = "乐观评价_3";
inline constexpr std::string_view 乐观评价_4 = "乐观评价_4";
// Early-progress analytics: on once space was bought twice; events sent so far.
inline constexpr std::string_view starttrack = "starttrack";
inline constexpr std::string_view track_times = "track_times";
// The cup challenge was entered once (0 or 1).
inline constexpr std::string_view FirstEnter_cupchallenge = "FirstEnter_cupchallenge";
// Income-booster strength: booster videos watched minus one (-1 before the first).
inline constexpr std::string_view incomebooster_time = "incomebooster_time";
// The very first income-booster offer was skipped (1).
inline constexpr std::string_view show_sk2 = "show_sk2";
// Half minutes played over all runs (the "PlayTime:" events count them).
inline constexpr std::string_view totalTimes = "totalTimes";
// Present once the game has started with the SDK ready: later starts show the banner at once.
inline constexpr std::string_view 首次进入游戏加载banner = "首次进入游戏加载banner";
// Settings switches.
inline constexpr std::string_view Sound = "Sound";
inline constexpr std::string_view Haptic = "Haptic";
// The asset server's base URL (text; none: the packaged bundles only).
inline constexpr std::string_view AssetServerURL = "AssetServerURL";
// The new-level notice of level N was shown: base + N ("LevelNotice_2"), 0 or 1.
inline constexpr std::string_view LevelNotice_ = "LevelNotice_";
// The note-value bar's stars: 1 once the star for 10 (the cup challenge), resp. 50 (the
// count-money game), has flown on level 1.
inline constexpr std::string_view flyanioms = "flyanioms";
inline constexpr std::string_view flyanioms50 = "flyanioms50";
// Tutorial keys of the avatar, created as 0 at its first start.
inline constexpr std::string_view unlock_teach = "unlock_teach";
inline constexpr std::string_view getpic_teach2 = "getpic_teach2";
// The gem shop: cash paid for 20, 70 and 100 gems, the best seen so far (decimal text of a
// 64-bit integer, -1 before the shop first opened).
inline constexpr std::string_view gem2cash20 = "gem2cash20";
inline constexpr std::string_view gem2cash70 = "gem2cash70";
inline constexpr std::string_view gem2cash100 = "gem2cash100";
// The ranking board: the player's place, the names and cash of the entries it shows (entry 1 is
// seeded once; 998 and 999 are the neighbours above and below the player).
inline constexpr std::string_view curIndex = "curIndex";
inline constexpr std::string_view nick_1 = "nick_1";
inline constexpr std::string_view nick_2 = "nick_2";
inline constexpr std::string_view nick_3 = "nick_3";
inline constexpr std::string_view nick_998 = "nick_998";
inline constexpr std::string_view nick_999 = "nick_999";
inline constexpr std::string_view no1_cash = "no1_cash";
inline constexpr std::string_view no2_cash = "no2_cash";
inline constexpr std::string_view no3_cash = "no3_cash";
inline constexpr std::string_view no998_cash = "no998_cash";
inline constexpr std::string_view no999_cash = "no999_cash";

// Money paid into a build site so far (decimal text): this prefix and the site key, the site's
// id written twice (BuildSiteKey). How many sites of a group of build sites are visible is kept
// under the group's key from the level file (`buildSites`).
inline constexpr std::string_view currBuildValue_ = "currBuildValue_";
// Offline earnings: the moment of the last pause or exit, or the running game's latest stamp
// (decimal text of the 64-bit tick form), and whether the running game wrote it (1: it was alive
// then and stamps again within its heartbeat) or a pause or exit did (0).
inline constexpr std::string_view lastOffline = "lastOffline";
inline constexpr std::string_view lastOfflineLive = "lastOfflineLive";
// Missions: the next mission to hand out, claim presses so far, the big mission's progress and
// count, each slot's title, mission index (-1 none), fixed reward and cash scale; the counters
// of the eight kinds are the kinds' own names ("m_merges", ...).
inline constexpr std::string_view misIndex = "misIndex";
inline constexpr std::string_view finishNums = "finishNums";
inline constexpr std::string_view misfin4 = "misfin4";
inline constexpr std::string_view finbigcounts = "finbigcounts";
inline constexpr std::string_view m4_give = "m4_give";
inline constexpr std::string_view mis_1_title_new = "mis_1_title_new";
inline constexpr std::string_view mis_2_title = "mis_2_title";
inline constexpr std::string_view mis_3_title = "mis_3_title";
inline constexpr std::string_view m_1_mark = "m_1_mark";
inline constexpr std::string_view m_2_mark = "m_2_mark";
inline constexpr std::string_view m_3_mark = "m_3_mark";
inline constexpr std::string_view m1_give = "m1_give";
inline constexpr std::string_view m2_give = "m2_give";
inline constexpr std::string_view m3_give = "m3_give";
inline constexpr std::string_view m_1_scale = "m_1_scale";
inline constexpr std::string_view m_2_scale = "m_2_scale";
inline constexpr std::string_view m_3_scale = "m_3_scale";
inline constexpr std::string_view fins_1_nums = "fins_1_nums";
inline constexpr std::string_view fins_2_nums = "fins_2_nums";
inline constexpr std::string_view fins_3_nums = "fins_3_nums";

// The collection showcase: item n (1 ... 99) was won, resp. placed on its shelf, under these
// prefixes and n (CollectKey, CollectPlacedKey), 0 or 1; the money delivered towards the item on
// the stand (decimal text) and its progress fraction (float); the highest line level whose item
// prices apply and how many items had been won when it was reached; the shelf the top-room
// camera of the normal layout shows (1-based).
inline constexpr std::string_view collect_itm_ = "collect_itm_";
inline constexpr std::string_view collect_itm_putted_ = "collect_itm_putted_";
inline constexpr std::string_view unlockprogress = "unlockprogress";
inline constexpr std::string_view prrr = "prrr";
inline constexpr std::string_view savelevel = "savelevel";
inline constexpr std::string_view needCutNums = "needCutNums";
inline constexpr std::string_view chelfIndex = "chelfIndex";

// ---- level-scoped base names (LevelKey appends the mark) ----
inline constexpr std::string_view mp_lie = "mp_lie";              // columns of the print grid
inline constexpr std::string_view mp_hang = "mp_hang";            // rows of the print grid
inline constexpr std::string_view mp_gao = "mp_gao";              // sheets per stack
inline constexpr std::string_view addone = "addone";              // seals bought plus one
inline constexpr std::string_view addspace = "addspace";          // space upgrades bought
inline constexpr std::string_view mixtime = "mixtime";            // merges done
inline constexpr std::string_view addcash_time = "addcash_time";  // income upgrades bought
inline constexpr std::string_view addCashLevel = "addCashLevel";  // face level of new seals
inline constexpr std::string_view machinesave = "machinesave";    // the seal keys exist
inline constexpr std::string_view MaxCashValue = "MaxCashValue";  // highest merged seal

// The mark of level-scoped keys: "" on level 1 (and below), "_N_" on the others.
std::string LevelMark(int level);
// base + LevelMark(level), e.g. LevelKey(addone, 3) == "addone_3_".
std::string LevelKey(std::string_view base, int level);
// base + an already computed mark (components keep theirs in `levelMark`).
std::string MarkedKey(std::string_view base, std::string_view mark);
// currBuildValue_ + the site key of a build site (its id written twice).
std::string BuildSiteKey(std::string_view siteKey);
// collect_itm_ + n and collect_itm_putted_ + n: item n of the showcase won, resp. placed.
std::string CollectKey(int item);
std::string CollectPlacedKey(int item);
// The seal in row r, column c: "part_" + r + "_" + c + mark.
std::string SealKey(int row, int column, std::string_view mark);
// "spskillbtn_" + k: the side button of boost skill k (1 ... 3) is shown (1) or not (0).
std::string SkillSideButton(int k);
// "imp1st" + i: the upgrade video button i (1 ... 5) has passed its first eligible refresh (1).
std::string AdButtonSeen(int index);

}  // namespace keys
