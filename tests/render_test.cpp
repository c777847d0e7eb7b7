// The renderer, offscreen (SDL's offscreen video driver over EGL, Mesa's software rasteriser):
// pixels of the demo scene and of small fixtures, instancing, transparency order, dissolve,
// render scale, sprites and particles, the screenshot command and option; the built-in meshes;
// the window's event translation into Input and the console overlay.
#include <gtest/gtest.h>

#include <SDL.h>
#include <epoxy/gl.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "app/app.h"
#include "engine/console/commands.h"
#include "engine/render/console_overlay.h"
#include "engine/render/context.h"
#include "engine/render/frame_overlay.h"
#include "engine/render/renderer.h"
#include "engine/render/views.h"
#include "engine/window/window.h"
#include "fixture.h"
#include "platform/application.h"
#include "platform/camera.h"
#include "platform/graphics.h"
#include "platform/input.h"
#include "platform/scene.h"
#include "platform/particles.h"
#include "platform/ui.h"
#include "scenes/line_assets.h"

#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_STATIC
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wsign-compare"
#include <stb/stb_image.h>
#pragma GCC diagnostic pop

namespace {

namespace render = engine::render;

struct Px {
    int r, g, b, a;
};

// A rendered frame with bottom-up rows, read at pixel (x, y) from the bottom-left.
struct Frame {
    int w = 0, h = 0;
    std::vector<std::uint8_t> rgba;
    Px at(int x, int y) const {
        std::size_t i =
            (static_cast<std::size_t>(y) * static_cast<std::size_t>(w) + static_cast<std::size_t>(x)) * 4;
        return {rgba[i], rgba[i + 1], rgba[i + 2], rgba[i + 3]};
    }
};

bool Near(Px p, Color c, int tolerance = 3) {
    auto ch = [&](int v, float f) {
        return std::abs(v - static_cast<int>(std::lround(f * 255.0f))) <= tolerance;
    };
    return ch(p.r, c.r) && ch(p.g, c.g) && ch(p.b, c.b);
}

// Pixels whose colour differs between two frames of one size.
int DifferingPixels(const Frame& a, const Frame& b) {
    int differ = 0;
    for (int y = 0; y < a.h; ++y)
        for (int x = 0; x < a.w; ++x) {
            const Px p = a.at(x, y), q = b.at(x, y);
            differ += p.r != q.r || p.g != q.g || p.b != q.b;
        }
    return differ;
}

Px At(const Frame& f, Vector2 p) { return f.at(static_cast<int>(p.x), static_cast<int>(p.y)); }

std::string Show(Px p) {
    return "(" + std::to_string(p.r) + "," + std::to_string(p.g) + "," + std::to_string(p.b) + ")";
}

const Color kClear{0.19f, 0.3f, 0.47f};  // the fallback view's background

// The pixel where the fallback view shows a world point, in a w x h frame.
Vector2 Project(Vector3 world, int w, int h) {
    render::View v = render::FallbackView(static_cast<float>(w) / static_cast<float>(h));
    Vector4 c = (v.projection * v.view).Multiply({world.x, world.y, world.z, 1});
    return {(c.x / c.w * 0.5f + 0.5f) * static_cast<float>(w),
            (c.y / c.w * 0.5f + 0.5f) * static_cast<float>(h)};
}

class RenderTest : public EngineTest {
protected:
    static constexpr int W = 360, H = 640;
    render::LightSettings saved_;

    void SetUp() override {
        EngineTest::SetUp();
        // No silent pass: a machine without the offscreen driver or EGL fails here, loudly.
        ASSERT_TRUE(render::VideoDriverAvailable("offscreen"))
            << "SDL has no 'offscreen' video driver here; the render tests need SDL >= 2.0.22 with EGL";
        std::string why;
        ASSERT_TRUE(render::EnsureContext(why))
            << "no offscreen OpenGL 3.3 context: " << why << " (needs libegl-mesa0 and libgl1-mesa-dri)";
        Screen::SetSize(W, H);
        Application::SetRenderScale(1.0f);
        // Exact colours and draw counts: flat clear, no shadow pass, no multisampling. The
        // tests of those effects switch them on.
        saved_ = render::Light();
        render::Light().shadows = false;
        render::Light().skyGradient = false;
        render::Light().msaa = 0;
        render::Light().smoothEdges = false;
    }
    void TearDown() override {
        render::Light() = saved_;
        Application::SetRenderScale(1.0f);
        Screen::SetSize(720, 1280);
        EngineTest::TearDown();
    }

    static Frame Render(int w = W, int h = H) {
        Frame f;
        f.w = w;
        f.h = h;
        std::string why;
        EXPECT_TRUE(render::Readback(w, h, f.rgba, why)) << why;
        if (f.rgba.size() != static_cast<std::size_t>(w * h * 4))
            f.rgba.assign(static_cast<std::size_t>(w * h * 4), 0);
        return f;
    }

