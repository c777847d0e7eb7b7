// Objects, components and their lifecycle: liveness slots, creation, activation, Instantiate
// with reference remapping, and end-of-frame destruction.
#include <algorithm>
#include <exception>
#include <unordered_map>

#include "engine/physics/watch.h"
#include "engine/runtime.h"
#include "engine/world_internal.h"
#include "platform/graphics.h"
#include "platform/log.h"
#include "platform/particles.h"
#include "platform/reflect.h"
#include "platform/ui.h"

namespace engine {
// Built on the first call, so objects made during static initialisation in other source files
// already find a world.
World& W() {
    static World w;
    return w;
}
}  // namespace engine

using engine::W;

// ---- liveness ----------------------------------------------------------------------------------

namespace {
// Never destroyed: objects that outlive main() (static destruction order) still find them.
std::vector<std::uint32_t>& Generations() {
    // The single starting entry makes the first slot TakeSlot hands out 1.
    static auto* g = new std::vector<std::uint32_t>{0};  // slot 0 is never used
    return *g;
}
// push_back may move the table, so the raw pointer and count must be published again after each
// growth. Changing an existing entry, as ~Object does, needs no new publish.
void Publish() {
    object_detail::generations = Generations().data();
    object_detail::generationCount = Generations().size();
}
std::vector<std::uint32_t>& FreeSlots() {
    static auto* f = new std::vector<std::uint32_t>;
    return *f;
}
// Reuses the most recently freed slot before growing the table. The generation tells successive
// users of a slot apart: an object in slot 5 with generation 1 dies, the entry becomes 2, and the
// next object in slot 5 reads 2, so a handle that stored (5, 1) no longer matches.
std::uint32_t TakeSlot() {
    auto& free = FreeSlots();
    if (!free.empty()) {
        std::uint32_t s = free.back();
        free.pop_back();
        return s;
    }
    Generations().push_back(1);
    Publish();
    return static_cast<std::uint32_t>(Generations().size() - 1);
}

// Instantiate in progress: every Ref copied meanwhile is remembered for remapping.
struct CloneContext {
    // Addresses of Refs inside the copies. They are used once, before Instantiate returns, while
    // the copies still sit where they were made.
    std::vector<RefBase*> refs;
    // Original object or component to its copy, filled by CloneTree.
    std::unordered_map<const Object*, Object*> map;
};
// Null except while CloneTree runs under Instantiate, which saves and restores it so that calls
// can nest.
CloneContext* g_clone = nullptr;
}  // namespace

// gen_ reads the table at slot_, so slot_ has to be initialised first; that order follows the
// member declarations in the class.
Object::Object() : slot_(TakeSlot()), gen_(Generations()[slot_]) {}
// A copy is an object of its own: it takes a fresh slot instead of sharing the source's, otherwise
// destroying one would invalidate handles to the other.
Object::Object(const Object&) : Object() {}
// The generation goes up before the slot is offered again, so the next owner starts with a number
// no earlier handle to this slot holds.
Object::~Object() {
    ++Generations()[slot_];
    FreeSlots().push_back(slot_);
}
namespace object_detail {
// Null and zero until the first Object is constructed and Publish runs.
const std::uint32_t* generations = nullptr;
std::size_t generationCount = 0;
}  // namespace object_detail

// Empty references are skipped because there is nothing to remap in them.
void RefBase::Track() {
    if (g_clone && obj_) g_clone->refs.push_back(this);
}

// ---- lifecycle lists ---------------------------------------------------------------------------

