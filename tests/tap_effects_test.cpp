// Tap and screen effects: the text outline's copies (count, offsets, colours, draw order), the
// small pools, the tap effect appearing under the finger and recycling after its lifetime, the
// palette choice and blend, and the spinner.
#include <memory>
#include <vector>

#include "effects/ClickEffect.h"
#include "effects/EffectManager.h"
#include "effects/OutLineQvo.h"
#include "effects/QvoPools.h"
#include "effects/tap_effects.h"
#include "fixture.h"
#include "platform/application.h"
#include "platform/camera.h"
#include "platform/input.h"
#include "platform/ui.h"

namespace {

// ---- text outline -------------------------------------------------------------------------------

class OutlineTest : public EngineTest {
protected:
    // Captures the label's mesh before the outline component is added, so `plain` holds the bare
    // text. It is a copy rather than a reference, because later GetMesh calls on the same label
    // return the outlined mesh and the tests compare the two.
    void SetUp() override {
        EngineTest::SetUp();
        // The screen and the canvas size have the same shape: 720 / 1080 and 1280 / 1920 are both
        // 2/3, so width and height give the same ratio.
        Screen::SetSize(720, 1280);
        canvas = ::UI::CreateCanvas("UIRoot", {1080, 1920}, 0.5f);
        text = ::UI::CreateText("Label", canvas->transform(), {400, 100}, "ab c", 50);
        // The half alpha matters later: with the graphic's alpha in use the outline's own 0.5 is
        // multiplied by this one, which gives 64 instead of 128 in bytes.
        text->color = Color{1, 1, 1, 0.5f};
        plain = text->GetMesh();
        outline = text->gameObject()->AddComponent<Qvo::UI::OutLineQvo>();
        outline->effectColor = Color{1, 0.5f, 0.25f, 0.5f};
        outline->effectDistance = {2, 3};
    }
    Canvas* canvas = nullptr;
    Text* text = nullptr;
    Qvo::UI::OutLineQvo* outline = nullptr;
    std::vector<UIVertex> plain;
};

// Ten blocks come from the two default offsets. The zero offset gives four outline copies, the
// drop gives one copy plus its own four outlines, and the text itself closes the mesh: 4 + 5 + 1 =
// 10.
TEST_F(OutlineTest, DefaultOffsetsGiveFourOutlinesADropWithItsOutlinesAndTheTextLast) {
    const std::size_t n = plain.size();
    // Six vertices, or two triangles, for each visible glyph. The space in "ab c" adds none.
    ASSERT_EQ(n, 18u);  // three visible glyphs
    const std::vector<UIVertex>& m = text->GetMesh();
    ASSERT_EQ(m.size(), 10 * n);

    // Font size 50: the drop sits 6 units below; effect distance (2, 3) around both.
    const Vector2 blocks[] = {{2, 3},  {2, -3}, {-2, 3},  {-2, -3}, {0, -6},
                              {2, -3}, {2, -9}, {-2, -3}, {-2, -9}};
    // Effect colour in bytes (ties to even: 127.5 -> 128, 63.75 -> 64), alpha 128 * 128 / 255.
    const Color32 shadowColour{255, 128, 64, 64};
    // Blocks lie one after another, and vertices keep the plain mesh's order inside a block, so
    // vertex i of block b is at b * n + i. The drop's outlines are its own offset plus the effect
    // distance: -6 + 3 = -3 and -6 - 3 = -9.
    for (std::size_t b = 0; b < 9; ++b) {
        for (std::size_t i = 0; i < n; ++i) {
            const UIVertex& v = m[b * n + i];
            EXPECT_FLOAT_EQ(v.position.x, plain[i].position.x + blocks[b].x) << "block " << b;
            EXPECT_FLOAT_EQ(v.position.y, plain[i].position.y + blocks[b].y) << "block " << b;
            EXPECT_EQ(v.color, shadowColour) << "block " << b;
        }
    }
    // The tenth block must equal the plain mesh exactly, not nearly. It comes last because later
    // triangles of a mesh are drawn over earlier ones.
    for (std::size_t i = 0; i < n; ++i) {
        EXPECT_EQ(m[9 * n + i].position, plain[i].position);
        EXPECT_EQ(m[9 * n + i].color, plain[i].color);
        EXPECT_EQ(m[9 * n + i].uv0, plain[i].uv0);
    }
}

// The expected sizes follow one sum: 4 for a zero offset, 5 for a non-zero one, and 1 for the
// text. "two drops" gives 4 + 5 + 5 + 1 = 15, while an empty list leaves just the text.
TEST_F(OutlineTest, VertexCountFollowsTheOffsets) {
    struct Case {
        const char* name;
        std::vector<Vector2> offsets;
        std::size_t perText;
    };
    const Case cases[] = {
        {"none", {}, 1},
        {"text only", {{0, 0}}, 5},
        {"drop only", {{0, -6}}, 6},
        {"default", {{0, 0}, {0, -6}}, 10},
        {"two drops", {{0, 0}, {0, -6}, {3, 0}}, 15},
    };
    for (const Case& c : cases) {
        // The list is assigned directly with no call to mark the label as changed, so the next
        // GetMesh has to pick up the new offsets by itself.
        outline->shadowPosList = c.offsets;
        const std::vector<UIVertex>& m = text->GetMesh();
        EXPECT_EQ(m.size(), c.perText * plain.size()) << c.name;
        // The text is always drawn last, unchanged.
        ASSERT_GE(m.size(), plain.size()) << c.name;
        for (std::size_t i = 0; i < plain.size(); ++i)
            EXPECT_EQ(m[m.size() - plain.size() + i].position, plain[i].position) << c.name;
    }
}

TEST_F(OutlineTest, PlainOutlineWithoutGraphicAlphaAndListsComeBackToThePool) {
    // A lone zero offset gives four outlines and the text, hence the factor 5 in the size check
    // below.
    outline->shadowPosList = {{0, 0}};
    outline->useGraphicAlpha = false;
    // The pool is shared by the whole process, so its count depends on what ran earlier. It can
    // still be 0 here, which is why the later check allows at least one list.
    const int listsBefore = Qvo::ListPool<UIVertex>::Pool().countAll();
    // The texts alternate "c ba", "ab c", "c ba", and the line after the loop sets "ab c" again.
    // Each differs from the one before it, so no SetText call is a repeat of the current text.
    for (int k = 0; k < 3; ++k) {
        text->SetText(k % 2 ? "ab c" : "c ba");  // forces a rebuild
        text->GetMesh();
    }
    text->SetText("ab c");
    const std::vector<UIVertex>& m = text->GetMesh();
    ASSERT_EQ(m.size(), 5 * plain.size());
    EXPECT_EQ(m[0].color, (Color32{255, 128, 64, 128}));  // effect alpha as it is
    EXPECT_FLOAT_EQ(m[0].position.x, plain[0].position.x + 2);
    EXPECT_FLOAT_EQ(m[0].position.y, plain[0].position.y + 3);
    // One list is borrowed and returned per rebuild, never kept.
    EXPECT_LE(Qvo::ListPool<UIVertex>::Pool().countAll(), std::max(listsBefore, 1));
    // Nothing may be on loan between rebuilds. A list missing from the pool here would mean that a
    // rebuild kept what it borrowed.
    EXPECT_EQ(Qvo::ListPool<UIVertex>::Pool().countActive(), 0);
    EXPECT_TRUE(Qvo::ListPool<UIVertex>::Get()->empty());
}

// The component stays on the object and is just switched off, so the vertex count must fall back
// to that of the bare text.
TEST_F(OutlineTest, DisabledOutlineLeavesTheTextAlone) {
    outline->SetEnabled(false);
    EXPECT_EQ(text->GetMesh().size(), plain.size());
}

// ---- pools --------------------------------------------------------------------------------------

TEST(QvoPoolTest, GetReusesReleasedObjectsAndRunsTheActions) {
    // Empties the recorded log first, because the last check counts messages and would also see
    // those of earlier tests.
    Log::ClearMemory();
    int gets = 0, releases = 0;
    Qvo::ObjectPool<int> pool(
        [&](int& v) {
            ++gets;
            // Adding 10 makes the number of gets readable from the object itself: a new int starts
            // at 0, holds 10 after its first Get and 20 after its second.
            v += 10;
        },
        [&](int&) { ++releases; });
    int* a = pool.Get();
    int* b = pool.Get();
    EXPECT_NE(a, b);
    EXPECT_EQ(pool.countAll(), 2);
    EXPECT_EQ(pool.countActive(), 2);
    // Releasing moves an object from active to idle but leaves the total alone: 2 created, 1 idle,
    // so 1 active. The next Get must then take the idle one and keep the total at 2.
    pool.Release(a);
    EXPECT_EQ(pool.countInactive(), 1);
    EXPECT_EQ(pool.countActive(), 1);
    EXPECT_EQ(pool.Get(), a);  // the idle one, not a new one
    EXPECT_EQ(*a, 20);         // the get action ran on both gets
    EXPECT_EQ(pool.countAll(), 2);
    // Two gets created objects and one reused an object, and the action ran for both kinds.
    EXPECT_EQ(gets, 3);
    EXPECT_EQ(releases, 1);
    EXPECT_EQ(Log::Count("Internal error"), 0u);
}

TEST(QvoPoolTest, ReleasingTheSameObjectTwiceIsLoggedAndStillPushed) {
    Log::ClearMemory();
    Qvo::ObjectPool<std::vector<int>> pool;
    auto* v = pool.Get();
    pool.Release(v);
    pool.Release(v);
    EXPECT_EQ(Log::Count("Internal error. Trying to destroy object that is already released to pool."), 1u);
    EXPECT_EQ(pool.countInactive(), 2);
    // The active count is the created objects minus the idle entries. One object was created and
    // its pointer sits in the idle store twice, so 1 - 2 = -1.
    EXPECT_EQ(pool.countActive(), -1);
}

TEST(QvoPoolTest, ListPoolLendsEmptiedListsThatKeepTheirRoom) {
    auto* list = Qvo::ListPool<float>::Get();
    list->assign(100, 1.0f);
    // Remembers the buffer before the list goes back. Comparing the address after the next
    // push_back shows that the list was emptied without giving up its memory.
    const float* storage = list->data();
    Qvo::ListPool<float>::Release(list);
    auto* again = Qvo::ListPool<float>::Get();
    EXPECT_EQ(again, list);
    EXPECT_TRUE(again->empty());
    EXPECT_GE(again->capacity(), 100u);
    again->push_back(2.0f);
    EXPECT_EQ(again->data(), storage);  // no new allocation
    Qvo::ListPool<float>::Release(again);
}

// ---- tap effect ---------------------------------------------------------------------------------

class TapTest : public EngineTest {
protected:
    // The platform is set to desktop so that pointer 0 counts as the mouse. The three-finger test
    // switches to Android before it installs the effect.
    void SetUp() override {
        EngineTest::SetUp();
        Screen::SetSize(720, 1280);
        Application::SetPlatform(RuntimePlatform::Desktop);
        camera = GameObject::Create("Main Camera")->AddComponent<Camera>();
        canvas = ::UI::CreateCanvas("UIRoot", {1080, 1920}, 0.5f);
    }
    // Platform and pointers are set through static calls and are not part of the test's objects.
    // Without this, the Android setting or a finger still held down could carry over into the next
    // test.
    void TearDown() override {
        Application::SetPlatform(RuntimePlatform::Desktop);
        Input::Clear();
        EngineTest::TearDown();
    }
    // Screen pixel of an effect's pivot.
    static Vector2 ScreenOf(GameObject* fx) {
        // The cast has no run-time check, so `fx` must be an object with a RectTransform, as the
        // effects shown on the canvas are.
        auto* rt = static_cast<RectTransform*>(fx->transform());
        return RectTransformUtility::WorldToScreenPoint(rt, rt->position());
    }
    // An effect's start time is stored as text in its object name. std::stod throws if the name
    // does not begin with a number, so this suits shown effects but not the sample.
    static double StartOf(GameObject* fx) { return std::stod(fx->name); }
    // Skips empty entries and inactive objects but keeps the order of the list, which lets the
    // three-finger test match effects to fingers by index. The returned pointers do not own the
    // objects.
    std::vector<GameObject*> Active(ClickEffect* fx) const {
        std::vector<GameObject*> out;
        for (auto& r : fx->activatedFXList)
            if (r && r->activeSelf()) out.push_back(r.get());
        return out;
    }
    Camera* camera = nullptr;
    Canvas* canvas = nullptr;
};

TEST_F(TapTest, AMousePressShowsOneEffectUnderThePointerThatLeavesAfterItsLifetime) {
    ClickEffect* fx = tap_effects::Install(canvas->rectTransform());
    ASSERT_NE(fx, nullptr);
    // The sample is a template for the copies. It has to stay inactive, or it would be visible on
    // the canvas without a tap.
    EXPECT_FALSE(fx->fxSample->activeSelf());
    EXPECT_EQ(fx->gameObject()->transform()->parent(), canvas->transform());

    Input::PointerDown(0, {200, 900});
    // Pressing only records the pointer. The effect appears when a frame runs and the component
    // reads the input.
    Frames(1);
    std::vector<GameObject*> on = Active(fx);
    ASSERT_EQ(on.size(), 1u);
    EXPECT_EQ(on[0]->transform()->parent(), fx->fxContainer.get());
    const Vector2 at = ScreenOf(on[0]);
    EXPECT_NEAR(at.x, 200, 0.01f);
    EXPECT_NEAR(at.y, 900, 0.01f);
    // Compared as doubles with the current time, so the name must carry enough digits for the time
    // to survive the trip through text.
    EXPECT_DOUBLE_EQ(StartOf(on[0]), Time::time());

    Input::PointerUp(0, {200, 900});
    Frames(1);
    EXPECT_EQ(Active(fx).size(), 1u);  // held or released, nothing new

    // Gone in the first frame whose age exceeds the lifetime, not before.
    GameObject* first = on[0];
    const double start = StartOf(first);
    double last = Time::time();
    // `last` is read before each frame, so after the loop it holds the time of the final frame in
    // which the effect was still showing. The limit of 200 frames keeps a broken lifetime from
    // hanging the test.
    for (int i = 0; i < 200 && first->activeSelf(); ++i) {
        last = Time::time();
        Frames(1);
    }
    EXPECT_FALSE(first->activeSelf());
    // These two checks bracket the moment of hiding: at the last visible frame the age was within
    // the lifetime, and one frame later it was over it.
    EXPECT_LE(last - start, fx->fxLifeTime);
    EXPECT_GT(Time::time() - start, fx->fxLifeTime);
    // An expired effect moves from the active list to the pool, so it must be missing from the
    // first and be the single entry of the second.
    EXPECT_TRUE(fx->activatedFXList.empty());
    ASSERT_EQ(fx->pool.size(), 1u);

    // The next tap reuses the pooled copy.
    Input::PointerDown(0, {500, 100});
    Frames(1);
    on = Active(fx);
    ASSERT_EQ(on.size(), 1u);
    EXPECT_EQ(on[0], first);
    EXPECT_TRUE(fx->pool.empty());
    EXPECT_NEAR(ScreenOf(first).x, 500, 0.01f);
    EXPECT_NEAR(ScreenOf(first).y, 100, 0.01f);
}

TEST_F(TapTest, ThreeFingersInOneFrameOnAPhoneMakeThreeEffects) {
    Application::SetPlatform(RuntimePlatform::Android);
    ClickEffect* fx = tap_effects::Install(canvas->rectTransform());
    const Vector2 points[] = {{100, 100}, {360, 640}, {700, 1200}};
    // Finger ids run from 1 to 3, and the presses come before a single frame, so the component has
    // to handle more than one new touch per update.
    for (int i = 0; i < 3; ++i) Input::PointerDown(i + 1, points[i]);
    Frames(1);
    std::vector<GameObject*> on = Active(fx);
    ASSERT_EQ(on.size(), 3u);
    for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(ScreenOf(on[i]).x, points[i].x, 0.01f);
        EXPECT_NEAR(ScreenOf(on[i]).y, points[i].y, 0.01f);
    }
    Frames(5);  // fingers held: no more effects
    EXPECT_EQ(Active(fx).size(), 3u);
}

