// The avatar, its camera rig and the playfield: walking relative to the camera (no input, a
// camera straight above, the back wall), the joystick with its keys, following and the temporary
// follow with the guide and pointing arrows, the speed-up tap that buttons keep for themselves,
// and the drag that turns the follow point within its limit.
#include <cmath>
#include <ostream>
#include <string>
#include <vector>

#include "fixture.h"
#include "meta/CamFellowManager.h"
#include "meta/PlayerController.h"
#include "meta/ViewControl.h"
#include "platform/animation.h"
#include "platform/application.h"
#include "platform/camera.h"
#include "platform/input.h"
#include "platform/joystick.h"
#include "platform/physics.h"
#include "platform/ui.h"
#include "scenes/avatar_scene.h"
#include "shell/GameManager.h"

namespace {

constexpr float kStep = 0.02f;  // one physics step

// The tolerance is the straight-line distance between the two points, limit included. It also
// serves for directions: between unit vectors 0.01 is a little over half a degree.
bool Near(const Vector3& a, const Vector3& b, float eps = 1e-3f) { return Vector3::Distance(a, b) <= eps; }

std::string Text(const Vector3& v) {
    return "(" + std::to_string(v.x) + ", " + std::to_string(v.y) + ", " + std::to_string(v.z) + ")";
}

// An avatar as the room has one: a body that does not fall or turn, a capsule, the avatar's
// animator on a child, under a room root at the origin; and a camera to walk by.
class AvatarTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        Application::SetPlatform(RuntimePlatform::Desktop);
        engine::BeginBuild();
        room = GameObject::Create("Room")->transform();
        GameObject* go = GameObject::Create("Avatar", room);
        // RigTest gives its rig no reference to the avatar and still expects the rig to find it,
        // so the avatar carries the controller's own tag.
        go->tag = PlayerController::kTag;
        // The room sits at the origin, so local and world positions agree. The height of -0.2 has
        // to survive every walk, as the body is frozen in y.
        go->transform()->SetLocalPosition({0, -0.2f, 0});
        auto* body = go->AddComponent<Rigidbody>();
        body->useGravity = false;
        body->constraints = RigidbodyConstraints::FreezeRotation | RigidbodyConstraints::FreezePositionY;
        go->AddComponent<CapsuleCollider>()->radius = 0.3f;
        GameObject* model = GameObject::Create("Model", go->transform());
        model->AddComponent<Animator>()->controller = AnimatorController::Avatar();
        GameObject* camGo = GameObject::Create("Camera");
        camera = camGo->AddComponent<Camera>();
        // Pitched 45 degrees down and turned 180 about y, the camera has -z as its forward on the
        // ground and -x as its right. The expected directions below follow from that.
        Look({45, 180, 0});  // down the room towards -z
        avatar = go->AddComponent<PlayerController>();
        // The expected distances are worked out from this speed: half a second gives 1 unit, 0.2 s
        // gives 0.4. Changing it means changing those numbers too.
        avatar->speed = 2.0f;
        avatar->cam = camera;
        engine::EndBuild();
        Frames(1);
    }
    void TearDown() override {
        EngineTest::TearDown();
        // The time scale is global state, so it is put back to 1 lest a changed value reach the
        // next test.
        Time::SetTimeScale(1.0f);
    }

    void Look(Vector3 euler) { camera->transform()->SetRotation(Quaternion::Euler(euler)); }
    // Physics steps of walking with the given inputs, then the inputs let go.
    void Walk(float h, float v, float seconds) {
        // The input stays set after the steps, since nothing here calls StopMove. IsMove and the
        // walk animation can therefore still be checked once the helper returns, and a test that
        // needs a standing avatar has to call StopMove itself.
        avatar->Move(h, v);
        Seconds(seconds);
    }
    Vector3 At() const { return avatar->transform()->localPosition(); }
    Vector3 Facing() const { return avatar->transform()->forward(); }
    // The fixture never assigns anim; the Animator sits on the Model child, and the controller
    // must have picked it up before this is called.
    bool Walking() const { return avatar->anim->GetBool("Walk"); }

    Transform* room = nullptr;
    Camera* camera = nullptr;
    PlayerController* avatar = nullptr;
};

// ---- walking -------------------------------------------------------------------------------------

