// The line's stored state (with its checks), the two layouts, the camera and the level advance.
#include "line/LineLayout.h"

#include <algorithm>
#include <limits>

#include "effects/ScreenFit.h"
#include "line/DollorSpawnMove.h"
#include "line/LineMotion.h"
#include "platform/analytics.h"
#include "platform/tween.h"
#include "shell/GameManager.h"
#include "shell/SdkInit.h"
#include "wallet/KeyRegistry.h"
#include "wallet/SaveManager.h"

namespace {

// Moves along one world axis and keeps the other two. A null transform is skipped, so the layout
// methods can pass optional scene objects unchecked.
void SetWorldX(Transform* t, float x) {
    if (!t) return;
    Vector3 p = t->position();
    t->SetPosition({x, p.y, p.z});
}

void SetLocalX(Transform* t, float x) {
    if (!t) return;
    Vector3 p = t->localPosition();
    t->SetLocalPosition({x, p.y, p.z});
}

void SetLocalZ(Transform* t, float z) {
    if (!t) return;
    Vector3 p = t->localPosition();
    t->SetLocalPosition({p.x, p.y, z});
}

// Calls the object only when its state differs, so repeating a layout leaves settled objects
// untouched.
void SetActive(const Ref<GameObject>& go, bool active) {
    if (go && go->activeSelf() != active) go->SetActive(active);
}

// Entry i of a list shown exactly when `shown(i)`.
template <class F>
void ShowEntries(const std::vector<Ref<GameObject>>& list, F shown) {
    for (std::size_t i = 0; i < list.size(); ++i) SetActive(list[i], shown(static_cast<int>(i)));
}

// Without an SdkInit instance the option reads as 0, which sends Camera() down its ordinary
// branch.
int StartupOption5() { return SdkInit::instance ? SdkInit::instance->GameOpt5 : 0; }

// The stored value of `key` within [lo, hi]; a value outside is stored corrected and logged.
int CheckedInt(const std::string& key, int lo, int hi) {
    const int v = Prefs::GetInt(key);
    // std::clamp needs lo <= hi, so a level's start sizes must not exceed its maximum sizes. With
    // the default limits of 1 to 3 columns, a stored 9 becomes 3 both in the store and in the
    // returned value.
    const int fixed = std::clamp(v, lo, hi);
    if (fixed != v) {
        Log::Warning("存档数值超出范围: " + key + " = " + std::to_string(v) + ", corrected to " +
                     std::to_string(fixed));
        Prefs::SetInt(key, fixed);
    }
    return fixed;
}

}  // namespace

// ---- stored state -------------------------------------------------------------------------------

