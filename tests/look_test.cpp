// The game's look without a GPU: the safe area per screen shape, the button and panel sprites
// and the icons drawn in code, the counting money label with its coin burst, the screen shake,
// the camera's width fit, the belt's scrolling texture and the safe-area shift of controls.
#include <cmath>
#include <ostream>
#include <string>

#include "effects/MoneyCounter.h"
#include "effects/OutLineQvo.h"
#include "effects/ScreenFit.h"
#include "effects/ui_style.h"
#include "fixture.h"
#include "platform/application.h"
#include "platform/camera.h"
#include "platform/random.h"
#include "wallet/SaveManager.h"

namespace {

// ---- the safe area -----------------------------------------------------------------------------

struct SafeCase {
    // Printed when a case fails and also turned into the test's name, so it must stay unique after
    // its punctuation is replaced.
    const char* shape;
    int w, h;
    bool inset;  // the top and bottom give way
};
// GoogleTest finds this overload by argument type and prints, say, "3:4 (1536x2048)" instead of
// the struct's raw bytes.
void PrintTo(const SafeCase& c, std::ostream* os) { *os << c.shape << " (" << c.w << "x" << c.h << ")"; }

class SafeAreaTest : public ::testing::TestWithParam<SafeCase> {};

TEST_P(SafeAreaTest, TallPhonesKeepClearOfTheCutOutAndTheHomeBar) {
    const SafeCase& c = GetParam();
    // The rectangle is in pixels with y counted up from the bottom, so y is the height of the
    // strip left free at the bottom and yMax() is where the strip at the top begins.
    const Rect safe = ui_style::SafeArea(c.w, c.h);
    EXPECT_EQ(safe.x, 0);
    EXPECT_EQ(safe.width, static_cast<float>(c.w));
    if (c.inset) {
        // For 1080x2340 the area must start above 70.2 and end between 2106 and 2246.4: both
        // strips exist, yet the top one takes less than a tenth of the height.
        EXPECT_GT(safe.y, 0.03f * c.h);                           // the home bar
        EXPECT_LT(safe.yMax(), static_cast<float>(c.h) * 0.96f);  // the cut-out
        EXPECT_GT(safe.yMax(), static_cast<float>(c.h) * 0.9f);
    } else {
        EXPECT_EQ(safe.y, 0);
        EXPECT_EQ(safe.height, static_cast<float>(c.h));
    }
}

// The inset case is 2340 / 1080 = 2.17 times as tall as wide, while exactly 2:1 still gets the
// full screen, which pins the threshold between the two. The 0x0 case must give an empty rectangle
// at the origin.
INSTANTIATE_TEST_SUITE_P(Shapes, SafeAreaTest,
                         ::testing::Values(SafeCase{"9:16", 1080, 1920, false},
                                           SafeCase{"9:19.5", 1080, 2340, true},
                                           SafeCase{"3:4", 1536, 2048, false},
                                           SafeCase{"2:1", 1000, 2000, false},
                                           SafeCase{"no screen", 0, 0, false}),
                         [](const auto& info) {
                             // GoogleTest allows only letters, digits and underscores in a
                             // parameter's name, so "9:19.5" becomes "9_19_5".
                             std::string s = info.param.shape;
                             for (char& ch : s)
                                 if (ch == ':' || ch == '.' || ch == ' ') ch = '_';
                             return s;
                         });

// ---- pictures ----------------------------------------------------------------------------------

float Luma(Color c) { return 0.3f * c.r + 0.59f * c.g + 0.11f * c.b; }

// Samples single pixels of the drawn sprite: opposite corners for the rounding, the centre for the
// face and a point near the bottom edge for the lip.
TEST(UiStylePictures, ButtonsAreRoundedSlicedAndDeeperBelow) {
    for (ui_style::Tone tone :
         {ui_style::Tone::affordable, ui_style::Tone::unaffordable, ui_style::Tone::action}) {
        auto sprite = ui_style::ButtonSprite(tone);
        ASSERT_TRUE(sprite && sprite->texture);
        const Texture& t = *sprite->texture;
        const int n = t.width(), mid = n / 2;
        EXPECT_EQ(t.GetPixel(0, 0).a, 0.0f) << "round corners";
        EXPECT_EQ(t.GetPixel(n - 1, n - 1).a, 0.0f);
        EXPECT_EQ(t.GetPixel(mid, mid).a, 1.0f);
        // The face is the tone; the lip under it is the tone darkened.
        const Color face = t.GetPixel(mid, mid), lip = t.GetPixel(mid, 5);
        // Row 5 is close to the bottom of the texture, where the lip is. The margin of 0.1 asks
        // for a difference the eye can see and not just a rounding step.
        EXPECT_GT(Luma(face), Luma(lip) + 0.1f);
        const Color tone_ = ui_style::ToneColor(tone);
        // Red over green compares the hue whatever the brightness, so shading on the face doesn't
        // fail the test. The floor of 0.01 keeps a tone without green from dividing by zero.
        EXPECT_NEAR(face.r / std::max(face.g, 0.01f), tone_.r / std::max(tone_.g, 0.01f), 0.35f);
        // Sliced: the corners and the lip keep their size at any button size.
        EXPECT_GT(sprite->border.y, sprite->border.w) << "the bottom border holds the lip";
        // The left and right borders together must be narrower than the texture, or no middle
        // strip would be left to stretch.
        EXPECT_LT(sprite->border.x * 2, static_cast<float>(n));
    }
    // Two tones must not share a sprite, while asking twice for one tone must return the same
    // sprite.
    EXPECT_NE(ui_style::ButtonSprite(ui_style::Tone::affordable),
              ui_style::ButtonSprite(ui_style::Tone::unaffordable));
    EXPECT_EQ(ui_style::ButtonSprite(ui_style::Tone::affordable),
              ui_style::ButtonSprite(ui_style::Tone::affordable))
        << "drawn once";
}

// Counts pixels, since the exact shapes don't matter here: an icon needs enough solid area to be
// seen and enough dark area to stand out from its background.
TEST(UiStylePictures, EveryIconIsDrawnWithAnOutlineAndClearCorners) {
    using ui_style::Icon;
    for (Icon icon : {Icon::money, Icon::gem, Icon::settings, Icon::ranking, Icon::video, Icon::level,
                      Icon::lock, Icon::arrowDown, Icon::arrowRight, Icon::close}) {
        auto sprite = ui_style::IconSprite(icon);
        ASSERT_TRUE(sprite && sprite->texture);
        const Texture& t = *sprite->texture;
        int opaque = 0, ink = 0;
        for (int y = 0; y < t.height(); ++y)
            for (int x = 0; x < t.width(); ++x) {
                const Color c = t.GetPixel(x, y);
                // Half-transparent edge pixels are left out of both counts, so antialiasing can't
                // pass for a body or an outline. Ink is the dark part of the opaque pixels.
                if (c.a > 0.99f) ++opaque;
                if (c.a > 0.99f && Luma(c) < 0.2f) ++ink;
            }
        const int all = t.width() * t.height();
        EXPECT_EQ(t.GetPixel(0, 0).a, 0.0f) << static_cast<int>(icon);
        EXPECT_EQ(t.GetPixel(t.width() - 1, t.height() - 1).a, 0.0f) << static_cast<int>(icon);
        // The shares scale with the texture: at 100x100 pixels an icon would need more than 1000
        // opaque pixels and more than 200 dark ones.
        EXPECT_GT(opaque, all / 10) << "icon " << static_cast<int>(icon) << " has a body";
        EXPECT_GT(ink, all / 50) << "icon " << static_cast<int>(icon) << " has its dark outline";
    }
}

// Finds the label's centre of mass by weighting the position of a pixel with its coverage, then
// compares it with the requested centre (64, 32).
TEST(UiStylePictures, TextCoverageCentresTheLabelInItsBox) {
    const int w = 128, h = 64;
    std::vector<float> cover = ui_style::TextCoverage("1K", w, h, 64, 32, 100, 40);
    float sum = 0, mx = 0, my = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // The coverage is stored row by row, so pixel (x, y) sits at y * w + x.
            const float c = cover[static_cast<std::size_t>(y * w + x)];
            sum += c, mx += c * static_cast<float>(x), my += c * static_cast<float>(y);
        }
    // This has to stop the test on failure, because the sum is the divisor of both averages below.
    ASSERT_GT(sum, 50.0f) << "the glyphs are drawn";
    // The tolerance of 8 pixels is there because "1" has less ink than "K", which pulls the centre
    // of mass away from the middle of the box.
    EXPECT_NEAR(mx / sum, 64, 8);
    EXPECT_NEAR(my / sum, 32, 8);
    EXPECT_TRUE(ui_style::TextCoverage("", w, h, 64, 32, 100, 40) == std::vector<float>(w * h, 0.0f));
}