    // An unlit quad facing the fallback view, `distance` along its line of sight from the origin.
    static GameObject* FacingQuad(const std::string& name, Color c, float distance, bool transparent,
                                  std::shared_ptr<Mesh> mesh = Mesh::Quad()) {
        GameObject* go = CreatePrimitive(name, std::move(mesh), c);
        auto mat = go->GetComponent<MeshRenderer>()->material();
        mat->shader = "Unlit";
        mat->transparent = transparent;
        Vector3 eye{0, 3, -10};
        Vector3 dir = (Vector3{} - eye).normalized();
        go->transform()->SetPosition(dir * distance);
        go->transform()->SetRotation(Quaternion::LookRotation(dir));  // its -z face towards the eye
        go->transform()->SetLocalScale({4, 4, 4});
        return go;
    }
};

Rect ScreenRectOf(const char* path) {
    GameObject* go = engine::FindByPath(path);
    EXPECT_NE(go, nullptr) << path;
    auto* rt = go ? dynamic_cast<RectTransform*>(go->transform()) : nullptr;
    return rt ? rt->screenRect() : Rect{};
}

// ---- the demo scene ----------------------------------------------------------------------------

TEST_F(RenderTest, DemoSceneShowsItsPartsWhereTheyAre) {
    ASSERT_TRUE(SceneManager::LoadScene("Demo"));
    Frames(2);
    UI::RefreshCanvases();
    Frame f = Render();

    // The red lit box sits in the middle of the view (its front face's centre).
    Px centre = At(f, Project({0, 0.75f, -0.75f}, W, H));
    EXPECT_GT(centre.r, 120) << Show(centre);
    EXPECT_LT(centre.g, centre.r / 3) << Show(centre);
    EXPECT_LT(centre.b, centre.r / 3) << Show(centre);
    // Nothing but the clear colour in the top-left corner.
    EXPECT_TRUE(Near(f.at(2, H - 3), kClear)) << Show(f.at(2, H - 3));

    // The label draws glyphs: some pixel of its rect differs from the sky behind it.
    Rect label = ScreenRectOf("Canvas/Label");
    ASSERT_GT(label.width, 10.0f);
    int differing = 0;
    for (int y = static_cast<int>(label.y); y < static_cast<int>(label.yMax()); ++y)
        for (int x = static_cast<int>(label.x); x < static_cast<int>(label.xMax()); ++x)
            if (!Near(f.at(x, y), kClear, 12)) ++differing;
    EXPECT_GT(differing, 20);

    // The bar is filled to 60 % from the left with the fill colour; beyond, the back shows.
    Rect bar = ScreenRectOf("Canvas/BarBack");
    ASSERT_GT(bar.width, 100.0f);
    const Color fill{0.2f, 0.85f, 0.35f};
    int y = static_cast<int>(bar.center().y);
    int split = static_cast<int>(bar.x + bar.width * 0.6f);
    for (int x = static_cast<int>(bar.x) + 2; x < split - 2; x += 3)
        EXPECT_TRUE(Near(f.at(x, y), fill)) << x << Show(f.at(x, y));
    for (int x = split + 2; x < static_cast<int>(bar.xMax()) - 2; x += 3)
        EXPECT_FALSE(Near(f.at(x, y), fill, 40)) << x << Show(f.at(x, y));

    // The raw image shows the studio camera's texture: its background at the edges, the
    // spinning box (on a layer the main camera leaves out) in the middle.
    Rect raw = ScreenRectOf("Canvas/RawImage");
    ASSERT_GT(raw.width, 50.0f);
    const Color studio{0.25f, 0.1f, 0.3f};
    EXPECT_TRUE(Near(f.at(static_cast<int>(raw.x) + 3, static_cast<int>(raw.y) + 3), studio, 4))
        << Show(f.at(static_cast<int>(raw.x) + 3, static_cast<int>(raw.y) + 3));
    Px box = At(f, raw.center());
    EXPECT_GT(box.r, 150) << Show(box);
    EXPECT_GT(box.r, box.b + 80) << Show(box);
}

TEST_F(RenderTest, CamerasDrawInDepthOrderIntoTheirViewportsAndLayers) {
    FacingQuad("Red", Color::red(), 0, false);
    GameObject* green = FacingQuad("Green", Color::green(), -1, false);  // nearer, but on layer 3
    green->transform()->SetLocalScale({1, 1, 1});
    green->SetLayer(3);
    auto makeCamera = [](const char* name, float depth) {
        GameObject* go = GameObject::Create(name);
        go->transform()->SetPosition({0, 3, -10});
        go->transform()->LookAt({0, 0, 0});
        auto* cam = go->AddComponent<Camera>();
        cam->depth = depth;
        return cam;
    };
    // Created first but drawn last: depth decides.
    Camera* over = makeCamera("Over", 1);
    Camera* left = makeCamera("Left", 0);
    left->rect = {0, 0, 0.5f, 1};
    left->cullingMask = ~(1u << 3);
    left->backgroundColor = Color::black();
    // Drawn after the left one, over the whole screen, keeping its colour.
    over->clearFlags = CameraClearFlags::Depth;
    over->cullingMask = 1u << 3;
    Frames(1);
    Frame f = Render(64, 64);
    // The left half, the left camera: red in the middle of its viewport, no green (layer 3).
    EXPECT_TRUE(Near(f.at(16, 32), Color::red())) << Show(f.at(16, 32));
    EXPECT_TRUE(Near(f.at(2, 2), Color::black())) << Show(f.at(2, 2));
    // The right half is never cleared by a camera with a colour: the frame's own black.
    EXPECT_TRUE(Near(f.at(60, 2), Color::black())) << Show(f.at(60, 2));
    // The overlay camera adds the green quad in the centre of the screen on top.
    EXPECT_TRUE(Near(f.at(32, 32), Color::green())) << Show(f.at(32, 32));
    EXPECT_EQ(render::LastFrameStats().cameras, 2);
}

// ---- meshes ------------------------------------------------------------------------------------

TEST_F(RenderTest, FrontFacesShowBackFacesCullMirroredObjectsStillShow) {
    struct Case {
        const char* name;
        bool turnAway;
        Vector3 scale;
        bool visible;
    } cases[] = {
        {"facing", false, {4, 4, 4}, true},
        {"turned away", true, {4, 4, 4}, false},
        {"mirrored in x", false, {-4, 4, 4}, true},
        {"mirrored and turned away", true, {-4, 4, 4}, false},
    };
    for (const Case& c : cases) {
        engine::ResetWorld();
        GameObject* q = FacingQuad("Quad", Color::red(), 0, false);
        if (c.turnAway) q->transform()->Rotate({0, 180, 0});
        q->transform()->SetLocalScale(c.scale);
        Frame f = Render(64, 64);
        EXPECT_EQ(Near(f.at(32, 32), Color::red()), c.visible) << c.name << " " << Show(f.at(32, 32));
    }
}

TEST_F(RenderTest, BoxesSharingAMeshDrawInOneInstancedCall) {
    auto mesh = Mesh::Box();
    auto shared = std::make_shared<Material>();
    for (int i = 0; i < 5000; ++i) {
        GameObject* go = GameObject::Create("b");
        go->AddComponent<MeshFilter>()->mesh = mesh;
        go->AddComponent<MeshRenderer>()->SetMaterial(shared);
        go->transform()->SetPosition(
            {static_cast<float>(i % 100) * 0.05f - 2.5f, 0, static_cast<float>(i / 100) * 0.05f});
        go->transform()->SetLocalScale({0.04f, 0.04f, 0.04f});
    }
    // Behind the eye and far to the side: outside the view, so not drawn at all.
    for (Vector3 away : {Vector3{0, 3, -20}, Vector3{60, 0, 0}, Vector3{0, 50, 0}}) {
        GameObject* go = GameObject::Create("away");
        go->AddComponent<MeshFilter>()->mesh = mesh;
        go->AddComponent<MeshRenderer>()->SetMaterial(shared);
        go->transform()->SetPosition(away);
    }
    Render(64, 64);
    EXPECT_EQ(render::LastFrameStats().meshInstances, 5000);
    EXPECT_EQ(render::LastFrameStats().culled, 3);
    EXPECT_EQ(render::LastFrameStats().drawCalls, 1);
    EXPECT_EQ(render::LastFrameStats().triangles, 5000LL * 12);

    // Colours ride along per instance: a second material of another colour shares the batch;
    // another texture or shader starts a new one.
    auto other = std::make_shared<Material>(*shared);
    other->color = Color::green();
    GameObject* green = GameObject::Create("green");
    green->AddComponent<MeshFilter>()->mesh = mesh;
    green->AddComponent<MeshRenderer>()->SetMaterial(other);
    Render(64, 64);
    EXPECT_EQ(render::LastFrameStats().drawCalls, 1);
    auto unlit = std::make_shared<Material>(*shared);
    unlit->shader = "Unlit";
    green->GetComponent<MeshRenderer>()->SetMaterial(unlit);
    Render(64, 64);
    EXPECT_EQ(render::LastFrameStats().drawCalls, 2);
}

// Only objects with an enabled renderer in an active hierarchy are drawn, each once, whatever
// happens to it between frames.
TEST_F(RenderTest, TheGatherFollowsRenderersAsTheyAreSwitchedAndDestroyed) {
    struct Case {
        const char* name;
        void (*change)(GameObject* quad, GameObject* parent);
        int instances;
    } cases[] = {
        {"as made", [](GameObject*, GameObject*) {}, 1},
        {"object inactive", [](GameObject* q, GameObject*) { q->SetActive(false); }, 0},
        {"object inactive then active",
         [](GameObject* q, GameObject*) {
             q->SetActive(false);
             q->SetActive(true);
         },
         1},
        {"parent inactive", [](GameObject*, GameObject* p) { p->SetActive(false); }, 0},
        {"renderer disabled",
         [](GameObject* q, GameObject*) { q->GetComponent<MeshRenderer>()->SetEnabled(false); }, 0},
        {"filter disabled",
         [](GameObject* q, GameObject*) { q->GetComponent<MeshFilter>()->SetEnabled(false); }, 0},
        {"first renderer disabled, a second one enabled",
         [](GameObject* q, GameObject*) {
             auto* first = q->GetComponent<MeshRenderer>();
             first->SetEnabled(false);
             q->AddComponent<MeshRenderer>()->SetMaterial(first->material());
         },
         1},
        {"two renderers enabled: the first draws",
         [](GameObject* q, GameObject*) {
             q->AddComponent<MeshRenderer>()->SetMaterial(std::make_shared<Material>());  // white
         },
         1},
        {"a sprite renderer beside it",
         [](GameObject* q, GameObject*) {
             auto* s = q->AddComponent<SpriteRenderer>();
             s->sprite = Sprite::FromTexture(std::make_shared<Texture>(4, 4));
         },
         1},
        {"object destroyed", [](GameObject* q, GameObject*) { Destroy(q); }, 0},
        {"renderer destroyed", [](GameObject* q, GameObject*) { Destroy(q->GetComponent<MeshRenderer>()); },
         0},
    };
    for (const Case& c : cases) {
        engine::ResetWorld();
        GameObject* parent = GameObject::Create("Parent");
        GameObject* quad = FacingQuad("Quad", Color::red(), 0, false);
        quad->transform()->SetParent(parent->transform(), true);
        Frames(1);
        c.change(quad, parent);
        Frames(1);
        Frame f = Render(64, 64);
        EXPECT_EQ(render::LastFrameStats().meshInstances, c.instances) << c.name;
        EXPECT_EQ(Near(f.at(32, 32), Color::red()), c.instances > 0) << c.name << " " << Show(f.at(32, 32));
    }
}

// A quad beside the centre of its object.
std::shared_ptr<Mesh> OffCentreQuad() {
    auto mesh = Mesh::Quad();
    for (Vector3& v : mesh->vertices) v.x += 3;
    ++mesh->version;
    return mesh;
}

std::shared_ptr<Texture> Solid(Color c) {
    auto t = std::make_shared<Texture>(4, 4);
    t->Fill(c);
    return t;
}

// What the renderer keeps of a drawable between frames follows every kind of change: a frame
// is drawn before the change (filling what it keeps) and the next one shows the change.
TEST_F(RenderTest, WhatTheRendererKeepsOfADrawableFollowsEveryChangeOnTheNextFrame) {
    struct Scene {
        GameObject* quad;
        GameObject* parent;
    };
    struct Case {
        const char* name;
        void (*change)(Scene& s);
        bool drawn;
        Color colour;  // when drawn
    } cases[] = {
        {"nothing changed", [](Scene&) {}, true, Color::red()},
        {"object deactivated", [](Scene& s) { s.quad->SetActive(false); }, false, {}},
        {"parent deactivated", [](Scene& s) { s.parent->SetActive(false); }, false, {}},
        {"renderer disabled",
         [](Scene& s) { s.quad->GetComponent<MeshRenderer>()->SetEnabled(false); },
         false,
         {}},
        {"filter disabled",
         [](Scene& s) { s.quad->GetComponent<MeshFilter>()->SetEnabled(false); },
         false,
         {}},
        {"filter destroyed", [](Scene& s) { Destroy(s.quad->GetComponent<MeshFilter>()); }, false, {}},
        {"renderer destroyed", [](Scene& s) { Destroy(s.quad->GetComponent<MeshRenderer>()); }, false, {}},
        {"an earlier renderer enabled again hides the later one drawn meanwhile",
         [](Scene& s) {
             auto* first = s.quad->GetComponent<MeshRenderer>();
             first->SetEnabled(false);
             auto m = std::make_shared<Material>(*first->material());
             m->color = Color::green();
             s.quad->AddComponent<MeshRenderer>()->SetMaterial(m);
             Frames(1);
             EXPECT_TRUE(Near(Render(64, 64).at(32, 32), Color::green()));
             first->SetEnabled(true);
         },
         true, Color::red()},
        {"the only renderer disabled, a second one added",
         [](Scene& s) {
             auto* first = s.quad->GetComponent<MeshRenderer>();
             first->SetEnabled(false);
             auto m = std::make_shared<Material>(*first->material());
             m->color = Color::green();
             s.quad->AddComponent<MeshRenderer>()->SetMaterial(m);
         },
         true, Color::green()},
        {"filter destroyed, a new one added",
         [](Scene& s) {
             Destroy(s.quad->GetComponent<MeshFilter>());
             s.quad->AddComponent<MeshFilter>()->mesh = Mesh::Quad();
         },
         true, Color::red()},
        {"material swapped",
         [](Scene& s) {
             auto m = std::make_shared<Material>(*s.quad->GetComponent<MeshRenderer>()->material());
             m->color = Color::green();
             s.quad->GetComponent<MeshRenderer>()->SetMaterial(m);
         },
         true, Color::green()},
        {"material colour edited",
         [](Scene& s) { s.quad->GetComponent<MeshRenderer>()->material()->color = Color::blue(); }, true,
         Color::blue()},
        {"material made transparent and see-through",
         [](Scene& s) {
             auto m = s.quad->GetComponent<MeshRenderer>()->material();
             m->transparent = true;
             m->color = {1, 0, 0, 0};
         },
         true, kClear},
        {"material dissolved away",
         [](Scene& s) { s.quad->GetComponent<MeshRenderer>()->material()->SetFloat("_DissolveOffest", -5); },
         true, kClear},
        {"texture assigned",  // green light on a red quad: none is left
         [](Scene& s) {
             s.quad->GetComponent<MeshRenderer>()->material()->mainTexture = Solid(Color::green());
         },
         true, Color::black()},
        {"texture's pixels edited",
         [](Scene& s) {
             auto tex = Solid(Color::white());
             s.quad->GetComponent<MeshRenderer>()->material()->mainTexture = tex;
             Frames(1);
             EXPECT_TRUE(Near(Render(64, 64).at(32, 32), Color::red()));
             tex->Fill(Color::green());
         },
         true, Color::black()},
        {"mesh swapped", [](Scene& s) { s.quad->GetComponent<MeshFilter>()->mesh = OffCentreQuad(); }, true,
         kClear},
        {"mesh edited out of view and back",
         [](Scene& s) {
             Mesh& m = *s.quad->GetComponent<MeshFilter>()->mesh;
             for (Vector3& v : m.vertices) v.y += 40;
             ++m.version;
             Frames(1);
             Render(64, 64);
             EXPECT_EQ(render::LastFrameStats().meshInstances, 0);
             for (Vector3& v : m.vertices) v.y -= 40;
             ++m.version;
         },
         true, Color::red()},
        {"moved aside",
         [](Scene& s) {
             s.quad->transform()->SetPosition({20, 0, 0});
         },
         true, kClear},
        {"moved out of view and back",
         [](Scene& s) {
             s.quad->transform()->SetPosition({0, 3, -30});  // behind the eye
             Frames(1);
             Render(64, 64);
             EXPECT_EQ(render::LastFrameStats().meshInstances, 0);
             s.quad->transform()->SetPosition({0, 0, 0});
         },
         true, Color::red()},
        {"parent moved aside",
         [](Scene& s) {
             s.parent->transform()->SetPosition({20, 0, 0});
         },
         true, kClear},
        {"turned away",
         [](Scene& s) {
             s.quad->transform()->Rotate({0, 180, 0});
         },
         true, kClear},
        {"mirrored",
         [](Scene& s) {
             s.quad->transform()->SetLocalScale({-4, 4, 4});
         },
         true, Color::red()},
        {"every GPU copy dropped (a new context)", [](Scene&) { render::ResetGpuObjects(); }, true,
         Color::red()},
        {"moved to a layer the camera leaves out", [](Scene& s) { s.quad->SetLayer(3); }, false, {}},
    };
    for (const Case& c : cases) {
        engine::ResetWorld();
        GameObject* cam = GameObject::Create("Camera");
        cam->transform()->SetPosition({0, 3, -10});
        cam->transform()->LookAt({0, 0, 0});
        cam->AddComponent<Camera>()->cullingMask = ~(1u << 3);
        SCOPED_TRACE(c.name);
        Scene s{FacingQuad("Quad", Color::red(), 0, false), GameObject::Create("Parent")};
        s.quad->transform()->SetParent(s.parent->transform(), true);
        Frames(1);
        Frame before = Render(64, 64);
        ASSERT_TRUE(Near(before.at(32, 32), Color::red())) << c.name << " " << Show(before.at(32, 32));
        c.change(s);
        Frames(1);
        Frame f = Render(64, 64);
        const Px px = f.at(32, 32);
        if (!c.drawn) {
            EXPECT_EQ(render::LastFrameStats().meshInstances, 0) << c.name;
            EXPECT_TRUE(Near(px, kClear)) << c.name << " " << Show(px);
        } else {
            EXPECT_TRUE(Near(px, c.colour)) << c.name << " " << Show(px);
        }
    }
}

// Opaque batches draw in queue order, whatever the order the objects were made in, so of two
// surfaces at the same depth the later queue shows; among hundreds of batches (one texture each)
// every batch is one draw.
TEST_F(RenderTest, OpaqueBatchesDrawInQueueOrderOneDrawEach) {
    for (bool redFirst : {true, false}) {
        SCOPED_TRACE(redFirst ? "red made first" : "green made first");
        engine::ResetWorld();
        auto mesh = Mesh::Quad();
        for (int i = 0; i < 300; ++i) {
            GameObject* go = FacingQuad("Other", Color::white(), 5, false, mesh);
            go->GetComponent<MeshRenderer>()->material()->mainTexture = Solid(Color::white());
            go->transform()->SetLocalScale({0.1f, 0.1f, 0.1f});
            go->transform()->Translate(
                {static_cast<float>(i % 20) * 0.2f - 6, static_cast<float>(i / 20) * 0.2f, 0});
        }
        GameObject* made[2];
        for (int k = 0; k < 2; ++k) {
            const bool red = (k == 0) == redFirst;
            made[k] = FacingQuad(red ? "Red" : "Green", red ? Color::red() : Color::green(), 0, false, mesh);
            made[k]->GetComponent<MeshRenderer>()->material()->renderQueue = red ? 2450 : 2000;
        }
        Frame f = Render(64, 64);
        EXPECT_TRUE(Near(f.at(32, 32), Color::red())) << Show(f.at(32, 32));
        EXPECT_EQ(render::LastFrameStats().drawCalls, 302);
        EXPECT_EQ(render::LastFrameStats().meshInstances, 302);
    }
}

// A thin box whose indices run bottom, sides, top, as the line's sheets and coins do.
std::shared_ptr<Mesh> StackingBox() {
    auto mesh = std::make_shared<Mesh>();
    Mesh& m = *mesh;
    auto quad = [&m](Vector3 a, Vector3 b, Vector3 c, Vector3 d) {
        const auto i = static_cast<std::uint32_t>(m.vertices.size());
        const Vector3 n = Vector3::Cross(b - a, c - a).normalized();
        m.vertices.insert(m.vertices.end(), {a, b, c, d});
        m.normals.insert(m.normals.end(), {n, n, n, n});
        m.uv.insert(m.uv.end(), {Vector2{0, 0}, Vector2{0, 1}, Vector2{1, 1}, Vector2{1, 0}});
        m.indices.insert(m.indices.end(), {i, i + 1, i + 2, i, i + 2, i + 3});
    };
    const float x = 0.5f, y = 0.05f, z = 0.5f;
    quad({-x, -y, -z}, {x, -y, -z}, {x, -y, z}, {-x, -y, z});
    m.sidesFirst = static_cast<std::uint32_t>(m.indices.size());
    quad({-x, -y, z}, {x, -y, z}, {x, y, z}, {-x, y, z});
    quad({-x, -y, -z}, {-x, y, -z}, {x, y, -z}, {x, -y, -z});
    quad({x, -y, -z}, {x, y, -z}, {x, y, z}, {x, -y, z});
    quad({-x, -y, -z}, {-x, -y, z}, {-x, y, z}, {-x, y, -z});
    m.sidesEnd = static_cast<std::uint32_t>(m.indices.size());
    quad({-x, y, -z}, {-x, y, z}, {x, y, z}, {x, y, -z});
    ++m.version;
    return mesh;
}

// A flat-capped mesh seen from above leaves out its bottom, from below its top, from the side
// neither; the picture is the one with every face drawn (they faced away and were culled).
TEST_F(RenderTest, CapsTurnedAwayFromTheEyeAreLeftOut) {
    render::Light().shadows = true;
    struct Case {
        const char* name;
        Vector3 at;
        Vector3 turn;         // degrees
        long long triangles;  // of the box
    } cases[] = {
        {"below the eye", {0, 0, 0}, {}, 10},
        {"above the eye", {0, 6, 0}, {}, 10},
        {"at the eye's height", {0, 3, 0}, {}, 12},
        {"upside down below the eye", {0, 0, 0}, {180, 0, 0}, 10},
        {"on its side", {0, 0, 0}, {0, 0, 90}, 12},
        {"tilted a little", {0, 0, 0}, {10, 30, 0}, 10},
        {"tilted the other way", {0, 0, 0}, {-20, 30, 0}, 10},
    };
    for (const Case& c : cases) {
        Frame pictures[2];
        for (int runs = 0; runs < 2; ++runs) {
            engine::ResetWorld();
            auto mesh = StackingBox();
            if (!runs) mesh->sidesFirst = mesh->sidesEnd = 0;
            GameObject* go = CreatePrimitive("Sheet", mesh, Color{0.9f, 0.8f, 0.3f});
            go->transform()->SetPosition(c.at);
            go->transform()->SetRotation(Quaternion::Euler(c.turn));
            go->transform()->SetLocalScale({2, 3, 2});
            pictures[runs] = Render(96, 96);
            if (runs) {
                EXPECT_EQ(render::LastFrameStats().triangles, c.triangles) << c.name;
            }
        }
        EXPECT_EQ(DifferingPixels(pictures[0], pictures[1]), 0) << c.name;
    }
}

// A box (12 triangles) with a two-triangle stand-in below 20 pixels across: the size is its
// bounding sphere's on the fallback view's 96 pixel high frame, placed along the line of sight.
TEST_F(RenderTest, AMeshSwitchesToItsCoarserStandInBelowItsSize) {
    auto box = [] {
        auto mesh = Mesh::Box();
        mesh->coarser = Mesh::Quad();
        mesh->coarserBelow = 20;
        return mesh;
    };
    const render::View view = render::FallbackView(1.0f);
    const float radius = std::sqrt(3.0f) * 0.5f;  // the unit box's bounding sphere
    // At distance d the sphere covers 2 r P11 (96 / 2) / d pixels.
    auto distanceFor = [&](float pixels) { return 2 * radius * view.projection.at(1, 1) * 48 / pixels; };
    struct Case {
        float pixels;
        long long triangles;
    } cases[] = {{80, 12}, {21, 12}, {19, 2}, {4, 2}};
    for (const Case& c : cases) {
        engine::ResetWorld();
        GameObject* go = CreatePrimitive("Far", box(), Color::white());
        go->transform()->SetPosition(view.position + view.forward * distanceFor(c.pixels));
        Render(96, 96);
        EXPECT_EQ(render::LastFrameStats().triangles, c.triangles) << c.pixels << " pixels across";
    }
    // A sub-mesh keeps its own range; a stand-in without triangles is never drawn.
    engine::ResetWorld();
    GameObject* part = CreatePrimitive("Part", box(), Color::white());
    Mesh& split = *part->GetComponent<MeshFilter>()->mesh;
    split.subMeshes = {{0, 18}, {18, 18}};
    part->transform()->SetPosition(view.position + view.forward * distanceFor(4));
    Render(96, 96);
    EXPECT_EQ(render::LastFrameStats().triangles, 12);
    engine::ResetWorld();
    GameObject* empty = CreatePrimitive("Empty", box(), Color::white());
    empty->GetComponent<MeshFilter>()->mesh->coarser = std::make_shared<Mesh>();
    empty->transform()->SetPosition(view.position + view.forward * distanceFor(4));
    Render(96, 96);
    EXPECT_EQ(render::LastFrameStats().triangles, 12);
}

// Each view picks for itself: a near and a far camera side by side see the same box with its
// 12 and its 2 triangles, whichever draws first (the light's pass casts the gathered mesh).
TEST_F(RenderTest, EachViewPicksItsOwnLevelOfDetail) {
    render::Light().shadows = true;
    GameObject* floor = CreatePrimitive("Floor", Mesh::Box(), Color{0.8f, 0.8f, 0.8f});
    floor->transform()->SetLocalScale({12, 0.2f, 12});
    floor->transform()->SetPosition({0, -0.1f, 0});
    auto mesh = Mesh::Box();
    mesh->coarser = Mesh::Quad();
    mesh->coarserBelow = 20;
    CreatePrimitive("Box", mesh, Color::white())->transform()->SetPosition({0, 1, 0});
    auto camera = [](const char* name, float distance, float depth, float x) {
        GameObject* go = GameObject::Create(name);
        go->transform()->SetPosition(Vector3{0, 0.6f, -1}.normalized() * distance + Vector3{0, 1, 0});
        go->transform()->LookAt({0, 1, 0});
        auto* cam = go->AddComponent<Camera>();
        cam->depth = depth;
        cam->rect = {x, 0, 0.5f, 1};
        return cam;
    };
    for (float nearFirst : {0.0f, 1.0f}) {
        Camera* nearCam = camera("Near", 4, nearFirst ? 0 : 1, 0);
        Camera* farCam = camera("Far", 300, nearFirst ? 1 : 0, 0.5f);
        Frames(1);
        Render(96, 96);
        // The floor's 12 twice, the box's 12 near and 2 far.
        EXPECT_EQ(render::LastFrameStats().triangles, 12 + 12 + 12 + 2) << "near first: " << nearFirst;
        Destroy(nearCam->gameObject());
        Destroy(farCam->gameObject());
        Frames(1);
    }
}

// An eight-sided drum: its bottom and top fans of 6 triangles and 16 on the sides; with
// `aroundRuns` also a run per sector, the sides within a quarter turn of it (five sectors) and
// the top: 16 triangles.
std::shared_ptr<Mesh> Drum(bool aroundRuns) {
    auto mesh = std::make_shared<Mesh>();
    Mesh& m = *mesh;
    constexpr int n = 8;
    const float y = 0.1f;
    auto at = [](int s, float h) {
        const float a = 6.2831853f * static_cast<float>(s % n) / n;
        return Vector3{0.5f * std::cos(a), h, 0.5f * std::sin(a)};
    };
    auto add = [&m](Vector3 p, Vector3 normal) {
        m.vertices.push_back(p);
        m.normals.push_back(normal);
        m.uv.push_back({0.5f, 0.5f});
        return static_cast<std::uint32_t>(m.vertices.size() - 1);
    };
    std::vector<std::uint32_t> bottom, wall, top;
    for (int s = 0; s < n; ++s) {
        const Vector3 a0 = at(s, -y), a1 = at(s + 1, -y), b0 = at(s, y), b1 = at(s + 1, y);
        const Vector3 out = (a0 + a1).normalized();
        const auto i0 = add(a0, out), i1 = add(b0, out), i2 = add(b1, out), i3 = add(a1, out);
        wall.insert(wall.end(), {i0, i1, i2, i0, i2, i3});  // Cross(up, round) points out
    }
    for (int side = 0; side < 2; ++side) {
        std::vector<std::uint32_t> ring;
        for (int s = 0; s < n; ++s) ring.push_back(add(at(s, side ? y : -y), {0, side ? 1.0f : -1.0f, 0}));
        for (int s = 1; s + 1 < n; ++s) {
            if (side)
                top.insert(top.end(), {ring[0], ring[s + 1], ring[s]});
            else
                bottom.insert(bottom.end(), {ring[0], ring[s], ring[s + 1]});
        }
    }
    m.indices = bottom;
    m.sidesFirst = static_cast<std::uint32_t>(m.indices.size());
    m.indices.insert(m.indices.end(), wall.begin(), wall.end());
    m.sidesEnd = static_cast<std::uint32_t>(m.indices.size());
    m.indices.insert(m.indices.end(), top.begin(), top.end());
    if (aroundRuns) {
        m.aroundFirst = static_cast<std::uint32_t>(m.indices.size());
        m.aroundRuns = n;
        for (int k = 0; k < n; ++k) {
            for (int s = k - 2; s <= k + 2; ++s) {
                const auto from = wall.begin() + 6 * ((s + n) % n);
                m.indices.insert(m.indices.end(), from, from + 6);
            }
            m.indices.insert(m.indices.end(), top.begin(), top.end());
        }
        m.aroundLength = 5 * 6 + static_cast<std::uint32_t>(top.size());
    }
    ++m.version;
    return mesh;
}

// Seen from above, a round mesh draws the run of sides toward the eye and its top (16 of the 28
// triangles), and the picture is the one with every face drawn, from every side; level with
// the eye or below it, the three runs as before. Its shadow on the floor below stays the same.
TEST_F(RenderTest, ARoundMeshSeenFromAboveDrawsOnlyTheSidesTowardTheEye) {
    render::Light().shadows = true;
    struct Case {
        const char* name;
        Vector3 at;
        Vector3 turn;  // degrees
        Vector3 scale;
        long long triangles;
    } cases[] = {
        {"from above", {0, 0, 0}, {}, {3, 3, 3}, 16},
        {"turned a little", {0, 0, 0}, {0, 20, 0}, {3, 3, 3}, 16},
        {"turned an eighth and a bit", {0, 0, 0}, {0, 50, 0}, {3, 3, 3}, 16},
        {"turned round", {0, 0, 0}, {0, 170, 0}, {3, 3, 3}, 16},
        {"turned three quarters", {0, 0, 0}, {0, 265, 0}, {3, 3, 3}, 16},
        {"off to the side", {4, 0, 2}, {0, 300, 0}, {3, 3, 3}, 16},
        {"mirrored", {-2, 0, 0}, {0, 35, 0}, {-3, 3, 3}, 16},
        {"stretched", {0, 0, 0}, {0, 75, 0}, {6, 2, 2}, 16},
        {"tilted", {0, 0, 0}, {8, 30, 4}, {3, 3, 3}, 16},
        {"upside down", {0, 0, 0}, {180, 40, 0}, {3, 3, 3}, 22},  // the eye sees its bottom
        {"at the eye's height", {0, 3, 0}, {0, 40, 0}, {3, 3, 3}, 28},
    };
    for (const Case& c : cases) {
        Frame pictures[2];
        for (int runs = 0; runs < 2; ++runs) {
            engine::ResetWorld();
            GameObject* floor = CreatePrimitive("Floor", Mesh::Box(), Color{0.8f, 0.8f, 0.8f});
            floor->transform()->SetLocalScale({30, 0.2f, 30});
            floor->transform()->SetPosition({0, -1.5f, 0});
            GameObject* go = CreatePrimitive("Coin", Drum(runs == 1), Color{0.9f, 0.8f, 0.3f});
            go->transform()->SetPosition(c.at);
            go->transform()->SetRotation(Quaternion::Euler(c.turn));
            go->transform()->SetLocalScale(c.scale);
            pictures[runs] = Render(128, 128);
            if (runs) {
                EXPECT_EQ(render::LastFrameStats().triangles, c.triangles + 12) << c.name;  // and the floor's
            }
        }
        EXPECT_EQ(DifferingPixels(pictures[0], pictures[1]), 0) << c.name;
    }
}

// The line's own sheet, coin and rim (and their far stand-ins), seen from above from all round:
// their runs toward the eye leave out only faces that do not show.
TEST_F(RenderTest, TheLinesSheetsCoinsAndRimsFromAboveShowEverySideThatFacesTheEye) {
    std::vector<std::pair<std::string, std::shared_ptr<Mesh>>> meshes;
    for (int level : {1, 2}) {
        Tarnwick::Pooling::Poolable* note = line_assets::NoteTemplate(LevelRules::For(level));
        ASSERT_NE(note, nullptr);
        std::vector<MeshFilter*> filters;
        note->gameObject()->GetComponentsInChildren(filters, true);
        for (MeshFilter* filter : filters) {
            const std::shared_ptr<Mesh>& mesh = filter->mesh;
            ASSERT_GT(mesh->aroundRuns, 0u) << mesh->name;
            meshes.emplace_back(mesh->name, mesh);
            if (mesh->coarser) meshes.emplace_back(mesh->name + " (far)", mesh->coarser);
        }
    }
    ASSERT_EQ(meshes.size(), 5u);  // sheet; coin, rim and their stand-ins
    for (const auto& [name, mesh] : meshes) {
        for (float yaw : {0.0f, 40.0f, 95.0f, 160.0f, 225.0f, 300.0f}) {
            Frame pictures[2];
            long long triangles[2] = {};
            for (int runs = 0; runs < 2; ++runs) {
                engine::ResetWorld();
                auto copy = std::make_shared<Mesh>(*mesh);
                copy->coarser = nullptr;
                copy->gpuHandle = 0;
                if (!runs) copy->aroundRuns = 0;
                GameObject* go = CreatePrimitive(name, copy, Color{0.9f, 0.8f, 0.3f});
                go->transform()->SetRotation(Quaternion::Euler(0, yaw, 0));
                go->transform()->SetLocalScale({8, 8, 8});
                pictures[runs] = Render(128, 128);
                triangles[runs] = render::LastFrameStats().triangles;
            }
            EXPECT_LT(triangles[1], triangles[0]) << name << " turned " << yaw;
            EXPECT_EQ(DifferingPixels(pictures[0], pictures[1]), 0) << name << " turned " << yaw;
        }
    }
}

// Linear light back to the frame's colours (gamma 2).
float Srgb(float linear) { return std::sqrt(std::clamp(linear, 0.0f, 1.0f)); }

TEST_F(RenderTest, LitFacesTowardTheLightAreBrighterThanAmbientOnes) {
    // A lit white box seen from the fallback view: its top catches the light that falls from
    // above and the sky's ambient; its front (facing away from the light's travel) gets half
    // sky, half ground. Shading runs in linear light and is stored with gamma 2.
    GameObject* box = CreatePrimitive("Box", Mesh::Box(), Color::white());
    box->transform()->SetLocalScale({3, 3, 3});
    Frame f = Render(128, 128);
    Px front = At(f, Project({0, 0, -1.5f}, 128, 128));
    Px top = At(f, Project({0, 1.5f, 0}, 128, 128));
    render::LightSettings& L = render::Light();
    Vector3 toLight = -L.direction.normalized();
    auto expected = [&](Vector3 n) {
        const float hemi = n.y * 0.5f + 0.5f;
        const float ambient = L.ground.r + (L.ambient.r - L.ground.r) * hemi;
        return Srgb(ambient + L.color.r * std::max(0.0f, Vector3::Dot(n, toLight))) * 255;
    };
    EXPECT_NEAR(front.r, expected({0, 0, -1}), 6) << Show(front);
    EXPECT_NEAR(top.r, expected({0, 1, 0}), 6) << Show(top);
    EXPECT_GT(top.r, front.r);
}

TEST_F(RenderTest, TheKeyLightCastsAShadowOnTheGround) {
    // A lit floor with a floating box: the floor darkens where the box blocks the light (along
    // the light's travel from the box), only with shadows on; floor away from it is unchanged.
    render::LightSettings& L = render::Light();
    L.direction = {0, -1, 0};  // straight down: the shadow lies right under the box
    GameObject* floor = CreatePrimitive("Floor", Mesh::Box(), Color{0.8f, 0.8f, 0.8f});
    floor->transform()->SetLocalScale({12, 0.2f, 12});
    floor->transform()->SetPosition({0, -0.1f, 0});
    GameObject* box = CreatePrimitive("Box", Mesh::Box(), Color::white());
    box->transform()->SetPosition({0, 2.5f, 0});
    box->transform()->SetLocalScale({1, 0.2f, 1});
    const Vector2 under = Project({0, 0, -0.3f}, W, H), aside = Project({3, 0, -0.3f}, W, H);

    Frame plain = Render();
    L.shadows = true;
    Frame shadowed = Render();
    EXPECT_GT(render::LastFrameStats().shadowCasters, 0);
    EXPECT_LT(At(shadowed, under).r + 30, At(plain, under).r)
        << Show(At(shadowed, under)) << " vs " << Show(At(plain, under));
    EXPECT_NEAR(At(shadowed, aside).r, At(plain, aside).r, 3) << Show(At(shadowed, aside));
    // A box that casts no shadow leaves the floor lit.
    box->GetComponent<MeshRenderer>()->castShadows = false;
    Frame none = Render();
    EXPECT_NEAR(At(none, under).r, At(plain, under).r, 3) << Show(At(none, under));
}

// The light's pass is kept while nothing that casts into it changes: a floor, a caster and a
// receiver that casts nothing, each change applied after two frames that keep the map.
TEST_F(RenderTest, TheShadowMapIsRedrawnOnlyWhenACasterOrTheLightChanges) {
    render::LightSettings& L = render::Light();
    L.shadows = true;
    L.direction = {0, -1, 0};
    struct Case {
        const char* name;
        void (*change)(GameObject* caster, GameObject* receiver);
        bool redrawn;
    } cases[] = {
        {"nothing changes", [](GameObject*, GameObject*) {}, false},
        {"a receiver that casts nothing moves",
         [](GameObject*, GameObject* r) {
             r->transform()->SetPosition({1, 0.6f, 0});
         },
         false},
        {"the caster moves",
         [](GameObject* c, GameObject*) {
             c->transform()->SetPosition({1, 2.5f, 0});
         },
         true},
        {"the caster turns",
         [](GameObject* c, GameObject*) { c->transform()->SetRotation(Quaternion::Euler(0, 30, 0)); }, true},
        {"the caster is switched off", [](GameObject* c, GameObject*) { c->SetActive(false); }, true},
        {"the caster stops casting",
         [](GameObject* c, GameObject*) { c->GetComponent<MeshRenderer>()->castShadows = false; }, true},
        {"a new caster appears",
         [](GameObject*, GameObject*) {
             CreatePrimitive("Another", Mesh::Box(), Color::white())->transform()->SetPosition({-2, 1, 0});
         },
         true},
        {"the light turns",
         [](GameObject*, GameObject*) {
             render::Light().direction = {0.1f, -1, 0};
         },
         true},
        {"the caster's mesh is edited",
         [](GameObject* c, GameObject*) { ++c->GetComponent<MeshFilter>()->mesh->version; }, true},
    };
    for (const Case& c : cases) {
        engine::ResetWorld();
        L.direction = {0, -1, 0};
        GameObject* floor = CreatePrimitive("Floor", Mesh::Box(), Color{0.8f, 0.8f, 0.8f});
        floor->transform()->SetLocalScale({12, 0.2f, 12});
        floor->transform()->SetPosition({0, -0.1f, 0});
        GameObject* caster = CreatePrimitive("Caster", Mesh::Box(), Color::white());
        caster->transform()->SetPosition({0, 2.5f, 0});
        caster->GetComponent<MeshFilter>()->mesh = Mesh::Box();  // its own, so it can be edited
        GameObject* receiver = CreatePrimitive("Receiver", Mesh::Box(), Color::white());
        receiver->transform()->SetPosition({1, 0.5f, 0});
        receiver->transform()->SetLocalScale({0.5f, 0.5f, 0.5f});
        receiver->GetComponent<MeshRenderer>()->castShadows = false;
        Render(64, 64);
        EXPECT_EQ(render::LastFrameStats().shadowMapsDrawn, 1) << c.name << ": the first frame draws it";
        Render(64, 64);
        EXPECT_EQ(render::LastFrameStats().shadowMapsDrawn, 0) << c.name << ": a still frame keeps it";
        c.change(caster, receiver);
        Render(64, 64);
        EXPECT_EQ(render::LastFrameStats().shadowMapsDrawn, c.redrawn ? 1 : 0) << c.name;
        Render(64, 64);
        EXPECT_EQ(render::LastFrameStats().shadowMapsDrawn, 0) << c.name << ": kept again after it";
    }
}

TEST_F(RenderTest, AMovedCasterTakesItsShadowAlong) {
    render::LightSettings& L = render::Light();
    L.shadows = true;
    L.direction = {0, -1, 0};
    GameObject* floor = CreatePrimitive("Floor", Mesh::Box(), Color{0.8f, 0.8f, 0.8f});
    floor->transform()->SetLocalScale({12, 0.2f, 12});
    floor->transform()->SetPosition({0, -0.1f, 0});
    GameObject* box = CreatePrimitive("Box", Mesh::Box(), Color::white());
    box->transform()->SetPosition({-2, 2.5f, 0});
    box->transform()->SetLocalScale({1, 0.2f, 1});
    const Vector2 left = Project({-2, 0, -0.3f}, W, H), right = Project({2, 0, -0.3f}, W, H);
    Render();
    Frame before = Render();  // the kept map
    box->transform()->SetPosition({2, 2.5f, 0});
    Frame after = Render();
    EXPECT_EQ(render::LastFrameStats().shadowMapsDrawn, 1);
    EXPECT_LT(At(before, left).r + 30, At(before, right).r)
        << Show(At(before, left)) << Show(At(before, right));
    EXPECT_LT(At(after, right).r + 30, At(after, left).r) << Show(At(after, right)) << Show(At(after, left));
}

TEST_F(RenderTest, TheSkyIsAGradientAndEdgesAreSmoothed) {
    // An unlit black quad on the clear colour: with the gradient the clear is lighter at the
    // top than at the bottom; with edge smoothing, or with four samples, its slanted edge gets
    // in-between shades.
    GameObject* quad = FacingQuad("Quad", Color::black(), 0, false);
    quad->transform()->SetRotation(quad->transform()->rotation() * Quaternion::Euler(0, 0, 20));
    auto inBetween = [](const Frame& f) {
        int n = 0;
        for (int y = 0; y < f.h; y += 2)
            for (int x = 0; x < f.w; ++x) {
                Px p = f.at(x, y);
                if (p.r > 8 && p.r < static_cast<int>(kClear.r * 255) - 8 && p.g > 8 && p.b > 8 &&
                    p.b < static_cast<int>(kClear.b * 255) - 8)
                    ++n;
            }
        return n;
    };
    Frame flat = Render();
    EXPECT_TRUE(Near(flat.at(2, H - 3), kClear)) << Show(flat.at(2, H - 3));
    EXPECT_EQ(inBetween(flat), 0);

    render::Light().smoothEdges = true;
    Frame smooth = Render();
    EXPECT_GT(inBetween(smooth), 40);
    EXPECT_TRUE(Near(smooth.at(2, H - 3), kClear))
        << "flat areas keep their colour " << Show(smooth.at(2, H - 3)) << Show(smooth.at(W / 2, H / 2));
    render::Light().smoothEdges = false;
    render::Light().msaa = 4;
    Frame samples = Render();
    EXPECT_GT(inBetween(samples), 40);

    render::Light().skyGradient = true;
    Frame sky = Render();
    EXPECT_GT(sky.at(2, H - 3).b, sky.at(2, 2).b + 20)
        << Show(sky.at(2, H - 3)) << " over " << Show(sky.at(2, 2));
}

std::uint64_t gFakeAllocations = 0;
std::uint64_t FakeAllocations() { return gFakeAllocations; }

TEST_F(RenderTest, TheFrameTimeOverlayShowsFpsFrameTimeDrawsAndAllocations) {
    namespace fo = engine::frame_overlay;
    FacingQuad("Quad", Color::red(), 0, false);
    fo::SetAllocationCounter(&FakeAllocations);
    // A second of frames at 50 fps, 4 ms of work each, three allocations per frame.
    for (int i = 0; i < 60; ++i) {
        gFakeAllocations += 3;
        fo::Tick(0.02, 0.004);
    }
    Frame plain = Render();
    std::vector<std::string> lines = fo::Lines();
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0], "50 fps  4.00 ms");
    EXPECT_EQ(lines[1].rfind(std::to_string(render::LastFrameStats().drawCalls) + " draws", 0), 0u)
        << lines[1];
    EXPECT_EQ(lines[3], "3.0 allocs/frame");
    fo::SetVisible(true);
    Frame shown = Render();
    fo::SetVisible(false);
    fo::SetAllocationCounter(nullptr);
    EXPECT_EQ(fo::Lines()[3], "allocs: not counted");
    // The panel darkens the bottom-left corner, in screenshots too; the rest is untouched.
    EXPECT_LT(shown.at(3, 3).b + 40, plain.at(3, 3).b) << Show(shown.at(3, 3));
    EXPECT_TRUE(Near(shown.at(W - 3, H - 3), kClear)) << Show(shown.at(W - 3, H - 3));
}

