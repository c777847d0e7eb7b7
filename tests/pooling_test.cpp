// Pools, poolables and spawners: sizes, double kills, delayed kills, shrinking, hide modes, the
// duplicate pool, placement before OnSpawn, parents kept across kills, and the spawner family.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "fixture.h"
#include "framework/core/SpawnerSimple.h"
#include "framework/pooling/Destroy.h"
#include "framework/pooling/DuplicatePoolException.h"
#include "framework/pooling/PoolManager.h"
#include "framework/pooling/PoolableEffects.h"
#include "framework/pooling/RandomSpawner.h"
#include "framework/pooling/ShapeSpawner.h"
#include "framework/pooling/Spawner.h"
#include "platform/camera.h"
#include "platform/ui.h"

using namespace Tarnwick::Pooling;

namespace {

// Every probe, on the root and on children alike, appends to this one list, so it keeps the order
// of calls across objects. SetUp empties it, or events of an earlier test would leak into the
// next.
std::vector<std::string> g_heard;

// Records what it hears and where its object stood at that moment.
class SpawnProbe : public Component, public Tarnwick::ISpawnable {
    COMPONENT(SpawnProbe)
public:
    std::string label = "probe";
    // Copied from the transform inside OnSpawn and not read later, so a pool that moved the copy
    // after the callback would leave the old position here.
    Vector3 placedAt{};
    Quaternion rotatedTo{};
    // Starts as true so that a test expecting false passes only if OnKill really ran and found the
    // object inactive.
    bool activeAtKill = true;
    void OnSpawn() override {
        g_heard.push_back(label + ".OnSpawn");
        placedAt = transform()->position();
        rotatedTo = transform()->rotation();
    }
    void OnKill() override {
        g_heard.push_back(label + ".OnKill");
        activeAtKill = gameObject()->activeSelf();
    }
};

// Each entry is followed by a space, the last one too, so expected strings must end in a space:
// "root.OnKill child.OnKill ".
std::string Heard() {
    std::string s;
    for (const auto& e : g_heard) s += e + " ";
    return s;
}

bool Near(const Vector3& a, const Vector3& b) { return (a - b).magnitude() < 1e-4f; }

// The fixture builds one template, "Note", with a probe on its root and another on a child, so the
// heard events show both that children are reached and that the root hears first. Copies carry the
// labels over from the template.
class PoolingTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        g_heard.clear();
        note = Resources::CreateTemplate("Note");
        note->transform()->SetPosition({0, 1, 0});
        // This component, not the GameObject, is what the tests hand to PoolManager to name the
        // pool they want.
        notePoolable = note->AddComponent<Poolable>();
        note->AddComponent<SpawnProbe>()->label = "root";
        GameObject* face = GameObject::Create("face", note->transform());
        face->AddComponent<SpawnProbe>()->label = "child";
    }

    // A pool placed in the scene: its fields are filled before it wakes.
    Pool* ScenePool(int desired = 10, int max = 10, HideMode mode = HideMode::DISABLE, bool debug = false) {
        engine::BeginBuild();
        Pool* p = GameObject::Create("NotePool")->AddComponent<Pool>();
        p->poolableTemplate = notePoolable;
        p->desiredSize = desired;
        p->maxSize = max;
        p->hideMode = mode;
        p->debug = debug;
        // The pool is already filled when this returns: tests read its size straight after
        // ScenePool() without running a frame.
        engine::EndBuild();
        return p;
    }

    GameObject* note = nullptr;
    Poolable* notePoolable = nullptr;
};

}  // namespace