// ---- restyling ---------------------------------------------------------------------------------

class RestyleTest : public EngineTest {};

// Compares colours channel by channel, alpha included, with room for float rounding.
bool Near(Color a, Color b) {
    return std::abs(a.r - b.r) < 1e-3f && std::abs(a.g - b.g) < 1e-3f && std::abs(a.b - b.b) < 1e-3f &&
           std::abs(a.a - b.a) < 1e-3f;
}

// Builds one control of each kind that Restyle has to tell apart, runs it over the whole tree,
// then checks which ones changed. Sprites are compared by identity, so a redrawn lookalike would
// count as a change.
TEST_F(RestyleTest, PlainButtonsAndLabelsTakeTheGamesLookWhatCarriesItsOwnPictureKeepsIt) {
    engine::BeginBuild();
    Canvas* canvas = UI::CreateCanvas("Canvas", {1080, 1920}, 0.5f);
    Transform* root = canvas->transform();
    const Color violet = Color::FromBytes(140, 90, 220);
    Button* plain = UI::CreateButton("Plain", root, {200, 100}, "GO", violet);
    // A face whose colour is its picture (and whose states swap pictures): white over it.
    auto own = UI::RoundedSprite(Color::FromBytes(250, 170, 40), 24);
    Button* pictured = UI::CreateButton("Pictured", root, {200, 100}, "", Color::white());
    pictured->image()->sprite = own;
    Button* tapArea = UI::CreateButton("TapArea", root, {200, 100}, "", Color{0.2f, 0.3f, 0.4f, 1});
    // A button without a transition stands for a bare tap area; its sprite and its colour must
    // both survive the restyle.
    tapArea->transition = Button::Transition::None;
    auto tapSprite = tapArea->image()->sprite;
    // Already made in the game's style, so Restyle must leave its sprite as it is.
    Button* styled = ui_style::MakeButton("Styled", root, {200, 100}, ui_style::Tone::action, "OK", 40);
    auto styledSprite = styled->image()->sprite;
    Text* light = UI::CreateLabel("Light", root, {300, 60}, {0, 0}, "Light", 40, Color::white());
    Text* dark = UI::CreateLabel("Dark", root, {300, 60}, {0, 0}, "Dark", 40, ui_style::kInk);
    engine::EndBuild();

    // The first pass moves the violet into the sprite and leaves the image white. A second pass
    // that took that white for the button's own colour would lose the violet, so restyling must
    // recognise what it has already done.
    ui_style::Restyle(root);
    ui_style::Restyle(root);  // twice changes nothing more

    EXPECT_EQ(plain->image()->sprite, ui_style::ButtonSpriteOf(violet)) << "its own colour with depth";
    EXPECT_TRUE(Near(plain->image()->color, Color::white())) << "the colour is in the face now";
    EXPECT_EQ(plain->transition, Button::Transition::ColorTint);
    // The tint is laid over a face that already carries the colour, so a red channel under 0.9 is
    // enough to show a press.
    EXPECT_LT(plain->colors.pressedColor.r, 0.9f) << "pressed darkens";
    EXPECT_EQ(pictured->image()->sprite, own);
    EXPECT_EQ(tapArea->image()->sprite, tapSprite);
    EXPECT_TRUE(Near(tapArea->image()->color, Color{0.2f, 0.3f, 0.4f, 1}));
    EXPECT_EQ(styled->image()->sprite, styledSprite);
    EXPECT_EQ(light->font, ui_style::GameFont());
    EXPECT_EQ(dark->font, ui_style::GameFont());
    // The width follows the font size: 40 * 0.045 * 1.414 is about 2.55.
    EXPECT_FLOAT_EQ(light->outlineWidth, 40 * 0.045f * std::sqrt(2.0f)) << "light on colour: outlined";
    EXPECT_TRUE(
        Near(light->outlineColor, Color{ui_style::kInk.r, ui_style::kInk.g, ui_style::kInk.b, 0.99f}));
    // The outline is set through the text's own outlineWidth and outlineColor; the separate
    // outline component must not be added as well.
    EXPECT_EQ(light->GetComponent<Qvo::UI::OutLineQvo>(), nullptr)
        << "from the atlas, not copies of the mesh";
    EXPECT_EQ(dark->outlineWidth, 0.0f) << "dark text needs no outline";
}