TEST_F(TapTest, WithoutASampleItLogsAndStaysOff) {
    GameObject* go = GameObject::Create("FX");
    // The component looks for its sample as it is added, so the message and the switch to disabled
    // are already there on the next line, before a frame has run.
    ClickEffect* fx = go->AddComponent<ClickEffect>();
    EXPECT_EQ(Log::Count("没有找到屏幕特效"), 1u);
    EXPECT_FALSE(fx->enabled());
    Input::PointerDown(0, {10, 10});
    Frames(2);
    EXPECT_TRUE(fx->activatedFXList.empty());
    EXPECT_EQ(tap_effects::Install(nullptr), nullptr);
}

// ---- colour theme -------------------------------------------------------------------------------

class ThemeTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        Screen::SetSize(720, 1280);
        // The references are filled in between BeginBuild and EndBuild so that the manager starts
        // up with them in place. The first theme test relies on this when it expects floorMat to
        // be the floor's material already.
        engine::BeginBuild();
        GameObject* go = GameObject::Create("EffectManager");
        mgr = go->AddComponent<EffectManager>();
        floor = GameObject::Create("Floor")->AddComponent<MeshRenderer>();
        floor->materials.push_back(std::make_shared<Material>());
        // Starting from black makes the first blend step easy to predict: a colour channel is then
        // simply its target times the step.
        floor->materials[0]->color = Color{0, 0, 0, 1};
        cam = GameObject::Create("Main Camera")->AddComponent<Camera>();
        cam->backgroundColor = Color{0, 0, 0, 0};
        Canvas* canvas = ::UI::CreateCanvas("UIRoot", {1080, 1920}, 0.5f);
        ring = ::UI::CreateImage("Ring", canvas->transform(), {100, 100}, Color{0, 0, 0, 1});
        mgr->floorMesh = floor;
        mgr->cam = cam;
        mgr->crricle = ring;
        engine::EndBuild();
    }
    // The blend test sets the time scale to 0 and has a fatal assertion while it is 0. Restoring
    // it here works even when the test ends at that point.
    void TearDown() override {
        Time::SetTimeScale(1.0f);
        EngineTest::TearDown();
    }
    EffectManager* mgr = nullptr;
    MeshRenderer* floor = nullptr;
    Camera* cam = nullptr;
    Image* ring = nullptr;
};

