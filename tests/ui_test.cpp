// The interface toolkit: rect layout, canvas scaling, rich text and text layout, image fills,
// mesh effects, the interface raycast, pointer events, buttons and the ui console commands.
#include <algorithm>
#include <cctype>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "engine/console/commands.h"
#include "framework/core/ease.h"
#include "fixture.h"
#include "platform/application.h"
#include "platform/camera.h"
#include "platform/input.h"
#include "platform/ui.h"
#include "platform/ui_tween.h"

namespace {

// The cast is unchecked, so the object must carry a RectTransform, as those made through NewRect
// do; on an object with another kind of transform the result could not be used.
RectTransform* RT(GameObject* go) { return static_cast<RectTransform*>(go->transform()); }
RectTransform* RT(Component* c) { return RT(c->gameObject()); }

// The size goes into sizeDelta, which equals the rect's size only while the two anchors coincide.
// Callers that stretch the anchors afterwards pass margins instead: a width of -20 means 20 units
// narrower than the parent. A null parent makes a free root object.
GameObject* NewRect(const std::string& name, Transform* parent, Vector2 size) {
    GameObject* go = GameObject::CreateWith<RectTransform>(name, parent);
    RT(go)->SetSizeDelta(size);
    return go;
}

// Both components are checked with non-fatal expectations, so one wrong corner reports x and y
// together and the test goes on to its next check.
void ExpectNear2(Vector2 got, Vector2 want, const std::string& what, float eps = 1e-3f) {
    EXPECT_NEAR(got.x, want.x, eps) << what;
    EXPECT_NEAR(got.y, want.y, eps) << what;
}

// Screen 720 x 1280 with a canvas of constant scale 1: canvas units are screen pixels.
class UiTest : public EngineTest {
protected:
    // The base fixture comes up first, then the screen gets its size, and the canvas is made last,
    // so it starts on a 720 x 1280 screen. Tests that want another size set it themselves and have
    // the scale follow.
    void SetUp() override {
        EngineTest::SetUp();
        Screen::SetSize(720, 1280);
        canvas = UI::CreateCanvas("Canvas");
    }
    // The screen size is static and outlives the fixture object. Tests here set sizes such as 1080
    // x 2340, so it is put back for whichever test runs next.
    void TearDown() override {
        EngineTest::TearDown();
        Screen::SetSize(720, 1280);
    }
    // The position counts from the anchor, which is the parent's centre unless a test moves the
    // anchors. In a full 720 x 1280 parent, {200, 300} puts the middle of the image at 360 + 200 =
    // 560, 640 + 300 = 940.
    Image* Box(const std::string& name, Transform* parent, Vector2 pos, Vector2 size) {
        Image* img = UI::CreateImage(name, parent, size);
        RT(img)->SetAnchoredPosition(pos);
        return img;
    }
    // Takes screen pixels counted from the bottom-left corner. A miss comes back as the word none,
    // so tests can compare hits and misses alike as plain strings.
    std::string Over(float x, float y) {
        GameObject* hit = EventSystem::RaycastTop({x, y});
        return hit ? hit->path() : "none";
    }
    // A new interpreter is made for each line, so one command can influence the next only through
    // the engine's objects and not through anything the interpreter itself remembers.
    static std::string Run(const std::string& line) {
        console::Interpreter in = console::MakeInterpreter();
        return in.Execute(line, 1);
    }
    // Searching backwards from position 0 can match only at the very start, which makes this a
    // prefix test. The word ERROR further along in the output does not count.
    static bool IsError(const std::string& printed) { return printed.rfind("ERROR", 0) == 0; }
    // Set in SetUp and not owned by the fixture. The test framework builds a new fixture object
    // per test, so no test sees another's canvas through this pointer.
    Canvas* canvas = nullptr;
};

// ---- rect transforms ---------------------------------------------------------------------------

TEST_F(UiTest, AnchorsPivotAndSizeGiveTheRectInsideTheParent) {
    // A free parent of 400 x 200 centred on the world origin: its rect spans -200..200, -100..100.
    GameObject* parent = NewRect("Parent", nullptr, {400, 200});
    // The size is the parent's size times the anchor span plus sizeDelta, and the pivot lands on
    // the anchor point plus anchoredPosition. For the top bar: width 400 * 1 + 0 = 400, height 0 +
    // 30 = 30, pivot at (0, 100 - 10) = (0, 90). Its pivot is the middle of the top edge, so the
    // lower-left corner is (0 - 200, 90 - 30) = (-200, 60).
    struct Case {
        const char* name;
        Vector2 anchorMin, anchorMax, pivot, anchoredPosition, sizeDelta;
        Vector2 wantMin, wantSize;
    } cases[] = {
        {"centred", {.5f, .5f}, {.5f, .5f}, {.5f, .5f}, {0, 0}, {100, 50}, {-50, -25}, {100, 50}},
        {"bottom-left corner", {0, 0}, {0, 0}, {0, 0}, {10, 20}, {100, 50}, {-190, -80}, {100, 50}},
        {"stretched with margins", {0, 0}, {1, 1}, {.5f, .5f}, {0, 0}, {-20, -10}, {-190, -95}, {380, 190}},
        {"top-right corner", {1, 1}, {1, 1}, {1, 1}, {-5, -5}, {60, 40}, {135, 55}, {60, 40}},
        {"top bar", {0, 1}, {1, 1}, {.5f, 1}, {0, -10}, {0, 30}, {-200, 60}, {400, 30}},
        {"pivot top-left", {.5f, .5f}, {.5f, .5f}, {0, 1}, {0, 0}, {100, 50}, {0, -50}, {100, 50}},
        {"right half", {.5f, 0}, {1, 1}, {0, 0}, {0, 0}, {0, 0}, {0, -100}, {200, 200}},
    };
    for (const Case& c : cases) {
        GameObject* child = NewRect(c.name, parent->transform(), c.sizeDelta);
        RectTransform* rt = RT(child);
        // sizeDelta was already set in NewRect, so the expected sizes hold only if changing the
        // anchors and the pivot leaves sizeDelta alone. The position is set last, once the anchors
        // and the pivot it refers to are final.
        rt->SetAnchors(c.anchorMin, c.anchorMax);
        rt->SetPivot(c.pivot);
        rt->SetAnchoredPosition(c.anchoredPosition);
        Vector3 corners[4];
        rt->GetWorldCorners(corners);
        // Corner 0 is the lower-left one and corner 2 the upper-right one, so their difference is
        // the size as long as nothing is rotated. The parent is centred on the origin, which lets
        // world corners be compared with values local to the parent.
        ExpectNear2({corners[0].x, corners[0].y}, c.wantMin, std::string(c.name) + " lower-left");
        ExpectNear2({corners[2].x - corners[0].x, corners[2].y - corners[0].y}, c.wantSize,
                    std::string(c.name) + " size");
        ExpectNear2(rt->size(), c.wantSize, std::string(c.name) + " rect size");
        // The local rect has its origin at the pivot, not at a corner. With the pivot at {1, 1}
        // and a size of 60 x 40 the rect starts at (-60, -40); with the pivot at {0, 0} it starts
        // at (0, 0).
        ExpectNear2({rt->rect().x, rt->rect().y}, {-c.pivot.x * c.wantSize.x, -c.pivot.y * c.wantSize.y},
                    std::string(c.name) + " rect relative to pivot");
    }
}

TEST_F(UiTest, ParentResizeLocalScaleAndLocalPositionsKeepTheLayoutConsistent) {
    GameObject* parent = NewRect("Parent", nullptr, {400, 200});
    // The -20 is a margin and not a width: once the anchors below stretch from 0 to 1 the bar is
    // 20 units narrower than its parent, 380 for now, and stays 30 high.
    GameObject* bar = NewRect("Bar", parent->transform(), {-20, 30});
    RT(bar)->SetAnchors({0, 1}, {1, 1});
    RT(bar)->SetPivot({0.5f, 1});
    GameObject* dot = NewRect("Dot", bar->transform(), {10, 10});
    RT(dot)->SetAnchors({1, 0.5f}, {1, 0.5f});

    // The parent grows: the stretched bar follows, and its child stays on the bar's right edge.
    RT(parent)->SetSizeDelta({800, 400});
    ExpectNear2(RT(bar)->size(), {780, 30}, "stretched width follows the parent");
    ExpectNear2({RT(bar)->position().x, RT(bar)->position().y}, {0, 200}, "bar pivot at the top edge");
    // The bar is 780 wide and centred, so its right edge is at 390. It hangs from y 200 and is 30
    // high, so its middle is at 200 - 15 = 185. The dot itself was not touched; only its
    // grandparent was resized.
    ExpectNear2({RT(dot)->position().x, RT(dot)->position().y}, {390, 185}, "dot on the bar's right edge");

    // Moving through the Transform API moves anchoredPosition with it.
    RT(dot)->SetLocalPosition({100, 5, 0});
    // Local positions count from the bar's pivot, the middle of its top edge. The dot's anchor
    // lies at (390, -15) from there, so anchoredPosition becomes 100 - 390 = -290 and 5 + 15 = 20.
    ExpectNear2(RT(dot)->anchoredPosition(), {-290, 20}, "anchoredPosition read back from localPosition");

    // Local scale scales the corners about the pivot.
    RT(bar)->SetLocalScale({2, 2, 1});
    Vector3 c[4];
    RT(bar)->GetWorldCorners(c);
    // About the pivot at (0, 200) the bar spans x -390..390 and y -30..0. Doubled, that is
    // -780..780 and -60..0, so the top edge stays at 200 while the bottom drops to 140.
    ExpectNear2({c[0].x, c[0].y}, {-780, 140}, "scaled lower-left");
    ExpectNear2({c[2].x, c[2].y}, {780, 200}, "scaled upper-right");

    // Re-parenting without keeping the world placement keeps the anchors' meaning.
    GameObject* other = NewRect("Other", nullptr, {100, 100});
    RT(bar)->SetParent(other->transform(), false);
    // The new parent is 100 wide, and 100 - 20 gives 80. The local scale of 2 is still set but has
    // no part in size(), which is measured in the element's own units.
    ExpectNear2(RT(bar)->size(), {80, 30}, "stretched over the new parent");
    ExpectNear2({RT(bar)->localPosition().x, RT(bar)->localPosition().y}, {0, 50}, "at the new parent's top");
}

TEST_F(UiTest, InstantiatedElementsKeepTheirAnchorsUnderTheNewParent) {
    GameObject* tmpl = NewRect("Badge", canvas->transform(), {50, 20});
    RT(tmpl)->SetAnchors({1, 1}, {1, 1});
    RT(tmpl)->SetPivot({1, 1});
    RT(tmpl)->SetAnchoredPosition({-4, -4});
    GameObject* holder = NewRect("Holder", canvas->transform(), {200, 100});
    // The copy must read the template's anchors against its new parent. The holder's right edge is
    // at 360 + 100 = 460, so the copy should end at 456; a copy that kept the template's place on
    // the screen would end at 716.
    GameObject* copy = Instantiate(tmpl, holder->transform());
    ExpectNear2(RT(copy)->anchoredPosition(), {-4, -4}, "anchoredPosition copied");
    Rect r = RT(copy)->screenRect();
    Rect h = RT(holder)->screenRect();
    EXPECT_NEAR(r.xMax(), h.xMax() - 4, 1e-3f);
    EXPECT_NEAR(r.yMax(), h.yMax() - 4, 1e-3f);
}

// ---- canvas scaler -----------------------------------------------------------------------------

TEST_F(UiTest, ScalerFollowsTheScreenAgainstItsReferenceResolution) {
    // With match 0 only the width ratio counts, with match 1 only the height ratio. In between the
    // two are blended as powers: width ratio to the (1 - match) times height ratio to the match,
    // which at 0.5 is the square root of their product. In the last row 2340 / 1280 = 1.828125.
    struct Case {
        int w, h;
        Vector2 ref;
        float match, want;
    } cases[] = {
        // 1560 / 1920 = 0.8125 and 2340 / 1920 = 1.21875 for the height; widths match exactly.
        {1080, 1560, {1080, 1920}, 0.0f, 1.0f},
        {1080, 1560, {1080, 1920}, 0.5f, 0.9013878f},  // sqrt(0.8125)
        {1080, 1560, {1080, 1920}, 1.0f, 0.8125f},
        {1080, 2340, {1080, 1920}, 0.0f, 1.0f},
        {1080, 2340, {1080, 1920}, 0.5f, 1.1039701f},  // sqrt(1.21875)
        {1080, 2340, {1080, 1920}, 1.0f, 1.21875f},
        // Start-up code sets the reference to the screen itself on wide screens.
        {1080, 1560, {1080, 1560}, 0.5f, 1.0f},
        {1080, 2340, {720, 1280}, 0.0f, 1.5f},
        {1080, 2340, {720, 1280}, 1.0f, 1.828125f},
    };
    auto* scaler = canvas->GetComponent<CanvasScaler>();
    scaler->uiScaleMode = CanvasScaler::ScaleMode::ScaleWithScreenSize;
    for (const Case& c : cases) {
        Screen::SetSize(c.w, c.h);
        scaler->referenceResolution = c.ref;
        scaler->matchWidthOrHeight = c.match;
        // The fields are written directly and the screen has just changed size; running a frame
        // lets the canvas work out its scale from both before it is read.
        Frames(1);
        std::string what =
            std::to_string(c.w) + "x" + std::to_string(c.h) + " match " + std::to_string(c.match);
        EXPECT_NEAR(canvas->scaleFactor(), c.want, 1e-5f) << what;
        // The root rect is the screen measured in canvas units: at factor 1.5 a 1080 x 2340 screen
        // is 720 x 1560 units. Multiplied back by the factor it must cover the full screen again,
        // which the checks on screenRect below confirm.
        ExpectNear2(canvas->rectTransform()->size(), {c.w / c.want, c.h / c.want}, what + " root rect",
                    0.01f);
        Rect full = canvas->rectTransform()->screenRect();
        EXPECT_NEAR(full.width, static_cast<float>(c.w), 0.01f) << what;
        EXPECT_NEAR(full.height, static_cast<float>(c.h), 0.01f) << what;
    }
    // Constant pixel size ignores the screen.
    scaler->uiScaleMode = CanvasScaler::ScaleMode::ConstantPixelSize;
    scaler->scaleFactor = 2;
    // Refresh applies the scaler's settings on the spot, without running a frame. The screen is
    // still at the last case's 1080 x 2340, and the factor must come from the field alone.
    canvas->Refresh();
    EXPECT_FLOAT_EQ(canvas->scaleFactor(), 2.0f);
}

// A canvas keeps whether it is a root and which scaler it has; every change to either shows at
// the next refresh.
TEST_F(UiTest, RootAndScalerOfACanvasFollowTheHierarchyAtOnce) {
    auto* scaler = canvas->GetComponent<CanvasScaler>();
    scaler->scaleFactor = 2;
    canvas->Refresh();
    EXPECT_FLOAT_EQ(canvas->scaleFactor(), 2.0f);
    // A disabled scaler counts as no scaler at all: the canvas falls back to 1 instead of holding
    // on to the 2 it had.
    scaler->SetEnabled(false);
    canvas->Refresh();
    EXPECT_FLOAT_EQ(canvas->scaleFactor(), 1.0f) << "disabled scaler";
    scaler->SetEnabled(true);
    canvas->Refresh();
    EXPECT_FLOAT_EQ(canvas->scaleFactor(), 2.0f) << "enabled again";
    Destroy(scaler);
    // Destroy takes effect at the end of a frame, so one has to run before the refresh can find
    // the canvas without its scaler.
    Frames(1);
    canvas->Refresh();
    EXPECT_FLOAT_EQ(canvas->scaleFactor(), 1.0f) << "scaler destroyed";
    // Only the factor is set here, so this also relies on a new scaler starting in the mode that
    // uses scaleFactor directly.
    canvas->gameObject()->AddComponent<CanvasScaler>()->scaleFactor = 3;
    canvas->Refresh();
    EXPECT_FLOAT_EQ(canvas->scaleFactor(), 3.0f) << "new scaler";

    // A second canvas is a root until it goes under the first, and again once it leaves.
    Canvas* inner = UI::CreateCanvas("Inner");
    EXPECT_TRUE(inner->isRootCanvas());
    inner->transform()->SetParent(canvas->transform(), false);
    // No frame or refresh runs between the moves and the questions in this part, so a remembered
    // answer has to be dropped by the move itself.
    EXPECT_FALSE(inner->isRootCanvas());
    EXPECT_EQ(inner->rootCanvas(), canvas);
    inner->transform()->SetParent(nullptr, false);
    EXPECT_TRUE(inner->isRootCanvas());
    // A canvas added above an object makes it nested without any move.
    GameObject* holder = NewRect("Holder", nullptr, {100, 100});
    inner->transform()->SetParent(holder->transform(), false);
    // Being a root means having no canvas above, not having no parent. The holder is a plain rect
    // at this point, so the inner canvas under it is still a root.
    EXPECT_TRUE(inner->isRootCanvas());
    holder->AddComponent<Canvas>();
    EXPECT_FALSE(inner->isRootCanvas());
}

TEST_F(UiTest, AnchoredElementsLandOnTheScreenThroughTheScaleFactor) {
    Screen::SetSize(1080, 2340);
    auto* scaler = canvas->GetComponent<CanvasScaler>();
    scaler->uiScaleMode = CanvasScaler::ScaleMode::ScaleWithScreenSize;
    scaler->referenceResolution = {720, 1280};
    scaler->matchWidthOrHeight = 0;  // factor 1.5
    Image* corner = Box("Corner", canvas->transform(), {-10, -10}, {100, 40});
    RT(corner)->SetAnchors({1, 1}, {1, 1});
    RT(corner)->SetPivot({1, 1});
    // No frame is asked for between the scaler's new settings and this reading, yet the result
    // must already be in scaled pixels: the margin of 10 becomes 15, the width 100 becomes 150 and
    // the height 40 becomes 60.
    Rect r = RT(corner)->screenRect();
    EXPECT_NEAR(r.xMax(), 1080 - 15, 1e-2f);
    EXPECT_NEAR(r.yMax(), 2340 - 15, 1e-2f);
    EXPECT_NEAR(r.width, 150, 1e-2f);
    EXPECT_NEAR(r.height, 60, 1e-2f);
    // Screen pixel -> local point and back.
    Vector2 local;
    // The box spans x 915..1065 and y 2265..2325 on the screen, so the point given is its centre.
    // The local point counts from the pivot at the upper-right corner and is in canvas units: -75
    // / 1.5 = -50 and -30 / 1.5 = -20. The canvas is an overlay, so no camera is passed.
    ASSERT_TRUE(RectTransformUtility::ScreenPointToLocalPointInRectangle(RT(corner), {1065 - 75, 2325 - 30},
                                                                         nullptr, local));
    ExpectNear2(local, {-50, -20}, "centre of the corner box in its local units");
}

TEST_F(UiTest, CameraCanvasesFillTheirCameraViewAtThePlaneDistance) {
    GameObject* camGo = GameObject::Create("Camera");
    // The camera is moved and turned on two axes so that a canvas plane that ignored the position
    // or either angle would project to the wrong pixels.
    camGo->transform()->SetPosition({0, 1, -10});
    camGo->transform()->SetEulerAngles({10, 30, 0});
    Camera* cam = camGo->AddComponent<Camera>();
    canvas->renderMode = RenderMode::ScreenSpaceCamera;
    canvas->worldCamera = cam;
    canvas->planeDistance = 5;
    Image* corner = Box("Corner", canvas->transform(), {0, 0}, {100, 40});
    RT(corner)->SetAnchors({1, 1}, {1, 1});
    RT(corner)->SetPivot({1, 1});
    for (bool ortho : {false, true}) {
        cam->orthographic = ortho;
        // The size of the view at the plane distance depends on the projection, so the canvas
        // needs a frame to fit itself to the new mode before its corners are read.
        Frames(1);
        Vector3 world[4];
        RT(corner)->GetWorldCorners(world);
        Vector2 screen[4];
        RT(corner)->GetScreenCorners(screen);
        for (int i = 0; i < 4; ++i) {
            // The world corners are projected by the camera and must meet the corners the element
            // reports for the screen. The z of a projected point is its depth along the view, so
            // it has to equal the plane distance of 5 at all four corners, which also shows that
            // the plane faces the camera.
            Vector3 projected = cam->WorldToScreenPoint(world[i]);
            ExpectNear2({projected.x, projected.y}, screen[i], ortho ? "orthographic" : "perspective", 0.05f);
            EXPECT_NEAR(projected.z, 5.0f, 1e-3f);
            ExpectNear2(RectTransformUtility::WorldToScreenPoint(RT(corner), world[i]), screen[i], "utility",
                        0.05f);
        }
        ExpectNear2(screen[2], {720, 1280}, "upper-right corner of the view");
        // The element covers the last 100 x 40 pixels of the view, x 620..720 and y 1240..1280, so
        // the point lies inside it. The raycast therefore has to go through the camera's placement
        // as well.
        EXPECT_EQ(Over(700, 1270), "Canvas/Corner");
    }
}

// ---- rich text and text layout -----------------------------------------------------------------

TEST(RichTextTest, TagsSplitRunsAndMalformedTagsStayText) {
    const Color red{1, 0, 0, 1}, blue{0, 0, 1, 1};
    // Builds an expected run. A size of 0 stands for text without a size tag, and the colour is
    // left at its default unless hasColor is set, which is why the loop below compares colours
    // only for runs that have one.
    auto run = [](std::string t, bool hasColor = false, Color c = {}, float size = 0) {
        TextRun r;
        r.text = std::move(t);
        r.hasColor = hasColor;
        r.color = hasColor ? c : Color{};
        r.size = size;
        return r;
    };
    // Tags nest, and closing one brings back what was in force outside it: in the case with two
    // sizes, B takes 30 inside the outer 20, and the s after both closing tags is back at 20 with
    // no colour. A tag that cannot be read is kept as text together with its closing tag, and a
    // stray < does not stop the tag after it from working.
    struct Case {
        std::string in;
        std::vector<TextRun> want;
    } cases[] = {
        {"plain", {run("plain")}},
        {"a<color=#FF0000>b</color>c", {run("a"), run("b", true, red), run("c")}},
        {"<color=#0000ff>lower-case hex</color>", {run("lower-case hex", true, blue)}},
        {"<color=#FF000080>half</color>", {run("half", true, Color::FromBytes(255, 0, 0, 128))}},
        {"<color=\"#0000FF\">quoted</color>", {run("quoted", true, blue)}},
        {"<color=red>named</color>", {run("named", true, red)}},
        {"<size=78>big</size> small", {run("big", false, {}, 78), run(" small")}},
        {"Find the <color=\"#FF0000\"><size=78>RED</size></color> ball!",
         {run("Find the "), run("RED", true, red, 78), run(" ball!")}},
        {"<size=20><color=#0000FF>b<size=30>B</size></color>s</size>",
         {run("b", true, blue, 20), run("B", true, blue, 30), run("s", false, {}, 20)}},
        {"<color=#FF0000>left open", {run("left open", true, red)}},
        {"<color=#FF0000></color>empty tags drop out", {run("empty tags drop out")}},
        // Malformed or unknown: shown as they are.
        {"<color=#GG0000>x</color>", {run("<color=#GG0000>x</color>")}},
        {"<color=#12345>five digits</color>", {run("<color=#12345>five digits</color>")}},
        {"<color=\"#FF0000>unterminated quote", {run("<color=\"#FF0000>unterminated quote")}},
        {"<size=abc>x</size>", {run("<size=abc>x</size>")}},
        {"<size=-4>x", {run("<size=-4>x")}},
        {"</size>no opener", {run("</size>no opener")}},
        {"a<b>c</b>", {run("a<b>c</b>")}},
        {"1 < 2 > 0 <", {run("1 < 2 > 0 <")}},
        {"<<color=#FF0000>x", {run("<"), run("x", true, red)}},
        {"", {}},
    };
    // One vector serves all the cases, so Parse must empty it first. The last case shows this: an
    // empty string has to give no runs right after a case that gave two.
    std::vector<TextRun> got;
    for (const Case& c : cases) {
        RichText::Parse(c.in, got);
        // Fatal on purpose, because the loop below indexes the expected runs by the size of the
        // parsed list and would read past their end if the sizes differed.
        ASSERT_EQ(got.size(), c.want.size()) << c.in;
        for (std::size_t i = 0; i < got.size(); ++i) {
            EXPECT_EQ(got[i].text, c.want[i].text) << c.in << " run " << i;
            EXPECT_EQ(got[i].hasColor, c.want[i].hasColor) << c.in << " run " << i;
            if (c.want[i].hasColor) {
                // Compared as bytes, since the tags hold two hex digits per channel: 80 in hex is
                // 128 of 255, and a tiny float difference after the conversion should not fail the
                // case.
                EXPECT_EQ(Color32::From(got[i].color), Color32::From(c.want[i].color)) << c.in;
            }
            EXPECT_EQ(got[i].size, c.want[i].size) << c.in << " run " << i;
        }
    }
    EXPECT_EQ(RichText::Strip("Find the <color=\"#FF0000\"><size=78>RED</size></color> ball!"),
              "Find the RED ball!");
}

TEST_F(UiTest, PreferredWidthGrowsWithTextAndFontSize) {
    ASSERT_TRUE(Font::Default()->valid()) << "DejaVu Sans is needed for text metrics";
    Text* t = UI::CreateText("Label", canvas->transform(), {1000, 200}, "", 20);
    // Changes the label and then measures it, so the label keeps the last text and size given.
    // fontSize is a plain field without a setter, so preferredWidth has to notice the new value by
    // itself.
    auto width = [&](const std::string& s, int size) {
        t->SetText(s);
        t->fontSize = size;
        return t->preferredWidth();
    };
    float w1 = width("1", 20), w3 = width("111", 20), w3big = width("111", 40);
    EXPECT_GT(w1, 5.0f);
    EXPECT_NEAR(w3, 3 * w1, 0.5f);
    EXPECT_NEAR(w3big, 2 * w3, 0.01f);
    EXPECT_GT(width("$1.5K", 20), width("$1.5", 20));
    // Tags take no room; a larger size tag widens its part; NUL padding is invisible.
    EXPECT_NEAR(width("<color=#FF0000>111</color>", 20), w3, 1e-3f);
    // One digit at size 20 plus two at size 40, each twice as wide, makes w1 + 2 * 2 * w1, five
    // times the width of a single digit.
    EXPECT_NEAR(width("1<size=40>11</size>", 20), w1 + 2 * 2 * w1, 0.5f);
    // The explicit length of 7 keeps the four NUL characters in the string; built from the literal
    // alone it would end after the third digit.
    EXPECT_NEAR(width(std::string("111\0\0\0\0", 7), 20), w3, 1e-3f);
    t->supportRichText = false;
    // With rich text off the markup is measured as ordinary characters, 26 in place of 3. Five
    // times w3 is the width of 15 digits, a bound well below that.
    EXPECT_GT(width("<color=#FF0000>111</color>", 20), 5 * w3);
    // The line height follows the font size.
    t->supportRichText = true;
    // The comma runs width for its effect on the label and throws its result away; the value kept
    // is the preferred height at that font size.
    float h20 = (width("x", 20), t->preferredHeight());
    float h40 = (width("x", 40), t->preferredHeight());
    EXPECT_NEAR(h40, 2 * h20, 0.01f);
    EXPECT_GT(h20, 20.0f);
}

TEST_F(UiTest, TextWrapsAlignsTruncatesAndFits) {
    Text* t = UI::CreateText("Label", canvas->transform(), {200, 1000}, "", 20, TextAnchor::UpperLeft);
    const std::string words = "one two three four five six seven eight nine ten";
    t->SetText(words);
    t->horizontalOverflow = HorizontalWrapMode::Overflow;
    EXPECT_EQ(t->lineCount(), 1);
    float oneLine = t->preferredHeight();
    t->horizontalOverflow = HorizontalWrapMode::Wrap;
    // The count depends on the font, so the test asks only for more than one line and then ties
    // the height to it: the preferred height is the number of lines times the height of one.
    int lines = t->lineCount();
    EXPECT_GT(lines, 1);
    EXPECT_NEAR(t->preferredHeight(), oneLine * static_cast<float>(lines), 0.01f);
    // Glyph rects are in local units around the pivot, so a wrap width of 200 puts the right edge
    // at 100. One unit of slack is allowed for ink that leans past it.
    for (const GlyphQuad& q : t->glyphs())
        EXPECT_LE(q.rect.xMax(), 100.0f + 1.0f) << "glyph past the right edge";

    // Hard breaks, and truncation keeps the lines that fit.
    t->SetText("a\nb\nc\nd");
    EXPECT_EQ(t->lineCount(), 4);
    // A height of two and a half lines has room for two whole lines. The third would be cut, so it
    // is left out entirely, and it comes back together with the fourth once vertical overflow is
    // allowed.
    RT(t)->SetSizeDelta({200, oneLine * 2.5f});
    EXPECT_EQ(t->lineCount(), 2);
    t->verticalOverflow = VerticalWrapMode::Overflow;
    EXPECT_EQ(t->lineCount(), 4);

    // Alignment moves the glyphs inside the rect (left edge -100, right edge 100).
    t->SetText("iii");
    float pw = t->preferredWidth();
    // The text block of width pw starts at the left edge, at -pw / 2 when centred, or at 100 - pw
    // when it ends at the right edge. The tolerance of 3 covers the gap between where the line
    // starts and where the first glyph's box begins.
    struct Case {
        TextAnchor a;
        float wantLeft;
    } cases[] = {{TextAnchor::MiddleLeft, -100},
                 {TextAnchor::MiddleCenter, -pw / 2},
                 {TextAnchor::MiddleRight, 100 - pw}};
    for (const Case& c : cases) {
        t->alignment = c.a;
        ASSERT_FALSE(t->glyphs().empty());
        EXPECT_NEAR(t->glyphs().front().rect.x, c.wantLeft, 3.0f) << static_cast<int>(c.a);
    }

    // Best fit shrinks a long label until it fits, within its bounds.
    RT(t)->SetSizeDelta({100, 30});
    t->SetText("a rather long label");
    t->fontSize = 40;
    t->resizeTextForBestFit = true;
    t->resizeTextMinSize = 6;
    t->resizeTextMaxSize = 40;
    // The earlier step left vertical overflow on. With truncation back, the rect's 30 units of
    // height limit the text again as well as its 100 units of width, which put the sides at -50
    // and 50.
    t->verticalOverflow = VerticalWrapMode::Truncate;
    int used = t->fontSizeUsed();
    EXPECT_LT(used, 40);
    EXPECT_GE(used, 6);
    EXPECT_GE(t->lineCount(), 1);
    for (const GlyphQuad& q : t->glyphs()) {
        EXPECT_GE(q.rect.x, -51.0f);
        EXPECT_LE(q.rect.xMax(), 51.0f);
    }
}

TEST_F(UiTest, GlyphQuadsSampleRasterisedPixelsOfTheAtlas) {
    Text* t = UI::CreateText("Label", canvas->transform(), {400, 100}, "A<color=#00FF00>B</color>", 32);
    t->color = Color::white();
    // Two visible characters give two quads; the tag characters give none. The first glyph takes
    // the label's own colour and the second the colour of its tag.
    const auto& glyphs = t->glyphs();
    ASSERT_EQ(glyphs.size(), 2u);
    EXPECT_EQ(glyphs[0].color, (Color32{255, 255, 255, 255}));
    EXPECT_EQ(glyphs[1].color, (Color32{0, 255, 0, 255}));
    const Texture& atlas = *t->mainTexture();
    for (const GlyphQuad& q : glyphs) {
        EXPECT_GE(q.uv.x, 0.0f);
        EXPECT_LE(q.uv.xMax(), 1.0f);
        EXPECT_LE(q.uv.yMax(), 1.0f);
        // Some pixel inside the glyph's atlas box is covered.
        int x0 = static_cast<int>(q.uv.x * atlas.width()), x1 = static_cast<int>(q.uv.xMax() * atlas.width());
        int y0 = static_cast<int>(q.uv.y * atlas.height()),
            y1 = static_cast<int>(q.uv.yMax() * atlas.height());
        // The pixel box is the quad's uv rect times the atlas size. Looking for a nearly opaque
        // pixel in it catches a quad that points at an unpainted part of the atlas, which checks
        // of the uv range alone would let through.
        float maxAlpha = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) maxAlpha = std::max(maxAlpha, atlas.GetPixel(x, y).a);
        EXPECT_GT(maxAlpha, 0.9f) << "glyph " << q.codepoint;
    }
    // The mesh is a triangle list: six vertices per glyph.
    EXPECT_EQ(t->GetMesh().size(), 12u);
}