TEST_F(RenderTest, TransparentMeshesBlendBackToFront) {
    // Created near one first, so drawing in creation order would put the far one on top.
    FacingQuad("Near", Color{0, 0, 1, 0.5f}, 2, true);
    FacingQuad("Far", Color{1, 0, 0, 0.5f}, 4, true);
    Frame f = Render(64, 64);
    Px p = f.at(32, 32);
    // near over (far over clear): blue 0.5, red 0.25, the clear colour a quarter.
    Color expect{0.25f + 0.25f * kClear.r, 0.25f * kClear.g, 0.5f + 0.25f * kClear.b};
    EXPECT_TRUE(Near(p, expect, 4)) << Show(p);
}

TEST_F(RenderTest, DissolveThresholdHidesShowsOrCutsThroughTheMesh) {
    struct Case {
        float offset;
        int minShown, maxShown;  // percent of the sampled pixels that show the quad
    } cases[] = {{-1.0f, 0, 0}, {1.1f, 100, 100}, {0.5f, 15, 85}};
    for (const Case& c : cases) {
        engine::ResetWorld();
        GameObject* q = FacingQuad("Item", Color::green(), 0, false);
        q->GetComponent<MeshRenderer>()->material()->SetFloat("_DissolveOffest", c.offset);
        Frame f = Render(64, 64);
        int shown = 0, total = 0;
        for (int y = 24; y < 40; ++y)
            for (int x = 24; x < 40; ++x, ++total)
                if (Near(f.at(x, y), Color::green())) ++shown;
        int pct = shown * 100 / total;
        EXPECT_GE(pct, c.minShown) << c.offset;
        EXPECT_LE(pct, c.maxShown) << c.offset;
    }
}