void LineLayout::ReadStoredState(DollorSpawnMove& d) {
    // The order matters: the level selects the mark and the rules, the mark builds the keys, and
    // the rules supply the limits for the checks. An invalid level is played as level 1, but the
    // stored number is not rewritten here.
    d.level = Prefs::GetInt(keys::Level_map, 1);
    if (d.level < 1 || d.level > LevelRules::kLevels) d.level = 1;
    d.levelMark = keys::LevelMark(d.level);
    d.rules = LevelRules::For(d.level);
    const LevelRules& r = d.rules;
    d.钱长度 = r.钱长度;
    d.钱宽度 = r.钱宽度;
    d.钱高度 = r.钱高度;
    auto key = [&d](std::string_view base) { return keys::MarkedKey(base, d.levelMark); };

    // First entry: all of these land in this frame's commit of the store.
    if (!Prefs::HasKey(key(keys::mp_lie))) {
        // The column key stands for the whole group. Once it exists the other six are not seeded,
        // so a key added to this list would not reach a save that already has the level.
        Prefs::SetInt(key(keys::mp_lie), r.startColumns);
        Prefs::SetInt(key(keys::mp_hang), r.startRows);
        Prefs::SetInt(key(keys::mp_gao), 1);
        Prefs::SetInt(key(keys::addone), 1);
        Prefs::SetInt(key(keys::addspace), 0);
        Prefs::SetInt(key(keys::mixtime), 0);
        Prefs::SetInt(key(keys::addcash_time), 0);
    }
    // These tutorial keys carry no level mark, so all levels share them; the first one again
    // stands for its group.
    if (!Prefs::HasKey(keys::teach_adddallor_1)) {
        Prefs::SetInt(keys::teach_adddallor_1, 0);
        Prefs::SetInt(keys::teach_mix, 0);
        Prefs::SetInt(keys::teach_adddallor_2, 0);
        Prefs::SetInt(keys::teach_addthink, 0);
    }
    // A damaged save must not size the grid past what the scene is built for, nor feed the
    // price formulas counts no player reaches.
    d.印刷高度 = d.印刷高度临时 = CheckedInt(key(keys::mp_gao), 1, r.maxThickness);
    // Columns and thickness are held twice and start out equal. The layout methods below read the
    // 临时 copies, while rows have a single value.
    d.印刷列数量 = d.印刷列数量临时 = CheckedInt(key(keys::mp_lie), r.startColumns, r.maxColumns);
    d.印刷行数量 = CheckedInt(key(keys::mp_hang), r.startRows, r.maxRows);
    // Called for the correction in the store; the results are not needed here. The lower bounds
    // match the first-entry values, which is why addone starts at 1 and the other counts at 0.
    CheckedInt(key(keys::addspace), 0, r.spaceLimit);
    CheckedInt(key(keys::addone), 1, LevelRules::kMaxCount);
    CheckedInt(key(keys::mixtime), 0, LevelRules::kMaxCount);
    CheckedInt(key(keys::addcash_time), 0, LevelRules::kMaxCount);
    // Comes last because it needs the corrected grid and thickness.
    d.dietime = DollorSpawnMove::GridDwellTime(d.印刷列数量, d.印刷行数量, d.印刷高度);
}

// ---- layout -------------------------------------------------------------------------------------

void LineLayout::Run(DollorSpawnMove& d) {
    // The shape picks one family of methods, and the narrow one has no separate cutter step.
    // Camera() closes both paths because it also announces the new print area, which should follow
    // the placing of the parts.
    const LevelRules& r = d.Rules();
    if (r.shape == LevelRules::Shape::wide) {
        WidePlatforms(d);
        WidePress(d);
        WideKnives(d);
        WideCutters(d);
    } else {
        NarrowPlatforms(d);
        NarrowPress(d);
        NarrowKnives(d);
    }
    Camera(d, r.cameraBase);
}

void LineLayout::WidePlatforms(DollorSpawnMove& d) {
    const float C = static_cast<float>(d.印刷列数量临时);
    const int R = d.印刷行数量;
    const float H = static_cast<float>(d.印刷高度临时);
    const float len = d.钱长度;
    // One column gives width 1 and middle 0; three give 2.4 and 1. The middle is half the span
    // between the first and last column when the column spacing is 1.
    const float width = (C - 1) * 0.7f + 1;
    const float middle = (C - 1) * 0.5f;

    if (d.脚本组件) d.脚本组件->SetLocalPosition({middle, 0, -0.45f});
    if (d.前边平台) {
        d.前边平台->SetLocalScale({width, 1, 1});
        SetLocalX(d.前边平台.get(), middle);
    }
    if (d.后边平台) {
        d.后边平台->SetLocalScale({width, 1, 1});
        Vector3 p = d.后边平台->localPosition();
        // Each row pushes the back platform another 0.415 back, so four rows put it at -1.66. The
        // cash box below uses the same factor and stays level with it.
        d.后边平台->SetLocalPosition({middle, p.y, static_cast<float>(R) * -0.415f});
    }
    SetLocalZ(d.后边平台cashBox.get(), static_cast<float>(R) * -0.415f);
    SetLocalZ(d.传送带.get(), static_cast<float>(R) * -0.02f - 0.307f);
    SetLocalZ(d.传送带侧边.get(), static_cast<float>(R) * -0.415f + 2.169f);
    SetWorldX(d.侧边右.get(), len * (C - 1));
    // A single sheet leaves the exit at its modelled height; at 0.05 per extra sheet, a thickness
    // of 11 scales it to 1.5.
    if (d.出口) d.出口->SetLocalScale({1, (H - 1) * d.Rules().exitPerSheet + 1, 1});
    SetWorldX(d.you印刷杆.get(), len * (C - 1) + 1.307f);
    SetLocalX(d.mixpos.get(), middle);
    // Two rows put the wall at 0 and seven at 2.075. With one row the formula would turn negative,
    // so the wall keeps its place.
    if (R > 1) SetLocalZ(d.隐藏墙体.get(), static_cast<float>(R - 2) * 0.415f);
    // The cash box that fits the columns.
    const int columns = d.印刷列数量临时;
    // Entry i belongs to i + 1 columns, so at most one box in each list is visible, and none if
    // the list is shorter than the column count.
    ShowEntries(d.cashBox, [columns](int i) { return i + 1 == columns; });
    ShowEntries(d.cashBoxBuy, [columns](int i) { return i + 1 == columns; });
}