struct WalkCase {
    const char* name;
    Vector3 cameraEuler;
    float h, v;
    Vector3 direction;  // expected on the ground, unit or zero
};
// googletest finds this overload through the namespace of the type and prints the case's name in
// its messages; without it the parameter would be shown as raw bytes.
void PrintTo(const WalkCase& c, std::ostream* os) { *os << c.name; }

class WalkTest : public AvatarTest, public ::testing::WithParamInterface<WalkCase> {};

TEST_P(WalkTest, TheAvatarWalksAlongTheCamerasGroundAxes) {
    const WalkCase& c = GetParam();
    Look(c.cameraEuler);
    // Both are taken before the walk: the position to measure the way gone, the facing for the
    // cases in which the avatar must not turn.
    const Vector3 start = At(), facing = Facing();
    Walk(c.h, c.v, 0.5);
    const Vector3 moved = At() - start;
    const float distance = std::sqrt(moved.x * moved.x + moved.z * moved.z);
    EXPECT_FLOAT_EQ(moved.y, 0.0f) << "stays on the ground";
    // An exact comparison is enough because the expected direction is a literal from the table.
    // This branch also keeps a zero distance away from the division below.
    if (c.direction.sqrMagnitude() == 0.0f) {
        EXPECT_LT(distance, 1e-4f) << Text(moved);
        EXPECT_TRUE(Near(Facing(), facing)) << "keeps its facing: " << Text(Facing());
    } else {
        // At speed 2 a physics step of 0.02 s covers 0.04, so the tolerance of 0.05 allows for one
        // step more or less.
        EXPECT_NEAR(distance, 1.0f, 0.05f) << "speed 2 for half a second: " << Text(moved);
        EXPECT_TRUE(Near(moved * (1.0f / distance), c.direction, 0.01f)) << Text(moved);
        EXPECT_TRUE(Near(Facing(), c.direction, 0.01f)) << "turns the way it walks: " << Text(Facing());
    }
    // Checked for the zero direction as well: the animation goes by the held input, not by the
    // distance covered.
    EXPECT_TRUE(Walking()) << "an input is held";
}

// With yaw 180 the diagonal adds right (-1, 0, 0) and forward (0, 0, -1), and brought to length 1
// that is -0.7071 on each axis, so it is no faster than a straight walk. With pitch 90 the
// camera's forward points straight down and leaves nothing on the ground, while its right still
// lies along +x.
INSTANTIATE_TEST_SUITE_P(
    Cameras, WalkTest,
    ::testing::Values(WalkCase{"UpWalksAwayFromACameraLookingDownTheRoom", {45, 180, 0}, 0, 1, {0, 0, -1}},
                      WalkCase{"RightWalksToTheCamerasRight", {45, 180, 0}, 1, 0, {-1, 0, 0}},
                      WalkCase{"ADiagonalHasTheSameSpeed", {45, 180, 0}, 1, 1, {-0.7071068f, 0, -0.7071068f}},
                      WalkCase{"ATurnedCameraTurnsTheWay", {30, 90, 0}, 0, 1, {1, 0, 0}},
                      WalkCase{"ACameraStraightAboveGivesNoForward", {90, 0, 0}, 0, 1, {0, 0, 0}},
                      WalkCase{"ACameraStraightAboveStillHasARight", {90, 0, 0}, 1, 0, {1, 0, 0}}));

TEST_F(AvatarTest, BothInputsZeroKeepTheFacingAndStopTheWalk) {
    // Walking right first gives the avatar a facing other than its starting one, so a facing reset
    // by the stop would be noticed.
    Walk(1, 0, 0.3);
    ASSERT_TRUE(Walking());
    const Vector3 facing = Facing();
    avatar->StopMove();
    Seconds(0.1);
    // The reference position is taken 0.1 s after the stop, so that whatever the body still does
    // while stopping does not count as a step.
    const Vector3 at = At();
    Seconds(0.3);
    EXPECT_TRUE(Near(At(), at)) << "no step without input";
    EXPECT_TRUE(Near(Facing(), facing)) << Text(Facing());
    EXPECT_FALSE(Walking());
    EXPECT_FALSE(avatar->IsMove());
}