TEST_F(RenderTest, RenderScaleRendersTheWorldSmallerAndFillsTheScreen) {
    FacingQuad("Quad", Color::red(), 0, false);
    Application::SetRenderScale(0.5f);
    Frame f = Render(128, 128);
    EXPECT_TRUE(Near(f.at(64, 64), Color::red())) << Show(f.at(64, 64));
    EXPECT_TRUE(Near(f.at(125, 125), kClear)) << Show(f.at(125, 125));  // the blit reaches every corner
    EXPECT_TRUE(Near(f.at(2, 2), kClear)) << Show(f.at(2, 2));
    // Half the resolution: the quad's edge spans a blend of at least two pixels on each row.
    int row = 64, blended = 0;
    for (int x = 0; x < 128; ++x)
        if (!Near(f.at(x, row), Color::red()) && !Near(f.at(x, row), kClear)) ++blended;
    EXPECT_GE(blended, 2);
}

TEST_F(RenderTest, SpritesAndParticlesDrawInTheWorld) {
    auto tex = std::make_shared<Texture>(8, 8);
    tex->Fill(Color{1, 1, 0});
    GameObject* s = GameObject::Create("Sprite");
    auto* sr = s->AddComponent<SpriteRenderer>();
    sr->sprite = Sprite::FromTexture(tex);
    sr->sprite->pixelsPerUnit = 4;  // 2 x 2 units
    s->transform()->SetPosition({-2.5f, 3, 0});
    sr->color = Color{1, 0.5f, 1};  // tint: yellow x this = (1, 0.5, 0)

    GameObject* p = GameObject::Create("Sparks");
    p->transform()->SetPosition({2.5f, 3, 0});
    auto* ps = p->AddComponent<ParticleSystem>();
    ps->main.startSpeed = 0.0f;
    ps->main.startSize = 1.5f;
    ps->main.startLifetime = 100.0f;
    ps->main.startColor = ParticleColor(Color{0, 1, 1});
    ps->emission.rateOverTime = 0;
    ps->shape.enabled = false;
    Frames(1);
    ps->Emit(20);
    Frame f = Render(128, 128);
    // The two sit left and right of the middle, above the horizon.
    auto find = [&](auto pred) {
        for (int y = 0; y < 128; ++y)
            for (int x = 0; x < 128; ++x)
                if (pred(f.at(x, y))) return Vector2{static_cast<float>(x), static_cast<float>(y)};
        return Vector2{-1, -1};
    };
    Vector2 orange = find([](Px q) { return Near(q, Color{1, 0.5f, 0}); });
    Vector2 cyan = find([](Px q) { return q.g > 200 && q.b > 200 && q.r < 60; });
    EXPECT_GE(orange.x, 0);
    EXPECT_LT(orange.x, 64);
    EXPECT_GT(cyan.x, 64);
    EXPECT_GT(cyan.y, 64);
}