namespace engine {

namespace {
// The slot is both the index into the list and the membership flag: negative means not listed, so
// adding twice leaves a single entry.
void AddTo(std::vector<Component*>& list, std::int32_t& slot, Component* c) {
    if (slot >= 0) return;
    slot = static_cast<std::int32_t>(list.size());
    list.push_back(c);
}
// Leaves a null hole instead of shifting, so the slots stored in other components stay right and a
// loop running over the list is not disturbed. Readers must skip nulls; listsDirty tells that
// there are some.
void RemoveFrom(std::vector<Component*>& list, std::int32_t& slot) {
    if (slot < 0) return;
    list[static_cast<std::size_t>(slot)] = nullptr;
    slot = -1;
    W().listsDirty = true;
}
// What a component is to the renderer, worked out at its first registration and kept in its
// engine flags: something it gathers, or what else decides how one draws (a mesh filter).
constexpr std::uint8_t kRoleKnown = 2, kDrawable = 4, kDrawnWith = 8;
// The role bits share one byte with the pending-build bit, and EndBuild clears that bit on its
// own.
static_assert(((kRoleKnown | kDrawable | kDrawnWith) & Component::EngineState::kPendingBuild) == 0);
// Types are compared by descriptor address, so only an exact match gets a role.
std::uint8_t DrawRole(Component* c) {
    std::uint8_t& flags = EngineAccess::State(c).flags;
    if (!(flags & kRoleKnown)) {
        const TypeInfo* type = &c->GetType();
        // Set even when no role follows, so other types also pay for the lookup only once.
        flags |= kRoleKnown;
        if (type == &TypeInfo::Of<MeshRenderer>() || type == &TypeInfo::Of<SpriteRenderer>() ||
            type == &TypeInfo::Of<ParticleSystem>())
            flags |= kDrawable;
        else if (type == &TypeInfo::Of<MeshFilter>())
            flags |= kDrawnWith;
    }
    return flags & (kDrawable | kDrawnWith);
}
}  // namespace

// Called by Refresh when a component becomes enabled. The slots make it repeatable without
// duplicate entries.
void RegisterLists(Component* c) {
    engine::World& w = W();
    if (EngineAccess::Wants(c) & Component::kWantsUpdate)
        AddTo(w.updates, EngineAccess::State(c).updateSlot, c);
    if (EngineAccess::Wants(c) & Component::kWantsLateUpdate)
        AddTo(w.lateUpdates, EngineAccess::State(c).lateSlot, c);
    if (EngineAccess::Wants(c) & Component::kWantsFixedUpdate)
        AddTo(w.fixedUpdates, EngineAccess::State(c).fixedSlot, c);
    // A component disabled before its start has left this list, so it is entered again on each
    // enable until started is set.
    if (!EngineAccess::State(c).started) AddTo(w.starts, EngineAccess::State(c).startSlot, c);
    const std::uint8_t role = DrawRole(c);
    if (role & kDrawable) {
        AddTo(w.drawables, EngineAccess::State(c).drawSlot, c);
        // drawCaches runs parallel to drawables: the same index means the same component, so both
        // must always change size together.
        w.drawCaches.resize(w.drawables.size());
    }
    // What the object draws may have changed (a first renderer, its filter).
    if (role) TouchDrawables(c->gameObject());
}

// Runs from Refresh as well as from destruction. A second call finds the slots at -1 and changes
// no list.
void UnregisterLists(Component* c) {
    engine::World& w = W();
    RemoveFrom(w.updates, EngineAccess::State(c).updateSlot);
    RemoveFrom(w.lateUpdates, EngineAccess::State(c).lateSlot);
    RemoveFrom(w.fixedUpdates, EngineAccess::State(c).fixedSlot);
    RemoveFrom(w.starts, EngineAccess::State(c).startSlot);
    // Counted before RemoveFrom, which resets the slot this test reads.
    if (EngineAccess::State(c).drawSlot >= 0) ++w.drawableHoles;
    RemoveFrom(w.drawables, EngineAccess::State(c).drawSlot);
    if (DrawRole(c)) TouchDrawables(c->gameObject());
}

// Marks the cache of each listed drawable on the object, since a change to one component, such as
// the mesh filter, can alter what a sibling renderer draws.
void TouchDrawables(GameObject* go) {
    if (!go) return;
    engine::World& w = W();
    for (const auto& c : go->components()) {
        const std::int32_t slot = EngineAccess::State(c).drawSlot;
        if (slot >= 0) w.drawCaches[static_cast<std::size_t>(slot)].stale = true;
    }
}

// Closes the holes while keeping the order. With [A, null, B, null, C] the first loop stops at out
// = 1, B moves to 1, C to 2, and both lists shrink to 3. As out never passes i, no unread entry is
// overwritten.
void CompactDrawables() {
    engine::World& w = W();
    w.drawableHoles = 0;
    std::size_t out = 0;
    while (out < w.drawables.size() && w.drawables[out]) ++out;  // in place up to the first hole
    for (std::size_t i = out; i < w.drawables.size(); ++i) {
        Component* c = w.drawables[i];
        if (!c) continue;
        // The stored slot must follow the move, or a later RemoveFrom would clear some other
        // component's entry.
        EngineAccess::State(c).drawSlot = static_cast<std::int32_t>(out);
        w.drawables[out] = c;
        w.drawCaches[out] = w.drawCaches[i];
        ++out;
    }
    w.drawables.resize(out);
    w.drawCaches.resize(out);
}

// Brings a component in line with its current state: Awake once, on first becoming active, then
// OnEnable or OnDisable when the wanted state differs from enabledCalled. Calling it again without
// a change does nothing, so callers need not check first.
void Refresh(Component* c) {
    auto& st = EngineAccess::State(c);
    if (st.pendingBuild()) return;
    GameObject* go = c->gameObject();
    bool active = go->activeInHierarchy() && !EngineAccess::State(go).destroying && !st.destroying;
    if (active && !st.awoken) {
        // Set before the call, because Awake may lead back here, for instance through SetEnabled,
        // and must not run twice.
        st.awoken = true;
        c->Awake();
    }
    // Awake may have changed things; read again.
    active = go->activeInHierarchy() && !EngineAccess::State(go).destroying && !st.destroying;
    bool want = active && c->enabled();
    if (want && !st.enabledCalled) {
        // Flag and lists are settled before OnEnable, so a callback that disables the component
        // again finds a consistent state to undo.
        st.enabledCalled = true;
        RegisterLists(c);
        c->OnEnable();
    } else if (!want && st.enabledCalled) {
        st.enabledCalled = false;
        UnregisterLists(c);
        c->OnDisable();
        // Disabling only the component leaves its routines running; they stop when the object is
        // inactive or something is being destroyed.
        if (!go->activeInHierarchy() || EngineAccess::State(go).destroying || st.destroying)
            StopRoutinesOf(c);
    }
}

// An object's own components are refreshed before those of its children.
void RefreshTree(GameObject* go) {
    // Index loops: callbacks may add components or children.
    for (std::size_t i = 0; i < go->components().size(); ++i) Refresh(go->components()[i].get());
    Transform* t = go->transform();
    for (std::size_t i = 0; i < t->children().size(); ++i) RefreshTree(t->children()[i]->gameObject());
}

// Builds nest: while the depth is above zero, AttachComponent queues components instead of waking
// them.
void BeginBuild() { ++W().buildDepth; }

void EndBuild() {
    engine::World& w = W();
    if (w.buildDepth <= 0) return;
    // Only the outermost EndBuild wakes the batch: going from 2 to 1 returns here, going from 1 to
    // 0 continues.
    if (--w.buildDepth > 0) return;
    // Components made during the build, in creation order; callbacks may build more.
    for (std::size_t i = 0; i < w.pendingBuild.size(); ++i) {
        // The whole batch loses its pending flag before the first callback. Otherwise an Awake
        // that activates or enables a later member would have that Refresh ignored.
        Component* c = w.pendingBuild[i];
        EngineAccess::State(c).flags &= ~Component::EngineState::kPendingBuild;
    }
    // Swapped into a local list so that a callback starting another build fills an empty queue,
    // not the vector being walked.
    std::vector<Component*> batch;
    batch.swap(w.pendingBuild);
    // A structural error thrown by one Awake (a duplicate pool) must not leave the rest of the
    // batch asleep: finish, then pass the first error on.
    std::exception_ptr first;
    for (Component* c : batch) {
        try {
            Refresh(c);
        } catch (...) {
            if (!first) first = std::current_exception();
        }
    }
    if (first) std::rethrow_exception(first);
}

}  // namespace engine