TEST_F(PoolingTest, FirstSpawnWithoutAScenePoolMakesANamedPoolThatLaterSpawnsReuse) {
    Poolable* a = PoolManager::Spawn(notePoolable, {1, 0, 0}, Quaternion::identity());
    ASSERT_NE(a, nullptr);
    // The on-demand pool is named after the template with " Pool" added. ScenePool uses "NotePool"
    // without the space, so the name alone tells which kind of pool a test is looking at.
    GameObject* made = GameObject::Find("Note Pool");
    ASSERT_NE(made, nullptr);
    Pool* pool = made->GetComponent<Pool>();
    EXPECT_EQ(a->pool.get(), pool);
    EXPECT_TRUE(a->Alive());

    Poolable* b = PoolManager::Spawn(notePoolable, {2, 0, 0}, Quaternion::identity());
    ASSERT_NE(b, nullptr);
    EXPECT_NE(a, b);
    EXPECT_EQ(b->pool.get(), pool);
    EXPECT_EQ(PoolManager::GetPool(notePoolable), pool);
    EXPECT_TRUE(pool->populated) << "the second lookup registers and fills the pool made on demand";
    std::vector<Pool*> pools;
    FindObjectsOfType(pools, true);
    // One pool after two spawns and a GetPool call shows that none of the later lookups made
    // another.
    EXPECT_EQ(pools.size(), 1u);
}

// The pose passed to Spawn differs from the template's own, so the probe's snapshot can match it
// only if the copy was placed before OnSpawn.
TEST_F(PoolingTest, SpawnPlacesTheCopyBeforeItsSpawnablesHearAndKillHidesItBeforeTheyHear) {
    ScenePool();
    Quaternion turn = Quaternion::Euler(0, 90, 0);
    Poolable* p = PoolManager::Spawn(notePoolable, {4, 5, 6}, turn);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(Heard(), "root.OnSpawn child.OnSpawn ");
    auto* root = p->GetComponent<SpawnProbe>();
    auto* child = p->GetComponentInChildren<SpawnProbe>();
    EXPECT_TRUE(Near(root->placedAt, {4, 5, 6}));
    EXPECT_TRUE(root->rotatedTo == turn);
    EXPECT_TRUE(p->gameObject()->activeSelf());

    // Dropping the spawn events leaves only what Kill causes in the next comparison.
    g_heard.clear();
    p->Kill();
    EXPECT_EQ(Heard(), "root.OnKill child.OnKill ");
    EXPECT_FALSE(root->activeAtKill) << "OnKill comes after the copy is hidden";
    EXPECT_TRUE(child != nullptr);
    EXPECT_FALSE(p->Alive());
}

// Desired and maximum size are both 10, so ten spawns empty the stack and leave no room to grow.
// The eleventh gets null, and the spawned count stays at 10 because a refused spawn is not
// counted.
TEST_F(PoolingTest, AtMaxSizeTheEleventhSpawnYieldsNoneAndLogsTheError) {
    Pool* pool = ScenePool();
    ASSERT_EQ(pool->pool.size(), 10u);
    std::vector<Poolable*> out;
    for (int i = 0; i < 10; ++i) out.push_back(PoolManager::Spawn(notePoolable, {}, Quaternion::identity()));
    for (Poolable* p : out) ASSERT_NE(p, nullptr);
    EXPECT_EQ(PoolManager::Spawn(notePoolable, {}, Quaternion::identity()), nullptr);
    EXPECT_EQ(Log::Count("Pool attached to NotePool has reached its max size and is still trying to spawn"),
              1u);
    EXPECT_EQ(pool->spawnedCount, 10);
    // This is now the sole idle copy, so the next spawn must return this very pointer.
    out[3]->Kill();
    EXPECT_EQ(PoolManager::Spawn(notePoolable, {}, Quaternion::identity()), out[3])
        << "a killed copy is reused";
}

// The second Kill must change nothing. If it counted, spawnedCount would fall to -1 and the stack
// would hold 11 entries with one copy in it twice, so two later callers would share one object.
TEST_F(PoolingTest, KillingTwiceReturnsTheCopyOnce) {
    Pool* pool = ScenePool();
    Poolable* p = PoolManager::Spawn(notePoolable, {}, Quaternion::identity());
    ASSERT_EQ(pool->spawnedCount, 1);
    g_heard.clear();
    p->Kill();
    p->Kill();
    EXPECT_EQ(pool->spawnedCount, 0);
    EXPECT_EQ(pool->pool.size(), 10u);
    EXPECT_EQ(Heard(), "root.OnKill child.OnKill ");
}