TEST_F(RenderTest, SubMeshesDrawWithTheirOwnMaterialSlots) {
    // A quad whose two triangles are two sub-meshes.
    auto mesh = std::make_shared<Mesh>(*Mesh::Quad());
    ASSERT_EQ(mesh->indices.size(), 6u);
    mesh->subMeshes = {{0, 3}, {3, 3}};
    GameObject* q = FacingQuad("Split", Color::red(), 0, false, mesh);
    auto* renderer = q->GetComponent<MeshRenderer>();
    auto green = std::make_shared<Material>(*renderer->material());
    green->color = Color::green();
    auto centre = [&](int tri) {
        Vector3 c;
        for (int k = 0; k < 3; ++k)
            c += mesh->vertices[mesh->indices[static_cast<std::size_t>(tri * 3 + k)]] / 3.0f;
        return Project(q->transform()->TransformPoint(c), 64, 64);
    };
    renderer->materials.push_back(green);
    Frame f = Render(64, 64);
    EXPECT_TRUE(Near(At(f, centre(0)), Color::red())) << Show(At(f, centre(0)));
    EXPECT_TRUE(Near(At(f, centre(1)), Color::green())) << Show(At(f, centre(1)));
    // Fewer materials than sub-meshes: the last one serves the rest.
    renderer->materials.resize(1);
    f = Render(64, 64);
    EXPECT_TRUE(Near(At(f, centre(1)), Color::red())) << Show(At(f, centre(1)));
    // A range past the index list draws nothing and breaks nothing.
    mesh->subMeshes = {{0, 3}, {3, 30}};
    ++mesh->version;
    f = Render(64, 64);
    EXPECT_TRUE(Near(At(f, centre(0)), Color::red()));
    EXPECT_TRUE(Near(At(f, centre(1)), kClear)) << Show(At(f, centre(1)));
}