// ---- Component ---------------------------------------------------------------------------------

Component::Component(const Component& other) : Object(other), enabled_(other.enabled_) {}

Component::~Component() = default;

void Component::SetEnabled(bool on) {
    if (enabled_ == on) return;
    enabled_ = on;
    // Also while inactive, when no OnEnable / OnDisable follows.
    if (dynamic_cast<CanvasGroup*>(this)) ui_detail::StructureChanged();
    // A component without an object has no active state yet; AttachComponent or EndBuild refreshes
    // it later.
    if (gameObject_) engine::Refresh(this);
}

bool Component::isActiveAndEnabled() const {
    return enabled_ && gameObject_ && gameObject_->activeInHierarchy();
}

// ---- GameObject --------------------------------------------------------------------------------

GameObject* GameObject::Create(std::string name, Transform* parent) {
    return CreateWithTransform(std::move(name), std::make_unique<Transform>(), parent);
}

// The world owns the object from the start and the caller gets a plain pointer. Outside a build,
// the transform's Refresh runs before this returns.
GameObject* GameObject::CreateWithTransform(std::string name, std::unique_ptr<Transform> transform,
                                            Transform* parent) {
    engine::World& w = W();
    auto owned = std::unique_ptr<GameObject>(EngineAccess::NewObject());
    GameObject* go = owned.get();
    go->name = std::move(name);
    // A child joins its parent's scene and a root the active one; a template goes to the templates
    // scene regardless.
    EngineAccess::State(go).scene = parent ? EngineAccess::State(parent->gameObject()).scene : &w.active;
    go->template_ = parent ? parent->gameObject()->template_ : false;
    if (go->template_) EngineAccess::State(go).scene = &w.templates;
    w.objects.push_back(std::move(owned));
    Transform* t = transform.get();
    // Set before attaching, because Refresh asks activeInHierarchy, which walks up from
    // transform_.
    go->transform_ = t;
    go->AttachComponent(std::move(transform));
    if (parent) t->SetParent(parent, false);
    return go;
}