TEST_F(AvatarTest, TheBackWallPutsTheAvatarBackOnIt) {
    avatar->transform()->SetLocalPosition({1.5f, -0.2f, -4.8f});
    // Unhindered, a second at speed 2 would lead from z -4.8 to -6.8. The limit at -5.3 is reached
    // after about a quarter of it, and the remaining steps keep pushing against it.
    Walk(0, 1, 1.0);
    EXPECT_TRUE(Near(At(), {1.5f, -0.2f, -5.3f})) << Text(At());
    // The wall must hold back z only: 0.2 s at speed 2 still moves the avatar 0.4 along -x, from
    // 1.5 to 1.1.
    Walk(1, 0, 0.2);  // along the wall
    EXPECT_FLOAT_EQ(At().z, -5.3f);
    EXPECT_NEAR(At().x, 1.1f, 0.03f);
}

TEST_F(AvatarTest, AFrozenAvatarDoesNotStepAndTheStopsFreezeIt) {
    avatar->SetSit();
    EXPECT_TRUE(avatar->freeza);
    const Vector3 at = At();
    Walk(0, 1, 0.3);
    EXPECT_TRUE(Near(At(), at));
    EXPECT_TRUE(avatar->IsMove()) << "the joystick is still held";
    // Cleared by hand so that the next check shows StopMoveByDrive setting the flag itself, not
    // the value left by SetSit.
    avatar->freeza = false;
    avatar->StopMoveByDrive();
    EXPECT_TRUE(avatar->freeza);
    EXPECT_TRUE(avatar->IsMove()) << "a drive stop leaves the joystick's flag";
    EXPECT_FALSE(Walking());
}

TEST_F(AvatarTest, TheTutorialKeysAreCreatedOnce) {
    ASSERT_TRUE(Prefs::HasKey("unlock_teach"));
    ASSERT_TRUE(Prefs::HasKey("getpic_teach2"));
    // The default of -1 tells a stored 0 from a key that is missing.
    EXPECT_EQ(Prefs::GetInt("unlock_teach", -1), 0);
    EXPECT_EQ(Prefs::GetInt("getpic_teach2", -1), 0);
    // A value other than the initial 0 is needed here: if the second controller wrote the keys
    // again, this would fall back to 0.
    Prefs::SetInt("unlock_teach", 1);
    engine::BeginBuild();
    GameObject::Create("Second")->AddComponent<PlayerController>();
    engine::EndBuild();
    EXPECT_EQ(Prefs::GetInt("unlock_teach"), 1);
}

// ---- the joystick --------------------------------------------------------------------------------

class JoystickTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        Application::SetPlatform(RuntimePlatform::Desktop);
        Screen::SetSize(720, 1280);
        engine::BeginBuild();
        // Canvas and screen have the same size, so one canvas unit is one pixel. The stick's
        // centre is then (360, 640 - 300), and the pointer positions in the tests can be read as
        // offsets from it.
        Canvas* canvas = UI::CreateCanvas("UIRoot", {720, 1280});
        Image* base = UI::CreateImage("Stick", canvas->rectTransform(), {200, 200});
        UI::RectOf(base)->SetAnchoredPosition({0, -300});  // centre at (360, 340)
        Image* knob = UI::CreateImage("Knob", base->transform(), {80, 80});
        // The knob lies over the middle of the base; as a raycast target it would take the presses
        // meant for the stick.
        knob->raycastTarget = false;
        stick = base->gameObject()->AddComponent<Joystick>();
        stick->knob = UI::RectOf(knob);
        stick->radius = 100;
        // Every call is recorded, not just the last, so the tests can check the first value, the
        // latest one and whether calls go on.
        stick->moved.Add([this](float x, float y) { moves.push_back({x, y}); });
        stick->released.Add([this] { ++releases; });
        engine::EndBuild();
        Frames(1);
    }
    void TearDown() override {
        EngineTest::TearDown();
        // One test switches to Android, and the platform is global, so it is set back here.
        Application::SetPlatform(RuntimePlatform::Desktop);
    }
    Joystick* stick = nullptr;
    std::vector<Vector2> moves;
    int releases = 0;
};