// The delayed kill belongs to the object and not to one spawn of it: set at 0 s for 1 s, it
// outlives the kill and respawn at 0.5 s. The copy is still alive at 0.9 s and gone at 1.1 s.
// Callers that mix KillAfter with Kill must reckon with this.
TEST_F(PoolingTest, APendingDelayedKillStillKillsTheCopyAfterItWasKilledAndSpawnedAgain) {
    Pool* pool = ScenePool();
    Poolable* p = PoolManager::Spawn(notePoolable, {}, Quaternion::identity());
    p->KillAfter(1.0f);
    Seconds(0.5);
    p->Kill();
    Poolable* again = PoolManager::Spawn(notePoolable, {}, Quaternion::identity());
    ASSERT_EQ(again, p) << "the stack is last in, first out";
    ASSERT_TRUE(p->Alive());
    Seconds(0.4);
    EXPECT_TRUE(p->Alive());
    Seconds(0.2);
    EXPECT_FALSE(p->Alive());
    EXPECT_EQ(pool->spawnedCount, 0);
    EXPECT_FALSE(p->gameObject()->activeSelf());
}

TEST_F(PoolingTest, ABurstAboveTheDesiredSizeIsTrimmedByOneCopyPerInterval) {
    // The maximum of 100 keeps the burst from being refused. Ten copies exist beforehand, so 30
    // spawns have to create 20, which gives the 20 log lines expected below.
    Pool* pool = ScenePool(10, 100, HideMode::DISABLE, true);
    std::vector<Poolable*> out;
    for (int i = 0; i < 30; ++i) out.push_back(PoolManager::Spawn(notePoolable, {}, Quaternion::identity()));
    for (Poolable* p : out) ASSERT_NE(p, nullptr);
    EXPECT_EQ(
        Log::Count(
            "Had to create poolable object in pool NotePool as there was not enough in the pool to take"),
        20u);
    // No frame runs during this loop, so all 30 copies are back before the first trim can happen.
    for (Poolable* p : out) p->Kill();
    ASSERT_EQ(pool->pool.size(), 30u);

    // A negative value means no trim has been seen yet, so the first one is not timed against
    // anything.
    double lastChange = -1;  // the first interval update comes with the first frame
    std::size_t last = pool->pool.size();
    // 120 steps of 0.25 s allow 30 s, enough for 20 trims at about one a second. The bound ends
    // the test if the pool stops shrinking early.
    for (int step = 0; step < 120 && last > 10; ++step) {
        Seconds(0.25);
        std::size_t now = pool->pool.size();
        // Polling four times a second is finer than the trim interval, so two copies gone within
        // one step would mean the pool trims too fast.
        if (now != last) {
            EXPECT_EQ(now, last - 1) << "one copy per interval";
            if (lastChange >= 0) {
                EXPECT_GE(Time::time() - lastChange, 0.99) << "not faster than the interval";
            }
            lastChange = Time::time();
            last = now;
        }
    }
    EXPECT_EQ(pool->pool.size(), 10u);
    Seconds(3);
    EXPECT_EQ(pool->pool.size(), 10u) << "it stops at the desired size";
    // Idle copies sit under the pool's transform, so the child count shows whether trimmed ones
    // left the scene or merely left the stack.
    EXPECT_EQ(pool->transform()->childCount(), 10) << "the trimmed copies are destroyed";
    EXPECT_EQ(Log::Count("Shrinking pool NotePool as its size is over the desired size"), 20u);
}

TEST_F(PoolingTest, PositionModeParksIdleCopiesActiveAtTheHidePosition) {
    // No hide position is passed, so the 9000 checked below is the pool's own default.
    Pool* pool = ScenePool(3, 3, HideMode::POSITION);
    for (Poolable* idle : pool->Poolables()) {
        EXPECT_TRUE(idle->gameObject()->activeSelf());
        EXPECT_TRUE(Near(idle->transform()->position(), {0, 9000, 0}));
    }
    Poolable* unplaced = PoolManager::Spawn(notePoolable);
    ASSERT_NE(unplaced, nullptr);
    EXPECT_TRUE(Near(unplaced->transform()->position(), {0, 9000, 0})) << "Spawn(template) does not move it";
    EXPECT_TRUE(unplaced->Alive());

    Poolable* placed = PoolManager::Spawn(notePoolable, {1, 2, 3}, Quaternion::identity());
    EXPECT_TRUE(Near(placed->transform()->position(), {1, 2, 3}));
    placed->Kill();
    // In this mode an idle copy stays active, so activeSelf cannot tell idle from spawned; Alive()
    // can.
    EXPECT_TRUE(placed->gameObject()->activeSelf());
    EXPECT_TRUE(Near(placed->transform()->position(), {0, 9000, 0}));
}