// ---- motion ------------------------------------------------------------------------------------

class MotionTest : public EngineTest {};

// Follows one balance through a gain and a spend. A gain runs the number up over time with coins
// in flight, while a spend has to be complete within a single frame.
TEST_F(MotionTest, TheMoneyCounterCountsUpToGainsAndShowsSpendingAtOnce) {
    engine::BeginBuild();
    GameObject* ui = GameObject::CreateWith<RectTransform>("Bar");
    auto* wallet = ui->AddComponent<SaveManager>();
    Text* label = GameObject::CreateWith<RectTransform>("Shown", ui->transform())->AddComponent<Text>();
    auto* icon = static_cast<RectTransform*>(
        GameObject::CreateWith<RectTransform>("Icon", ui->transform())->transform());
    auto* counter = label->gameObject()->AddComponent<MoneyCounter>();
    // The label, icon and coins are all assigned before EndBuild and before the first frame, so
    // the counter never runs half wired.
    counter->label = label;
    counter->icon = icon;
    for (auto& coin : counter->coins)
        coin = GameObject::CreateWith<RectTransform>("Coin", icon)->AddComponent<Image>();
    engine::EndBuild();
    Frames(2);
    // The wallet opens with 30, which is why the gain below is 9970: 30 + 9970 = 10,000.
    EXPECT_EQ(label->text(), "30");

    wallet->UpdateMoney(9970);  // 10,000
    // Six frames are 0.05 s, so a frame lasts 1/120 s and the count is about a ninth of the way
    // through its 0.45 s.
    Frames(6);                  // 0.05 s of 0.45
    const double partway = counter->shown();
    EXPECT_GT(partway, 30);
    EXPECT_LT(partway, 10000);
    EXPECT_NE(label->text(), "10K");
    EXPECT_GT(counter->flying(), 0) << "a burst of coins";
    int active = 0;
    for (auto& coin : counter->coins) active += coin->gameObject()->activeSelf() ? 1 : 0;
    // The coins come from a fixed set of objects, and an object is active just while its coin
    // flies, so the two counts must agree.
    EXPECT_EQ(active, counter->flying());
    // One second outlasts both the count and the flight of the coins, so the exact total and an
    // empty burst can be expected.
    Seconds(1.0);
    EXPECT_EQ(counter->shown(), 10000);
    EXPECT_EQ(label->text(), "10K");
    EXPECT_EQ(counter->flying(), 0) << "every coin lands and goes back";
    for (auto& coin : counter->coins) EXPECT_FALSE(coin->gameObject()->activeSelf());

    wallet->UpdateMoney(-7500);
    Frames(1);
    // 10,000 - 7500 = 2500, reached after one frame without any value in between and without a
    // coin burst.
    EXPECT_EQ(counter->shown(), 2500) << "spending shows at once";
    EXPECT_EQ(label->text(), "2.5K");
    EXPECT_EQ(counter->flying(), 0);
}