GameObject::~GameObject() = default;

// Takes ownership. Outside a build, Awake and OnEnable may already have run when this returns;
// inside one they wait for the outermost EndBuild.
Component* GameObject::AttachComponent(std::unique_ptr<Component> component) {
    Component* c = component.get();
    // Refresh reads the owner, so it has to be in place first.
    EngineAccess::Owner(c) = this;
    components_.push_back(std::move(component));
    engine::World& w = W();
    if (w.buildDepth > 0) {
        EngineAccess::State(c).flags |= Component::EngineState::kPendingBuild;
        w.pendingBuild.push_back(c);
    } else {
        engine::Refresh(c);
    }
    return c;
}

void GameObject::SetLayer(int layer) {
    if (layer < 0 || layer > 31) {
        Log::Error("GameObject.SetLayer: layer " + std::to_string(layer) + " is outside 0..31");
        return;
    }
    if (layer_ == layer) return;
    layer_ = layer;
    engine::TouchDrawables(this);
    if (transform_ && EngineAccess::PhysicsWatch(transform_) >= 0)
        physics::Changed(EngineAccess::PhysicsWatch(transform_), false, true);
}

// Worked out by walking to the root on each call, so nothing needs updating when an ancestor is
// switched. Templates count as inactive, which keeps their components from waking.
bool GameObject::activeInHierarchy() const {
    if (template_) return false;
    for (const Transform* t = transform_; t; t = t->parent())
        if (!t->gameObject()->activeSelf_) return false;
    return true;
}