TEST_F(RenderTest, GpuCopiesFollowTheirMeshesAndTextures) {
    auto mesh = Mesh::Box();
    GameObject* a = CreatePrimitive("A", mesh, Color::white());
    Render(32, 32);
    int meshes = render::LastFrameStats().gpuMeshes;
    // The same mesh re-renders without new copies; an edited mesh is uploaded again in place.
    for (int i = 0; i < 3; ++i) Render(32, 32);
    EXPECT_EQ(render::LastFrameStats().gpuMeshes, meshes);
    mesh->vertices[0].x += 0.1f;
    ++mesh->version;
    Render(32, 32);
    EXPECT_EQ(render::LastFrameStats().gpuMeshes, meshes);
    // Texture edits show on the next frame.
    auto tex = std::make_shared<Texture>(2, 2);
    tex->Fill(Color::red());
    auto mat = a->GetComponent<MeshRenderer>()->material();
    mat->mainTexture = tex;
    mat->shader = "Unlit";
    a->transform()->SetLocalScale({5, 5, 5});
    EXPECT_TRUE(Near(Render(32, 32).at(16, 16), Color::red()));
    tex->Fill(Color::blue());
    EXPECT_TRUE(Near(Render(32, 32).at(16, 16), Color::blue()));
}

TEST_F(RenderTest, ShadersCompileForDesktopAndForOpenGlEs3) {
    std::string errors;
    EXPECT_TRUE(render::CheckShaders(false, errors)) << errors;
    // Mesa's desktop contexts take "#version 300 es" (ARB_ES3_compatibility): the phone build's
    // shaders are the same bodies under that header.
    ASSERT_TRUE(epoxy_has_gl_extension("GL_ARB_ES3_compatibility")) << "this GL cannot check ES shaders";
    EXPECT_TRUE(render::CheckShaders(true, errors)) << errors;
}

