// Shared state of the runtime's translation units (objects, scheduler, scenes). Engine-private.
#pragma once
#include <memory>
#include <vector>

#include "platform/object.h"
#include "platform/scene.h"

class Mesh;

namespace engine {

// What the renderer keeps of one drawable between frames, beside it in World::drawables.
// `stale` is set when a renderer or mesh filter of its object registers or unregisters (added,
// enabled, disabled, destroyed, the object (de)activated) or the object's layer changes; the
// rest is the renderer's, read again from the components while stale.
struct DrawCache {
    bool stale = true;
    std::uint8_t kind = 0;  // the renderer's: nothing to draw, a mesh, a sprite, particles
    int layer = 0;
    Transform* transform = nullptr;
    Component* filter = nullptr;  // a mesh renderer's MeshFilter
    // The mesh as last drawn and its GPU record (kept while pointer, version and record agree).
    const Mesh* mesh = nullptr;
    std::uint32_t meshVersion = 0, gpuMesh = 0, gpuGeneration = 0;
    // The world bounding sphere and handedness at the transform's version `placed`.
    std::uint32_t placed = 0;
    bool placedValid = false, mirrored = false;
    Vector3 centre{};
    float radius = 0;
};

struct World {
    std::vector<std::unique_ptr<GameObject>> objects;  // every live object, creation order
    // Per-frame lists (null holes are compacted at the end of the frame).
    std::vector<Component*> updates, lateUpdates, fixedUpdates, starts;
    // Enabled mesh and sprite renderers and particle systems of active objects: what the
    // renderer gathers, without walking every object.
    std::vector<Component*> drawables;
    std::vector<DrawCache> drawCaches;  // one per entry of drawables
    // Null entries in drawables: compacted at the end of a frame once they are an eighth of it
    // (compacting writes to every component after the first hole).
    std::size_t drawableHoles = 0;
    std::vector<Component*> pendingBuild;  // components waiting for EndBuild
    std::vector<GameObject*> destroyQueue;
    std::vector<Component*> componentDestroyQueue;
    int buildDepth = 0;
    Scene active, persistent, templates;
    bool listsDirty = false;
};

World& W();

// Brings a component's callbacks in line with its state (awake, enabled, active).
void Refresh(Component* c);
void RefreshTree(GameObject* go);
void RegisterLists(Component* c);
void UnregisterLists(Component* c);
// Marks the draw caches of go's drawables stale.
void TouchDrawables(GameObject* go);
// Drops the holes of the drawables list (and their caches).
void CompactDrawables();

// Scheduler (coroutines and delayed calls).
void StopRoutinesOf(const Component* owner);
void CancelInvokesOf(const Component* owner);
void RunScheduler();   // delayed calls, then sequences waiting on time, frames or predicates
void RunEndOfFrame();  // sequences waiting for the end of the frame
void ResetScheduler();
// Routine records: made so far, running or waiting, and free for reuse (tests: none goes missing).
struct RoutineCounts {
    std::size_t records = 0, active = 0, spare = 0;
};
RoutineCounts CountRoutines();
void RunDelayedDestroys();
void ScheduleDestroy(Object* object, float seconds);

// Scenes.
void ProcessSceneLoads();
void ResetScenes();

// Destroys queued objects and components now (callbacks, unlinking, deletion).
void FlushDestroys();
void DestroyImmediate(GameObject* go);

}  // namespace engine

struct TimeAccess {
    static void Advance(double realSeconds);  // one frame: real, unscaled and game time
    static void BeginFixed();
    static void EndFixed();
    static void Reset();
};

// The engine's side of the objects' private bookkeeping.
struct EngineAccess {
    static Component::EngineState& State(Component* c) { return c->engine_; }
    static const Component::EngineState& State(const Component* c) { return c->engine_; }
    static std::uint8_t& Wants(Component* c) { return c->wants_; }
    static GameObject*& Owner(Component* c) { return c->gameObject_; }
    static GameObject::EngineState& State(GameObject* go) { return go->engine_; }
    static const GameObject::EngineState& State(const GameObject* go) { return go->engine_; }
    template <class T>
    static auto& State(const std::unique_ptr<T>& p) {
        return State(p.get());
    }
    static bool& Template(GameObject* go) { return go->template_; }
    static std::vector<std::unique_ptr<Component>>& Components(GameObject* go) { return go->components_; }
    static Transform*& TransformOf(GameObject* go) { return go->transform_; }
    static void SetActiveSelf(GameObject* go, bool a) { go->activeSelf_ = a; }
    static void SetLayerRaw(GameObject* go, int l) { go->layer_ = l; }
    static GameObject* NewObject() { return new GameObject(); }
    static std::int32_t& PhysicsWatch(Transform* t) { return t->physicsWatch_; }
    static std::int32_t PhysicsWatch(const Transform* t) { return t->physicsWatch_; }
    static bool& PhysicsCarried(Transform* t) { return t->physicsCarried_; }
    // Starts loading what reading t's world matrix and version touches (a walk over many objects).
    static void Prefetch(const Transform* t) {
        __builtin_prefetch(&t->version_);
        __builtin_prefetch(&t->worldDirty_);
        __builtin_prefetch(&t->world_);
        __builtin_prefetch(reinterpret_cast<const char*>(&t->world_) + sizeof t->world_ - 1);
    }
    // Physics is now told of t's every move: t must not stay fresh (skipped by an ancestor's move).
    static void ObservePlacement(const Transform* t) { t->Observe(); }
};