TEST_F(JoystickTest, APressDrivesTheStickEveryFrameUntilItLetsGo) {
    // 50 pixels to the right with a radius of 100 gives (0.5, 0).
    Input::PointerDown(0, {360 + 50, 340});
    Frames(1);
    Input::PointerMove(0, {360, 340 + 300});  // beyond the radius
    // The pointer rests after its one move, yet each further frame has to report the stick again.
    // 300 pixels up are cut to the radius of 100, which gives (0, 1).
    Frames(3);
    // An assertion that ends the test, because front() and back() must not be called on an empty
    // vector.
    ASSERT_GE(moves.size(), 3u);
    EXPECT_TRUE(moves.front() == (Vector2{0.5f, 0})) << moves.front().x;
    EXPECT_NEAR(moves.back().x, 0.0f, 1e-4f);
    EXPECT_NEAR(moves.back().y, 1.0f, 1e-4f) << "clamped to the radius";
    EXPECT_TRUE(stick->knob->anchoredPosition() == (Vector2{0, 100}));
    EXPECT_EQ(releases, 0);
    const std::size_t held = moves.size();
    Input::PointerUp(0, {360, 640});
    Frames(3);
    EXPECT_EQ(releases, 1);
    EXPECT_EQ(moves.size(), held) << "nothing after the release";
    EXPECT_TRUE(stick->knob->anchoredPosition() == (Vector2{0, 0}));
    EXPECT_FALSE(stick->held());
}

TEST_F(JoystickTest, DirectionKeysHoldTheStickOnDesktopOnly) {
    Input::Key(KeyCode::W, true);
    Input::Key(KeyCode::D, true);
    Frames(2);
    ASSERT_FALSE(moves.empty());
    // W and D together make (1, 1), which is scaled to length 1, hence 0.7071 on each axis.
    EXPECT_NEAR(moves.back().x, 0.7071068f, 1e-5f);
    EXPECT_NEAR(moves.back().y, 0.7071068f, 1e-5f);
    Input::Key(KeyCode::W, false);
    Input::Key(KeyCode::D, false);
    Frames(2);
    // Both keys go up before the next frame, and letting go of the pair counts as a single
    // release.
    EXPECT_EQ(releases, 1);

    moves.clear();
    Application::SetPlatform(RuntimePlatform::Android);
    Input::Key(KeyCode::Up, true);
    Frames(2);
    EXPECT_TRUE(moves.empty()) << "a phone has no direction keys";
    // Let go again so that the test does not end with a key held down.
    Input::Key(KeyCode::Up, false);
    Frames(1);
}

TEST_F(JoystickTest, HidingTheStickLetsItGo) {
    // A press at the exact centre has no direction, but the stick counts as held all the same.
    Input::PointerDown(0, {360, 340});
    Frames(2);
    ASSERT_TRUE(stick->held());
    stick->gameObject()->SetActive(false);
    // No frame runs in between: the release has to come from the deactivation itself. The later
    // pointer up must not report a second one.
    EXPECT_EQ(releases, 1);
    Input::PointerUp(0, {360, 340});
    Frames(1);
    EXPECT_EQ(releases, 1);
}

// ---- the camera rig ------------------------------------------------------------------------------

class RigTest : public AvatarTest {
protected:
    void SetUp() override {
        AvatarTest::SetUp();
        avatar_scene::RegisterAll();
        engine::BeginBuild();
        GameObject* rigGo = GameObject::Create("Rig", room);
        rigGo->transform()->SetLocalPosition({0, 3, 0});
        // The camera keeps its world pose when it goes under the rig, so the look set by the base
        // fixture still decides the walking directions.
        camera->transform()->SetParent(rigGo->transform(), true);
        pointer = GameObject::Create("LookArrow", avatar->transform());
        // It starts hidden, so the tests can tell when the rig shows it.
        pointer->SetActive(false);
        target = GameObject::Create("Target", room)->transform();
        target->SetLocalPosition({6, 0, -2});
        rig = rigGo->AddComponent<CamFellowManager>();
        rig->lookatt = pointer;
        engine::EndBuild();
        Frames(1);
    }
    static int Arrows() {
        std::vector<GameObject*> all;
        AllGameObjects(all);
        int n = 0;
        // The comparison adds 1 for each match. Counting, rather than looking for one, also
        // reveals a second guide arrow.
        for (GameObject* go : all) n += go->name == "箭头指引";
        return n;
    }
    CamFellowManager* rig = nullptr;
    GameObject* pointer = nullptr;
    Transform* target = nullptr;
};

TEST_F(RigTest, TheRigFindsTheAvatarAndFollowsItAtItsOwnHeight) {
    EXPECT_EQ(rig->playerController.get(), avatar);
    EXPECT_EQ(rig->fellowed.get(), avatar->transform());
    rig->Move(0, 1);
    EXPECT_TRUE(avatar->IsMove()) << "the joystick reaches the avatar through the rig";
    Seconds(0.5);
    rig->StopMove();
    // One more frame after the stop lets the rig catch up with the avatar's last position before x
    // and z are compared.
    Frames(1);
    const Vector3 a = avatar->transform()->position(), r = rig->transform()->position();
    EXPECT_FLOAT_EQ(r.x, a.x);
    EXPECT_FLOAT_EQ(r.z, a.z);
    EXPECT_FLOAT_EQ(r.y, 3.0f);
}

