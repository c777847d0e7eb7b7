// The line's stored state and geometry: the first-entry keys of a level, the placement of every
// line part around the stored grid (one function per level), the camera distance, the level
// advance with its wrap from level 4 to level 1, and the level shortcut.
#include <algorithm>

#include "line/DollorSpawnMove.h"
#include "line/LineMotion.h"
#include "platform/analytics.h"
#include "platform/tween.h"
#include "shell/GameManager.h"
#include "shell/SdkInit.h"
#include "wallet/SaveManager.h"

namespace {

// Only x changes, in world space. A missing part is skipped, so one layout routine can serve
// scenes that lack some of the pieces.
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

// Toggles only on a real change, so the frequent refreshes don't switch an object that is already
// in the wanted state.
void SetActive(const Ref<GameObject>& go, bool active) {
    if (go && go->activeSelf() != active) go->SetActive(active);
}

// Entry i of a list shown exactly when `shown(i)`.
template <class F>
void ShowEntries(const std::vector<Ref<GameObject>>& list, F shown) {
    for (std::size_t i = 0; i < list.size(); ++i) SetActive(list[i], shown(static_cast<int>(i)));
}

// Reads as 0 until SdkInit exists, which puts callers on the ordinary path without the showcase.
int StartupOption5() { return SdkInit::instance ? SdkInit::instance->GameOpt5 : 0; }

}  // namespace

// ---- stored state -------------------------------------------------------------------------------

void DollorSpawnMove::总体存储Func() {
    level = Prefs::GetInt("Level_map", 1);
    // NextLevel can leave 5 in Level_map after level 4. Anything outside 1 to 4 becomes level 1,
    // which also keeps the kColumns index below in range.
    if (level < 1 || level > 4) level = 1;
    levelMark = LevelMark(level);
    // These sizes are the spacing of the layout: length per column, width per row and height per
    // printed layer. They must be set before RunLayout.
    switch (level) {
        case 2:
            钱长度 = 0.43f;
            钱宽度 = 0.43f;
            钱高度 = 0.05f;
            break;
        case 4:
            钱长度 = 0.43f;
            钱宽度 = 0.3f;
            钱高度 = 0.02f;
            break;
        default:
            钱长度 = 1.0f;
            钱宽度 = 0.43f;
            钱高度 = 0.02f;
            break;
    }
    // First entry: all of these land in this frame's commit of the store.
    if (!Prefs::HasKey("mp_lie" + levelMark)) {
        // Columns by level. Together with the rows below, levels 1 to 4 start as 1x2, 2x2, 1x3 and
        // 2x2 (columns x rows).
        static const int kColumns[] = {1, 2, 1, 2};
        Prefs::SetInt("mp_lie" + levelMark, kColumns[level - 1]);
        Prefs::SetInt("mp_hang" + levelMark, level == 3 ? 3 : 2);
        Prefs::SetInt("mp_gao" + levelMark, 1);
        Prefs::SetInt("addone" + levelMark, 1);
        Prefs::SetInt("addspace" + levelMark, 0);
        Prefs::SetInt("mixtime" + levelMark, 0);
        Prefs::SetInt("addcash_time" + levelMark, 0);
    }
    // The tutorial keys carry no level mark, so progress through the tutorial is shared by all
    // levels.
    if (!Prefs::HasKey("teach_adddallor_1")) {
        Prefs::SetInt("teach_adddallor_1", 0);
        Prefs::SetInt("teach_mix", 0);
        Prefs::SetInt("teach_adddallor_2", 0);
        Prefs::SetInt("teach_addthink", 0);
    }
    // Purchases write the 临时 copies of thickness and columns, and the layout reads those. Rows
    // have a single field that serves both.
    印刷高度 = 印刷高度临时 = Prefs::GetInt("mp_gao" + levelMark);
    印刷列数量 = 印刷列数量临时 = Prefs::GetInt("mp_lie" + levelMark);
    印刷行数量 = Prefs::GetInt("mp_hang" + levelMark);
    // The dwell time follows from the number of bills in the full grid, for example 2 x 1 x 1 = 2
    // on a fresh level 1.
    dietime = DwellTime(印刷行数量 * 印刷高度 * 印刷列数量);
}

// ---- layout -------------------------------------------------------------------------------------