// ---- outlines ------------------------------------------------------------------------------------

// Where an atlas image's pixels of at least half coverage lie, in the quad's local units.
Rect InkOf(const GlyphQuad& q, const Texture& atlas) {
    // The uv values are pixel positions divided by the atlas size, and multiplying back may land
    // just under a whole number. Rounding recovers the pixel where truncation could be one short.
    const int x0 = static_cast<int>(std::lround(q.uv.x * atlas.width()));
    const int y0 = static_cast<int>(std::lround(q.uv.y * atlas.height()));
    const int w = static_cast<int>(std::lround(q.uv.width * atlas.width()));
    const int h = static_cast<int>(std::lround(q.uv.height * atlas.height()));
    // The bounds start inside out, so the first covered pixel sets all four. If none is found maxX
    // stays at -1, and the caller gets an empty rect.
    int minX = w, minY = h, maxX = -1, maxY = -1;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (atlas.GetPixel(x0 + x, y0 + y).a >= 0.5f)
                minX = std::min(minX, x), maxX = std::max(maxX, x), minY = std::min(minY, y),
                maxY = std::max(maxY, y);
    if (maxX < 0) return {};
    // Scales from atlas pixels to the quad's units. The largest pixel is itself covered, hence the
    // + 1 in the size: with ink in columns 2 to 5 and half a unit per pixel, the ink starts 1 unit
    // in and is 2 units wide.
    const float sx = q.rect.width / static_cast<float>(w), sy = q.rect.height / static_cast<float>(h);
    return {q.rect.x + static_cast<float>(minX) * sx, q.rect.y + static_cast<float>(minY) * sy,
            static_cast<float>(maxX - minX + 1) * sx, static_cast<float>(maxY - minY + 1) * sy};
}