// ---- screenshots -------------------------------------------------------------------------------

std::string TempPath(const std::string& name) {
    auto dir = std::filesystem::temp_directory_path() / ("mintline-render-test-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    return (dir / name).string();
}

TEST_F(RenderTest, ScreenshotCommandWritesAPngTopRowFirst) {
    // A red block in the top-left corner of the screen shows at the PNG's first pixels.
    Canvas* canvas = UI::CreateCanvas("Canvas");
    Image* img = UI::CreateImage("Corner", canvas->transform(), {20, 20}, Color::red());
    img->rectTransform()->SetAnchors({0, 1}, {0, 1});
    img->rectTransform()->SetPivot({0, 1});
    img->rectTransform()->SetAnchoredPosition({0, 0});

    console::Interpreter in = console::MakeInterpreter();
    std::string path = TempPath("shot.png");
    std::filesystem::remove(path);
    EXPECT_EQ(in.Execute("screenshot " + path + " 90 160", 1), path);
    int w = 0, h = 0, n = 0;
    unsigned char* data = stbi_load(path.c_str(), &w, &h, &n, 4);
    ASSERT_NE(data, nullptr) << path;
    EXPECT_EQ(w, 90);
    EXPECT_EQ(h, 160);
    EXPECT_EQ(data[0], 255);
    EXPECT_EQ(data[1], 0);
    EXPECT_EQ(data[3], 255);
    std::size_t last = (static_cast<std::size_t>(h - 1) * static_cast<std::size_t>(w)) * 4;  // bottom-left
    EXPECT_TRUE(Near({data[last], data[last + 1], data[last + 2], 255}, kClear));
    stbi_image_free(data);

    struct Bad {
        const char* line;
    } bad[] = {{"screenshot"}, {"screenshot a.png 0 5"}, {"screenshot a.png 10"}, {"screenshot a.png x 5"}};
    for (const Bad& b : bad) EXPECT_EQ(in.Execute(b.line, 2).rfind("ERROR 2: ", 0), 0u) << b.line;

    // Only into a folder that exists: a path never makes folders.
    const std::string nowhere = TempPath("no-such-folder");
    std::filesystem::remove_all(nowhere);
    const std::string out = in.Execute("screenshot " + nowhere + "/deeper/shot.png 90 160", 3);
    EXPECT_EQ(out.rfind("ERROR 3: ", 0), 0u) << out;
    EXPECT_NE(out.find("no folder"), std::string::npos) << out;
    EXPECT_FALSE(std::filesystem::exists(nowhere));
}

TEST(RenderApp, ScreenshotOptionRendersAfterTheGivenGameTimeAndExits) {
    std::string path = TempPath("option.png");
    std::filesystem::remove(path);
    std::string dir = TempPath("option-data");
    std::string cmd = std::string(MINTLINE_EXE) + " --quiet --data-dir " + dir +
                      " --fresh-data --windowed 72x128" + " --screenshot " + path + " --after 0.5 2>&1";
    FILE* p = popen(cmd.c_str(), "r");
    ASSERT_NE(p, nullptr);
    std::string out;
    char buf[512];
    while (std::fgets(buf, sizeof buf, p)) out += buf;
    int st = pclose(p);
    ASSERT_TRUE(WIFEXITED(st)) << out;
    EXPECT_EQ(WEXITSTATUS(st), 0) << out;
    int w = 0, h = 0, n = 0;
    ASSERT_TRUE(stbi_info(path.c_str(), &w, &h, &n)) << out;
    EXPECT_EQ(w, 72);
    EXPECT_EQ(h, 128);
}

TEST(RenderApp, WithoutADisplayThePlainStartFallsBackToTheConsole) {
    // SDL would pick its invisible offscreen driver; the game must not run unseen forever.
    std::string dir = TempPath("nodisplay-data");
    std::string cmd =
        "echo 'echo still here' | env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER timeout 60 " +
        std::string(MINTLINE_EXE) + " --quiet --data-dir " + dir + " --fresh-data 2>/dev/null";
    FILE* p = popen(cmd.c_str(), "r");
    ASSERT_NE(p, nullptr);
    std::string out;
    char buf[512];
    while (std::fgets(buf, sizeof buf, p)) out += buf;
    int st = pclose(p);
    ASSERT_TRUE(WIFEXITED(st)) << out;
    EXPECT_EQ(WEXITSTATUS(st), 0) << out;
    EXPECT_NE(out.find("still here"), std::string::npos) << out;
}

TEST(RenderApp, WindowAndScreenshotOptions) {
    app::CommandLine c = app::Parse({"--windowed", "640x480", "--screenshot", "a.png", "--after", "2.5"});
    EXPECT_EQ(c.error, "");
    EXPECT_TRUE(c.windowed);
    EXPECT_EQ(c.width, 640);
    EXPECT_EQ(c.height, 480);
    EXPECT_EQ(c.screenshot, "a.png");
    EXPECT_DOUBLE_EQ(c.after, 2.5);
    struct Case {
        std::vector<std::string> args;
        std::string error;
    } cases[] = {
        {{"--windowed", "640"}, "--windowed needs WxH, each from 16 to 16384"},
        {{"--windowed", "0x100"}, "--windowed needs WxH, each from 16 to 16384"},
        {{"--windowed"}, "--windowed needs a value"},
        {{"--after", "-1"}, "--after needs seconds from 0 to 86400"},
        {{"--screenshot", "a.png", "--script", "x.mls"}, "--screenshot does not go with --script"},
    };
    for (const Case& k : cases) EXPECT_EQ(app::Parse(k.args).error, k.error) << k.args[0];
}

// ---- the built-in meshes -----------------------------------------------------------------------

TEST(Primitives, SizesAndWindingMatchTheirNormals) {
    struct Case {
        const char* name;
        std::shared_ptr<Mesh> mesh;
        Vector3 size;
    } cases[] = {
        {"Box", Mesh::Box(), {1, 1, 1}},
        {"Plane", Mesh::Plane(), {10, 0, 10}},
        {"Quad", Mesh::Quad(), {1, 1, 0}},
        {"Cylinder", Mesh::Cylinder(), {1, 2, 1}},
        {"Cone", Mesh::Cone(), {1, 1, 1}},
        {"Sphere", Mesh::Sphere(), {1, 1, 1}},
        {"Ring", Mesh::Ring(), {1.2f, 0.2f, 1.2f}},
    };
    for (const Case& c : cases) {
        const Mesh& m = *c.mesh;
        SCOPED_TRACE(c.name);
        ASSERT_FALSE(m.indices.empty());
        ASSERT_EQ(m.indices.size() % 3, 0u);
        ASSERT_EQ(m.normals.size(), m.vertices.size());
        ASSERT_EQ(m.uv.size(), m.vertices.size());
        Vector3 size = m.bounds().size();
        EXPECT_NEAR(size.x, c.size.x, 1e-3f);
        EXPECT_NEAR(size.y, c.size.y, 1e-3f);
        EXPECT_NEAR(size.z, c.size.z, 1e-3f);
        EXPECT_NEAR(m.bounds().center.magnitude(), 0.0f, 1e-3f);
        int wrong = 0;
        for (std::size_t i = 0; i < m.indices.size(); i += 3) {
            ASSERT_LT(std::max({m.indices[i], m.indices[i + 1], m.indices[i + 2]}), m.vertices.size());
            const Vector3 &a = m.vertices[m.indices[i]], &b = m.vertices[m.indices[i + 1]],
                          &d = m.vertices[m.indices[i + 2]];
            Vector3 face = Vector3::Cross(b - a, d - a);
            Vector3 n = m.normals[m.indices[i]] + m.normals[m.indices[i + 1]] + m.normals[m.indices[i + 2]];
            if (face.magnitude() > 1e-7f && Vector3::Dot(face, n) <= 0) ++wrong;
        }
        EXPECT_EQ(wrong, 0);
        for (const Vector3& n : m.normals) EXPECT_NEAR(n.magnitude(), 1.0f, 1e-3f);
    }
    // Quad faces -z, Plane faces up.
    EXPECT_EQ(Mesh::Quad()->normals[0], (Vector3{0, 0, -1}));
    EXPECT_EQ(Mesh::Plane()->normals[0], (Vector3{0, 1, 0}));
}

// ---- window events -----------------------------------------------------------------------------

class WindowEvents : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        Input::Clear();
        engine::window::ResetTranslation();
        engine::overlay::SetVisible(false);
    }
    void TearDown() override {
        engine::overlay::SetVisible(false);
        Application::SetFocused(true);
        EngineTest::TearDown();
    }
    // A 100 x 200 window whose drawable is twice as dense.
    engine::window::Geometry geo{100, 200, 200, 400};

    engine::window::Action Send(SDL_Event e) { return engine::window::Translate(e, geo); }
    static SDL_Event Mouse(Uint32 type, int x, int y, Uint8 button = SDL_BUTTON_LEFT) {
        SDL_Event e{};
        e.type = type;
        if (type == SDL_MOUSEMOTION) {
            e.motion.x = x;
            e.motion.y = y;
        } else {
            e.button.x = x;
            e.button.y = y;
            e.button.button = button;
        }
        return e;
    }
    static SDL_Event Finger(Uint32 type, SDL_FingerID id, float x, float y, Uint32 ms) {
        SDL_Event e{};
        e.type = type;
        e.tfinger.fingerId = id;
        e.tfinger.x = x;
        e.tfinger.y = y;
        e.tfinger.timestamp = ms;
        return e;
    }
    static SDL_Event Key(SDL_Keycode k, bool down = true) {
        SDL_Event e{};
        e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
        e.key.keysym.sym = k;
        return e;
    }
    static SDL_Event TextEvent(const char* s) {
        SDL_Event e{};
        e.type = SDL_TEXTINPUT;
        std::snprintf(e.text.text, sizeof e.text.text, "%s", s);
        return e;
    }
};