// Checks three things about a shake: it moves the camera within a bound, it puts the camera back,
// and it leaves the game's random sequence untouched.
TEST_F(MotionTest, AShakeJoltsTheCameraThenLeavesItWhereItWasAndTheGameRandomAlone) {
    GameObject* cam = GameObject::Create("Cam");
    cam->transform()->SetPosition({1, 2, 3});
    auto* shake = cam->AddComponent<ScreenShake>();
    Frames(1);
    Random::InitState(5);
    // Seeds with 5 and records the first draw. The seed is then set again, so the first draw after
    // the shake must give this same number unless the shake took one itself.
    const float expected = [] {
        Random::InitState(5);
        return Random::Range(0.0f, 1.0f);
    }();
    Random::InitState(5);
    shake->Shake(0.1f, 0.3f);
    float moved = 0;
    for (int i = 0; i < 12; ++i) {
        Frames(1);
        // Keeps the largest distance over 12 frames, because in any single frame the jolt may
        // happen to be close to zero.
        moved = std::max(moved, (cam->transform()->position() - Vector3{1, 2, 3}).magnitude());
    }
    EXPECT_GT(moved, 0.01f);
    // The jolt may exceed the requested 0.1 by a fifth at most, which is 0.12 units.
    EXPECT_LE(moved, 0.1f * 1.2f);
    Seconds(0.5);
    // Offsets left over from single frames would add up to a drift; the camera has to end within
    // 0.00001 of where it stood.
    EXPECT_LT((cam->transform()->position() - Vector3{1, 2, 3}).magnitude(), 1e-5f);
    EXPECT_EQ(shake->remaining(), 0);
    EXPECT_EQ(Random::Range(0.0f, 1.0f), expected) << "the shake draws no game random numbers";
}