// An atlas image's outermost ring of pixels, which bilinear sampling reaches past the quad.
float BorderAlpha(const GlyphQuad& q, const Texture& atlas) {
    const int x0 = static_cast<int>(std::lround(q.uv.x * atlas.width()));
    const int y0 = static_cast<int>(std::lround(q.uv.y * atlas.height()));
    const int w = static_cast<int>(std::lround(q.uv.width * atlas.width()));
    const int h = static_cast<int>(std::lround(q.uv.height * atlas.height()));
    // Takes the highest alpha along the top and bottom rows and then the left and right columns.
    // The corner pixels are read twice, which does not change a maximum.
    float most = 0;
    for (int x = 0; x < w; ++x)
        most = std::max({most, atlas.GetPixel(x0 + x, y0).a, atlas.GetPixel(x0 + x, y0 + h - 1).a});
    for (int y = 0; y < h; ++y)
        most = std::max({most, atlas.GetPixel(x0, y0 + y).a, atlas.GetPixel(x0 + w - 1, y0 + y).a});
    return most;
}

TEST_F(UiTest, OutlinedTextDrawsADilatedCopyOfEveryGlyphUnderAllGlyphs) {
    Text* t =
        UI::CreateText("Label", canvas->transform(), {400, 100}, "+$8\n<color=#00FF0080>Ok</color>", 32);
    t->color = Color::white();
    t->outlineWidth = 3;
    // An alpha of 0.5 becomes 128 as a byte. Over the opaque glyphs of the first line the outline
    // keeps 128; over the second line, whose tag gives an alpha of 128, it becomes 128 * 128 / 255
    // = 64.
    t->outlineColor = Color{1, 0, 0, 0.5f};
    const auto& glyphs = t->glyphs();
    const auto& outlines = t->outlineGlyphs();
    // Three glyphs on the first line and two on the second; the line break and the tags make no
    // quads. Outlines match the glyphs one for one and in the same order, which the shared index
    // below relies on.
    ASSERT_EQ(glyphs.size(), 5u);
    ASSERT_EQ(outlines.size(), glyphs.size());
    const Texture& atlas = *t->mainTexture();
    for (std::size_t i = 0; i < glyphs.size(); ++i) {
        const GlyphQuad &g = glyphs[i], &o = outlines[i];
        SCOPED_TRACE("glyph " + std::to_string(g.codepoint));
        EXPECT_EQ(o.codepoint, g.codepoint);
        // The outline colour, its alpha times the glyph's.
        EXPECT_EQ(o.color, (Color32{255, 0, 0, static_cast<std::uint8_t>(128 * g.color.a / 255)}));
        EXPECT_NE(o.uv, g.uv) << "an image of its own";
        // The quad holds the glyph's quad grown by the width; its ink reaches the width past the
        // glyph's ink (within an atlas pixel) on every side, and its border is clear.
        EXPECT_LE(o.rect.x, g.rect.x - 3);
        EXPECT_LE(o.rect.y, g.rect.y - 3);
        EXPECT_GE(o.rect.xMax(), g.rect.xMax() + 3);
        EXPECT_GE(o.rect.yMax(), g.rect.yMax() + 3);
        const Rect gi = InkOf(g, atlas), oi = InkOf(o, atlas);
        EXPECT_NEAR(gi.x - oi.x, 3, 1.0f);
        EXPECT_NEAR(gi.y - oi.y, 3, 1.0f);
        EXPECT_NEAR(oi.xMax() - gi.xMax(), 3, 1.0f);
        EXPECT_NEAR(oi.yMax() - gi.yMax(), 3, 1.0f);
        EXPECT_EQ(BorderAlpha(o, atlas), 0.0f) << "no bleeding from the neighbours";
        EXPECT_EQ(BorderAlpha(g, atlas), 0.0f);
    }
    // The mesh: every outline quad first, then the glyphs over them (line two's outline stays
    // under line one's glyphs).
    const auto& mesh = t->GetMesh();
    ASSERT_EQ(mesh.size(), 6 * (outlines.size() + glyphs.size()));
    for (std::size_t v = 0; v < mesh.size(); ++v) {
        // Six vertices belong to one quad. With five outlines, vertices 0 to 29 are outlines and
        // the rest glyphs: vertex 31 is in quad 31 / 6 = 5, which is glyph 5 - 5 = 0.
        const GlyphQuad& q = v < 6 * outlines.size() ? outlines[v / 6] : glyphs[v / 6 - outlines.size()];
        EXPECT_EQ(mesh[v].color, q.color) << "vertex " << v;
        EXPECT_TRUE(mesh[v].uv0.x >= q.uv.x - 1e-6f && mesh[v].uv0.x <= q.uv.xMax() + 1e-6f)
            << "vertex " << v;
    }

    // A width of 0 takes the outline quads away altogether instead of leaving quads of no size, so
    // the mesh falls from 60 vertices back to 30.
    t->outlineWidth = 0;
    EXPECT_TRUE(t->outlineGlyphs().empty());
    EXPECT_EQ(t->GetMesh().size(), 6 * glyphs.size());
}