TEST_F(PoolingTest, ASecondPoolForOneTemplateIsRefusedDestroyedAndLeavesTheFirstRegistered) {
    Pool* first = ScenePool();
    GameObject* other = GameObject::Create("SecondNotePool");
    // Unlike ScenePool there is no build bracket here: the template is set after the component is
    // added and Initialize is called by hand, so the exception arrives inside EXPECT_THROW.
    Pool* second = other->AddComponent<Pool>();
    second->poolableTemplate = notePoolable;
    EXPECT_THROW(second->Initialize(), DuplicatePoolException);
    EXPECT_EQ(
        Log::Count(
            "Only one instance of pool type SecondNotePool can exist in the application, destroying the "
            "new pool now"),
        1u);
    // The reference is taken before the frame that destroys the object. It then reads as false,
    // where the raw pointer would dangle.
    Ref<GameObject> watch = other;
    Frames(1);
    EXPECT_FALSE(watch) << "the duplicate's object is destroyed";
    EXPECT_EQ(PoolManager::GetPool(notePoolable), first);
}

TEST_F(PoolingTest, AKilledCopyKeepsTheCallersParentAndADestroyedIdleCopyIsSkipped) {
    Pool* pool = ScenePool(2, 2);
    GameObject* conveyor = GameObject::Create("Conveyor");
    Poolable* p = PoolManager::Spawn(notePoolable, {}, Quaternion::identity());
    // The caller moves the copy out of the pool's hierarchy. Kill leaves it there, so the copy's
    // life now hangs on the conveyor's.
    p->transform()->SetParent(conveyor->transform(), false);
    p->Kill();
    EXPECT_EQ(p->transform()->parent(), conveyor->transform());
    EXPECT_FALSE(p->gameObject()->activeSelf());

    ::Destroy(conveyor);  // takes the idle copy with it
    Frames(1);
    // The destroyed copy was returned last and would be the first one taken from the stack. Spawn
    // has to pass over it and still yield a living copy, which sits under the pool.
    Poolable* next = PoolManager::Spawn(notePoolable, {}, Quaternion::identity());
    ASSERT_NE(next, nullptr);
    EXPECT_EQ(next->transform()->parent(), pool->transform());
    EXPECT_TRUE(next->Alive());
}

TEST_F(PoolingTest, ADestroyedPoolDeregistersWithItsReportAndANewOneTakesOver) {
    Pool* pool = ScenePool(2, 10, HideMode::DISABLE, true);
    // Two copies are ready and the third is created on top, so the report below gives a reached
    // size of 3 against a desired 2.
    for (int i = 0; i < 3; ++i) PoolManager::Spawn(notePoolable, {}, Quaternion::identity());
    ::Destroy(pool->gameObject());
    Frames(1);
    EXPECT_EQ(Log::Count("Deregistering pool NotePool"), 1u);
    const auto& lines = Log::Lines();
    EXPECT_NE(
        std::find(lines.begin(), lines.end(), "NotePool reached a max size of 3 and had a desired size of 2"),
        lines.end());
    Pool* fresh = PoolManager::GetPool(notePoolable);
    ASSERT_NE(fresh, nullptr);
    // The name with a space shows that this is a pool made on demand and not the destroyed
    // "NotePool" still registered.
    EXPECT_EQ(fresh->name(), "Note Pool");
}