// The request is made before any shake component exists, so it has to wait in shared state. The
// first component to run takes it, and the second must find nothing left.
TEST_F(MotionTest, ALevelAdvanceShakesTheNextCameraOnce) {
    ScreenShake::ShakeOnArrival();
    auto* first = GameObject::Create("Cam")->AddComponent<ScreenShake>();
    Frames(1);
    EXPECT_GT(first->remaining(), 0);
    auto* second = GameObject::Create("Cam2")->AddComponent<ScreenShake>();
    Frames(1);
    EXPECT_EQ(second->remaining(), 0);
}

// The offset counts texture tiles and not units: distance moved along the belt divided by
// tileLength.
TEST_F(MotionTest, TheBeltTextureTravelsWithItsLoadAndIgnoresJumps) {
    GameObject* belt = CreatePrimitive("Belt", Mesh::Box(), Color::white());
    GameObject* load = GameObject::Create("Load");
    auto* scroll = belt->AddComponent<BeltScroll>();
    scroll->follow = load->transform();
    scroll->tileLength = 0.25f;
    // Runs once with the load at its start, so that the next frame has an earlier position to
    // measure from.
    Frames(1);
    load->transform()->SetPosition({0, 0, -0.1f});  // along the belt's length, towards -z
    Frames(1);
    // The load moved 0.1 towards -z and a tile is 0.25 long, so the texture moves on by 0.1 / 0.25
    // = 0.4 of a tile.
    EXPECT_NEAR(scroll->offset(), 0.4f, 1e-4f);
    // The same value must reach the material, since that is what the belt is drawn with.
    EXPECT_NEAR(belt->GetComponent<MeshRenderer>()->material()->GetFloat("_OffsetY"), 0.4f, 1e-4f);
    load->transform()->SetPosition({0.5f, 0, -0.1f});  // across: no scroll
    Frames(1);
    EXPECT_NEAR(scroll->offset(), 0.4f, 1e-4f);
    // From z -0.1 to 6.0 is a jump of 6.1, or 24.4 tiles. It stands for the load being put back at
    // the start, so the offset must stay at 0.4.
    load->transform()->SetPosition({0.5f, 0, 6.0f});  // put back upstream at once
    Frames(1);
    EXPECT_NEAR(scroll->offset(), 0.4f, 1e-4f);
}

// ---- screen shapes -----------------------------------------------------------------------------

class ScreenFitTest : public EngineTest {
protected:
    // The screen size is shared by all tests in the process, so it is set back to 720x1280 before
    // the base class tears down.
    void TearDown() override {
        Screen::SetSize(720, 1280);
        EngineTest::TearDown();
    }
};

TEST_F(ScreenFitTest, NarrowScreensKeepTheLinesWidthInView) {
    GameObject* go = GameObject::Create("Cam");
    auto* cam = go->AddComponent<Camera>();
    cam->fieldOfView = 50;
    go->AddComponent<ViewFit>()->referenceFov = 50;
    // Half the visible width at distance 1. The field of view is vertical, so its tangent gives
    // half the height, and the aspect ratio turns that into width.
    auto halfWidth = [cam] { return std::tan(cam->fieldOfView * 0.5f * mathf::Deg2Rad) * cam->aspect(); };
    Screen::SetSize(1080, 1920);
    Frames(1);
    EXPECT_NEAR(cam->fieldOfView, 50, 1e-3f);
    // At 1080x1920 this is tan(25°) * 0.5625, about 0.262, the width that narrower screens must
    // keep.
    const float reference = halfWidth();
    Screen::SetSize(1080, 2340);
    Frames(1);
    // At 1080x2340 the aspect falls to 0.4615, so the tangent must rise to 0.568, which takes a
    // field of view of about 59 degrees.
    EXPECT_GT(cam->fieldOfView, 55);
    EXPECT_NEAR(halfWidth(), reference, 1e-3f) << "as wide as at 9:16";
    Screen::SetSize(1536, 2048);  // wider: the height rules
    Frames(1);
    // At 3:4 the aspect of 0.75 already shows more than the reference width, so the field of view
    // goes back to 50 instead of shrinking below it.
    EXPECT_NEAR(cam->fieldOfView, 50, 1e-3f);
}