void DollorSpawnMove::RunLayout() {
    switch (level) {
        case 2:
            更新相机位置和平台模型_level2();
            break;
        case 3:
            更新相机位置和平台模型_level3();
            break;
        case 4:
            更新相机位置和平台模型_level4();
            break;
        default:
            更新相机位置和平台模型_level1();
            break;
    }
}

void DollorSpawnMove::更新相机位置和平台模型_level1() { LayoutLevels13(false); }
void DollorSpawnMove::更新相机位置和平台模型_level3() { LayoutLevels13(true); }
void DollorSpawnMove::更新相机位置和平台模型_level2() { LayoutLevels24(false); }
void DollorSpawnMove::更新相机位置和平台模型_level4() { LayoutLevels24(true); }

// Each target is computed from the current counts and not from the previous position, so running
// this again after a purchase doesn't accumulate offsets. Columns drive x, rows drive z and
// thickness drives y. Levels 1 and 3 differ only in the two press parts.
void DollorSpawnMove::LayoutLevels13(bool level3) {
    const float C = static_cast<float>(印刷列数量临时);
    const int R = 印刷行数量;
    const float H = static_cast<float>(印刷高度临时);
    const float len = 钱长度, wid = 钱宽度, hgt = 钱高度;
    // Each extra column widens the platforms by 0.7 and moves their centre by 0.5, so two columns
    // give width 1.7 and middle 0.5.
    const float width = (C - 1) * 0.7f + 1;
    const float middle = (C - 1) * 0.5f;

    if (脚本组件) 脚本组件->SetLocalPosition({middle, 0, -0.45f});
    if (前边平台) {
        前边平台->SetLocalScale({width, 1, 1});
        SetLocalX(前边平台.get(), middle);
    }
    if (后边平台) {
        后边平台->SetLocalScale({width, 1, 1});
        Vector3 p = 后边平台->localPosition();
        // The back edge retreats 0.415 per row: -0.83 for two rows, -1.245 for three. The cash box
        // below uses the same formula to stay attached to it.
        后边平台->SetLocalPosition({middle, p.y, static_cast<float>(R) * -0.415f});
    }
    SetLocalZ(后边平台cashBox.get(), static_cast<float>(R) * -0.415f);
    SetLocalZ(传送带.get(), static_cast<float>(R) * -0.02f - 0.307f);
    SetLocalZ(传送带侧边.get(), static_cast<float>(R) * -0.415f + 2.169f);
    SetWorldX(侧边右.get(), len * (C - 1));
    if (出口) 出口->SetLocalScale({1, (H - 1) * 0.05f + 1, 1});
    SetWorldX(you印刷杆.get(), len * (C - 1) + 1.307f);
    // The plate rises by one bill height per layer above the first, so thickness 4 gives 0.02 x 3
    // = 0.06. Level 3 leaves this part where it is.
    if (!level3 && 下压pa) line_motion::LocalY(下压pa.get(), hgt * (H - 1), 0.1f);
    if (下压gan) {
        // On level 3 the rod needs extra height as rows are added. Up to three rows add nothing,
        // and five rows add 0.2 on top of the thickness lift.
        float e = 0;
        if (level3) {
            if (R == 4)
                e = 0.1f;
            else if (R == 5)
                e = 0.2f;
            else if (R == 6)
                e = 0.3f;
            else if (R == 7)
                e = 0.5f;
            else if (R >= 8)
                e = 0.6f;
        }
        line_motion::LocalY(下压gan.get(), e + hgt * (H - 1), 0.1f);
        // Keeps the rod centred over the rows. Two rows are the zero point, and four rows shift it
        // by 0.43 x 2 x 0.5 = 0.43.
        Tween::LocalMoveZ(下压gan.get(), wid * static_cast<float>(R - 2) * 0.5f, 0.1f);
    }
    SetLocalX(mixpos.get(), middle);
    if (objects) {
        for (auto& blade : objects->切割刀) {
            if (!blade) continue;
            Vector3 p = blade->localPosition();
            blade->SetLocalPosition({p.x, (H - 1) * 0.03f + 0.4f, p.z});
        }
    }
    // Two rows put the wall at zero. With a single row the formula would turn negative, so the
    // wall keeps its place.
    if (R > 1) SetLocalZ(隐藏墙体.get(), static_cast<float>(R - 2) * 0.415f);
    if (objects) {
        for (auto& t : objects->切割刀右侧刀柄) SetWorldX(t.get(), len * (C - 1));
        for (auto& t : objects->切割刀右侧立柱) SetWorldX(t.get(), len * (C - 1));
        for (auto& t : objects->激光镭射线) {
            if (!t) continue;
            SetWorldX(t.get(), len * (C - 1) * 0.5f);
            // Only y is stretched to span the columns, while the beam stays 0.042 thick. Two
            // columns give 0.7 x 0.84 + 1 = 1.588.
            t->SetLocalScale({0.042f, (C - 1) * 0.7f * 0.84f + 1, 0.042f});
        }
        for (auto& t : objects->刀刃) {
            if (!t) continue;
            SetWorldX(t.get(), len * (C - 1) * 0.5f);
            t->SetLocalScale({width * 104.4f, 142, 104.4f});
        }
        for (auto& t : objects->刀刃上) {
            if (!t) continue;
            SetWorldX(t.get(), len * (C - 1) * 0.5f);
            t->SetLocalScale({width * 100, 100, 100});
        }
        // Just one cutter set is visible, picked by cuttype. R rows have R - 1 gaps, so the set
        // shows one cutter fewer than there are platform pieces, and the other set is hidden
        // completely.
        const auto& set = cuttype == 样式::laser ? objects->切割刀组 : objects->切割刀组2;
        const auto& other = cuttype == 样式::laser ? objects->切割刀组2 : objects->切割刀组;
        ShowEntries(objects->增加平台组, [R](int i) { return i < R; });
        ShowEntries(set, [R](int i) { return i < R - 1; });
        ShowEntries(other, [](int) { return false; });
    }
    const int columns = 印刷列数量临时;
    // Each box model fits one column count, so only entry columns - 1 is shown. If the list is
    // shorter than that, no box is visible.
    ShowEntries(cashBox, [columns](int i) { return i + 1 == columns; });
    ShowEntries(cashBoxBuy, [columns](int i) { return i + 1 == columns; });
    更新镜头远近(3);
}