TEST_F(PoolingTest, WarmUpCachesOnEveryCopyOnceAndCachingTwiceWarns) {
    Pool* pool = ScenePool(2, 5);
    pool->WarmUpPool<SpawnProbe>();
    // Warming the same type again must pass over copies that already cache it, which is why no
    // warning is expected further down.
    pool->WarmUpPool<SpawnProbe>();
    for (Poolable* idle : pool->Poolables()) {
        EXPECT_TRUE(idle->IsCached<SpawnProbe>());
        EXPECT_EQ(idle->GetCachedComponent<SpawnProbe>(), idle->GetComponent<SpawnProbe>());
    }
    Poolable* grown = pool->NewPoolable(false);
    EXPECT_TRUE(grown->IsCached<SpawnProbe>()) << "later copies cache the warmed types too";
    EXPECT_EQ(Log::Count("is already caching"), 0u);
    // Calling Cache directly on a copy that already holds the type does warn, unlike a repeated
    // warm-up.
    grown->Cache<SpawnProbe>();
    EXPECT_EQ(Log::Count("Note is already caching an object of type SpawnProbe"), 1u);
    // A note copy has no Pool component, so the lookup finds nothing. The null result is stored as
    // well, which keeps "looked up, none there" distinct from "never looked up".
    EXPECT_EQ(grown->GetCachedComponent<Pool>(), nullptr);
    EXPECT_TRUE(grown->IsCached<Pool>()) << "a miss is fetched and kept, even when none";
}

// ---- spawners ----------------------------------------------------------------------------------

TEST_F(PoolingTest, APooledSpawnerPlacesCopiesUnderItsParentAndCleansThemUpWhenDisabled) {
    ScenePool(4, 4);
    GameObject* parent = GameObject::Create("Spawned");
    GameObject* point = GameObject::Create("Point");
    point->transform()->SetPosition({5, 0, 0});
    std::vector<GameObject*> told;

    // The spawner must not wake until its fields are set: spawnOnCreate makes the first copy by
    // the time the build ends, and a callback attached later would miss it.
    engine::BeginBuild();
    GameObject* go = GameObject::Create("NoteSpawner");
    auto* s = go->AddComponent<Spawner>();
    s->objectToSpawn = note;
    s->shouldPool = true;
    s->spawnPoint = point->transform();
    s->spawnParent = parent->transform();
    s->selfCleanup = true;
    s->spawnOnCreate = true;
    s->onSpawn = [&](GameObject* o) { told.push_back(o); };
    engine::EndBuild();

    ASSERT_EQ(told.size(), 1u);
    GameObject* copy = told[0];
    EXPECT_EQ(copy->transform()->parent(), parent->transform());
    EXPECT_TRUE(Near(copy->transform()->position(), {5, 0, 0}));
    auto* poolable = copy->GetComponent<Poolable>();
    EXPECT_TRUE(poolable->Alive());

    // The point given here wins over the spawnPoint at {5, 0, 0}, for this one call.
    s->SpawnAtPoint(Vector3{0, 0, 7});
    ASSERT_EQ(told.size(), 2u);
    EXPECT_TRUE(Near(told[1]->transform()->position(), {0, 0, 7}));

    // Disabling the spawner triggers the clean-up because selfCleanup is set. The list has to end
    // up empty, or a later clean-up could kill copies the pool has since handed to someone else.
    go->SetActive(false);
    EXPECT_FALSE(poolable->Alive()) << "clean-up kills pooled copies";
    EXPECT_FALSE(told[1]->GetComponent<Poolable>()->Alive());
    EXPECT_TRUE(s->cleanupObjects.empty());
}