// The flag changes first because the refresh reads it. Descendants are refreshed too, but one that
// is switched off itself stays inactive.
void GameObject::SetActive(bool active) {
    if (activeSelf_ == active) return;
    activeSelf_ = active;
    engine::RefreshTree(this);
}

Scene* GameObject::scene() const { return engine_.scene; }

// Built from the object upwards, giving "Root/Child/Leaf" without a leading slash.
std::string GameObject::path() const {
    std::string p = name;
    for (const Transform* t = transform_->parent(); t; t = t->parent()) p = t->gameObject()->name + "/" + p;
    return p;
}

namespace {
bool Findable(const GameObject* go) {
    return !EngineAccess::State(go).destroying && !go->isTemplate() && go->activeInHierarchy();
}
}  // namespace

// A name containing a slash is compared with the full path from the root, so "B/C" does not find
// "A/B/C". Among duplicates the earliest in the world's list wins; inactive objects are passed
// over.
GameObject* GameObject::Find(std::string_view nameOrPath) {
    for (const auto& o : W().objects) {
        GameObject* go = o.get();
        if (!Findable(go)) continue;
        if (nameOrPath.find('/') == std::string_view::npos) {
            if (go->name == nameOrPath) return go;
        } else if (go->path() == nameOrPath) {
            return go;
        }
    }
    return nullptr;
}

GameObject* GameObject::FindWithTag(std::string_view tag) {
    for (const auto& o : W().objects)
        if (Findable(o.get()) && o->tag == tag) return o.get();
    return nullptr;
}

// Appends to out without clearing it.
void GameObject::FindGameObjectsWithTag(std::string_view tag, std::vector<GameObject*>& out) {
    for (const auto& o : W().objects)
        if (Findable(o.get()) && o->tag == tag) out.push_back(o.get());
}

// Unlike the Find functions, this includes inactive objects.
void AllGameObjects(std::vector<GameObject*>& out) {
    for (const auto& o : W().objects)
        if (!EngineAccess::State(o).destroying && !o->isTemplate()) out.push_back(o.get());
}

// Searches the whole active scene before the persistent one, so an active-scene object wins when
// paths are equal. Inactive objects are found as well.
GameObject* engine::FindByPath(const std::string& path) {
    engine::World& w = W();
    for (Scene* s : {&w.active, &w.persistent})
        for (const auto& o : w.objects) {
            GameObject* go = o.get();
            if (EngineAccess::State(go).destroying || EngineAccess::State(go).scene != s) continue;
            if (go->path() == path) return go;
        }
    return nullptr;
}

// ---- Instantiate -------------------------------------------------------------------------------

namespace {
// Copies an object, its components and then its children, recording each pair in ctx.map. It must
// run inside a build: the tree is incomplete here, and waking a component now would expose
// references still aimed at the originals.
GameObject* CloneTree(const GameObject* src, Transform* parent, CloneContext& ctx) {
    engine::World& w = W();
    auto owned = std::unique_ptr<GameObject>(EngineAccess::NewObject());
    GameObject* go = owned.get();
    go->name = src->name;
    go->tag = src->tag;
    // Written directly: SetActive would call RefreshTree, which needs the transform this object
    // does not have yet.
    EngineAccess::SetLayerRaw(go, src->layer());
    EngineAccess::SetActiveSelf(go, src->activeSelf());
    // template_ is not copied and Instantiate passes a null parent for the root, so a copy made
    // from a template goes into the active scene.
    EngineAccess::State(go).scene = parent ? EngineAccess::State(parent->gameObject()).scene : &w.active;
    w.objects.push_back(std::move(owned));
    ctx.map[src] = go;
    for (const auto& c : src->components()) {
        std::unique_ptr<Component> copy = c->Clone();
        // State starts afresh: an inherited awoken flag would suppress Awake, and an inherited
        // slot would make AddTo skip the copy.
        EngineAccess::State(copy.get()) = {};
        // With all three bits set, RegisterLists enters the copy in each update list on its first
        // enable.
        EngineAccess::Wants(copy.get()) =
            Component::kWantsUpdate | Component::kWantsLateUpdate | Component::kWantsFixedUpdate;
        ctx.map[c.get()] = copy.get();
        if (c.get() == src->transform()) EngineAccess::TransformOf(go) = static_cast<Transform*>(copy.get());
        go->AttachComponent(std::move(copy));
    }
    if (parent) go->transform()->SetParent(parent, false);
    for (Transform* child : src->transform()->children())
        CloneTree(child->gameObject(), go->transform(), ctx);
    return go;
}
}  // namespace