TEST_F(WindowEvents, MouseFingersKeysAndTextReachInputInDrawablePixels) {
    Send(Mouse(SDL_MOUSEBUTTONDOWN, 10, 20));
    Send(Mouse(SDL_MOUSEBUTTONDOWN, 10, 20, SDL_BUTTON_RIGHT));
    Send(Key(SDLK_a));
    Send(TextEvent("a"));
    Frames(1);
    EXPECT_TRUE(Input::GetMouseButtonDown(0));
    EXPECT_TRUE(Input::GetMouseButtonDown(1));
    EXPECT_EQ(Input::mousePosition(), (Vector2{21, 359}));  // pixel centres, y from the bottom
    EXPECT_TRUE(Input::GetKeyDown(KeyCode::A));
    EXPECT_EQ(Input::inputString(), "a");
    Send(Mouse(SDL_MOUSEBUTTONUP, 10, 20));
    Send(Key(SDLK_a, false));
    Frames(1);
    EXPECT_TRUE(Input::GetMouseButtonUp(0));
    EXPECT_TRUE(Input::GetKeyUp(KeyCode::A));

    // Fingers become touches 1, 2, ... at their normalised position over the drawable.
    Send(Finger(SDL_FINGERDOWN, 77, 0.25f, 0.75f, 10));
    Frames(1);
    bool found = false;
    for (int i = 0; i < Input::touchCount(); ++i) {
        Touch t = Input::GetTouch(i);
        if (t.fingerId == 1) {
            found = true;
            EXPECT_EQ(t.position, (Vector2{50, 100}));
            EXPECT_EQ(t.phase, TouchPhase::Began);
        }
    }
    EXPECT_TRUE(found);
}

TEST_F(WindowEvents, KeyTableCoversLettersDigitsAndFunctionKeys) {
    struct Case {
        SDL_Keycode sdl;
        KeyCode key;
    } cases[] = {{SDLK_a, KeyCode::A},
                 {SDLK_z, KeyCode::Z},
                 {SDLK_0, KeyCode::Alpha0},
                 {SDLK_9, KeyCode::Alpha9},
                 {SDLK_F1, KeyCode::F1},
                 {SDLK_F12, KeyCode::F12},
                 {SDLK_RETURN, KeyCode::Return},
                 {SDLK_KP_ENTER, KeyCode::Return},
                 {SDLK_ESCAPE, KeyCode::Escape},
                 {SDLK_BACKQUOTE, KeyCode::BackQuote},
                 {SDLK_RCTRL, KeyCode::RightControl},
                 {SDLK_F13, KeyCode::None}};
    for (const Case& c : cases) EXPECT_EQ(engine::window::KeyFromSdl(c.sdl), c.key) << c.sdl;
}

TEST_F(WindowEvents, OverlayTakesKeysWhileOpenAndRunsCommands) {
    using engine::window::Action;
    EXPECT_EQ(Send(Key(SDLK_F1)), Action::None);
    ASSERT_TRUE(engine::overlay::Visible());
    Send(Key(SDLK_a));
    Send(TextEvent("echo hi"));
    Frames(1);
    EXPECT_FALSE(Input::GetKeyDown(KeyCode::A));
    EXPECT_EQ(Input::inputString(), "");
    EXPECT_EQ(engine::overlay::InputLine(), "echo hi");
    Send(Key(SDLK_RETURN));
    const auto& lines = engine::overlay::Scrollback();
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines[lines.size() - 2], "> echo hi");
    EXPECT_EQ(lines.back(), "hi");
    EXPECT_EQ(engine::overlay::InputLine(), "");
    // History: Up brings the line back, Down clears it again.
    Send(Key(SDLK_UP));
    EXPECT_EQ(engine::overlay::InputLine(), "echo hi");
    Send(Key(SDLK_DOWN));
    EXPECT_EQ(engine::overlay::InputLine(), "");
    // Escape closes the overlay first, then quits.
    EXPECT_EQ(Send(Key(SDLK_ESCAPE)), Action::None);
    EXPECT_FALSE(engine::overlay::Visible());
    EXPECT_EQ(Send(Key(SDLK_ESCAPE)), Action::Quit);
    EXPECT_EQ(Send(Key(SDLK_F11)), Action::ToggleFullscreen);
    EXPECT_EQ(Send(Key(SDLK_F12)), Action::Screenshot);
}

TEST_F(WindowEvents, OverlayDrawsItsPanelAndTextOverTheTopOfTheScreen) {
    std::vector<UIVertex> empty, typed;
    engine::overlay::SetVisible(true);
    engine::overlay::BuildVertices(400, 800, empty);
    Send(TextEvent("prefs get Money"));
    engine::overlay::BuildVertices(400, 800, typed);
    ASSERT_FALSE(empty.empty());
    EXPECT_GT(typed.size(), empty.size() + 6 * 10);  // the typed letters add their quads
    for (const UIVertex& v : typed) {
        EXPECT_GE(v.position.y, 800 * 0.55f - 1);
        EXPECT_LE(v.position.y, 800.0f);
        EXPECT_GE(v.position.x, 0.0f);
        EXPECT_LE(v.position.x, 400.0f);
    }
}

TEST_F(WindowEvents, TwoFingersHeldForASecondToggleTheOverlayOnce) {
    Send(Finger(SDL_FINGERDOWN, 1, 0.2f, 0.5f, 1000));
    engine::window::Tick(2500);
    EXPECT_FALSE(engine::overlay::Visible());  // one finger is no gesture
    Send(Finger(SDL_FINGERDOWN, 2, 0.6f, 0.5f, 2600));
    engine::window::Tick(3500);
    EXPECT_FALSE(engine::overlay::Visible());
    engine::window::Tick(3600);
    EXPECT_TRUE(engine::overlay::Visible());
    engine::window::Tick(5000);
    EXPECT_TRUE(engine::overlay::Visible());  // held on: no second toggle
    // A second finger lifted early is no gesture.
    Send(Finger(SDL_FINGERUP, 2, 0.6f, 0.5f, 5100));
    Send(Finger(SDL_FINGERUP, 1, 0.2f, 0.5f, 5100));
    Send(Finger(SDL_FINGERDOWN, 1, 0.2f, 0.5f, 6000));
    Send(Finger(SDL_FINGERDOWN, 2, 0.6f, 0.5f, 6000));
    Send(Finger(SDL_FINGERUP, 2, 0.6f, 0.5f, 6500));
    engine::window::Tick(7100);
    EXPECT_TRUE(engine::overlay::Visible());
}

class FocusProbe : public Component {
    COMPONENT(FocusProbe)
public:
    std::vector<std::string> events;
    void OnApplicationFocus(bool f) override { events.push_back(f ? "focus" : "blur"); }
    void OnApplicationPause(bool p) override { events.push_back(p ? "pause" : "resume"); }
};

TEST_F(WindowEvents, FocusLossPausesAndFocusResumes) {
    auto* probe = GameObject::Create("Probe")->AddComponent<FocusProbe>();
    Frames(1);
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
    Send(e);
    EXPECT_FALSE(Application::isFocused());
    e.window.event = SDL_WINDOWEVENT_FOCUS_GAINED;
    Send(e);
    EXPECT_TRUE(Application::isFocused());
    EXPECT_EQ(probe->events, (std::vector<std::string>{"blur", "pause", "focus", "resume"}));
    SDL_Event q{};
    q.type = SDL_QUIT;
    EXPECT_EQ(Send(q), engine::window::Action::Quit);
}

TEST(WindowSize, FitsTheUsableAreaKeepingTheAspect) {
    struct Case {
        int w, h, uw, uh, ew, eh;
    } cases[] = {
        {720, 1280, 1920, 1032, 580, 1032},
        {720, 1280, 2000, 2000, 720, 1280},
        {720, 1280, 300, 2000, 300, 533},
        {720, 1280, 0, 0, 720, 1280},
    };
    for (const Case& c : cases) {
        int w = 0, h = 0;
        engine::window::FitSize(c.w, c.h, c.uw, c.uh, w, h);
        EXPECT_EQ(w, c.ew) << c.uw << "x" << c.uh;
        EXPECT_EQ(h, c.eh) << c.uw << "x" << c.uh;
    }
}

}  // namespace

REGISTER_TYPE(FocusProbe);