TEST_F(PoolingTest, SpawnerWarnsWhenAskedToPoolATemplateWithoutPoolableAndLoopsPlainCopies) {
    // This template has no Poolable, so the request to pool it cannot be met. The warning is
    // already logged, once, when the build ends.
    GameObject* plain = Resources::CreateTemplate("Coin");
    int spawned = 0;
    engine::BeginBuild();
    auto* s = GameObject::Create("CoinSpawner")->AddComponent<Spawner>();
    s->objectToSpawn = plain;
    s->shouldPool = true;
    s->onSpawn = [&](GameObject*) { ++spawned; };
    engine::EndBuild();
    EXPECT_EQ(
        Log::Count(
            "Should Pool is set to true on CoinSpawner but the prefab does not contain a poolable component"),
        1u);

    s->shouldPool = false;
    s->loopSpawning = true;
    s->spawnRate = 0.5f;
    s->Spawn();  // at 0, then every 0.5 s
    // Spawns fall at 0, 0.5, 1.0 and 1.5 s, which makes four. Stopping at 1.6 s keeps the check
    // away from the moment of a spawn.
    Seconds(1.6);
    EXPECT_EQ(spawned, 4);
    s->CancelInvoke("Spawn");
    std::vector<GameObject*> all;
    AllGameObjects(all);
    // Copies keep the template's name, so a count of exactly four also shows that the template
    // itself is not listed among the scene's objects.
    EXPECT_EQ(std::count_if(all.begin(), all.end(), [](GameObject* g) { return g->name == "Coin"; }), 4);
}

TEST_F(PoolingTest, RandomSpawnerWithACountDelaySkipsNineAttemptsBeforeEachSpawn) {
    GameObject* plain = Resources::CreateTemplate("Coin");
    int spawned = 0;
    std::vector<int> spawnedAt;
    auto* s = GameObject::Create("Lucky")->AddComponent<RandomSpawner>();
    s->objectToSpawn = plain;
    s->spawnCountDelay = true;
    // Attempts 1 to 9 are only counted, the 10th spawns and the count starts over, so the next
    // success is the 20th. The 25 attempts end halfway through a third round.
    s->minSpawnDelay = 10;
    s->spawnOds = 1.5f;  // every counted-through attempt succeeds
    s->onSpawn = [&](GameObject*) { ++spawned; };
    for (int attempt = 1; attempt <= 25; ++attempt) {
        s->Spawn();
        // The spawn total exceeds the number of recorded attempts only right after a success, so
        // this notes the attempt that caused it.
        if (spawned > static_cast<int>(spawnedAt.size())) spawnedAt.push_back(attempt);
    }
    EXPECT_EQ(spawnedAt, (std::vector<int>{10, 20}));

    s->spawnCountDelay = false;
    s->spawnOds = 0.0f;
    s->Spawn(5);
    EXPECT_EQ(spawned, 2) << "odds of 0 never spawn";
}

TEST_F(PoolingTest, ShapeSpawnerKeepsEveryPointInsideItsShapeAndRestoresItsCenter) {
    struct Case {
        SpawnShape shape;
        Vector3 scale;
    };
    // The two shapes read the scale differently. For the cube it is the full edge length, so
    // points reach 1, 2 and 3 from the centre; for the sphere, scale.x is the radius, so points
    // reach 3.
    const Case cases[] = {{SpawnShape::CUBE, {2, 4, 6}}, {SpawnShape::SPHERE, {3, 1, 1}}};
    GameObject* plain = Resources::CreateTemplate("Spark");
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.shape));
        auto* s = GameObject::Create("Shape")->AddComponent<ShapeSpawner>();
        // A centre away from the origin exposes a spawner that forgets to add its own position.
        s->transform()->SetPosition({10, 0, 0});
        s->transform()->SetLocalScale(c.scale);
        s->objectToSpawn = plain;
        s->spawnShape = c.shape;
        s->Validate();
        // The bounds start inside out, so the first point replaces both.
        Vector3 lo{1e9f, 1e9f, 1e9f}, hi{-1e9f, -1e9f, -1e9f};
        bool inside = true;
        // The callback captures locals of this loop pass by reference. The spawner is destroyed at
        // the end of the pass, so it cannot call back into variables that are gone.
        s->onSpawn = [&](GameObject* o) {
            Vector3 d = o->transform()->position() - Vector3{10, 0, 0};
            if (c.shape == SpawnShape::SPHERE)
                inside = inside && d.magnitude() <= c.scale.x + 1e-4f;
            else
                inside = inside && std::fabs(d.x) <= c.scale.x / 2 + 1e-4f &&
                         std::fabs(d.y) <= c.scale.y / 2 + 1e-4f && std::fabs(d.z) <= c.scale.z / 2 + 1e-4f;
            for (int k = 0; k < 3; ++k) {
                lo[k] = std::min(lo[k], d[k]);
                hi[k] = std::max(hi[k], d[k]);
            }
        };
        s->Spawn(300);
        EXPECT_TRUE(inside);
        // Both factors ask for more than half of the possible width: over 1 of 2 for the cube and
        // over 3 of 6 for the sphere. Points that all land in one spot would pass the inside check
        // but fail here.
        EXPECT_GT(hi.x - lo.x, c.scale.x * (c.shape == SpawnShape::SPHERE ? 1.0f : 0.5f))
            << "points spread out";
        // Spawning picks a new point for each copy; none of them may remain as the spawner's
        // centre, or later batches would drift.
        EXPECT_TRUE(Near(s->SpawnPoint().Position(), {10, 0, 0}));
        EXPECT_FALSE(s->SpawnPoint()._isTransform) << "the centre comes back as a fixed point";
        ::Destroy(s->gameObject());
        Frames(1);
    }
}