TEST_F(RigTest, ATemporaryFollowLooksAwayForAWhileThenComesBack) {
    // The first flag asks for the guide arrow at the target, as the next test shows by passing
    // false. The last argument is the length of the look away, 1 second, from which the waits
    // below are worked out.
    rig->设置临时跟随视角(target, true, true, 1.0f);
    Frames(1);
    EXPECT_TRUE(avatar->freeza);
    EXPECT_FLOAT_EQ(rig->transform()->position().x, 6.0f) << "over the target";
    ASSERT_EQ(Arrows(), 1);
    EXPECT_TRUE(Near(rig->curLead->transform()->position(), target->position() - Vector3{0, 0.3f, 0}));
    EXPECT_FALSE(pointer->activeSelf());
    const Vector3 at = At();
    Walk(0, 1, 0.3);
    EXPECT_TRUE(Near(At(), at)) << "frozen while the camera looks away";
    // Together with the walk above, a little over 0.6 s have passed, which is beyond half of the 1
    // s. The next 0.5 s lead past its end.
    Seconds(0.3);
    EXPECT_TRUE(pointer->activeSelf()) << "the pointing arrow after half the time";
    Seconds(0.5);
    EXPECT_FALSE(avatar->freeza);
    EXPECT_EQ(rig->fellowed.get(), avatar->transform()) << "back on the avatar";

    // Walking up to the target removes the guide arrow and the pointing arrow.
    avatar->StopMove();
    // This is 1.5 units from the target along x, near enough to count as arrived.
    avatar->transform()->SetLocalPosition({4.5f, -0.2f, -2});
    Frames(2);
    EXPECT_EQ(Arrows(), 0);
    EXPECT_FALSE(rig->needtarget);
    EXPECT_FALSE(pointer->activeSelf());
    EXPECT_FALSE(rig->回来显示箭头);
}

TEST_F(RigTest, AnAvatarAlreadyThereGetsNoPointingArrowLater) {
    avatar->transform()->SetLocalPosition({5, -0.2f, -2});
    rig->设置临时跟随视角(target, false, true, 1.0f);
    // Long enough to pass both the half time, when the pointing arrow would appear, and the end of
    // the look away.
    Seconds(1.2);
    EXPECT_FALSE(pointer->activeSelf()) << "it arrived before the arrow's turn";
    EXPECT_EQ(Arrows(), 0) << "no guide arrow was asked for";
}

// ---- the playfield -------------------------------------------------------------------------------

// A level's interface in short: the playfield, a button over part of it, the director.
class PlayfieldTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        Application::SetPlatform(RuntimePlatform::Desktop);
        Screen::SetSize(720, 1280);
        engine::BeginBuild();
        gm = GameObject::Create("Managers")->AddComponent<GameManager>();
        Canvas* canvas = UI::CreateCanvas("UIRoot", {720, 1280});
        Button* b = UI::CreateButton("Button", canvas->rectTransform(), {200, 100}, "B");
        // The button covers x 260 to 460 and y 150 to 250, so a tap at (360, 200) hits it and one
        // at (360, 900) only the playfield.
        UI::RectOf(b)->SetAnchoredPosition({0, -440});  // centre at (360, 200)
        b->onClick.AddListener([this] { ++clicks; });
        view = avatar_scene::BuildPlayfield(canvas->rectTransform());
        point = GameObject::Create("FollowPoint")->transform();
        view->相机跟随点 = point;
        engine::EndBuild();
        Frames(2);
    }
    void TearDown() override {
        EngineTest::TearDown();
        Time::SetTimeScale(1.0f);
    }
    static void Tap(Vector2 at) {
        // Press and release get a frame each, at the same spot, so the interface sees both and no
        // movement between them.
        Input::PointerDown(0, at);
        Frames(1);
        Input::PointerUp(0, at);
        Frames(1);
    }
    // Pointer 0 pressed at `from` and moved right by `step` pixels a frame, `frames` times.
    static void DragRight(Vector2 from, float step, int frames) {
        Input::PointerDown(0, from);
        Frames(1);
        for (int i = 1; i <= frames; ++i) {
            // Positions are counted from the start, so each frame sees a move of exactly `step`
            // pixels. A negative step drags to the left.
            Input::PointerMove(0, from + Vector2{step * static_cast<float>(i), 0});
            Frames(1);
        }
        // The release is at the last position, so it adds no further movement.
        Input::PointerUp(0, from + Vector2{step * static_cast<float>(frames), 0});
        Frames(1);
    }
    // Euler angles may be read as 0 to 360, where a turn of -25 is 335; wrapping gives the signed
    // value that the cases expect.
    float Yaw() const { return ViewControl::WrapYaw(point->eulerAngles().y); }

    GameManager* gm = nullptr;
    ViewControl* view = nullptr;
    Transform* point = nullptr;
    int clicks = 0;
};