// The dilated image is made once per glyph, raster size and radius (in quarter pixels) and
// covers exactly the disc around the glyph's full pixels.
TEST_F(UiTest, OutlineImagesAreMadeOncePerGlyphSizeAndRadius) {
    Font& font = *Font::Default();
    const Texture& atlas = *font.atlas();
    const Font::Glyph g = font.GetGlyph('W', 40);
    const Font::Glyph o = font.GetOutlineGlyph('W', 40, 2.5f);
    ASSERT_FALSE(g.empty);
    ASSERT_FALSE(o.empty);
    // Read after both images exist, so that a later difference can come only from the requests in
    // the cases below.
    const std::uint32_t version = atlas.version;
    // The flag same covers two things at once: the request gets the same box in the atlas, and the
    // atlas version does not move because nothing was drawn into it.
    struct Again {
        const char* what;
        float size, radius;
        bool same;
    };
    // Radii are told apart in quarter pixels: 2.55 * 4 = 10.2 rounds to 10, as 2.5 * 4 does, while
    // 2.75 * 4 = 11 is a new image. Glyph sizes share raster sizes in a similar way, so 37 finds
    // the image made for 40 and 64 does not.
    const Again cases[] = {
        {"the same", 40, 2.5f, true},
        {"the same raster size", 37, 2.5f, true},
        {"within the quarter pixel", 40, 2.55f, true},
        {"another radius", 40, 2.75f, false},
        {"another raster size", 64, 2.5f, false},
    };
    for (const Again& c : cases) {
        SCOPED_TRACE(c.what);
        // Taken anew for each case, since a case that expects a new image moves the version on for
        // those after it.
        const std::uint32_t before = atlas.version;
        const Font::Glyph again = font.GetOutlineGlyph('W', c.size, c.radius);
        EXPECT_EQ(again.atlasPx == o.atlasPx, c.same);
        EXPECT_EQ(atlas.version == before, c.same) << "rasterised only when new";
    }
    EXPECT_NE(atlas.version, version);
    EXPECT_TRUE(font.GetOutlineGlyph('W', 40, 0).empty) << "no radius, no outline";
    // A space has no pixels to grow an outline from, so it gives an empty glyph even with a
    // radius.
    EXPECT_TRUE(font.GetOutlineGlyph(' ', 40, 2).empty);

    // Pixel for pixel: full within the radius of a full glyph pixel, clear beyond radius + 1 of
    // any covered one. The images line up by their boxes (em units at raster size 40).
    const int shift = static_cast<int>(std::lround((g.box.x - o.box.x) * 40));
    ASSERT_EQ(shift, static_cast<int>(std::lround((g.box.y - o.box.y) * 40)));
    // Places outside the glyph's own box read as 0. Without that test the search around the edge
    // pixels would pick up whatever image lies next to the glyph in the atlas.
    auto glyphAt = [&](int x, int y) {
        return x < 0 || y < 0 || x >= g.atlasPx.width || y >= g.atlasPx.height
                   ? 0.0f
                   : atlas.GetPixel(static_cast<int>(g.atlasPx.x) + x, static_cast<int>(g.atlasPx.y) + y).a;
    };
    // The radius of 2.5 rounded up. The loops go one pixel further, to 4 each way, so that they
    // take in all offsets shorter than 3.5.
    const int r = 3;
    int checked = 0;
    for (int y = 0; y < o.atlasPx.height; ++y)
        for (int x = 0; x < o.atlasPx.width; ++x) {
            // Two separate questions: is a fully covered glyph pixel within 2.5, and is any
            // covered pixel nearer than 3.5. Offset (2, 1) has a squared length of 5, under 6.25,
            // so it counts for both; offset (2, 2) has 8, over 6.25 but under 12.25, so it counts
            // only for the second.
            float full = 0, near = 0;
            for (int dy = -r - 1; dy <= r + 1; ++dy)
                for (int dx = -r - 1; dx <= r + 1; ++dx) {
                    const float d2 = static_cast<float>(dx * dx + dy * dy);
                    const float c = glyphAt(x - shift + dx, y - shift + dy);
                    if (d2 <= 2.5f * 2.5f && c >= 1.0f) full = 1;
                    if (d2 < 3.5f * 3.5f) near = std::max(near, c);
                }
            const float a =
                atlas.GetPixel(static_cast<int>(o.atlasPx.x) + x, static_cast<int>(o.atlasPx.y) + y).a;
            if (full > 0) {
                EXPECT_EQ(a, 1.0f) << x << "," << y;
            }
            if (near == 0) {
                EXPECT_EQ(a, 0.0f) << x << "," << y;
            }
            // Pixels on the soft edge, near some ink but not within the radius of a full pixel,
            // are held to no value. Counting the others lets the last check prove that more than
            // half of the image was really compared.
            checked += full > 0 || near == 0;
        }
    EXPECT_GT(checked, o.atlasPx.width * o.atlasPx.height / 2);
}

// One label to lay out with and without an outline. The font size doubles as the upper limit for
// best fit, and width is the outline's width in the label's units.
struct OutlineLayoutCase {
    const char* name;
    const char* text;
    int fontSize;
    Vector2 size;
    TextAnchor alignment;
    HorizontalWrapMode wrap;
    bool bestFit;
    float width;
};
// The test framework finds this function by its signature and uses it to print a parameter;
// without it a failure would show the struct as raw bytes.
void PrintTo(const OutlineLayoutCase& c, std::ostream* os) { *os << c.name; }

class OutlineLayoutTest : public UiTest, public ::testing::WithParamInterface<OutlineLayoutCase> {};

// The outline never moves a glyph or changes a measure; a label that shrinks to fit keeps its
// outline's width around the smaller glyphs, as an outline on its mesh did.
TEST_P(OutlineLayoutTest, LayoutIsTheSameWithAndWithoutOutline) {
    const OutlineLayoutCase& c = GetParam();
    // Both labels come from the same parameters on the same canvas, so the outline set afterwards
    // is the only difference that can explain a mismatch.
    auto make = [&](const char* name) {
        Text* t = UI::CreateText(name, canvas->transform(), c.size, c.text, c.fontSize, c.alignment);
        t->horizontalOverflow = c.wrap;
        t->resizeTextForBestFit = c.bestFit;
        t->resizeTextMinSize = 8;
        t->resizeTextMaxSize = c.fontSize;
        return t;
    };
    Text* plain = make("Plain");
    Text* outlined = make("Outlined");
    outlined->outlineWidth = c.width;
    outlined->outlineColor = Color{0, 0, 0, 0.9f};

    // The floats are compared exactly and not within a tolerance: both labels should go through
    // the same arithmetic, so any difference at all means the outline has entered the layout.
    EXPECT_EQ(outlined->preferredWidth(), plain->preferredWidth());
    EXPECT_EQ(outlined->preferredHeight(), plain->preferredHeight());
    EXPECT_EQ(outlined->lineCount(), plain->lineCount());
    EXPECT_EQ(outlined->fontSizeUsed(), plain->fontSizeUsed());
    const auto& a = plain->glyphs();
    const auto& b = outlined->glyphs();
    ASSERT_EQ(a.size(), b.size());
    // Without this stop, two empty lists would agree and the comparisons below would pass without
    // looking at a single glyph.
    ASSERT_FALSE(a.empty());
    for (std::size_t i = 0; i < a.size(); ++i) {
        EXPECT_EQ(a[i].rect, b[i].rect) << "glyph " << i;
        EXPECT_EQ(a[i].uv, b[i].uv) << "glyph " << i;
        EXPECT_EQ(a[i].color, b[i].color) << "glyph " << i;
    }
    EXPECT_TRUE(plain->outlineGlyphs().empty());

    const float want = c.width;
    if (c.bestFit) {
        // Guards the case itself: if the text fitted at its full size, the check that the outline
        // keeps its width around smaller glyphs would show nothing.
        EXPECT_LT(outlined->fontSizeUsed(), c.fontSize) << "the case shrinks";
    }
    const Texture& atlas = *outlined->mainTexture();
    const auto& o = outlined->outlineGlyphs();
    ASSERT_EQ(o.size(), b.size());
    for (std::size_t i = 0; i < b.size(); ++i) {
        const Rect gi = InkOf(b[i], atlas), oi = InkOf(o[i], atlas);
        // The glyph may be drawn smaller or larger than its image, so the tolerance of one atlas
        // pixel is converted into label units: a quad 20 units high made from 40 atlas rows gives
        // 0.5.
        const float px =
            b[i].rect.height / b[i].uv.height / static_cast<float>(atlas.height());  // per atlas pixel
        EXPECT_NEAR(gi.x - oi.x, want, px) << "glyph " << i;
        EXPECT_NEAR(oi.yMax() - gi.yMax(), want, px) << "glyph " << i;
    }
}

INSTANTIATE_TEST_SUITE_P(Labels, OutlineLayoutTest,
                         ::testing::Values(OutlineLayoutCase{"a centred price",
                                                             "+$1.5K",
                                                             40,
                                                             {300, 60},
                                                             TextAnchor::MiddleCenter,
                                                             HorizontalWrapMode::Overflow,
                                                             false,
                                                             1.8f},
                                           OutlineLayoutCase{"wrapped words at the upper left",
                                                             "tap to speed the line up",
                                                             30,
                                                             {200, 300},
                                                             TextAnchor::UpperLeft,
                                                             HorizontalWrapMode::Wrap,
                                                             false,
                                                             2},
                                           OutlineLayoutCase{"rich sizes at the lower right",
                                                             "x<size=60>BIG</size>y",
                                                             30,
                                                             {300, 200},
                                                             TextAnchor::LowerRight,
                                                             HorizontalWrapMode::Wrap,
                                                             false,
                                                             3},
                                           OutlineLayoutCase{"truncated lines",
                                                             "one\ntwo\nthree\nfour",
                                                             30,
                                                             {200, 80},
                                                             TextAnchor::UpperCenter,
                                                             HorizontalWrapMode::Wrap,
                                                             false,
                                                             2},
                                           OutlineLayoutCase{"a best fit that shrinks",
                                                             "A RATHER LONG PRICE",
                                                             64,
                                                             {200, 80},
                                                             TextAnchor::MiddleCenter,
                                                             HorizontalWrapMode::Overflow,
                                                             true,
                                                             4}),
                         [](const ::testing::TestParamInfo<OutlineLayoutCase>& info) {
                             std::string s = info.param.name;
                             // Names of generated tests may hold only letters, digits and
                             // underscores, so "a centred price" becomes a_centred_price. The
                             // names must still differ after this. The cast matters because
                             // isalnum is undefined for negative char values.
                             for (char& ch : s)
                                 if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
                             return s;
                         });