void DollorSpawnMove::LayoutLevels24(bool level4) {
    const float C = static_cast<float>(印刷列数量临时);
    const int R = 印刷行数量;
    const float H = static_cast<float>(印刷高度临时);
    const float len = 钱长度, wid = 钱宽度, hgt = 钱高度;
    // 0.215 is half of the 0.43 bill length used on these levels, so the centre moves half a bill
    // per added column: 0.465 for two columns.
    const float middle = (C - 1) * 0.215f + 0.25f;

    if (脚本组件) 脚本组件->SetLocalPosition({middle, 0, -0.45f});
    if (前边平台) {
        前边平台->SetLocalScale({(C - 1) * 0.25f * 1.08f + 0.5f, 1, 1});
        SetLocalX(前边平台.get(), middle);
    }
    if (后边平台) {
        后边平台->SetLocalScale({(C - 1) * 0.25f + 0.5f, 1, 1});
        Vector3 p = 后边平台->localPosition();
        后边平台->SetLocalPosition({middle, p.y, static_cast<float>(R) * -0.43f});
    }
    SetLocalZ(传送带.get(), static_cast<float>(R) * -0.02f - 0.307f);
    SetLocalZ(传送带侧边.get(), static_cast<float>(R) * -0.415f + 2.169f);
    SetWorldX(侧边右.get(), len * (C - 1) - 0.174f);
    // The opening grows by the bill height per layer on level 4 but by a fixed 0.05 on level 2. At
    // thickness 3 that is 1.04 against 1.1.
    if (出口) 出口->SetLocalScale({1, level4 ? hgt * (H - 1) + 1 : (H - 1) * 0.05f + 1, 1});
    SetWorldX(you印刷杆.get(), len * (C - 1) + 1.167f);
    if (下压pa) line_motion::LocalY(下压pa.get(), hgt * (H - 1), 0.1f);
    if (下压gan) {
        line_motion::LocalY(下压gan.get(), hgt * (H - 1), 0.1f);
        Tween::LocalMoveZ(下压gan.get(), wid * static_cast<float>(R - 2) * 0.5f, 0.1f);
    }
    SetLocalX(mixpos.get(), middle);
    if (objects) {
        // Resting height of the blades, raised with the stack: at thickness 3 it is -0.162 on
        // level 4 and -0.108 on level 2.
        const float rest = level4 ? (H - 1) * 0.019f - 0.2f : (H - 1) * 0.046f - 0.2f;
        for (auto& blade : objects->切割刀)
            if (blade) line_motion::LocalY(blade.get(), rest, 0.25f, true);
        ShowEntries(objects->增加平台组, [R](int i) { return i < R; });
    }
    if (R > 1) SetLocalZ(隐藏墙体.get(), static_cast<float>(R - 2) * 0.415f);
    更新镜头远近(3.5f);
}