GameObject* Instantiate(const GameObject* original, Transform* parent, bool keepWorld) {
    if (!original) {
        Log::Error("Instantiate: the object to copy is null");
        return nullptr;
    }
    // Holds back Awake and OnEnable until references are remapped and the copy is placed.
    engine::BeginBuild();
    CloneContext ctx;
    CloneContext* outer = g_clone;
    g_clone = &ctx;
    GameObject* copy = CloneTree(original, nullptr, ctx);
    // Restored before the remapping, so nothing can append to ctx.refs while the loop walks it.
    g_clone = outer;
    // References into the copied tree move to the matching copy; those to anything outside it are
    // absent from the map and keep their target.
    for (RefBase* r : ctx.refs) {
        auto it = ctx.map.find(r->raw());
        if (it != ctx.map.end()) r->Reset(it->second);
    }
    Transform* src = original->transform();
    Transform* t = copy->transform();
    // With a parent and no keepWorld the copy keeps the original's local placement. Otherwise it
    // takes the world placement while still a root, then keeps it on parenting. For an original at
    // local (1,0,0) under an unrotated, unscaled parent at (10,0,0), the first gives local
    // (1,0,0), the second world (11,0,0).
    if (parent && !keepWorld) {
        t->SetParent(parent, false);
    } else {
        t->SetLocalPosition(src->position());
        t->SetLocalRotation(src->rotation());
        if (parent) t->SetParent(parent, true);
    }
    engine::EndBuild();
    return copy;
}

GameObject* Instantiate(const GameObject* original, const Vector3& position, const Quaternion& rotation,
                        Transform* parent) {
    GameObject* copy = Instantiate(original, parent, false);
    if (copy) copy->transform()->SetPositionAndRotation(position, rotation);
    return copy;
}

// ---- destruction -------------------------------------------------------------------------------

namespace {
// Flags the whole tree at once, so searches and updates drop it immediately, although OnDisable,
// OnDestroy and the freeing wait for FlushDestroys.
void MarkDestroying(GameObject* go) {
    EngineAccess::State(go).destroying = true;
    for (const auto& c : go->components()) {
        EngineAccess::State(c).destroying = true;
        engine::UnregisterLists(c.get());
    }
    for (Transform* child : go->transform()->children()) MarkDestroying(child->gameObject());
}

// Children are called before their parent, while the whole tree still exists.
void CallDestroyCallbacks(GameObject* go) {
    for (Transform* child : go->transform()->children()) CallDestroyCallbacks(child->gameObject());
    for (const auto& c : go->components()) {
        Component* comp = c.get();
        if (EngineAccess::State(comp).enabledCalled) {
            // Cleared first, so a Refresh triggered inside OnDisable cannot call it a second time.
            EngineAccess::State(comp).enabledCalled = false;
            comp->OnDisable();
        }
        engine::StopRoutinesOf(comp);
        engine::CancelInvokesOf(comp);
        // A component that never woke gets no OnDestroy.
        if (EngineAccess::State(comp).awoken) comp->OnDestroy();
    }
}

void Unlink(GameObject* go, std::vector<GameObject*>& doomed) {
    doomed.push_back(go);
    for (Transform* child : go->transform()->children()) Unlink(child->gameObject(), doomed);
}
}  // namespace