// Painted text stays inside its area and over what was there, with the outline around the ink;
// a line too long for the area is painted smaller rather than cut.
TEST_F(UiTest, PaintedTextFitsItsAreaWithItsOutline) {
    // The bounds start inside out, and an x1 of -1 means that no pixel was found. Within this test
    // the name Box means this struct and hides the fixture's helper of the same name.
    struct Box {
        int x0 = 1 << 30, y0 = 1 << 30, x1 = -1, y1 = -1;
    };
    auto paint = [](const std::string& text, Box& ink, Box& any) {
        Texture tex(200, 100);
        tex.Fill(Color{0, 0, 1, 1});
        // The area begins at 20, 10 and is 160 x 60, so the pixels allowed to change are 20..179
        // and 10..69, the limits checked below. The texture is larger on all sides, which makes
        // paint outside the area visible to the scan.
        UI::PaintText(tex, Rect{20, 10, 160, 60}, text, Color{1, 1, 1, 1}, 48, 2, Color{1, 0, 0, 1});
        for (int y = 0; y < tex.height(); ++y)
            for (int x = 0; x < tex.width(); ++x) {
                const Color c = tex.GetPixel(x, y);
                auto grow = [x, y](Box& b) {
                    b.x0 = std::min(b.x0, x), b.y0 = std::min(b.y0, y), b.x1 = std::max(b.x1, x),
                    b.y1 = std::max(b.y1, y);
                };
                // The three colours are chosen so that channels tell them apart. The red outline
                // takes the blue away, while pure white ink leaves blue at 1 and raises green. The
                // bounds in any therefore come from the outline, which encloses the ink.
                if (c.b < 0.99f) grow(any);  // touched at all (ink or outline)
                if (c.g > 0.9f) grow(ink);   // white ink
            }
    };
    Box ink, any;
    paint("$1.5K", ink, any);
    ASSERT_GE(ink.x1, 0) << "something was painted";
    EXPECT_GE(any.x0, 20);
    EXPECT_LE(any.x1, 179);
    EXPECT_GE(any.y0, 10);
    EXPECT_LE(any.y1, 69);
    EXPECT_LT(any.x0, ink.x0) << "the outline reaches past the ink";
    EXPECT_GT(any.y1, ink.y1);
    // The middle of the area is 20 + 160 / 2 = 100. Three pixels of slack allow for glyphs whose
    // ink is not centred in their advance.
    EXPECT_NEAR((ink.x0 + ink.x1) * 0.5, 100.0, 3.0) << "centred";

    Box longInk, longAny;
    paint("$123,456,789,000", longInk, longAny);
    EXPECT_GE(longAny.x0, 20);
    EXPECT_LE(longAny.x1, 179);
    // The same font size of 48 is asked for both times, so a lower band of ink can only come from
    // the text being shrunk to the area's width.
    EXPECT_LT(longInk.y1 - longInk.y0, ink.y1 - ink.y0) << "smaller glyphs";
}

// The outline covers exactly the pixels within the disc of its width (dx² + dy² <= w² + 1) around
// a pixel the glyphs cover, whatever the width.
TEST_F(UiTest, PaintedOutlineIsTheDiscAroundTheInk) {
    // Width 0 checks that no outline is painted at all, and the larger ones that the shape stays a
    // disc and does not turn into a square or a diamond.
    for (int width : {0, 1, 2, 5, 9}) {
        SCOPED_TRACE("outline " + std::to_string(width));
        Texture tex(160, 90);
        tex.Fill(Color{0, 0, 1, 1});
        UI::PaintText(tex, Rect{10, 5, 140, 80}, "$8%", Color{1, 1, 1, 1}, 48, width, Color{1, 0, 0, 1});
        // Only the white ink brings green; anything painted at all leaves the pure blue.
        auto inked = [&](int x, int y) { return tex.GetPixel(x, y).g > 0.0f; };
        // White ink keeps blue at full, so green has to be looked at too; red outline is found by
        // the loss of blue.
        auto touched = [&](int x, int y) {
            const Color c = tex.GetPixel(x, y);
            return c.g > 0.0f || c.b < 1.0f;
        };
        int ink = 0, wrong = 0;
        for (int y = 0; y < tex.height(); ++y)
            for (int x = 0; x < tex.width(); ++x) {
                ink += inked(x, y);
                bool near = false;
                for (int oy = -width; oy <= width && !near; ++oy)
                    for (int ox = -width; ox <= width && !near; ++ox) {
                        const int qx = x + ox, qy = y + oy;
                        // For width 2 the limit is 4 + 1 = 5, so offset (2, 1) is inside and (2,
                        // 2), with 8, is not. For width 1 the limit of 2 takes in the diagonals.
                        // For width 0 the loops visit only the pixel itself, so the + 1 adds
                        // nothing. Places outside the texture hold no ink and must not be read.
                        near = ox * ox + oy * oy <= width * width + 1 && qx >= 0 && qy >= 0 &&
                               qx < tex.width() && qy < tex.height() && inked(qx, qy);
                    }
                // The counter rises only on a mismatch, because the right side of the && is not
                // reached otherwise. At most three pixels per width are listed by name; the total
                // is checked after the loops.
                if (near != touched(x, y) && ++wrong <= 3)
                    ADD_FAILURE() << "pixel " << x << "," << y << (near ? " left bare" : " painted");
            }
        EXPECT_GT(ink, 100) << "the glyphs were painted";
        EXPECT_EQ(wrong, 0);
    }
}

// ---- mesh effects ------------------------------------------------------------------------------

class CountingEffect : public BaseMeshEffect {
    COMPONENT(CountingEffect)
public:
    // The length of the list as this effect received it, which shows whether the effects before it
    // had already run.
    std::size_t seen = 0;
    // Drops the first six vertices, one quad, so its work can be seen in the length of the mesh.
    // The minimum keeps the erase within a list shorter than that.
    void ModifyMesh(std::vector<UIVertex>& verts) override {
        seen = verts.size();
        verts.erase(verts.begin(), verts.begin() + static_cast<long>(std::min<std::size_t>(6, verts.size())));
    }
};

TEST_F(UiTest, MeshEffectsEditTheGraphicsVertexList) {
    Text* t = UI::CreateText("Label", canvas->transform(), {400, 100}, "ab c", 30);
    t->color = Color{1, 1, 1, 0.5f};
    auto* shadow = t->gameObject()->AddComponent<Shadow>();
    shadow->effectColor = Color{0, 0, 0, 1};
    shadow->effectDistance = {2, -3};
    // The lambda returns the mesh by value, so plain is a copy that stays as it was while the
    // label's own mesh is rebuilt with the shadow. The shadow is switched off for it and on again
    // below.
    const std::vector<UIVertex> plain = [&] {
        shadow->SetEnabled(false);
        return t->GetMesh();
    }();
    ASSERT_EQ(plain.size(), 18u);  // three visible glyphs
    shadow->SetEnabled(true);
    const std::vector<UIVertex>& m = t->GetMesh();
    // The shadow doubles the list from 18 to 36: a moved copy comes first, so the text is drawn
    // over it.
    ASSERT_EQ(m.size(), 36u);
    for (std::size_t i = 0; i < 18; ++i) {
        EXPECT_FLOAT_EQ(m[i].position.x, plain[i].position.x + 2);  // shadow first, moved
        EXPECT_FLOAT_EQ(m[i].position.y, plain[i].position.y - 3);
        EXPECT_EQ(m[i].color, (Color32{0, 0, 0, 128}));    // 255 * 128 / 255 with graphic alpha
        EXPECT_EQ(m[18 + i].position, plain[i].position);  // the text last, unchanged
        EXPECT_EQ(m[18 + i].color, plain[i].color);
    }
    auto* counter = t->gameObject()->AddComponent<CountingEffect>();
    // The effect added last receives the 36 vertices the shadow left and removes 6. Running it
    // before the shadow would give (18 - 6) * 2 = 24.
    EXPECT_EQ(t->GetMesh().size(), 30u);
    EXPECT_EQ(counter->seen, 36u);  // effects run in component order
}

// ---- image fills -------------------------------------------------------------------------------

float CoveredFraction(const std::vector<UIVertex>& m, const Rect& r) {
    // Adds up the triangle areas from cross products. Taking the absolute value makes the winding
    // irrelevant, but triangles that overlap would be counted twice, so the result is a fraction
    // of the rect only for meshes that do not overlap themselves. An empty mesh gives 0.
    double area = 0;
    for (std::size_t i = 0; i + 2 < m.size(); i += 3) {
        const Vector3 &a = m[i].position, &b = m[i + 1].position, &c = m[i + 2].position;
        area += std::fabs((b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y)) * 0.5;
    }
    return static_cast<float>(area / (r.width * r.height));
}

// The plain mean of the vertices, not weighted by area and with shared corners counted repeatedly.
// That is enough for its use here, where only the signs are read. An empty list gives zero instead
// of a division by zero.
Vector2 Centroid(const std::vector<UIVertex>& m) {
    Vector2 s{};
    for (const UIVertex& v : m) s += Vector2{v.position.x, v.position.y};
    return m.empty() ? s : s / static_cast<float>(m.size());
}

TEST_F(UiTest, FilledImagesCoverTheirFillAmount) {
    Image* img = Box("Fill", canvas->transform(), {0, 0}, {200, 100});  // rect -100..100, -50..50
    img->type = Image::Type::Filled;
    using M = Image::FillMethod;
    // Origin 0 fills from the left or the bottom, and origin 1 of the straight methods from the
    // right or the top. A full circle from origin 0 starts at the bottom: a clockwise quarter
    // covers the lower left, a counter-clockwise one the lower right. Origin 2 starts at the top,
    // so its clockwise quarter is the upper right.
    struct Case {
        M method;
        int origin;
        bool clockwise;
        float amount, wantFraction;
        int quadrantX, quadrantY;  // sign of the covered part's centroid (0: don't care)
    } cases[] = {
        {M::Horizontal, 0, true, 0.3f, 0.3f, -1, 0},     {M::Horizontal, 1, true, 0.3f, 0.3f, 1, 0},
        {M::Vertical, 0, true, 0.25f, 0.25f, 0, -1},     {M::Vertical, 1, true, 0.25f, 0.25f, 0, 1},
        {M::Radial360, 0, true, 0.125f, 0.125f, -1, -1}, {M::Radial360, 0, true, 0.25f, 0.25f, -1, -1},
        {M::Radial360, 0, false, 0.25f, 0.25f, 1, -1},   {M::Radial360, 2, true, 0.25f, 0.25f, 1, 1},
        {M::Radial360, 0, true, 0.5f, 0.5f, -1, 0},      {M::Radial360, 1, true, 0.75f, 0.75f, 0, 0},
        {M::Radial360, 0, true, 1.0f, 1.0f, 0, 0},       {M::Radial90, 0, true, 0.5f, 0.5f, 0, 0},
        {M::Radial90, 0, true, 1.0f, 1.0f, 0, 0},        {M::Radial180, 0, true, 0.5f, 0.5f, -1, 0},
        {M::Radial180, 0, false, 0.5f, 0.5f, 1, 0},      {M::Radial180, 2, true, 1.0f, 1.0f, 0, 0},
        {M::Horizontal, 0, true, 1.5f, 1.0f, 0, 0},  // clamped
    };
    Rect r = RT(img)->rect();
    for (const Case& c : cases) {
        img->fillMethod = c.method;
        img->fillOrigin = c.origin;
        img->fillClockwise = c.clockwise;
        img->fillAmount = c.amount;
        const auto& m = img->GetMesh();
        std::string what = "method " + std::to_string(static_cast<int>(c.method)) + " origin " +
                           std::to_string(c.origin) + (c.clockwise ? " cw " : " ccw ") +
                           std::to_string(c.amount);
        EXPECT_NEAR(CoveredFraction(m, r), c.wantFraction, 1e-4f) << what;
        Vector2 cen = Centroid(m);
        if (c.quadrantX) {
            EXPECT_EQ(cen.x > 0 ? 1 : -1, c.quadrantX) << what;
        }
        if (c.quadrantY) {
            EXPECT_EQ(cen.y > 0 ? 1 : -1, c.quadrantY) << what;
        }
        // Cutting a fill must cut its texture coordinates too, not squeeze the whole image into
        // the part shown. With 0.3 from the left the edge is at -100 + 60 = -40, and its u must be
        // 60 / 200 = 0.3.
        for (const UIVertex& v : m) {
            EXPECT_GE(v.position.x, r.x - 1e-3f) << what;
            EXPECT_LE(v.position.x, r.xMax() + 1e-3f) << what;
            EXPECT_NEAR(v.uv0.x, (v.position.x - r.x) / r.width, 1e-4f) << what;  // uv follows position
        }
    }
    img->fillMethod = M::Radial360;
    img->fillAmount = 0;
    // A fill of 0 has to give no triangles at all, not ones without area, so nothing is left to
    // draw.
    EXPECT_TRUE(img->GetMesh().empty());
    // Radial fills grow monotonically.
    float last = 0;
    // Steps of 5 percent cross all four corners of the rect, where the shape of the cut changes. A
    // strict increase shows that no step jumps back or stands still there.
    for (int i = 1; i <= 20; ++i) {
        img->fillAmount = static_cast<float>(i) / 20.0f;
        float f = CoveredFraction(img->GetMesh(), r);
        EXPECT_GT(f, last);
        last = f;
    }
}

