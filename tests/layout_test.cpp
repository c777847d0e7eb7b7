// The level interface never hides play: for every level, every grid its space upgrades reach and
// the screen shapes 9:16, 9:19.5 and 3:4, no visible interface rectangle (button, label, arrow,
// bar) overlaps the projected screen rectangle of a seal, and no control leaves the screen or the
// safe area, and no two controls that can be on screen together overlap. Each case builds the
// level scene headless with every optional control shown (the tutorial arrows, merge, income, the
// level panel, the cash-up offer, the boosts, the side games, the gem buttons, the publisher's
// cross-promotion card, the tap hint, the toast) and samples the seals while the press moves.
#include <algorithm>
#include <cmath>
#include <ostream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "effects/ui_style.h"
#include "ads/Tip.h"
#include "engine/runtime.h"
#include "fixture.h"
#include "line/DollorSpawnMove.h"
#include "line/LevelRules.h"
#include "line/PrintMachine.h"
#include "platform/application.h"
#include "platform/camera.h"
#include "platform/graphics.h"
#include "platform/publisher.h"
#include "platform/ui.h"
#include "shell/GameManager.h"

namespace {

struct LayoutCase {
    int level;
    int spaces;  // space upgrades bought
    int columns, rows;
    int width, height;
    const char* shape;
};

void PrintTo(const LayoutCase& c, std::ostream* os) {
    *os << "level " << c.level << " grid " << c.columns << "x" << c.rows << " at " << c.shape;
}

std::vector<LayoutCase> Cases() {
    struct Shape {
        int w, h;
        const char* name;
    };
    const Shape shapes[] = {{1080, 1920, "9:16"}, {1080, 2340, "9:19.5"}, {1536, 2048, "3:4"}};
    std::vector<LayoutCase> out;
    for (int level = 1; level <= LevelRules::kLevels; ++level) {
        const LevelRules& r = LevelRules::For(level);
        int columns = r.startColumns, rows = r.startRows;
        for (int spaces = 0; spaces <= r.spaceLimit; ++spaces) {
            for (const Shape& s : shapes) out.push_back({level, spaces, columns, rows, s.w, s.h, s.name});
            r.Grow(columns, rows);
        }
    }
    return out;
}

std::string PathOf(const Transform* t) {
    std::string path;
    for (; t; t = t->parent()) path = t->gameObject()->name + (path.empty() ? "" : "/" + path);
    return path;
}

std::string Describe(const Rect& r) {
    std::ostringstream s;
    s << "[" << std::lround(r.x) << "," << std::lround(r.y) << " " << std::lround(r.width) << "x"
      << std::lround(r.height) << "]";
    return s.str();
}

bool Overlaps(const Rect& a, const Rect& b) {
    return a.x < b.xMax() && b.x < a.xMax() && a.y < b.yMax() && b.y < a.yMax();
}

bool Inside(const Rect& inner, const Rect& outer) {
    const float e = 0.5f;  // half a pixel of rounding
    return inner.x >= outer.x - e && inner.y >= outer.y - e && inner.xMax() <= outer.xMax() + e &&
           inner.yMax() <= outer.yMax() + e;
}

struct Seal {
    std::string name;
    Rect screen;
};

// The screen rectangle of each seal face on the press (or drum) that faces the camera.
std::vector<Seal> SealRects() {
    std::vector<Seal> out;
    Camera* cam = Camera::main();
    if (!cam) return out;
    std::vector<MachinePart*> parts;
    FindObjectsOfType(parts);
    for (MachinePart* p : parts) {
        SpriteRenderer* sr = p->spriteRenderer.get();
        if (!sr || !sr->sprite || !sr->gameObject()->activeInHierarchy() || p->value <= 0) continue;
        const Sprite& sp = *sr->sprite;
        const float ppu = sp.pixelsPerUnit > 0 ? sp.pixelsPerUnit : 100.0f;
        const float w = sp.rect.width / ppu, h = sp.rect.height / ppu;
        const float x0 = -sp.pivot.x * w, y0 = -sp.pivot.y * h;
        const Matrix4x4& m = sr->transform()->localToWorldMatrix();
        // Faces turned away from the camera (the top of the drum) are not seen.
        Vector3 normal = m.MultiplyVector({0, 0, -1});
        Vector3 centre = m.MultiplyPoint({x0 + w * 0.5f, y0 + h * 0.5f, 0});
        if (Vector3::Dot(normal, cam->transform()->position() - centre) <= 0) continue;
        float minX = 1e9f, minY = 1e9f, maxX = -1e9f, maxY = -1e9f;
        bool front = true;
        for (Vector2 c :
             {Vector2{x0, y0}, Vector2{x0 + w, y0}, Vector2{x0, y0 + h}, Vector2{x0 + w, y0 + h}}) {
            Vector3 s = cam->WorldToScreenPoint(m.MultiplyPoint({c.x, c.y, 0}));
            front = front && s.z > 0;
            minX = std::min(minX, s.x), maxX = std::max(maxX, s.x);
            minY = std::min(minY, s.y), maxY = std::max(maxY, s.y);
        }
        if (!front) continue;
        out.push_back({"seal " + std::to_string(p->h) + "," + std::to_string(p->l),
                       {minX, minY, maxX - minX, maxY - minY}});
    }
    return out;
}

bool Under(const Transform* t, const char* name) {
    for (; t; t = t->parent())
        if (t->gameObject()->name == name) return true;
    return false;
}

struct Element {
    std::string path;
    Rect screen;
    bool control;  // a button: must stay inside the safe area
};

// Every visible graphic of the level interface but the playfield, the floating labels, the tap
// marks and the counter's coin burst (transient, drawn over play by design) and the panels and
// popups (they dim the game behind them).
std::vector<Element> InterfaceRects() {
    std::vector<Element> out;
    std::vector<Graphic*> graphics;
    FindObjectsOfType(graphics);
    for (Graphic* g : graphics) {
        const Transform* t = g->transform();
        if (!Under(t, "UIRoot") || g->gameObject()->name == "Playfield") continue;
        if (Under(t, "CashLabels") || Under(t, "TapFX") || Under(t, "MoneyBurst") ||
            Under(t, "CashUpPanel") || Under(t, "SettingPanel") || Under(t, "RankPanel") ||
            Under(t, "LinePanels") || Under(t, "NoticePopup"))
            continue;
        if (g->color.a * g->inheritedAlpha() <= 0.01f) continue;
        if (auto* text = dynamic_cast<Text*>(g); text && RichText::Strip(text->text()).empty()) continue;
        out.push_back({PathOf(t), g->rectTransform()->screenRect(), g->GetComponent<Button>() != nullptr});
    }
    // The publisher's cross-promotion card lies over the game from its own canvas; a control
    // like the game's own.
    if (GameObject* card = engine::FindByPath("ServicesOverlay/CrossPromo");
        card && card->activeInHierarchy())
        if (auto* rt = dynamic_cast<RectTransform*>(card->transform()))
            out.push_back({PathOf(rt), rt->screenRect(), true});
    return out;
}

// The interface's groups: each child of one of these is a control of its own.
const char* const kGroups[] = {"UIRoot",
                               "UIRoot/TopBar",
                               "UIRoot/Upgrades",
                               "UIRoot/Upgrades/BarAnchor/Bar",
                               "UIRoot/Upgrades/Boosts",
                               "UIRoot/Upgrades/Boosts/Timers",
                               "UIRoot/Upgrades/Boosts/Side",
                               "UIRoot/Upgrades/CupEntry",
                               "UIRoot/SealControls",
                               "ServicesOverlay"};

// Parts of the money bar drawn as one control: a counter's text (or its button) on its pill.
const std::pair<const char*, const char*> kOneControl[] = {
    {"UIRoot/TopBar/MoneyText", "UIRoot/TopBar/MoneyTextPill"},
    {"UIRoot/TopBar/GemCounter", "UIRoot/TopBar/GemTextPill"},
};

// Controls only ever shown in turn: the level shortcut replaces the level-advance panel, and from
// cash level 3 on the cash upgrade is sold for gems in the video button's place.
const std::pair<const char*, const char*> kInTurn[] = {
    {"UIRoot/Upgrades/NextLevel", "UIRoot/Upgrades/GoToLevel2"},
    {"UIRoot/Upgrades/NextLevel", "UIRoot/Upgrades/GoToLevel3"},
    {"UIRoot/SealControls/CashUpBtn", "UIRoot/Upgrades/GemCashUp"},
};

// The control an interface path belongs to: the path down to the first name under its group.
std::string ControlOf(const std::string& path) {
    std::string best;
    for (const char* group : kGroups) {
        const std::string g = group;
        if (path.size() > g.size() + 1 && path.compare(0, g.size(), g) == 0 && path[g.size()] == '/' &&
            g.size() > best.size())
            best = g;
    }
    if (best.empty()) return path;
    const std::size_t end = path.find('/', best.size() + 1);
    std::string control = path.substr(0, end);
    for (const auto& [part, whole] : kOneControl)
        if (control == part) return whole;
    return control;
}

bool InTurn(const std::string& a, const std::string& b) {
    for (const auto& [x, y] : kInTurn)
        if ((a == x && b == y) || (a == y && b == x)) return true;
    return false;
}

class LayoutTest : public EngineTest, public ::testing::WithParamInterface<LayoutCase> {
protected:
    static void Show(const Ref<GameObject>& go) {
        if (go) go->SetActive(true);
    }
    // Builds the level at the case's grid, thickest, a seal in every cell.
    static void Build(const LayoutCase& c) {
        const LevelRules& r = LevelRules::For(c.level);
        const std::string m = DollorSpawnMove::LevelMark(c.level);
        Prefs::SetInt("Level_map", c.level);
        Prefs::SetInt("real_level", c.level + 1);
        Prefs::SetString("Money", "1000000000");
        Prefs::SetInt("mp_lie" + m, c.columns);
        Prefs::SetInt("mp_hang" + m, c.rows);
        Prefs::SetInt("mp_gao" + m, r.maxThickness);
        Prefs::SetInt("addspace" + m, c.spaces);
        Prefs::SetInt("addone" + m, 1);
        Prefs::SetInt("machinesave" + m, 1);
        for (int row = 1; row <= PrintMachine::kRows; ++row)
            for (int col = 1; col <= PrintMachine::kColumns; ++col)
                Prefs::SetInt(PrintMachine::SealKey(row, col, m), row <= c.rows && col <= c.columns ? 5 : 0);
        Screen::SetSize(c.width, c.height);
        ASSERT_TRUE(SceneManager::LoadScene(c.level));
        Seconds(3.0);  // the camera reaches the grid's distance
    }
    // Everything the line's interface can show at once or in turn, every face of it included:
    // arrows, merge, income, the level panel and shortcuts, the boosts' timers and side buttons,
    // the side games' entrances, the video alternatives, the cash-up offer, the tap hint.
    static void ShowAll(Transform* t) {
        if (t->gameObject()->name == "CashUpPanel") return;
        t->gameObject()->SetActive(true);
        if (auto* group = t->gameObject()->GetComponent<CanvasGroup>()) group->alpha = 1;
        for (int i = 0; i < t->childCount(); ++i) ShowAll(t->GetChild(i));
    }
    static void ShowEveryControl() {
        for (const char* root : {"UIRoot/Upgrades", "UIRoot/SealControls"})
            if (GameObject* go = engine::FindByPath(root)) ShowAll(go->transform());
        if (GameObject* bar = engine::FindByPath("UIRoot/TopBar")) ShowAll(bar->transform());
        for (const char* button :
             {"UIRoot/SliceGame", "UIRoot/MissionBtn", "UIRoot/MissionBtn/Button", "UIRoot/RankBtn",
              "UIRoot/RankBtn/Button", "UIRoot/SettingBtn", "UIRoot/Toast/Tip"})
            if (GameObject* go = engine::FindByPath(button)) go->SetActive(true);
        // The toast mid-message, at full opacity.
        if (GameObject* toast = engine::FindByPath("UIRoot/Toast/Tip")) {
            if (auto* group = toast->GetComponent<CanvasGroup>()) group->alpha = 1;
            if (Tip::instance && Tip::instance->text) Tip::instance->text->SetText("Ad is not ready!");
        }
        if (GameManager::instance) Show(GameManager::instance->taptospeed);
        Publisher::ShowCrossPromo();
        UI::RefreshCanvases();
    }
    void TearDown() override {
        Publisher::HideCrossPromo();
        Screen::SetSize(720, 1280);
        EngineTest::TearDown();
    }
};

TEST_P(LayoutTest, NoControlCoversASealOrAnotherControlOrLeavesTheSafeArea) {
    const LayoutCase& c = GetParam();
    Build(c);
    if (HasFatalFailure()) return;
    const Rect screen{0, 0, static_cast<float>(c.width), static_cast<float>(c.height)};
    const Rect safe = ui_style::SafeArea(c.width, c.height);
    int sealsSeen = 0;
    // Samples over two seconds: the press rises and stamps, the drum turns.
    for (int sample = 0; sample < 5; ++sample) {
        if (sample > 0) Seconds(0.4);
        ShowEveryControl();
        const std::vector<Seal> seals = SealRects();
        const std::vector<Element> ui = InterfaceRects();
        sealsSeen = std::max(sealsSeen, static_cast<int>(seals.size()));
        for (const Element& e : ui) {
            EXPECT_TRUE(Inside(e.screen, screen))
                << e.path << " " << Describe(e.screen) << " leaves the screen";
            if (e.control) {
                EXPECT_TRUE(Inside(e.screen, safe))
                    << e.path << " " << Describe(e.screen) << " leaves the safe area " << Describe(safe);
            }
            for (const Seal& s : seals)
                EXPECT_FALSE(Overlaps(e.screen, s.screen))
                    << e.path << " " << Describe(e.screen) << " covers " << s.name << " "
                    << Describe(s.screen);
        }
        // Nothing covers the money bar, and the tap hint, which comes and goes over the interface
        // that stays, covers nothing.
        auto part = [](const Element& e) {
            if (e.path.rfind("UIRoot/TopBar", 0) == 0) return 1;
            return e.path.find("/TapToSpeed") != std::string::npos ? 2 : 0;
        };
        for (const Element& h : ui) {
            if (part(h) == 0) continue;
            for (const Element& e : ui) {
                if (part(e) == part(h)) continue;
                EXPECT_FALSE(Overlaps(h.screen, e.screen))
                    << h.path << " " << Describe(h.screen) << " and " << e.path << " " << Describe(e.screen)
                    << " overlap";
            }
        }
        // No two controls that can be on screen together overlap (each pair reported once).
        std::vector<std::pair<std::string, std::string>> reported;
        for (const Element& a : ui)
            for (const Element& b : ui) {
                const std::string ca = ControlOf(a.path), cb = ControlOf(b.path);
                if (ca >= cb || InTurn(ca, cb) || !Overlaps(a.screen, b.screen)) continue;
                if (std::find(reported.begin(), reported.end(), std::pair{ca, cb}) != reported.end())
                    continue;
                reported.emplace_back(ca, cb);
                ADD_FAILURE() << a.path << " " << Describe(a.screen) << " and " << b.path << " "
                              << Describe(b.screen) << " overlap";
            }
        if (HasFailure()) return;  // one sample's findings are enough to read
    }
    EXPECT_GE(sealsSeen, c.columns) << "the seals of the grid are not on screen";
}

INSTANTIATE_TEST_SUITE_P(EveryLevelGridAndScreen, LayoutTest, ::testing::ValuesIn(Cases()),
                         [](const ::testing::TestParamInfo<LayoutCase>& info) {
                             const LayoutCase& c = info.param;
                             std::string shape = c.shape;
                             std::replace(shape.begin(), shape.end(), ':', '_');
                             std::replace(shape.begin(), shape.end(), '.', '_');
                             return "level" + std::to_string(c.level) + "_grid" + std::to_string(c.columns) +
                                    "x" + std::to_string(c.rows) + "_screen" + shape;
                         });

}  // namespace