// A positive delay only schedules; otherwise the object is marked now and freed by the next flush.
// The destroying flag keeps repeated calls from queueing it twice.
void Destroy(Object* object, float seconds) {
    if (!object) return;
    if (seconds > 0.0f) {
        engine::ScheduleDestroy(object, seconds);
        return;
    }
    engine::World& w = W();
    if (auto* go = dynamic_cast<GameObject*>(object)) {
        if (EngineAccess::State(go).destroying) return;
        MarkDestroying(go);
        w.destroyQueue.push_back(go);
    } else if (auto* c = dynamic_cast<Component*>(object)) {
        if (EngineAccess::State(c).destroying) return;
        if (c == c->transform()) {
            Log::Error("Destroying the transform component is not allowed; destroy the object instead");
            return;
        }
        EngineAccess::State(c).destroying = true;
        engine::UnregisterLists(c);
        w.componentDestroyQueue.push_back(c);
    }
}

void engine::FlushDestroys() {
    World& w = W();
    // Scratch lists kept across frames (double buffers), so destroying allocates nothing.
    static std::vector<Component*> comps;
    static std::vector<GameObject*> roots, doomed;
    static bool flushing = false;
    if (flushing) return;  // a callback destroyed more: the loop below picks it up
    flushing = true;
    // Callbacks may destroy more, so passes repeat until both queues are empty.
    while (!w.destroyQueue.empty() || !w.componentDestroyQueue.empty()) {
        comps.swap(w.componentDestroyQueue);
        w.componentDestroyQueue.clear();
        // Single components go before whole objects, so the owner of each is still alive when its
        // list is edited.
        for (Component* c : comps) {
            if (EngineAccess::State(c).enabledCalled) {
                EngineAccess::State(c).enabledCalled = false;
                c->OnDisable();
            }
            StopRoutinesOf(c);
            CancelInvokesOf(c);
            if (EngineAccess::State(c).awoken) c->OnDestroy();
            auto& list = EngineAccess::Components(c->gameObject());
            list.erase(std::remove_if(list.begin(), list.end(), [c](const auto& p) { return p.get() == c; }),
                       list.end());
        }
        comps.clear();
        roots.swap(w.destroyQueue);
        w.destroyQueue.clear();
        doomed.clear();
        for (GameObject* go : roots) {
            // A child of an object destroyed in the same batch goes with its parent.
            CallDestroyCallbacks(go);
            // Takes the object out of a surviving parent's child list. It also means a child
            // queued before its parent is gathered only once, not again under the parent.
            go->transform()->SetParent(nullptr, true);
            Unlink(go, doomed);
        }
        roots.clear();
        if (doomed.empty()) continue;
        // The mark lets a single pass over the world's list remove the whole batch.
        for (GameObject* go : doomed) EngineAccess::State(go).rootSlot = -2;  // mark for removal
        auto& objs = w.objects;
        // Components go first, so no transform outlives the links it points through.
        for (GameObject* go : doomed) EngineAccess::Components(go).clear();
        objs.erase(std::remove_if(objs.begin(), objs.end(),
                                  [](const auto& p) { return EngineAccess::State(p).rootSlot == -2; }),
                   objs.end());
        doomed.clear();
    }
    flushing = false;
}

// Empties the entire queue, not just this object. Called from a callback during a flush, it only
// queues, and the running loop does the rest.
void engine::DestroyImmediate(GameObject* go) {
    Destroy(go);
    FlushDestroys();
}

void DontDestroyOnLoad(GameObject* object) {
    if (!object) return;
    Transform* root = object->transform();
    if (root->parent()) {
        Log::Warning("DontDestroyOnLoad only works for root objects: " + object->name);
        return;
    }
    // Each object stores its own scene, so the whole tree has to be moved, not just the root.
    std::vector<GameObject*> stack{object};
    while (!stack.empty()) {
        GameObject* g = stack.back();
        stack.pop_back();
        EngineAccess::State(g).scene = &W().persistent;
        for (Transform* c : g->transform()->children()) stack.push_back(c->gameObject());
    }
}