TEST_F(PoolingTest, ASpawnerOnAnOverlayElementSpawnsAtItsScreenPointSeenByTheCamera) {
    struct Case {
        RenderMode mode;
        bool converted;
    };
    // An element on an overlay canvas has its position in screen coordinates, which must be turned
    // into a world point. On a camera canvas the position is used as it is.
    const Case cases[] = {{RenderMode::ScreenSpaceOverlay, true}, {RenderMode::ScreenSpaceCamera, false}};
    GameObject* plain = Resources::CreateTemplate("Coin");
    GameObject* camObject = GameObject::Create("Main Camera");
    // Nothing hands this camera to the spawner; the tag marks it as the main one.
    camObject->tag = "MainCamera";
    camObject->transform()->SetPosition({0, 0, -10});
    Camera* cam = camObject->AddComponent<Camera>();
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.mode));
        Canvas* canvas = UI::CreateCanvas("HUD");
        canvas->renderMode = c.mode;
        GameObject* emitter = GameObject::CreateWith<RectTransform>("Emitter", canvas->transform());
        // The cast holds because CreateWith gave the object a RectTransform. The offset moves the
        // element away from its anchor.
        static_cast<RectTransform*>(emitter->transform())->SetAnchoredPosition({120, -40});
        auto* s = emitter->AddComponent<Spawner>();
        s->objectToSpawn = plain;
        GameObject* copy = nullptr;
        s->onSpawn = [&](GameObject* o) { copy = o; };
        s->Spawn();
        ASSERT_NE(copy, nullptr);
        Vector3 screen = emitter->transform()->position();
        // Depth is measured from the camera, which stands at z = -10, so adding 10 brings the
        // point to the z = 0 plane.
        Vector3 world = cam->ScreenToWorldPoint({screen.x, screen.y, screen.z + 10});
        ASSERT_FALSE(Near(screen, world)) << "the case must tell the two apart";
        EXPECT_TRUE(Near(copy->transform()->position(), c.converted ? world : screen));
        ::Destroy(canvas->gameObject());
        Frames(1);
    }
}

TEST_F(PoolingTest, SpawnerSimpleSpawnsAtItselfAfterItsStartDelay) {
    GameObject* plain = Resources::CreateTemplate("Leaf");
    std::vector<GameObject*> told;
    auto* s = GameObject::Create("Tree")->AddComponent<Tarnwick::SpawnerSimple>();
    s->transform()->SetPosition({0, 3, 0});
    s->transform()->SetLocalScale({2, 2, 2});
    s->objectToSpawn = plain;
    // These fields are set after AddComponent without a build bracket, so the spawner must read
    // them later than its creation for the delay to count.
    s->spawnOnStart = true;
    s->startDelay = 0.5f;
    s->applyScale = true;
    s->onSpawn = [&](GameObject* o) { told.push_back(o); };
    Seconds(0.4);
    EXPECT_TRUE(told.empty());
    // This brings the clock to 0.6 s, past the 0.5 s delay, after the check at 0.4 s found
    // nothing.
    Seconds(0.2);
    ASSERT_EQ(told.size(), 1u);
    EXPECT_TRUE(Near(told[0]->transform()->position(), {0, 3, 0}));
    EXPECT_TRUE(Near(told[0]->transform()->localScale(), {2, 2, 2}));
}

