// Cameras: world / viewport / screen conversions and rays against the matrices the renderer
// uses, orthographic sizes, render-texture targets, the choice of the main camera; and the
// follow camera: smoothing, look-at, the camera offset and its per-frame approach, snapping.
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "fixture.h"
#include "framework/pooling/Spawner.h"
#include "platform/application.h"
#include "platform/camera.h"
#include "platform/follow_camera.h"

namespace {

// Compares component by component within an absolute tolerance; a tolerance of 0 demands exact
// equality. The checks are EXPECTs, so a failure is reported from inside this helper and the test
// goes on, which is why callers in loops pass a label.
void ExpectNear(const Vector3& got, const Vector3& want, float tol, const std::string& what = "") {
    EXPECT_NEAR(got.x, want.x, tol) << what;
    EXPECT_NEAR(got.y, want.y, tol) << what;
    EXPECT_NEAR(got.z, want.z, tol) << what;
}

class CameraTest : public EngineTest {
protected:
    // Screen size and render scale outlive a single test, so both go back to the values the tests
    // assume at their start: 720 x 1280 and scale 1. The expected pixel numbers depend on this.
    void TearDown() override {
        Screen::SetSize(720, 1280);
        Application::SetRenderScale(1.0f);
        EngineTest::TearDown();
    }
    // Leaves the object untagged, so such a camera can be the main one only through the fallback
    // to the first enabled camera. Euler angles are in degrees. The object holds the component,
    // and callers keep only a borrowed pointer.
    static Camera* MakeCamera(const std::string& name, Vector3 position, Vector3 euler = {}) {
        GameObject* go = GameObject::Create(name);
        go->transform()->SetPosition(position);
        go->transform()->SetEulerAngles(euler);
        return go->AddComponent<Camera>();
    }
};

// ---- projection ---------------------------------------------------------------------------

TEST_F(CameraTest, PerspectiveMapsTheFrustumEdgesToTheViewportAndScreen) {
    Camera* cam = MakeCamera("cam", {0, 0, 0});
    cam->fieldOfView = 90.0f;  // half height = distance
    // 0.5625, so at distance 10 the frustum is 10 high and 5.625 wide on each side of the axis.
    const float aspect = 720.0f / 1280.0f;
    struct Case {
        Vector3 world, viewport, screen;
    };
    // World z doubles as depth because the camera sits at the origin unrotated, and depth passes
    // through unchanged. Last row: at depth 5 the half width is 2.8125, x is 1.40625, half of
    // that, so the viewport x is 0.5 + 0.25 = 0.75 and the pixel is 0.75 * 720 = 540. Screen y
    // grows upward from the bottom edge.
    const Case cases[] = {
        {{0, 0, 10}, {0.5f, 0.5f, 10}, {360, 640, 10}},
        {{0, 10, 10}, {0.5f, 1, 10}, {360, 1280, 10}},
        {{-10 * aspect, -10, 10}, {0, 0, 10}, {0, 0, 10}},
        {{2.5f * aspect, 0, 5}, {0.75f, 0.5f, 5}, {540, 640, 5}},
    };
    for (const Case& c : cases) {
        ExpectNear(cam->WorldToViewportPoint(c.world), c.viewport, 1e-5f, "viewport");
        ExpectNear(cam->WorldToScreenPoint(c.world), c.screen, 1e-3f, "screen");
    }
}

TEST_F(CameraTest, ConversionsRoundTripAndAgreeWithTheRendererMatrices) {
    struct Setup {
        const char* name;
        Vector3 position, euler;
        bool orthographic;
        Rect rect;
    };
    const Setup setups[] = {
        {"ahead", {0, 0, -10}, {0, 0, 0}, false, {0, 0, 1, 1}},
        {"looking down the line", {1.2f, 6.5f, 3.2f}, {55, 200, 0}, false, {0, 0, 1, 1}},
        {"rolled", {-3, 2, 1}, {10, -30, 25}, false, {0.25f, 0.1f, 0.5f, 0.8f}},
        {"orthographic", {0, 10, 0}, {90, 0, 0}, true, {0, 0, 1, 1}},
        {"orthographic inset", {2, 3, -4}, {15, 40, 0}, true, {0.5f, 0.5f, 0.5f, 0.5f}},
    };
    const Vector3 points[] = {{0, 0, 0}, {1, 2, 3}, {-4, 0.5f, 6}, {0.3f, -1, -2}};
    for (const Setup& s : setups) {
        SCOPED_TRACE(s.name);
        Camera* cam = MakeCamera(s.name, s.position, s.euler);
        cam->orthographic = s.orthographic;
        cam->rect = s.rect;
        // The view matrix applies first, then the projection. The product is a snapshot, so it has
        // to be taken after the projection mode and the rect are set.
        Matrix4x4 clipFromWorld = cam->projectionMatrix() * cam->worldToCameraMatrix();
        for (const Vector3& p : points) {
            // Depth is measured along the forward axis, not as straight-line distance. For the
            // first setup, point (1, 2, 3) seen from z = -10 has depth 13.
            float ahead = Vector3::Dot(p - s.position, cam->transform()->forward());
            // The perspective divide breaks down at depth zero and mirrors points behind the
            // camera, so those are skipped. Orthographic projection has no such divide and keeps
            // every point.
            if (!s.orthographic && ahead <= cam->nearClipPlane) continue;  // not in front of the camera
            Vector3 vp = cam->WorldToViewportPoint(p);
            EXPECT_NEAR(vp.z, ahead, 1e-4f) << "z is the distance along the forward axis";
            ExpectNear(cam->ViewportToWorldPoint(vp), p, 1e-4f, "viewport round trip");
            Vector3 sp = cam->WorldToScreenPoint(p);
            ExpectNear(cam->ScreenToWorldPoint(sp), p, 1e-3f, "screen round trip");
            // The same point through the matrices handed to the renderer.
            Vector4 clip = clipFromWorld.Multiply({p.x, p.y, p.z, 1});
            // Dividing by w gives -1..1, and the half scale and shift turn that into the 0..1
            // viewport range: 0.5 becomes 0.75.
            EXPECT_NEAR(clip.x / clip.w * 0.5f + 0.5f, vp.x, 1e-4f);
            EXPECT_NEAR(clip.y / clip.w * 0.5f + 0.5f, vp.y, 1e-4f);
            Rect r = cam->pixelRect();
            // Screen points are measured on the whole target, so the inset's corner is added. With
            // the rolled setup the rect starts at pixel 180 and is 360 wide, so viewport x 0.5
            // lands on 360.
            EXPECT_NEAR(sp.x, r.x + vp.x * r.width, 1e-3f);
            EXPECT_NEAR(sp.y, r.y + vp.y * r.height, 1e-3f);
        }
    }
}

TEST_F(CameraTest, ViewSpaceIsLeftHandedAndClipDepthSpansNearToFar) {
    // A yaw of -90 turns forward from +z to -x and right from +x to +z, so the point at x = 3 is 2
    // ahead and the point at z = 1 is 1 to the right.
    Camera* cam = MakeCamera("cam", {5, 0, 0}, {0, -90, 0});  // looking down -x
    cam->nearClipPlane = 0.5f;
    cam->farClipPlane = 50.0f;
    Matrix4x4 view = cam->worldToCameraMatrix();
    ExpectNear(view.MultiplyPoint({3, 0, 0}), {0, 0, 2}, 1e-5f, "ahead is +z");
    ExpectNear(view.MultiplyPoint({5, 0, 1}), {1, 0, 0}, 1e-5f, "right is +x");
    ExpectNear(view.MultiplyPoint({5, 1, 0}), {0, 1, 0}, 1e-5f, "up is +y");
    for (bool ortho : {false, true}) {
        cam->orthographic = ortho;
        // The view matrix is reused for both modes, since switching the projection does not move
        // the camera.
        Matrix4x4 clipFromWorld = cam->projectionMatrix() * view;
        // The planes lie at x = 5 - 0.5 = 4.5 and x = 5 - 50 = -45. Clip depth follows the OpenGL
        // range, -1 at the near plane and +1 at the far plane.
        Vector4 n = clipFromWorld.Multiply({4.5f, 0, 0, 1});
        Vector4 f = clipFromWorld.Multiply({-45, 0, 0, 1});
        EXPECT_NEAR(n.z / n.w, -1.0f, 1e-4f) << ortho;
        EXPECT_NEAR(f.z / f.w, 1.0f, 1e-4f) << ortho;
    }
}

TEST_F(CameraTest, RaysThroughTheCentreRunAlongTheForwardAxis) {
    for (bool ortho : {false, true}) {
        SCOPED_TRACE(ortho ? "orthographic" : "perspective");
        Camera* cam = MakeCamera("cam", {1, 2, 3}, {30, 45, 0});
        cam->orthographic = ortho;
        Vector3 fwd = cam->transform()->forward();
        // Pixel (360, 640) is the middle of the 720 x 1280 screen, the one ray that must match the
        // forward axis in both projections.
        Ray centre = cam->ScreenPointToRay(Vector2{360, 640});
        ExpectNear(centre.direction, fwd, 1e-5f, "direction");
        ExpectNear(centre.origin, Vector3{1, 2, 3} + fwd * cam->nearClipPlane, 1e-4f,
                   "origin on the near plane");
        Ray same = cam->ViewportPointToRay({0.5f, 0.5f, 0});
        ExpectNear(same.origin, centre.origin, 1e-5f);

        // Any ray passes through the world point shown at its pixel.
        Vector3 pixel{100, 1000, 0};
        Ray r = cam->ScreenPointToRay(pixel);
        EXPECT_NEAR(r.direction.magnitude(), 1.0f, 1e-5f);
        Vector3 at7 = cam->ScreenToWorldPoint({pixel.x, pixel.y, 7});
        // The length along the ray is not simply 7: depth counts from the camera along the forward
        // axis, while the ray starts at the near plane and may be slanted. Projecting onto the
        // direction gives the nearest point on the ray, so any sideways error shows up in the next
        // check.
        float along = Vector3::Dot(at7 - r.origin, r.direction);
        ExpectNear(r.GetPoint(along), at7, 1e-3f, "off-centre ray");
        // In orthographic mode the pixel shifts the ray's origin and leaves its direction alone.
        if (ortho) ExpectNear(r.direction, fwd, 1e-5f, "parallel rays");
    }
}

TEST_F(CameraTest, OrthographicSizeIsHalfTheVisibleHeight) {
    struct Case {
        float size;
        int w, h;
        float halfWidth;
    };
    // Half width is size times aspect: 1000 x 500 has aspect 2, so size 2 gives 4.
    const Case cases[] = {{5, 720, 1280, 5 * 720.0f / 1280.0f}, {2, 1000, 500, 4}, {10, 512, 512, 10}};
    for (const Case& c : cases) {
        Screen::SetSize(c.w, c.h);
        Camera* cam = MakeCamera("ortho", {0, 0, -10});
        cam->orthographic = true;
        cam->orthographicSize = c.size;
        // The camera is at z = -10, so depth 10 lands on z = 0 and depth 3 on z = -7, with the
        // same half extents at both depths.
        ExpectNear(cam->ViewportToWorldPoint({1, 1, 10}), {c.halfWidth, c.size, 0}, 1e-4f);
        ExpectNear(cam->ViewportToWorldPoint({0, 0, 3}), {-c.halfWidth, -c.size, -7}, 1e-4f);
        // Size does not depend on distance.
        EXPECT_NEAR(cam->WorldToScreenPoint({0, c.size, 100}).y, static_cast<float>(c.h), 1e-2f);
    }
}

TEST_F(CameraTest, PixelSizeComesFromTheTargetAndTheRectNotTheRenderScale) {
    Screen::SetSize(720, 1280);
    Camera* cam = MakeCamera("cam", {0, 0, -10});
    EXPECT_EQ(cam->pixelWidth(), 720);
    EXPECT_EQ(cam->pixelHeight(), 1280);
    // Taken at full render scale as the reference for the same point after the scale is halved.
    Vector3 before = cam->WorldToScreenPoint({1, 1, 0});
    Application::SetRenderScale(0.5f);
    EXPECT_EQ(cam->pixelWidth(), 720);
    ExpectNear(cam->WorldToScreenPoint({1, 1, 0}), before, 1e-5f, "render scale leaves screen points alone");

    // The right half and lower half of the screen: pixels 360..720 across and 0..640 up, hence the
    // centre at (540, 320).
    cam->rect = {0.5f, 0.0f, 0.5f, 0.5f};
    EXPECT_EQ(cam->pixelWidth(), 360);
    EXPECT_EQ(cam->pixelHeight(), 640);
    ExpectNear(cam->WorldToScreenPoint({0, 0, 0}), {540, 320, 10}, 1e-3f, "centre of the inset");
    cam->rect = {-0.5f, 0.5f, 1.0f, 1.0f};  // clipped to the target
    // Across, -0.5..0.5 is cut to 0..0.5, which is 360 pixels; upward, 0.5..1.5 is cut to 0.5..1,
    // which is pixels 640..1280. The size shrinks with the cut instead of the rect sliding inside.
    EXPECT_EQ(cam->pixelRect(), (Rect{0, 640, 360, 640}));

    cam->targetTexture = std::make_shared<RenderTexture>(1024, 1024, 32);
    // Back to the full rect, otherwise the pixel size would be that of the clipped part of the
    // texture.
    cam->rect = {0, 0, 1, 1};
    EXPECT_EQ(cam->pixelWidth(), 1024);
    EXPECT_EQ(cam->pixelHeight(), 1024);
    EXPECT_FLOAT_EQ(cam->aspect(), 1.0f);
    ExpectNear(cam->WorldToScreenPoint({0, 0, 0}), {512, 512, 10}, 1e-3f);
    Screen::SetSize(300, 900);
    EXPECT_EQ(cam->pixelWidth(), 1024) << "the screen does not matter to a texture camera";
    // The projection follows the texture's square aspect: x and y scale alike.
    Vector3 vp = cam->WorldToViewportPoint({1, 1, 0});
    EXPECT_NEAR(vp.x - 0.5f, vp.y - 0.5f, 1e-5f);
}

// ---- which camera ------------------------------------------------------------------------

TEST_F(CameraTest, MainIsTheFirstEnabledTaggedCameraElseTheFirstEnabled) {
    EXPECT_EQ(Camera::main(), nullptr);
    EXPECT_EQ(Camera::allCamerasCount(), 0);
    Camera* a = MakeCamera("a", {});
    Camera* b = MakeCamera("b", {});
    Camera* c = MakeCamera("c", {});
    EXPECT_EQ(Camera::main(), a) << "untagged: the first";
    c->gameObject()->tag = "MainCamera";
    b->gameObject()->tag = "MainCamera";
    EXPECT_EQ(Camera::main(), b) << "the first tagged one in creation order";
    // A camera drops out either by disabling the component, as here, or by deactivating its
    // object, as with c below.
    b->SetEnabled(false);
    EXPECT_EQ(Camera::main(), c);
    c->gameObject()->SetActive(false);
    EXPECT_EQ(Camera::main(), a) << "no enabled tagged camera left";
    c->gameObject()->SetActive(true);
    GameObject* copy = Instantiate(c->gameObject());
    EXPECT_EQ(Camera::main(), c) << "a copy comes later";
    Destroy(c->gameObject());
    // The checks after Destroy wait for a frame, so that the removal has taken effect.
    Frames(1);
    // Camera a is older and enabled but untagged, so the copy can win only if cloning carried the
    // tag over.
    EXPECT_EQ(Camera::main(), copy->GetComponent<Camera>());
    Destroy(copy);
    Destroy(a->gameObject());
    Frames(1);
    EXPECT_EQ(Camera::main(), nullptr) << "b is still disabled";
    b->SetEnabled(true);
    EXPECT_EQ(Camera::main(), b);
}

TEST_F(CameraTest, AllCamerasAreEnabledOnesByDepthThenCreation) {
    Camera* a = MakeCamera("a", {});
    Camera* b = MakeCamera("b", {});
    Camera* c = MakeCamera("c", {});
    Camera* d = MakeCamera("d", {});
    a->depth = 2;
    b->depth = -1;
    c->depth = 2;
    d->depth = 0;
    // Lower depth comes first; a and c tie at 2 and keep their creation order.
    EXPECT_EQ(Camera::allCameras(), (std::vector<Camera*>{b, d, a, c}));
    d->gameObject()->SetActive(false);
    c->depth = 1;
    EXPECT_EQ(Camera::allCameras(), (std::vector<Camera*>{b, c, a}));
    engine::ResetWorld();
    EXPECT_TRUE(Camera::allCameras().empty());
}

TEST_F(CameraTest, SpawnersTurnScreenPointsIntoWorldPointsThroughTheMainCamera) {
    // An ASSERT, because the next lines call through this hook and there is no point in going on
    // if it is unset.
    ASSERT_TRUE(Tarnwick::Pooling::Spawner::screenToWorldPoint);
    Vector3 p{360, 640, 0};
    ExpectNear(Tarnwick::Pooling::Spawner::screenToWorldPoint(p), p, 0, "no camera: unchanged");
    Camera* cam = MakeCamera("cam", {2, 0, -10});
    // Half height equals depth, so at depth 10 the top edge, pixel 1280, is 10 above the axis. The
    // camera's own x of 2 carries through to the result.
    cam->fieldOfView = 90.0f;
    // Depth = point z minus the camera's z = 10 in front of the camera.
    ExpectNear(Tarnwick::Pooling::Spawner::screenToWorldPoint(p), {2, 0, 0}, 1e-4f);
    ExpectNear(Tarnwick::Pooling::Spawner::screenToWorldPoint({360, 1280, 0}), {2, 10, 0}, 1e-3f);
}

// ---- follow camera -------------------------------------------------------------------------

class FollowCameraTest : public CameraTest {
protected:
    // The rig is placed before the component is added, and no target is set. Tests choose the
    // target themselves, and the one without a target measures from this starting position.
    void SetUp() override {
        CameraTest::SetUp();
        targetObject = GameObject::Create("target");
        targetObject->transform()->SetPosition({0, 0, 0});
        rig = GameObject::Create("rig");
        rig->transform()->SetPosition({0, 10, -20});
        follow = rig->AddComponent<FollowCamera>();
    }
    Vector3 RigPosition() const { return rig->transform()->position(); }
    GameObject* targetObject = nullptr;
    GameObject* rig = nullptr;
    FollowCamera* follow = nullptr;
};

TEST_F(FollowCameraTest, ConvergesOnTargetPlusOffsetWithEachSmoothing) {
    struct Case {
        const char* name;
        FollowCamera::Smoothing smoothing;
    };
    const Case cases[] = {{"none", FollowCamera::Smoothing::None},
                          {"lerp", FollowCamera::Smoothing::Lerp},
                          {"smooth damp", FollowCamera::Smoothing::SmoothDamp}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        follow->smoothing = c.smoothing;
        follow->target = targetObject->transform();
        follow->followOffset = {0, 3, -6};
        follow->SnapToTarget();
        ExpectNear(RigPosition(), {0, 3, -6}, 1e-5f, "snapped");
        // The goal becomes (4, 0, 8) + (0, 3, -6) = (4, 3, 2), so z has to travel from -6 to 2.
        targetObject->transform()->SetPosition({4, 0, 8});
        Frames(1);
        if (c.smoothing == FollowCamera::Smoothing::None) {
            ExpectNear(RigPosition(), {4, 3, 2}, 1e-5f, "no smoothing: there at once");
        } else {
            float z = RigPosition().z;
            EXPECT_GT(z, -6.0f);
            EXPECT_LT(z, 2.0f) << "smoothing: on the way";
        }
        Seconds(4);
        ExpectNear(RigPosition(), {4, 3, 2}, 1e-3f, "converged");
        // The same rig serves all three modes, so it goes back to the start before the next one.
        targetObject->transform()->SetPosition({0, 0, 0});
        follow->SnapToTarget();
    }
}

TEST_F(FollowCameraTest, LerpMovesAFractionOfTheRemainingWayPerFrameInRealTime) {
    follow->target = targetObject->transform();
    // Smoothing and the time source are left at their defaults here, so the test also pins those:
    // lerp, in unscaled time.
    follow->followSpeed = 6.0f;
    follow->SnapToTarget();
    targetObject->transform()->SetPosition({12, 0, 0});
    Time::SetTimeScale(0.0f);  // an advertisement freezes game time; the view still moves
    Frames(1);
    // One headless frame is 1/120 s, so the fraction is 6 / 120 = 0.05 and the first step covers
    // 0.6 of 12. The second takes 0.05 of the remaining 11.4, reaching 1.17.
    EXPECT_NEAR(RigPosition().x, 12.0f * 6.0f / 120.0f, 1e-4f);
    Frames(1);
    float f = 6.0f / 120.0f;
    EXPECT_NEAR(RigPosition().x, 12.0f * (1 - (1 - f) * (1 - f)), 1e-4f);
    follow->useUnscaledTime = false;
    float x = RigPosition().x;
    Frames(3);
    EXPECT_FLOAT_EQ(RigPosition().x, x) << "in game time it waits while time stands still";
    Time::SetTimeScale(1.0f);
}

TEST_F(FollowCameraTest, OffsetApproachMovesXAndYToZeroAndZToTheGoalByThreeTimesRealTime) {
    follow->target = targetObject->transform();
    // Without smoothing the rig sits exactly on its goal, and with the target at the origin its
    // position equals the offset, so the offset can be read off the rig.
    follow->smoothing = FollowCamera::Smoothing::None;
    follow->SetOffset({1, -2, 5});
    Frames(1);
    ExpectNear(RigPosition(), {1, -2, 5}, 1e-5f, "the offset in the rig's own axes");
    // The line's camera distance: toward (0, 0, target) by clamp(3 x unscaled dt, 0, 1).
    follow->ApproachOffsetZ(2.0f);
    Time::SetTimeScale(3.5f);  // turbo speed-up does not hurry the camera
    const int n = 10;
    Frames(n);
    // Each frame keeps 1 - 3/120 = 0.975 of the gap, about 0.776 after ten frames. The z gap
    // starts at 5 - 2 = 3, so z is then about 4.33.
    float keep = std::pow(1.0f - 3.0f / 120.0f, static_cast<float>(n));
    ExpectNear(follow->offset, {1 * keep, -2 * keep, 2 + 3 * keep}, 1e-4f);
    ExpectNear(RigPosition(), follow->offset, 1e-4f);
    Time::SetTimeScale(1.0f);
    Seconds(5);
    ExpectNear(follow->offset, {0, 0, 2}, 1e-4f);
    // A long frame takes the whole way, never past it.
    follow->ApproachOffset({0, 0, -1}, 10.0f);
    // Speed 10 times 0.2 s is 2, clamped to 1. Unclamped, z would go from 2 to -4 instead of
    // stopping at -1.
    engine::SetHeadlessStep(0.2);
    Frames(1);
    ExpectNear(follow->offset, {0, 0, -1}, 1e-6f);
    // Setting the offset ends the approach.
    follow->SetOffset({0, 0, 4});
    // At this step length a surviving approach would pull z to -1 in the first frame, so holding
    // exactly 4 proves it has ended.
    Frames(5);
    ExpectNear(follow->offset, {0, 0, 4}, 0);
}

TEST_F(FollowCameraTest, OffsetRunsAlongTheLookDirectionWhenLookingAtTheTarget) {
    follow->target = targetObject->transform();
    follow->followOffset = {0, 6, -8};  // 10 from the target
    follow->lookAtTarget = true;
    follow->smoothing = FollowCamera::Smoothing::None;
    follow->SetOffset({0, 0, 3});
    Frames(1);
    Vector3 toTarget = Vector3{0, 0, 0} - RigPosition();
    EXPECT_NEAR(toTarget.magnitude(), 7.0f, 1e-4f) << "z offset dollies toward the target";
    ExpectNear(rig->transform()->forward(), toTarget.normalized(), 1e-5f, "looking at it");
    follow->lookAtOffset = {0, 1, 0};
    Frames(1);
    // The direction is computed from the position before the z offset. Moving the rig along its
    // own line of sight does not change where it looks, so the offset of 3 can be left out.
    Vector3 dir = (Vector3{0, 1, 0} - Vector3{0, 6, -8}).normalized();
    ExpectNear(rig->transform()->forward(), dir, 1e-5f, "looking at the raised point");
}

TEST_F(FollowCameraTest, FollowOffsetCanTurnWithTheTarget) {
    follow->target = targetObject->transform();
    follow->followOffset = {0, 2, -5};
    follow->followInTargetSpace = true;
    targetObject->transform()->SetPosition({1, 0, 1});
    targetObject->transform()->SetEulerAngles({0, 90, 0});  // facing +x: behind it is -x
    follow->SnapToTarget();
    // The yaw turns (0, 2, -5) into (-5, 2, 0), and adding the target's (1, 0, 1) gives (-4, 2,
    // 1).
    ExpectNear(RigPosition(), {-4, 2, 1}, 1e-4f);
}

TEST_F(FollowCameraTest, WithoutATargetTheOffsetShiftsFromWhereTheRigStarted) {
    rig->transform()->SetEulerAngles({0, 90, 0});  // forward is +x
    follow->SetOffset({0, 0, 2});
    Frames(1);
    // The offset is applied in the rig's own axes, so 2 along z moves it 2 along world x.
    ExpectNear(RigPosition(), {2, 10, -20}, 1e-4f);
    follow->ApproachOffsetZ(0.0f);
    // No frame runs between the approach and the snap, so the snap alone has to bring the offset
    // to its goal. The rig returns to its remembered start, not to a position shifted from the
    // current one.
    follow->SnapToTarget();
    ExpectNear(RigPosition(), {0, 10, -20}, 1e-4f, "snapping finishes the offset approach too");
}

TEST_F(FollowCameraTest, SmoothDampStopsAtTheTargetWithoutOvershoot) {
    // The velocity is state carried from call to call by reference; the caller owns it and starts
    // it at rest.
    Vector3 velocity{};
    Vector3 p{0, 0, 0};
    float maxX = 0;
    // 600 steps of 1/60 s make 10 s, fifty times the smoothing time of 0.2. The maximum is tracked
    // on the way because an overshoot that later settles would not show in the final position.
    for (int i = 0; i < 600; ++i) {
        p = FollowCamera::SmoothDamp(p, {10, 0, 0}, velocity, 0.2f, 1.0f / 60.0f);
        maxX = std::max(maxX, p.x);
    }
    EXPECT_LE(maxX, 10.0f);
    ExpectNear(p, {10, 0, 0}, 1e-3f);
    // A zero time step must return the current point exactly, even though the velocity comes from
    // the earlier run and the target is elsewhere.
    EXPECT_EQ(FollowCamera::SmoothDamp({1, 2, 3}, {9, 9, 9}, velocity, 0.2f, 0.0f), (Vector3{1, 2, 3}));
}

}  // namespace