void LineLayout::WidePress(DollorSpawnMove& d) {
    const LevelRules& r = d.Rules();
    const int R = d.印刷行数量;
    const float H = static_cast<float>(d.印刷高度临时);
    const bool drum = r.press == LevelRules::Press::drum;
    // The height counts the sheets above the first: 11 sheets of 0.02 raise it by 0.2. A drum
    // press leaves this part alone.
    if (!drum && d.下压pa) line_motion::LocalY(d.下压pa.get(), d.钱高度 * (H - 1), 0.1f);
    if (d.下压gan) {
        // The drum's rod rises with the rows.
        float lift = 0;
        // Row counts past the end of the list use its last entry. The sign test comes before the
        // cast, which would turn a negative count into a huge index.
        if (!r.pressRodLift.empty() && R >= 0)
            lift = r.pressRodLift[std::min(static_cast<std::size_t>(R), r.pressRodLift.size() - 1)];
        line_motion::LocalY(d.下压gan.get(), lift + d.钱高度 * (H - 1), 0.1f);
        // Half the spacing of the rows beyond two keeps the rod centred over the grid: 0 for two
        // rows, 0.43 for four at a row spacing of 0.43.
        Tween::LocalMoveZ(d.下压gan.get(), d.钱宽度 * static_cast<float>(R - 2) * 0.5f, 0.1f);
    }
}

void LineLayout::WideKnives(DollorSpawnMove& d) {
    if (!d.objects) return;
    const LevelRules& r = d.Rules();
    const float H = static_cast<float>(d.印刷高度临时);
    for (auto& blade : d.objects->切割刀) {
        if (!blade) continue;
        Vector3 p = blade->localPosition();
        // Sets the height at once, keeping x and z. With 0.4 at rest and 0.03 per sheet, a
        // thickness of 11 puts the blade at 0.7.
        blade->SetLocalPosition({p.x, (H - 1) * r.knifePerSheet + r.knifeRest, p.z});
    }
}

void LineLayout::WideCutters(DollorSpawnMove& d) {
    if (!d.objects) return;
    ObjectsLinker& o = *d.objects;
    const float C = static_cast<float>(d.印刷列数量临时);
    const int R = d.印刷行数量;
    const float len = d.钱长度;
    const float width = (C - 1) * 0.7f + 1;
    // Right-hand parts sit on the last column at len * (C - 1); beams and blades further down are
    // centred at half that distance and stretched with the column count.
    for (auto& t : o.切割刀右侧刀柄) SetWorldX(t.get(), len * (C - 1));
    for (auto& t : o.切割刀右侧立柱) SetWorldX(t.get(), len * (C - 1));
    for (auto& t : o.激光镭射线) {
        if (!t) continue;
        SetWorldX(t.get(), len * (C - 1) * 0.5f);
        t->SetLocalScale({0.042f, (C - 1) * 0.7f * 0.84f + 1, 0.042f});
    }
    for (auto& t : o.刀刃) {
        if (!t) continue;
        SetWorldX(t.get(), len * (C - 1) * 0.5f);
        t->SetLocalScale({width * 104.4f, 142, 104.4f});
    }
    for (auto& t : o.刀刃上) {
        if (!t) continue;
        SetWorldX(t.get(), len * (C - 1) * 0.5f);
        t->SetLocalScale({width * 100, 100, 100});
    }
    const bool laser = d.cuttype == 样式::laser;
    ShowEntries(o.增加平台组, [R](int i) { return i < R; });
    // Cutters stand between rows, so five rows show four of them, while the platforms above show
    // one per row. The set of the other style is then hidden completely, so nothing of it remains
    // after a change of style.
    ShowEntries(laser ? o.切割刀组 : o.切割刀组2, [R](int i) { return i < R - 1; });
    ShowEntries(laser ? o.切割刀组2 : o.切割刀组, [](int) { return false; });
}