TEST_F(ThemeTest, MapNumbersPickTheirPalettesAndOthersKeepTheCurrentOne) {
    EXPECT_EQ(EffectManager::instance, mgr);
    EXPECT_EQ(mgr->floorMat, floor->materials[0]);
    // Each palette told apart by its one colour's red channel.
    std::vector<Color>* lists[] = {&mgr->randomColorList,
                                   &mgr->Map1,
                                   &mgr->Map2,
                                   &mgr->Map3,
                                   &mgr->Map4,
                                   &mgr->Map5,
                                   &mgr->Map6,
                                   &mgr->Map7,
                                   &mgr->Map8};
    // List i gets the single colour with red i / 10: the random list has 0.0, Map1 has 0.1, and so
    // on up to Map8 with 0.8.
    for (int i = 0; i < 9; ++i) *lists[i] = {Color{i / 10.0f, 0, 0, 1}};
    struct Case {
        int map;
        float red;  // of the palette expected in use afterwards
    };
    // Map numbers do not match the list names: map 2 uses Map4 (0.4), 4 uses Map1 (0.1) and 5 uses
    // Map2 (0.2). Numbers 0 and 10 are outside the range and come right after 9, so they keep
    // Map8's 0.8. The final 4 shows that switching still works.
    const Case cases[] = {{1, 0.0f}, {2, 0.4f}, {3, 0.3f}, {4, 0.1f}, {5, 0.2f},  {6, 0.5f},
                          {7, 0.6f}, {8, 0.7f}, {9, 0.8f}, {0, 0.8f}, {10, 0.8f}, {4, 0.1f}};
    for (const Case& c : cases) {
        mgr->RandomOneColor(c.map);
        ASSERT_EQ(mgr->currentColorList.size(), 1u) << c.map;
        EXPECT_FLOAT_EQ(mgr->currentColorList[0].r, c.red) << c.map;
        EXPECT_TRUE(mgr->changeTime);
    }
}