TEST_F(PlayfieldTest, ATapOnAButtonKeepsTheLineAsItIsOneOnThePlayfieldSpeedsItUp) {
    // The button comes first because the speed-up stays on once it is set, and the check for an
    // unchanged time scale needs it still off.
    Tap({360, 200});
    EXPECT_EQ(clicks, 1);
    EXPECT_FALSE(gm->speedUping);
    EXPECT_FLOAT_EQ(Time::timeScale(), 1.0f);
    Tap({360, 900});
    EXPECT_EQ(clicks, 1);
    EXPECT_TRUE(gm->speedUping);
    EXPECT_FLOAT_EQ(Time::timeScale(), 2.0f);
}

TEST_F(PlayfieldTest, ADragIsNoTap) {
    // Unlocked, so that the view really handles the drag. Its first move of 20 pixels already
    // exceeds the 10 that start one.
    view->锁定视角 = false;
    DragRight({100, 900}, 20, 5);
    EXPECT_FALSE(gm->speedUping);
}

struct DragCase {
    const char* name;
    bool locked;
    float step;  // pixels a frame to the right (negative: left)
    int frames;
    float yaw;  // degrees afterwards
};
void PrintTo(const DragCase& c, std::ostream* os) { *os << c.name; }

class DragTest : public PlayfieldTest, public ::testing::WithParamInterface<DragCase> {};

// The drag starts once the pointer is 10 pixels away (the first move here); each later move of
// s pixels turns by s x 1/120 s x 15 degrees.
TEST_P(DragTest, ADragTurnsTheFollowPointWithinFiftyDegrees) {
    const DragCase& c = GetParam();
    view->锁定视角 = c.locked;
    // The longest drags cover 40 x 40 = 1600 pixels and run far beyond the 720 wide screen; they
    // must go on turning or stay at the limit there.
    DragRight({360, 900}, c.step, c.frames);
    EXPECT_NEAR(Yaw(), c.yaw, 0.01f);
}

// Of 11 moves the first only starts the drag; the other ten turn by 20 / 120 x 15 = 2.5 degrees
// each, 25 in all. With 40 pixels a move turns 5 degrees, and 39 of them would make 195. The limit
// has to hold at each move: 195 clamped only at the end would wrap to -165 and give -50.
INSTANTIATE_TEST_SUITE_P(Drags, DragTest,
                         ::testing::Values(DragCase{"ALockedViewDoesNotTurn", true, 20, 11, 0},
                                           DragCase{"ADragRightTurnsByItsLength", false, 20, 11, 25},
                                           DragCase{"ADragLeftTurnsTheOtherWay", false, -20, 11, -25},
                                           DragCase{"ALongDragStopsAtFifty", false, 40, 40, 50},
                                           DragCase{"ALongDragLeftStopsAtMinusFifty", false, -40, 40, -50}));

TEST_F(PlayfieldTest, AYawIsBroughtIntoRangeBeforeItIsClamped) {
    // 350 is the same yaw as -10 and lies within the limit; clamped before wrapping it would
    // become 50. Likewise 190 wraps to -170 and stops at -50, -300 wraps to 60 and stops at 50,
    // and 750 loses two full turns to leave 30.
    EXPECT_FLOAT_EQ(ViewControl::ClampYaw(350), -10);
    EXPECT_FLOAT_EQ(ViewControl::ClampYaw(190), -50);
    EXPECT_FLOAT_EQ(ViewControl::ClampYaw(-300), 50);
    EXPECT_FLOAT_EQ(ViewControl::ClampYaw(720 + 30), 30);
}

}  // namespace