TEST_F(ScreenFitTest, ControlsAtTheEdgesGiveWayToTheSafeAreaAndComeBack) {
    Canvas* canvas = UI::CreateCanvas("UIRoot", {1080, 1920}, 0.5f);
    // Makes a control pinned to the middle of the top or bottom edge, 60 units inwards. The sign
    // flips at the top because positive y points up.
    auto make = [canvas](const char* name, bool top) {
        Image* img = UI::CreateImage(name, canvas->transform(), {200, 100});
        RectTransform* rt = UI::RectOf(img);
        rt->SetAnchors({0.5f, top ? 1.0f : 0.0f}, {0.5f, top ? 1.0f : 0.0f});
        rt->SetAnchoredPosition({0, top ? -60.0f : 60.0f});
        img->gameObject()->AddComponent<SafeAreaShift>()->top = top;
        return rt;
    };
    RectTransform* bottom = make("Bottom", false);
    RectTransform* top = make("Top", true);
    Screen::SetSize(1080, 1920);
    Frames(1);
    // At 9:16 the safe area is the whole screen, so the controls must stay exactly where they were
    // placed.
    EXPECT_EQ(bottom->anchoredPosition().y, 60);
    EXPECT_EQ(top->anchoredPosition().y, -60);

    Screen::SetSize(1080, 2340);
    Frames(1);
    const Rect safe = ui_style::SafeArea(1080, 2340);
    // Compared in screen pixels, with half a pixel allowed for rounding.
    EXPECT_GE(bottom->screenRect().y, safe.y - 0.5f);
    EXPECT_LE(top->screenRect().yMax(), safe.yMax() + 0.5f);
    // Both controls move inwards, away from their own edge: the bottom one up, the top one down.
    EXPECT_GT(bottom->anchoredPosition().y, 60);
    EXPECT_LT(top->anchoredPosition().y, -60);

    Screen::SetSize(1080, 1920);
    Frames(1);
    // The shift must be worked out from the original position. If it were added to the current
    // one, the controls wouldn't come back to 60 and -60.
    EXPECT_NEAR(bottom->anchoredPosition().y, 60, 1e-3f);
    EXPECT_NEAR(top->anchoredPosition().y, -60, 1e-3f);
}

}  // namespace

namespace {

TEST(GameFont, SymbolsTheRoundedFaceLacksComeFromTheFallback) {
    // A fresh copy of the game face: without a fallback the play sign has no usable glyph; with
    // the default font behind it the sign is drawn and advances, while letters stay its own.
    std::shared_ptr<Font> face = Font::Load("/usr/share/fonts/truetype/comfortaa/Comfortaa-Bold.ttf");
    ASSERT_TRUE(face) << "fonts-comfortaa is installed by scripts/deps.sh";
    std::shared_ptr<Font> plain = Font::Default();
    ASSERT_TRUE(plain && plain->valid());
    const std::uint32_t play = 0x25B6, letter = 'A';
    // Read before the fallback is set, to show below that adding one leaves the face's own letters
    // alone.
    const float ownLetter = face->Advance(letter);
    face->SetFallback(plain);
    const Font::Glyph& g = face->GetGlyph(play, 40);
    EXPECT_FALSE(g.empty);
    // The advance must come from the same font as the glyph, or the sign would be drawn with the
    // wrong spacing.
    EXPECT_NEAR(face->Advance(play), plain->Advance(play), 1e-5f);
    EXPECT_EQ(face->Advance(letter), ownLetter);
    EXPECT_NE(face->Advance(letter), plain->Advance(letter)) << "letters are the face's own";
    EXPECT_EQ(face->Kerning(letter, play), 0.0f) << "no kerning pairs across two fonts";
    // The game's own face has it behind it: the arrows and the house on the room buttons.
    for (std::uint32_t sign : {0x25C0u, 0x25B6u, 0x2302u})
        EXPECT_FALSE(ui_style::GameFont()->GetGlyph(sign, 40).empty) << "U+" << std::hex << sign;
}

}  // namespace