void LineLayout::NarrowPlatforms(DollorSpawnMove& d) {
    const float C = static_cast<float>(d.印刷列数量临时);
    const int R = d.印刷行数量;
    const float H = static_cast<float>(d.印刷高度临时);
    const float len = d.钱长度;
    // Half of a 0.43 column spacing per added column, plus a fixed offset: three columns give
    // 0.68.
    const float middle = (C - 1) * 0.215f + 0.25f;

    if (d.脚本组件) d.脚本组件->SetLocalPosition({middle, 0, -0.45f});
    if (d.前边平台) {
        // The front platform widens slightly faster than the back one: at three columns their
        // scales are 1.04 and 1.0.
        d.前边平台->SetLocalScale({(C - 1) * 0.25f * 1.08f + 0.5f, 1, 1});
        SetLocalX(d.前边平台.get(), middle);
    }
    if (d.后边平台) {
        d.后边平台->SetLocalScale({(C - 1) * 0.25f + 0.5f, 1, 1});
        Vector3 p = d.后边平台->localPosition();
        d.后边平台->SetLocalPosition({middle, p.y, static_cast<float>(R) * -0.43f});
    }
    SetLocalZ(d.传送带.get(), static_cast<float>(R) * -0.02f - 0.307f);
    SetLocalZ(d.传送带侧边.get(), static_cast<float>(R) * -0.415f + 2.169f);
    SetWorldX(d.侧边右.get(), len * (C - 1) - 0.174f);
    if (d.出口) d.出口->SetLocalScale({1, d.Rules().exitPerSheet * (H - 1) + 1, 1});
    SetWorldX(d.you印刷杆.get(), len * (C - 1) + 1.167f);
    SetLocalX(d.mixpos.get(), middle);
    if (R > 1) SetLocalZ(d.隐藏墙体.get(), static_cast<float>(R - 2) * 0.415f);
}

void LineLayout::NarrowPress(DollorSpawnMove& d) {
    const int R = d.印刷行数量;
    const float H = static_cast<float>(d.印刷高度临时);
    // Unlike WidePress(), this has no drum case and no rod lift by rows; both parts follow the
    // thickness alone in height.
    if (d.下压pa) line_motion::LocalY(d.下压pa.get(), d.钱高度 * (H - 1), 0.1f);
    if (d.下压gan) {
        line_motion::LocalY(d.下压gan.get(), d.钱高度 * (H - 1), 0.1f);
        Tween::LocalMoveZ(d.下压gan.get(), d.钱宽度 * static_cast<float>(R - 2) * 0.5f, 0.1f);
    }
}

void LineLayout::NarrowKnives(DollorSpawnMove& d) {
    if (!d.objects) return;
    const LevelRules& r = d.Rules();
    const int R = d.印刷行数量;
    // All blades share one resting height, so it is worked out once before the loop.
    const float rest = (static_cast<float>(d.印刷高度临时) - 1) * r.knifePerSheet + r.knifeRest;
    for (auto& blade : d.objects->切割刀)
        if (blade) line_motion::LocalY(blade.get(), rest, 0.25f, true);
    ShowEntries(d.objects->增加平台组, [R](int i) { return i < R; });
}