void DollorSpawnMove::更新镜头远近(float r) {
    const int spaces = Prefs::GetInt("addspace" + levelMark);
    float distance = 0;
    // The distance comes from the stored addspace count, so a space purchase must raise that key
    // before it runs the layout. Counts past the end reuse the last entry, and an empty list adds
    // nothing to r.
    if (!长度方面.empty())
        distance =
            长度方面[static_cast<std::size_t>(std::clamp(spaces, 0, static_cast<int>(长度方面.size()) - 1))];
    if (StartupOption5() == 1) {
        // The collection showcase stands beside the line; the line steps aside for it.
        cameraTarget = distance + r - 0.8f;
        Vector3 p = transform()->localPosition();
        transform()->SetLocalPosition({p.x, p.y, level == 2 ? 0.17f : -0.25f});
    } else {
        cameraTarget = distance + r;
    }
    if (followCamera) followCamera->ApproachOffset({0, 0, cameraTarget}, 3.0f);
}

// ---- level advance ------------------------------------------------------------------------------

void DollorSpawnMove::NextLevel() {
    // The price depends on the level loaded here, so it is taken before any key changes. Without a
    // SaveManager nothing is bought.
    const std::int64_t price = GetCurrentNeedValue(5);
    if (!SaveManager::instance || Money() < price) return;
    SaveManager::instance->UpdateMoney(static_cast<double>(-price));
    Analytics::DesignEvent("Click_Newmap");
    Analytics::DesignEvent("GoTo_NextLevel:" + std::to_string(Prefs::GetInt("real_level")));
    // Buying on level 4 stores 5 for a moment, and the branch below handles the wrap. real_level
    // keeps rising through the wrap, so it can stay ahead of the current level and open the
    // shortcuts on a later round.
    const int next = Prefs::GetInt("Level_map", 1) + 1;
    Prefs::SetInt("Level_map", next);
    Prefs::SetInt("real_level", Prefs::GetInt("real_level") + 1);
    if (next > 4) {
        if (GameManager::instance) {
            GameManager::instance->回到第一关();
        } else {
            Prefs::SetInt("Level_map", 1);
            SceneManager::LoadScene(1);
        }
        return;
    }
    // Scene build indices match the level numbers, so the stored level can be loaded directly.
    SceneManager::LoadScene(next);
}

void DollorSpawnMove::GoToReachedLevel() {
    // This move is free, so it is allowed only when real_level is already past the current level.
    // Level 4 has no higher level to go to.
    if (level >= 4 || Prefs::GetInt("real_level") <= level) return;
    GameManager* director = GameManager::instance;
    switch (level + 1) {
        case 2:
            if (director) {
                director->回到第二关();
                return;
            }
            break;
        case 3:
            if (director) {
                director->回到第三关();
                return;
            }
            break;
        default:
            if (director) {
                director->回到第四关();
                return;
            }
            break;
    }
    // Without a GameManager the move is done here. Level_map is written before the scene loads
    // because 总体存储Func reads it to choose the level.
    Prefs::SetInt("Level_map", level + 1);
    SceneManager::LoadScene(level + 1);
}

void DollorSpawnMove::RefreshShortcuts() {
    if (level >= 4) {
        SetActive(goToLevel2Btn, false);
        SetActive(goToLevel3Btn, false);
        return;
    }
    const bool reached = Prefs::GetInt("real_level") > level;
    // Levels 1 and 2 share goToLevel2Btn and level 3 uses goToLevel3Btn. The other button is
    // hidden.
    const Ref<GameObject>& shortcut = level == 3 ? goToLevel3Btn : goToLevel2Btn;
    const Ref<GameObject>& unused = level == 3 ? goToLevel2Btn : goToLevel3Btn;
    SetActive(shortcut, reached);
    SetActive(unused, false);
    if (nextlCanvas) {
        // Once the next level is reached, the shortcut replaces the paid advance. Alpha alone
        // would leave an invisible button that still takes taps, so input is switched off as well.
        nextlCanvas->alpha = reached ? 0.0f : 1.0f;
        nextlCanvas->interactable = !reached;
        nextlCanvas->blocksRaycasts = !reached;
    }
}