TEST_F(ThemeTest, FirstCallTargetsTheLastColourThenWrapsToTheFirst) {
    mgr->Map1 = {Color{1, 0, 0, 1}, Color{0, 1, 0, 1}, Color{0, 0, 1, 1}, Color{1, 1, 0, 1},
                 Color{0, 1, 1, 1}};
    // On the first call the index starts from the end of the palette: five colours give 5 - 1 = 4.
    // That call sets `firstin`, and later calls step forward by one, with 4 wrapping to 0.
    mgr->RandomOneColor(4);
    EXPECT_EQ(mgr->aimIndex, 4);
    EXPECT_TRUE(mgr->firstin);
    mgr->RandomOneColor(4);
    EXPECT_EQ(mgr->aimIndex, 0);
    mgr->RandomOneColor(99);  // same palette, next colour
    EXPECT_EQ(mgr->aimIndex, 1);
}

TEST_F(ThemeTest, BlendRunsOnRealTimeAndStopsAtTheTarget) {
    const Color target{0.5f, 1.0f, 0.25f, 1.0f};
    mgr->randomColorList = {target};
    mgr->RandomOneColor(1);
    Time::SetTimeScale(0.0f);  // a frozen game still blends
    Frames(1);
    // The step is the unscaled frame time times 6.6. Since the floor starts black, its green must
    // be 1.0 * t after one frame and its red 0.5 * t.
    const float t = static_cast<float>(Time::unscaledDeltaTime()) * 6.6f;
    ASSERT_GT(t, 0.0f);
    const Color f = floor->materials[0]->color;
    EXPECT_NEAR(f.r, 0.5f * t, 1e-5f);
    EXPECT_NEAR(f.g, 1.0f * t, 1e-5f);
    EXPECT_NEAR(f.b, 0.25f * t, 1e-5f);
    EXPECT_NEAR(f.a, 1.0f, 1e-6f);
    EXPECT_NEAR(ring->color.g, 1.0f * t, 1e-5f);
    const Color bg = cam->backgroundColor;
    // The camera gets a darker version of the target, with the colour channels at 0.4 of it. Alpha
    // is not darkened: it goes from 0 towards 1, so it equals t here and 1 at the end.
    EXPECT_NEAR(bg.r, 0.4f * 0.5f * t, 1e-5f);
    EXPECT_NEAR(bg.g, 0.4f * 1.0f * t, 1e-5f);
    EXPECT_NEAR(bg.b, 0.4f * 0.25f * t, 1e-5f);
    EXPECT_NEAR(bg.a, t, 1e-5f);
    EXPECT_TRUE(mgr->changeTime);

    Time::SetTimeScale(1.0f);
    for (int i = 0; i < 2000 && mgr->changeTime; ++i) Frames(1);
    EXPECT_FALSE(mgr->changeTime);
    const Color d = floor->materials[0]->color - target;
    // A squared distance below 1e-10 means that the colour is within 1e-5 of the target when the
    // blend switches itself off.
    EXPECT_LT(d.r * d.r + d.g * d.g + d.b * d.b + d.a * d.a, 1e-10f);
    EXPECT_NEAR(cam->backgroundColor.r, 0.2f, 1e-4f);
    EXPECT_NEAR(cam->backgroundColor.a, 1.0f, 1e-4f);
}