void LineLayout::Camera(DollorSpawnMove& d, float r) {
    const int spaces = Prefs::GetInt(keys::MarkedKey(keys::addspace, d.levelMark));
    float distance = 0;
    // The guard also protects the clamp, whose upper bound would be -1 for an empty list. Upgrades
    // past the end use the last entry: 7 upgrades with five entries read entry 4.
    if (!d.长度方面.empty())
        distance = d.长度方面[static_cast<std::size_t>(
            std::clamp(spaces, 0, static_cast<int>(d.长度方面.size()) - 1))];
    if (StartupOption5() == 1) {
        // The collection showcase stands beside the line; the line steps aside for it.
        d.cameraTarget = distance + r - 0.8f;
        Vector3 p = d.transform()->localPosition();
        d.transform()->SetLocalPosition({p.x, p.y, d.Rules().showcaseLineZ});
    } else {
        d.cameraTarget = distance + r;
    }
    if (d.followCamera) d.followCamera->ApproachOffset({0, 0, d.cameraTarget}, 3.0f);
    // Listeners get rows, columns, thickness in that order, even when there is no follow camera.
    d.printAreaChanged.Invoke(d.印刷行数量, d.印刷列数量临时, d.印刷高度临时);
}

// ---- level advance ------------------------------------------------------------------------------

void LineLayout::NextLevel(DollorSpawnMove& d) {
    // Payment comes first: if it fails, no event is sent and no progress is stored.
    if (!d.Pay(d.Price(PurchaseKind::nextLevel))) return;
    Analytics::DesignEvent("Click_Newmap");
    const int reached = Prefs::GetInt(keys::real_level);
    Analytics::DesignEvent("GoTo_NextLevel:" + std::to_string(reached));
    // The clamp keeps the result within 1 to 5, where 5 means past the last level. A damaged 9 is
    // treated as 4 and leads back to the first level.
    const int next = std::clamp(Prefs::GetInt(keys::Level_map, 1), 0, LevelRules::kLevels) + 1;
    ScreenShake::ShakeOnArrival();  // the next level's camera opens with a jolt
    // Stored before any scene load, because ReadStoredState() takes the level from this key.
    Prefs::SetInt(keys::Level_map, next);
    // Progress keeps counting when the levels start over, so it can exceed the number of levels;
    // at the top of the int range it stays put instead of overflowing.
    Prefs::SetInt(keys::real_level, reached < std::numeric_limits<int>::max() ? reached + 1 : reached);
    if (next > LevelRules::kLevels) {
        if (GameManager::instance) {
            GameManager::instance->回到第一关();
        } else {
            Prefs::SetInt(keys::Level_map, 1);
            SceneManager::LoadScene(1);
        }
        return;
    }
    SceneManager::LoadScene(next);
}

void LineLayout::GoToReachedLevel(DollorSpawnMove& d) {
    // Moves one level forward without payment, and only if progress already lies beyond this
    // level. Progress itself is not changed.
    if (d.level >= LevelRules::kLevels || Prefs::GetInt(keys::real_level) <= d.level) return;
    if (GameManager* director = GameManager::instance) {
        // The guard leaves levels 1 to 3 here, so the default case stands for level 4.
        switch (d.level + 1) {
            case 2:
                director->回到第二关();
                return;
            case 3:
                director->回到第三关();
                return;
            default:
                director->回到第四关();
                return;
        }
    }
    Prefs::SetInt(keys::Level_map, d.level + 1);
    SceneManager::LoadScene(d.level + 1);
}

void LineLayout::RefreshShortcuts(DollorSpawnMove& d) {
    if (d.level >= LevelRules::kLevels) {  // the last level has no shortcut
        SetActive(d.goToLevel2Btn, false);
        SetActive(d.goToLevel3Btn, false);
        return;
    }
    // The same condition as in GoToReachedLevel(), so the shortcut appears exactly when pressing
    // it would have an effect.
    const bool reached = Prefs::GetInt(keys::real_level) > d.level;
    // Levels 1 and 2 share the first button and level 3 has its own; the other one is hidden in
    // case it was left on.
    const Ref<GameObject>& shortcut = d.level == 3 ? d.goToLevel3Btn : d.goToLevel2Btn;
    const Ref<GameObject>& unused = d.level == 3 ? d.goToLevel2Btn : d.goToLevel3Btn;
    SetActive(shortcut, reached);
    SetActive(unused, false);
    if (d.nextlCanvas) {
        // The paid next-level button and the free shortcut exclude each other. Zero alpha alone
        // would leave an invisible button that still catches taps, so input is switched off with
        // it.
        d.nextlCanvas->alpha = reached ? 0.0f : 1.0f;
        d.nextlCanvas->interactable = !reached;
        d.nextlCanvas->blocksRaycasts = !reached;
    }
}