TEST_F(UiTest, SlicedImagesKeepTheirBordersAndSimpleOnesCanKeepTheSpriteAspect) {
    auto tex = std::make_shared<Texture>(40, 20);
    auto sprite = Sprite::FromTexture(tex);
    // The borders are in the sprite's pixels: 8 at the left and right, 4 at the bottom and top.
    // They leave a 24 x 12 middle in the 40 x 20 texture to stretch.
    sprite->border = {8, 4, 8, 4};
    Image* img = Box("Panel", canvas->transform(), {0, 0}, {200, 100});
    img->sprite = sprite;
    img->type = Image::Type::Sliced;
    const auto& m = img->GetMesh();
    // The borders divide the rect into three columns and three rows, so nine quads of six
    // vertices. Turning the centre off below removes one of them.
    ASSERT_EQ(m.size(), 9u * 6u);
    // The lower-left patch keeps the border size and maps to the border's texels.
    const UIVertex& tr = m[2];
    EXPECT_FLOAT_EQ(tr.position.x, -100 + 8);
    EXPECT_FLOAT_EQ(tr.position.y, -50 + 4);
    EXPECT_FLOAT_EQ(tr.uv0.x, 8.0f / 40);
    EXPECT_FLOAT_EQ(tr.uv0.y, 4.0f / 20);
    img->fillCenter = false;
    EXPECT_EQ(img->GetMesh().size(), 8u * 6u);

    img->type = Image::Type::Simple;
    img->preserveAspect = true;  // a 2:1 sprite in a 200 x 200 rect: 200 x 100, centred
    RT(img)->SetSizeDelta({200, 200});
    const auto& q = img->GetMesh();
    ASSERT_EQ(q.size(), 6u);
    EXPECT_FLOAT_EQ(q[0].position.y, -50);
    EXPECT_FLOAT_EQ(q[1].position.y, 50);
}

// ---- raycast -----------------------------------------------------------------------------------

TEST_F(UiTest, RaycastFindsTheTopmostTargetUnderThePoint) {
    // Two overlapping boxes on the canvas (screen = canvas units, origin bottom-left).
    //   Back: x 60..260, y 540..740; Front: x 160..360, same y. The overlap is x 160..260.
    Transform* root = canvas->transform();
    Image* back = Box("Back", root, {-200, 0}, {200, 200});
    Image* front = Box("Front", root, {-100, 0}, {200, 200});
    // The group has no graphic of its own, so it can hide or clip what is below it but is not
    // itself a target.
    GameObject* group = NewRect("Group", root, {720, 1280});
    RT(group)->Stretch();
    Image* inGroup = Box("InGroup", group->transform(), {200, 300}, {100, 100});  // x 510..610, y 890..990

    // The changes act on one shared scene, and the loop below puts it back before the next case. A
    // change that touches anything else needs its undoing added there.
    struct Case {
        const char* name;
        std::function<void()> change;
        Vector2 point;
        std::string want;
    } cases[] = {
        {"the later sibling is on top", [] {}, {200, 640}, "Canvas/Front"},
        {"only the back one here", [] {}, {100, 640}, "Canvas/Back"},
        {"nothing here", [] {}, {500, 100}, "none"},
        {"right/top edges are outside", [] {}, {360, 640}, "none"},
        {"sibling order swapped", [&] { RT(back)->SetAsLastSibling(); }, {200, 640}, "Canvas/Back"},
        {"raycastTarget off lets the ray through",
         [&] { front->raycastTarget = false; },
         {200, 640},
         "Canvas/Back"},
        {"disabled graphic", [&] { front->SetEnabled(false); }, {200, 640}, "Canvas/Back"},
        {"inactive object", [&] { front->gameObject()->SetActive(false); }, {200, 640}, "Canvas/Back"},
        {"group that does not block",
         [&] { front->gameObject()->AddComponent<CanvasGroup>()->blocksRaycasts = false; },
         {200, 640},
         "Canvas/Back"},
        {"transparent group still blocks",
         [&] { front->gameObject()->AddComponent<CanvasGroup>()->alpha = 0; },
         {200, 640},
         "Canvas/Front"},
        {"child of a group", [] {}, {560, 940}, "Canvas/Group/InGroup"},
        {"inactive parent", [&] { group->SetActive(false); }, {560, 940}, "none"},
        {"parent group not blocking",
         [&] { group->AddComponent<CanvasGroup>()->blocksRaycasts = false; },
         {560, 940},
         "none"},
        {"child group ignoring its parent",
         [&] {
             // The outer group alone would let the ray through, as the case before shows. The
             // child's own group blocks by default and, by ignoring its parents, makes the image a
             // target again.
             group->AddComponent<CanvasGroup>()->blocksRaycasts = false;
             inGroup->gameObject()->AddComponent<CanvasGroup>()->ignoreParentGroups = true;
         },
         {560, 940},
         "Canvas/Group/InGroup"},
        {"rect mask clips",
         [&] {
             RT(group)->SetAnchors({0, 0}, {0, 0});
             RT(group)->SetPivot({0, 0});
             RT(group)->SetSizeDelta({540, 1280});  // covers x 0..540 only
             RT(group)->SetAnchoredPosition({0, 0});
             // The group is now 540 wide, so its centre is at 270, and 270 + 290 = 560 keeps the
             // image where it was on the screen. Only the mask can explain the miss.
             RT(inGroup)->SetAnchoredPosition({290, 300});  // still centred on x 560, now outside the mask
             group->AddComponent<RectMask2D>();
         },
         {560, 940},
         "none"},
        {"inside the mask", [&] { group->AddComponent<RectMask2D>(); }, {560, 940}, "Canvas/Group/InGroup"},
    };
    for (const Case& c : cases) {
        // Fresh state for every case.
        RT(front)->SetAsLastSibling();
        RT(group)->SetAsLastSibling();
        RT(group)->Stretch();
        RT(inGroup)->SetAnchoredPosition({200, 300});
        for (GameObject* go : {front->gameObject(), group, inGroup->gameObject()}) {
            go->SetActive(true);
            // The components are gathered first and destroyed afterwards, so the object's list is
            // not changed while it is being walked.
            std::vector<Component*> extra;
            for (const auto& comp : go->components())
                if (dynamic_cast<CanvasGroup*>(comp.get()) || dynamic_cast<RectMask2D*>(comp.get()))
                    extra.push_back(comp.get());
            for (Component* e : extra) Destroy(e);
        }
        // Destroyed components go at the end of a frame. Without this one a case could still find
        // the group or mask of the case before it.
        Frames(1);
        front->raycastTarget = true;
        front->SetEnabled(true);
        c.change();
        EXPECT_EQ(Over(c.point.x, c.point.y), c.want) << c.name;
    }
}

TEST_F(UiTest, SortingOrderAndRenderModeDecideBetweenCanvases) {
    Box("Base", canvas->transform(), {0, 0}, {100, 100});
    Canvas* second = UI::CreateCanvas("Popup");
    Box("Panel", second->transform(), {0, 0}, {100, 100});
    EXPECT_EQ(Over(360, 640), "Popup/Panel");  // equal orders: the newer canvas is on top
    second->sortingOrder = -1;
    EXPECT_EQ(Over(360, 640), "Canvas/Base");
    second->sortingOrder = 5;
    EXPECT_EQ(Over(360, 640), "Popup/Panel");
    // The popup still has the higher sorting order of 5, so this shows that the render mode is
    // compared before the order.
    second->renderMode = RenderMode::ScreenSpaceCamera;  // overlays draw over camera canvases
    EXPECT_EQ(Over(360, 640), "Canvas/Base");
    std::vector<RaycastResult> all;
    // Results come topmost first, so the popup is second here. The same vector is handed over
    // again below and then holds one entry, so each call replaces its contents.
    EventSystem::RaycastAll({360, 640}, all);
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[1].gameObject->path(), "Popup/Panel");
    second->SetEnabled(false);
    EventSystem::RaycastAll({360, 640}, all);
    EXPECT_EQ(all.size(), 1u);
}

// ---- pointer events and buttons ----------------------------------------------------------------

class PointerRecorder : public Component,
                        public IPointerDownHandler,
                        public IPointerUpHandler,
                        public IPointerClickHandler,
                        public IBeginDragHandler,
                        public IDragHandler,
                        public IEndDragHandler {
    COMPONENT(PointerRecorder)
public:
    std::vector<std::string> log;
    // Sum of the deltas received, which shows how much of a movement the drag events reported in
    // all.
    Vector2 dragged{};
    // The pointer's number is part of the entry, so the log shows which finger the event was made
    // for.
    void OnPointerDown(PointerEventData& e) override { log.push_back("down" + std::to_string(e.pointerId)); }
    void OnPointerUp(PointerEventData&) override { log.push_back("up"); }
    void OnPointerClick(PointerEventData&) override { log.push_back("click"); }
    void OnBeginDrag(PointerEventData&) override { log.push_back("begin"); }
    void OnDrag(PointerEventData& e) override {
        log.push_back("drag");
        dragged += e.delta;
    }
    void OnEndDrag(PointerEventData&) override { log.push_back("end"); }
};

// Puts the entries on one line with single spaces between them, so a whole sequence of events can
// be compared, order included, in a single check. An empty log gives an empty string.
std::string Join(const std::vector<std::string>& v) {
    std::string s;
    for (const auto& e : v) s += (s.empty() ? "" : " ") + e;
    return s;
}

TEST_F(UiTest, PointerEventsReachTheFirstHandlerUpTheHierarchy) {
    Image* pad = Box("Pad", canvas->transform(), {0, 0}, {400, 400});  // x 160..560, y 440..840
    auto* rec = pad->gameObject()->AddComponent<PointerRecorder>();
    Image* knob = Box("Knob", pad->transform(), {0, 0}, {50, 50});  // hits land on the child
    (void)knob;

    // Input calls only report what the finger does; the handlers hear of it when the next frame
    // runs. The knob has no handlers, so the press goes up to its parent's recorder.
    Input::PointerDown(2, {360, 640});
    Frames(1);
    EXPECT_TRUE(EventSystem::IsPointerOverGameObject(2));
    Input::PointerMove(2, {364, 640});  // under the drag threshold
    Frames(1);
    Input::PointerMove(2, {380, 650});
    // Two moves before one frame are both delivered: the first one over the threshold starts the
    // drag and is itself a drag event, the second is another.
    Input::PointerMove(2, {390, 660});
    Frames(1);
    Input::PointerUp(2, {390, 660});
    Frames(1);
    // The recorder handles the press as well as the drag, so the drag does not cost it the click,
    // and the click comes before the end of the drag.
    EXPECT_EQ(Join(rec->log), "down2 begin drag drag up click end");
    // Counted from 364, 640, where the finger was when the drag began: 390 - 364 = 26 and 660 -
    // 640 = 20. The first 4 pixels, under the threshold, are in no delta.
    ExpectNear2(rec->dragged, {26, 20}, "drag deltas");
    EXPECT_TRUE(EventSystem::IsPointerOverGameObject(2)) << "a touch counts through the frame of its release";
    Frames(1);
    EXPECT_FALSE(EventSystem::IsPointerOverGameObject(2));

    // The mouse keeps its position: over the pad, then over nothing.
    Input::PointerMove(0, {360, 640});
    Frames(1);
    // Without an argument the question is about the mouse, which is pointer 0 in the calls above
    // and needs no button held down.
    EXPECT_TRUE(EventSystem::IsPointerOverGameObject());
    Input::PointerMove(0, {10, 10});
    Frames(1);
    EXPECT_FALSE(EventSystem::IsPointerOverGameObject());
    EXPECT_FALSE(EventSystem::IsPointerOverGameObject(7)) << "an unknown touch";

    // On a phone a finger drives the mouse: the mouse question follows the finger.
    Input::PointerDown(3, {360, 640});
    Frames(1);
    EXPECT_TRUE(EventSystem::IsPointerOverGameObject(3));
    EXPECT_TRUE(EventSystem::IsPointerOverGameObject()) << "the finger drives the mouse";
    Input::PointerUp(3, {360, 640});
    // The release still counts during its own frame, so a second one is needed before the finger
    // is gone for the next step.
    Frames(2);

    // A disabled handler is skipped.
    rec->log.clear();
    rec->SetEnabled(false);
    Input::PointerDown(1, {360, 640});
    Input::PointerUp(1, {360, 640});
    Frames(1);
    EXPECT_TRUE(rec->log.empty());
}