TEST_F(ThemeTest, AFailingBlendKeepsTryingWithoutHarm) {
    mgr->RandomOneColor(1);  // empty palette: aimIndex -1
    Frames(3);
    EXPECT_TRUE(mgr->changeTime);
    EXPECT_EQ(floor->materials[0]->color, (Color{0, 0, 0, 1}));

    // Without the ring the floor still moves, the camera does not, and the blend never ends.
    mgr->randomColorList = {Color{1, 1, 1, 1}};
    // Clearing `firstin` makes the next call act as a first one again. With one colour it then
    // targets index 1 - 1 = 0 instead of stepping on from -1.
    mgr->firstin = false;
    mgr->RandomOneColor(1);
    mgr->crricle = nullptr;
    // Long enough for a working blend to finish. The floor nearly reaches white, but the step
    // stops at the missing ring, so the camera after it is untouched and `changeTime` stays set.
    Frames(600);
    EXPECT_TRUE(mgr->changeTime);
    EXPECT_GT(floor->materials[0]->color.r, 0.9f);
    EXPECT_EQ(cam->backgroundColor, (Color{0, 0, 0, 0}));
}

TEST_F(ThemeTest, ShowPartRestartsTheParticleObject) {
    GameObject* part = GameObject::Create("Part");
    mgr->partc = part;
    mgr->ShowPart();
    EXPECT_TRUE(part->activeSelf());
    part->SetActive(false);
    mgr->ShowPart();
    EXPECT_TRUE(part->activeSelf());
}