// ---- Destroy and PoolableEffects -----------------------------------------------------------------

TEST_F(PoolingTest, TimedDestroyKillsAPooledObjectAndSpawnsItsEffectWhereItStood) {
    GameObject* puff = Resources::CreateTemplate("Puff");
    Poolable* puffPoolable = puff->AddComponent<Poolable>();
    // Added to the template before ScenePool fills the pool, since copies made earlier would lack
    // the component.
    auto* d = note->AddComponent<Tarnwick::Pooling::Destroy>();
    d->destroyAfterSeconds = true;
    d->seconds = 1.0f;
    d->destroyEffect = puff;
    d->destroyEffectOffset = {0, 1, 0};
    // In this mode a kill moves the copy to the far hide position, so the effect lands at {3, 0,
    // 0} plus the offset {0, 1, 0} only if the position is read before the kill.
    ScenePool(2, 2, HideMode::POSITION);

    Poolable* p = PoolManager::Spawn(notePoolable, {3, 0, 0}, Quaternion::identity());
    int raised = 0;
    p->GetComponent<Tarnwick::Pooling::Destroy>()->onDestroy = [&] { ++raised; };
    Seconds(0.9);
    EXPECT_TRUE(p->Alive());
    Seconds(0.2);
    EXPECT_FALSE(p->Alive());
    EXPECT_TRUE(Ref<GameObject>(p->gameObject())) << "a pooled object is killed, not destroyed";
    EXPECT_EQ(raised, 1);
    Pool* effects = PoolManager::GetPool(puffPoolable);
    // The effect has a Poolable too, so it goes through a pool of its own, and exactly one copy of
    // it is out.
    ASSERT_EQ(effects->spawnedCount, 1);
    std::vector<Poolable*> puffs;
    FindObjectsOfType(puffs);
    bool found = false;
    // The search can also meet idle puffs, so name and Alive() single out the one that was
    // spawned.
    for (Poolable* e : puffs)
        if (e->gameObject()->name == "Puff" && e->Alive())
            found = Near(e->transform()->position(), {3, 1, 0});
    EXPECT_TRUE(found) << "the effect appears where the object stood, not where the pool parks it";
}

namespace {
// Counts how often a clip is asked for and owns the clip it returns as a raw pointer, so this
// object must live as long as the clip is in use.
class OneClip : public PoolableEffects::ClipSource {
public:
    std::shared_ptr<AudioClip> clip = AudioClip::Synthesize("pop", 1.0f, [](double) { return 0.1f; });
    int drawn = 0;
    AudioClip* RandomClip() override {
        ++drawn;
        return clip.get();
    }
};
}  // namespace

TEST_F(PoolingTest, PoolableEffectPlaysAClipAndReturnsToItsPoolAfterItsAliveTime) {
    GameObject* burst = Resources::CreateTemplate("Burst");
    Poolable* tpl = burst->AddComponent<Poolable>();
    auto* source = burst->AddComponent<AudioSource>();
    // With automatic playback off, a playing source can only be the work of the effect component.
    source->playOnAwake = false;
    auto* fx = burst->AddComponent<PoolableEffects>();
    fx->aliveTime = 0.5f;
    auto clips = std::make_shared<OneClip>();
    // The copies share this one source with the template, so draws made by a spawned copy show up
    // in the test's own counter.
    fx->audioCollection = clips;

    Poolable* p = PoolManager::Spawn(tpl, {}, Quaternion::identity());
    ASSERT_NE(p, nullptr);
    // Exactly one draw means that idle copies made to fill the pool take no clip; only the spawn
    // does.
    EXPECT_EQ(clips->drawn, 1);
    EXPECT_TRUE(p->GetComponent<AudioSource>()->isPlaying());
    // The test never calls Kill: 0.6 s is past the alive time of 0.5 s, so the copy has returned
    // by itself.
    Seconds(0.6);
    EXPECT_FALSE(p->Alive());
}