class ButtonTest : public UiTest {
protected:
    // Builds Canvas/Panel/Buy with the label Text below it. The panel has no graphic, so only the
    // button's image can be hit. The listener counts in a field of the fixture, which lets a test
    // see clicks whether they came from a pointer or from the console.
    void SetUp() override {
        UiTest::SetUp();
        panel = NewRect("Panel", canvas->transform(), {720, 1280});
        RT(panel)->Stretch();
        button = UI::CreateButton("Buy", panel->transform(), {200, 100}, "Buy");  // x 260..460, y 590..690
        button->onClick.AddListener([this] { ++clicks; });
    }
    // The frame between the two lets the press be handled at its own point before the pointer
    // moves to the release point. The mouse stays where it was released.
    void Tap(Vector2 down, Vector2 up) {
        Input::PointerDown(0, down);
        Frames(1);
        Input::PointerUp(0, up);
        Frames(1);
    }
    GameObject* panel = nullptr;
    Button* button = nullptr;
    int clicks = 0;
};

TEST_F(ButtonTest, PressAndReleaseOverTheButtonClicksIt) {
    struct Case {
        const char* name;
        std::function<void()> change;
        Vector2 down, up;
        int want;
    } cases[] = {
        {"tap on the button (on its label)", [] {}, {360, 640}, {360, 640}, 1},
        {"slide off before release", [] {}, {360, 640}, {100, 100}, 0},
        {"press elsewhere, release on it", [] {}, {100, 100}, {360, 640}, 0},
        {"not interactable", [&] { button->interactable = false; }, {360, 640}, {360, 640}, 0},
        {"group not interactable",
         [&] { panel->AddComponent<CanvasGroup>()->interactable = false; },
         {360, 640},
         {360, 640},
         0},
        {"button component disabled", [&] { button->SetEnabled(false); }, {360, 640}, {360, 640}, 0},
        {"covered by a later sibling",
         [&] {
             // The cover is a later child of the canvas than the panel, so it is hit first. It has
             // no handler and neither has the canvas above it, so the press is lost and does not
             // fall through to the button.
             Box("Cover", canvas->transform(), {0, 0}, {720, 1280});
         },
         {360, 640},
         {360, 640},
         0},
        {"covered by a see-through group",
         [&] {
             Image* cover = Box("Cover", canvas->transform(), {0, 0}, {720, 1280});
             cover->gameObject()->AddComponent<CanvasGroup>()->blocksRaycasts = false;
         },
         {360, 640},
         {360, 640},
         1},
    };
    for (const Case& c : cases) {
        // The counter, like the scene, is shared by all the cases, so it starts from 0 each time.
        clicks = 0;
        c.change();
        Tap(c.down, c.up);
        EXPECT_EQ(clicks, c.want) << c.name;
        // Undo.
        button->interactable = true;
        button->SetEnabled(true);
        if (auto* g = panel->GetComponent<CanvasGroup>()) Destroy(g);
        if (Transform* cover = canvas->transform()->Find("Cover")) Destroy(cover->gameObject());
        // The group and the cover are only marked for destruction above. This frame removes them,
        // so the next case starts with the button in the open.
        Frames(1);
    }
}

// Buttons and groups cache what the groups above give them; every kind of change must reach the
// next query at once, before any frame runs.
TEST_F(UiTest, ChangesToTheGroupsAboveReachTheirButtonsAtOnce) {
    // The objects one case works on, built anew in the loop so that nothing cached in one case can
    // help or harm the next. Free hangs beside Outer under the same root, so moving there leaves
    // both groups behind.
    struct Tree {
        GameObject* root;
        CanvasGroup *outer, *inner;
        Transform* free;  // no group above it
        Button* button;   // Root/Outer/Inner/Buy
    };
    // The groups' answer and the button's are kept apart because they can differ: a button in a
    // hidden object cannot be used although no group forbids it. Alpha is the product of the
    // groups that count, 0.5 * 1 before a change.
    struct Case {
        const char* name;
        std::function<Button*(Tree&)> change;  // returns the button to look at
        bool groups;                           // what the groups above it give
        float alpha;
        bool button;  // IsInteractable
    } cases[] = {
        {"outer group turned off",
         [](Tree& t) {
             t.outer->interactable = false;
             return t.button;
         },
         false, 0.5f, false},
        {"outer group faded",
         [](Tree& t) {
             t.outer->alpha = 0.25f;
             return t.button;
         },
         true, 0.25f, true},
        {"inner group ignores the groups above",
         [](Tree& t) {
             // The question asked after this line stores the answer no. The change that follows
             // must then drop that stored answer by itself and cannot lean on the invalidation
             // this line caused.
             t.outer->interactable = false;
             (void)t.button->IsInteractable();
             // From here upwards nothing counts any more, so the outer group's 0.5 is gone too and
             // the alpha is the inner group's own 1.
             t.inner->ignoreParentGroups = true;
             return t.button;
         },
         true, 1.0f, true},
        {"group added above everything",
         [](Tree& t) {
             // The new group sits two levels above the nearest one the button had, so the news has
             // to travel down through the whole tree. Its own alpha is 1, which leaves the product
             // at 0.5.
             t.root->AddComponent<CanvasGroup>()->interactable = false;
             return t.button;
         },
         false, 0.5f, false},
        {"outer group disabled",
         [](Tree& t) {
             t.outer->interactable = false;
             (void)t.button->IsInteractable();
             // A disabled group adds nothing, neither its ban on interaction nor its alpha, so the
             // result is as if it were not there.
             t.outer->SetEnabled(false);
             return t.button;
         },
         true, 1.0f, true},
        {"outer group disabled while its object is hidden",
         [](Tree& t) {
             t.outer->interactable = false;
             // The order matters: the object is hidden first and the answer is stored while it is
             // hidden, so disabling the group afterwards has to reach that answer without the
             // usual callback.
             t.outer->gameObject()->SetActive(false);
             (void)CanvasGroup::EffectiveInteractable(t.button->gameObject());
             t.outer->SetEnabled(false);  // no OnDisable: the object is inactive
             return t.button;
         },
         true, 1.0f, false},
        {"button moved out from under the groups",
         [](Tree& t) {
             t.outer->interactable = false;
             (void)t.button->IsInteractable();
             t.button->transform()->SetParent(t.free);
             return t.button;
         },
         true, 1.0f, true},
        {"copy made under a parent without groups",
         [](Tree& t) {
             t.outer->interactable = false;
             (void)t.button->IsInteractable();
             // The original has just stored the answer no. The copy must work out its own from its
             // new parent and must not bring the stored one along.
             return Instantiate(t.button, t.free);
         },
         true, 1.0f, true},
        {"outer group destroyed",
         [this](Tree& t) {
             t.outer->interactable = false;
             Destroy(t.outer);
             Frames(1);  // the frame still sees it and caches; it goes at the frame's end
             return t.button;
         },
         true, 1.0f, true},
    };
    for (const Case& c : cases) {
        Tree t;
        t.root = NewRect("Root", canvas->transform(), {720, 1280});
        GameObject* outer = NewRect("Outer", t.root->transform(), {720, 1280});
        GameObject* inner = NewRect("Inner", outer->transform(), {720, 1280});
        t.free = NewRect("Free", t.root->transform(), {720, 1280})->transform();
        t.outer = outer->AddComponent<CanvasGroup>();
        t.outer->alpha = 0.5f;
        t.inner = inner->AddComponent<CanvasGroup>();
        t.button = UI::CreateButton("Buy", inner->transform(), {200, 100}, "Buy");
        Frames(1);
        // Fatal, because the case means something only from this known start, with answers already
        // stored that the change must overturn.
        ASSERT_TRUE(t.button->IsInteractable()) << c.name;  // fills the caches
        ASSERT_FLOAT_EQ(CanvasGroup::EffectiveAlpha(t.button->gameObject()), 0.5f) << c.name;

        Button* b = c.change(t);
        EXPECT_EQ(CanvasGroup::EffectiveInteractable(b->gameObject()), c.groups) << c.name;
        EXPECT_FLOAT_EQ(CanvasGroup::EffectiveAlpha(b->gameObject()), c.alpha) << c.name;
        EXPECT_EQ(b->IsInteractable(), c.button) << c.name;
        // Called directly so that the tint is brought up to date without a frame, which would give
        // a late invalidation the time to arrive unnoticed.
        b->ApplyTransition();
        EXPECT_EQ(b->targetGraphic->tint, c.button ? b->colors.normalColor : b->colors.disabledColor)
            << c.name;
        Destroy(t.root);
        Frames(1);
    }
}

TEST_F(ButtonTest, DraggingAnotherHandlerCancelsTheClick) {
    // The button handles presses but not drags, so the drag goes to the recorder on the panel
    // above it. The press is given up then, even though the finger is lifted over the button
    // again.
    auto* drag = panel->AddComponent<PointerRecorder>();
    Input::PointerDown(0, {360, 640});
    Frames(1);
    Input::PointerMove(0, {360, 700});
    Frames(1);
    Input::PointerUp(0, {360, 640});
    Frames(1);
    EXPECT_EQ(clicks, 0);
    // The log has no down, up or click, because the button is the first to handle those on the way
    // up. The move to 700 is the first drag and the return to 640 on release the second.
    EXPECT_EQ(Join(drag->log), "begin drag drag end");  // the release point moved back
}

TEST_F(ButtonTest, ACanceledPressIsNoClick) {
    Input::PointerDown(4, {360, 640});
    Frames(1);
    EXPECT_EQ(button->currentState(), Button::SelectionState::Pressed);
    // Drops the pointer without a release. The button must leave its pressed state all the same,
    // or it would stay pressed for good.
    Input::Clear();  // focus lost with the finger down
    Frames(1);
    EXPECT_EQ(clicks, 0);
    EXPECT_NE(button->currentState(), Button::SelectionState::Pressed);
}

TEST_F(ButtonTest, TransitionsShowTheStateOnTheTargetGraphic) {
    Graphic* g = button->targetGraphic.get();
    ASSERT_NE(g, nullptr);
    Input::PointerDown(0, {360, 640});
    Frames(1);
    EXPECT_EQ(button->currentState(), Button::SelectionState::Pressed);
    EXPECT_EQ(g->tint, button->colors.pressedColor);
    Input::PointerUp(0, {360, 640});
    Frames(1);
    EXPECT_EQ(button->currentState(), Button::SelectionState::Highlighted);  // the mouse is still over it
    // The mouse is still over the button, so this also shows that being disabled wins over being
    // highlighted.
    button->interactable = false;
    Frames(1);
    EXPECT_EQ(g->tint, button->colors.disabledColor);

    auto grey = UI::SolidSprite(Color::gray());
    // Changing the way states are shown must also undo the old way: the tint goes back to white,
    // so the grey sprite is not darkened by the disabled colour as well.
    button->transition = Button::Transition::SpriteSwap;
    button->spriteState.disabledSprite = grey;
    Frames(1);
    EXPECT_EQ(button->image()->activeSprite(), grey);
    EXPECT_EQ(g->tint, Color::white());
    button->interactable = true;
    // The mouse is moved away so that the button returns to its normal state and not to the
    // highlighted one. The swap touches only activeSprite, so the image's own sprite is there to
    // go back to.
    Input::PointerMove(0, {10, 10});
    Frames(1);
    EXPECT_EQ(button->image()->activeSprite(), button->image()->sprite);
}