// ---- spinner ------------------------------------------------------------------------------------

TEST_F(ThemeTest, SpinnerTurnsImagesClockwiseAtItsSpeedAndOthersFastAboutY) {
    struct Case {
        bool img;
        float speed;
        Vector3 axis;
        float degreesPerSecond;
    };
    // An image turns about z by minus its speed in degrees per second, and a negative angle is
    // clockwise on screen. The non-image case has speed 150 as well but is expected to turn at
    // 8500 about y.
    const Case cases[] = {
        {true, 150, {0, 0, 1}, -150}, {true, 40, {0, 0, 1}, -40}, {false, 150, {0, 1, 0}, 8500}};
    for (const Case& c : cases) {
        // `img` and `speed` are set before EndBuild because the axis in `rrr` is checked straight
        // after it, before a frame has run.
        engine::BeginBuild();
        GameObject* go = GameObject::Create("Spin");
        auto* r = go->AddComponent<AutoRotate>();
        r->img = c.img;
        r->speed = c.speed;
        engine::EndBuild();
        EXPECT_EQ(r->rrr, c.axis);
        Frames(6);
        const float degrees = c.degreesPerSecond * static_cast<float>(Time::deltaTime()) * 6;
        const Quaternion want = Quaternion::AngleAxis(degrees, c.axis);
        // Compares orientations rather than summed angles, so full turns drop out. At 120 frames
        // per second the fast case turns 8500 / 120 * 6 = 425 degrees, which is the same
        // orientation as 65.
        EXPECT_LT(Quaternion::Angle(go->transform()->localRotation(), want), 0.05f) << c.degreesPerSecond;
        Destroy(go);
    }
}

}  // namespace