// The command has its own idea of what can be clicked: it refuses a button faded to alpha 0,
// though such a group still blocks rays, and it accepts a covered one, which a tap would not
// reach.
TEST_F(ButtonTest, ConsoleClicksVisibleInteractableButtonsOnly) {
    struct Case {
        const char* name;
        std::function<void()> change;
        std::string path;
        bool ok;
    } cases[] = {
        {"visible button", [] {}, "Canvas/Panel/Buy", true},
        {"missing object", [] {}, "Canvas/Panel/Nope", false},
        {"not a button", [] {}, "Canvas/Panel", false},
        {"label of the button", [] {}, "Canvas/Panel/Buy/Text", false},
        {"inactive parent", [&] { panel->SetActive(false); }, "Canvas/Panel/Buy", false},
        {"group alpha 0", [&] { panel->AddComponent<CanvasGroup>()->alpha = 0; }, "Canvas/Panel/Buy", false},
        {"group not interactable", [&] { panel->AddComponent<CanvasGroup>()->interactable = false; },
         "Canvas/Panel/Buy", false},
        {"not interactable", [&] { button->interactable = false; }, "Canvas/Panel/Buy", false},
        // The console does not aim: a cover over the button does not stop it.
        {"covered",
         [&] {
             Box("Cover", canvas->transform(), {0, 0}, {720, 1280});
         },
         "Canvas/Panel/Buy", true},
    };
    for (const Case& c : cases) {
        clicks = 0;
        c.change();
        // The click must have happened by the time the command returns, since no frame runs before
        // the counter is read.
        std::string out = Run("click " + c.path);
        if (c.ok) {
            EXPECT_EQ(out, "ok") << c.name;
            EXPECT_EQ(clicks, 1) << c.name;
        } else {
            // Both are checked, because a command could report an error and still have set off the
            // button.
            EXPECT_TRUE(IsError(out)) << c.name << ": " << out;
            EXPECT_EQ(clicks, 0) << c.name;
        }
        panel->SetActive(true);
        button->interactable = true;
        if (auto* g = panel->GetComponent<CanvasGroup>()) Destroy(g);
        if (Transform* cover = canvas->transform()->Find("Cover")) Destroy(cover->gameObject());
        Frames(1);
    }
}

TEST_F(ButtonTest, ConsoleReadsLabelsAndRaycasts) {
    EXPECT_EQ(Run("text Canvas/Panel/Buy/Text"), "Buy");
    button->GetComponentInChildren<Text>()->SetText("$1.5K");
    EXPECT_EQ(Run("text Canvas/Panel/Buy/Text"), "$1.5K");
    // The label is on a child object, and the command does not search below the path it is given,
    // so the button's own path is an error.
    EXPECT_TRUE(IsError(Run("text Canvas/Panel/Buy")));
    EXPECT_TRUE(IsError(Run("text Canvas/Missing")));
    EXPECT_EQ(Run("ui over 360 640"), "Canvas/Panel/Buy");  // the label is not a target
    EXPECT_EQ(Run("ui over 10 10"), "none");
    // Printed as x, y, width and height in screen pixels: the button is centred, so 360 - 100 =
    // 260 and 640 - 50 = 590.
    EXPECT_EQ(Run("ui rect Canvas/Panel/Buy"), "260,590,200,100");
    EXPECT_EQ(Run("tap 360 640"), "ok");  // the input module's tap reaches the button
    EXPECT_EQ(clicks, 1);
    // Reflection reaches the components' fields.
    EXPECT_EQ(Run("get Text.text"), "$1.5K");
    EXPECT_EQ(Run("set Text.text Sold"), "ok");
    EXPECT_EQ(Run("text Canvas/Panel/Buy/Text"), "Sold");
    EXPECT_EQ(Run("set Button.interactable false"), "ok");
    EXPECT_TRUE(IsError(Run("click Canvas/Panel/Buy")));
    EXPECT_EQ(Run("get Canvas.scaleFactor"), "1");
    EXPECT_EQ(Run("set Text.outlineWidth 2.5"), "ok");
    EXPECT_EQ(button->GetComponentInChildren<Text>()->outlineWidth, 2.5f);
    // A field that points at a label prints the label's text.
    EXPECT_EQ(reflect::ToText(button->GetComponentInChildren<Text>()), "Sold");
}

// ---- draw list ---------------------------------------------------------------------------------

TEST_F(UiTest, DrawListIsInScreenPixelsWithGroupAlphaAndCanvasOrder) {
    Screen::SetSize(1440, 2560);
    auto* scaler = canvas->GetComponent<CanvasScaler>();
    scaler->uiScaleMode = CanvasScaler::ScaleMode::ScaleWithScreenSize;
    scaler->referenceResolution = {720, 1280};  // factor 2
    Image* a = Box("A", canvas->transform(), {0, 0}, {100, 50});
    a->color = Color{1, 0, 0, 1};
    // The group's 0.5 multiplies the opaque red, so the vertices below must carry an alpha of 128
    // while their colour channels stay as they are.
    a->gameObject()->AddComponent<CanvasGroup>()->alpha = 0.5f;
    Image* hidden = Box("Hidden", canvas->transform(), {0, 0}, {100, 50});
    hidden->gameObject()->AddComponent<CanvasGroup>()->alpha = 0;
    // The last argument is the sorting order. Top is made before Under, so the expected batch
    // order of Under, Canvas, Top can only come from the 10, 0 and -10 and not from the order of
    // creation.
    Canvas* top = UI::CreateCanvas("Top", {}, 0, 10);
    Text* label = UI::CreateText("Label", top->transform(), {300, 100}, "Hi", 20);
    Canvas* under = UI::CreateCanvas("Under", {}, 0, -10);
    Box("Floor", under->transform(), {0, 0}, {10, 10});
    Frames(1);

    UIDrawList list;
    UI::BuildDrawList(list);
    // One batch for each canvas. The image in the group with alpha 0 belongs to the middle canvas
    // and would show up there as more than six vertices.
    ASSERT_EQ(list.batches.size(), 3u);
    EXPECT_EQ(list.batches[0].canvas, under);
    EXPECT_EQ(list.batches[1].canvas, canvas);
    EXPECT_EQ(list.batches[2].canvas, top);
    EXPECT_EQ(list.batches[2].texture, label->mainTexture());
    EXPECT_EQ(list.batches[1].texture, UI::WhiteTexture());
    const UIDrawBatch& b = list.batches[1];
    ASSERT_EQ(b.vertexCount, 6u);
    float minX = 1e9f, maxX = -1e9f;
    for (std::size_t i = b.firstVertex; i < b.firstVertex + b.vertexCount; ++i) {
        minX = std::min(minX, list.vertices[i].position.x);
        maxX = std::max(maxX, list.vertices[i].position.x);
        EXPECT_EQ(list.vertices[i].color, (Color32{255, 0, 0, 128}));
    }
    // The image is centred at 720 and is 100 units wide, which is 200 pixels at factor 2, so it
    // reaches 100 to either side.
    EXPECT_FLOAT_EQ(minX, 720 - 100);
    EXPECT_FLOAT_EQ(maxX, 720 + 100);

    // A rect mask puts its screen rectangle on the batches below it.
    GameObject* viewport = NewRect("Viewport", top->transform(), {100, 100});
    viewport->AddComponent<RectMask2D>();
    Box("Row", viewport->transform(), {0, 0}, {300, 20});
    // The same list is filled again and must be replaced, not added to. The row cannot share the
    // label's batch although both are on one canvas, since only the row is clipped.
    UI::BuildDrawList(list);
    ASSERT_EQ(list.batches.size(), 4u);
    EXPECT_FALSE(list.batches[2].clipped);
    EXPECT_TRUE(list.batches[3].clipped);
    EXPECT_EQ(list.batches[3].clip, (Rect{670, 1230, 100, 100}));
}

// A graphic that cannot show adds nothing to the draw list: faded out by its groups, transparent
// in colour or tint, without glyphs, or wholly outside its rect mask.
TEST_F(UiTest, GraphicsThatCannotShowAddNothingToTheDrawList) {
    GameObject* viewport = NewRect("Viewport", canvas->transform(), {100, 100});
    viewport->AddComponent<RectMask2D>();
    // The element is built inside the loop and not with the table, so just one of them exists at a
    // time. It is returned so that the loop can remove it again.
    struct Hidden {
        const char* what;
        std::function<Graphic*()> make;
    };
    const Hidden cases[] = {
        {"a group at alpha 0",
         [&] {
             Image* i = Box("Box", canvas->transform(), {0, 0}, {50, 50});
             i->gameObject()->AddComponent<CanvasGroup>()->alpha = 0;
             return i;
         }},
        {"a transparent colour",
         [&] {
             Image* i = Box("Box", canvas->transform(), {0, 0}, {50, 50});
             i->color = Color{1, 1, 1, 0};
             return i;
         }},
        {"a transparent tint",
         [&] {
             Image* i = Box("Box", canvas->transform(), {0, 0}, {50, 50});
             i->tint = Color{1, 1, 1, 0};
             return i;
         }},
        {"an empty text",
         [&] {
             return UI::CreateText("Label", canvas->transform(), {200, 50}, "", 20);
         }},
        {"a text of spaces",
         [&] {
             return UI::CreateText("Label", canvas->transform(), {200, 50}, " \n\t ", 20);
         }},
        {"an outlined text faded out",
         [&] {
             Text* t = UI::CreateText("Label", canvas->transform(), {200, 50}, "$5", 20);
             // The outline takes its alpha times the glyph's, so with a text colour of alpha 0 it
             // must vanish too and must not stay behind as an empty frame.
             t->outlineWidth = 2;
             t->color = Color{1, 1, 1, 0};
             return t;
         }},
        {"outside its mask",
         [&] {
             // The mask reaches 50 units from its centre, while the box covers y 175..225, so no
             // part of it can be seen.
             return Box("Box", viewport->transform(), {0, 200}, {50, 50});
         }},
    };
    UIDrawList list;
    for (const Hidden& c : cases) {
        SCOPED_TRACE(c.what);
        Graphic* g = c.make();
        UI::BuildDrawList(list);
        EXPECT_TRUE(list.vertices.empty());
        EXPECT_TRUE(list.batches.empty());
        Destroy(g->gameObject());
        // Lets the destroyed element go before the next case. The viewport has no graphic, so the
        // scene is then empty again and the list can be checked for emptiness.
        Frames(1);
    }
    // Touching the mask's edge from inside still shows.
    Box("Box", viewport->transform(), {0, 70}, {50, 50});
    UI::BuildDrawList(list);
    EXPECT_EQ(list.vertices.size(), 6u);
    ASSERT_EQ(list.batches.size(), 1u);
    EXPECT_TRUE(list.batches[0].clipped);
}

// ---- tweens --------------------------------------------------------------------------------------

TEST_F(UiTest, InterfaceTweensMoveTheirValueAndEndWithTheirTarget) {
    Image* bar = Box("Bar", canvas->transform(), {0, 0}, {200, 20});
    bar->type = Image::Type::Filled;
    bar->fillMethod = Image::FillMethod::Horizontal;
    bar->fillAmount = 0;
    auto* group = bar->gameObject()->AddComponent<CanvasGroup>();
    // Three tweens run side by side on one object, each on a value of its own, so none may stop
    // another. With linear easing the middle of the time is the middle of the value.
    Tween::FillAmount(bar, 1.0f, 0.5f).SetEase(Tarnwick::EaseType::Linear);
    Tween::Fade(group, 0.0f, 0.5f).SetEase(Tarnwick::EaseType::Linear);
    Tween::AnchorPos(RT(bar), {100, 0}, 0.5f).SetEase(Tarnwick::EaseType::Linear);
    Seconds(0.25);
    // The 5 percent of slack is for time advancing in whole frames, which need not land exactly on
    // a quarter of a second.
    EXPECT_NEAR(bar->fillAmount, 0.5f, 0.05f);
    EXPECT_NEAR(group->alpha, 0.5f, 0.05f);
    EXPECT_NEAR(RT(bar)->anchoredPosition().x, 50.0f, 5.0f);
    // This runs 0.25 seconds past the end, so the exact checks that follow show that the values
    // stop on their targets and do not overshoot.
    Seconds(0.5);
    EXPECT_FLOAT_EQ(bar->fillAmount, 1.0f);
    EXPECT_FLOAT_EQ(group->alpha, 0.0f);
    EXPECT_FLOAT_EQ(RT(bar)->anchoredPosition().x, 100.0f);

    // The number is compared with this starting point instead of 0, so the check does not depend
    // on other tweens that may be running.
    int before = Tween::ActiveCount();
    Tween::Color(bar, Color::red(), 1.0f);
    EXPECT_TRUE(Tween::IsTweening(bar));
    EXPECT_EQ(Tween::ActiveCount(), before + 1);
    // The colour tween lasts a second and has barely begun, so it is still running when its target
    // goes.
    Destroy(bar->gameObject());
    Frames(2);  // the tween dies with its target, without touching it
    EXPECT_EQ(Tween::ActiveCount(), before);
}

}  // namespace
