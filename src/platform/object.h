// Scene objects, components and transforms: the Component pattern the whole game is made of.
//
// Rules:
// - The engine owns every GameObject and Component; game code holds raw pointers for the moment
//   and Ref<T> for anything kept across frames (a Ref turns null once its target is destroyed).
// - Destroy() takes effect at the end of the frame.
// - A component class puts COMPONENT(ClassName) in its body; that gives it copying for
//   Instantiate and its entry in the type registry (reflect.h).
// - Callbacks run on the one game thread, in creation order.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/math.h"
#include "platform/reflect.h"

class GameObject;
class Component;
class Transform;
class Collider;
class TypeInfo;
class Co;
struct Scene;

namespace object_detail {
// Generation of every liveness slot (kept by the engine; read inline by Object::IsAlive).
extern const std::uint32_t* generations;
extern std::size_t generationCount;
}  // namespace object_detail

// Base of everything the engine can destroy. Liveness is tracked by slot and generation, so a
// Ref can tell a destroyed object from a live one without owning it.
class Object {
public:
    Object();
    Object(const Object& other);
    Object& operator=(const Object&) { return *this; }
    virtual ~Object();

    std::uint32_t GetInstanceID() const { return slot_; }
    std::uint32_t generation() const { return gen_; }
    static bool IsAlive(std::uint32_t slot, std::uint32_t gen) {
        return slot < object_detail::generationCount && object_detail::generations[slot] == gen;
    }

private:
    std::uint32_t slot_;
    std::uint32_t gen_;
};

// A weak reference that reads as null once its target is destroyed. References copied by
// Instantiate are remapped to the copy when they point inside the copied tree.
class RefBase {
public:
    RefBase() = default;
    RefBase(Object* o) { Reset(o); }
    RefBase(const RefBase& o) : obj_(o.obj_), slot_(o.slot_), gen_(o.gen_) { Track(); }
    RefBase& operator=(const RefBase& o) {
        obj_ = o.obj_;
        slot_ = o.slot_;
        gen_ = o.gen_;
        return *this;
    }
    bool alive() const { return obj_ && Object::IsAlive(slot_, gen_); }
    Object* raw() const { return alive() ? obj_ : nullptr; }
    void Reset(Object* o) {
        obj_ = o;
        slot_ = o ? o->GetInstanceID() : 0;
        gen_ = o ? o->generation() : 0;
    }

private:
    void Track();  // registers this reference with an Instantiate in progress
    Object* obj_ = nullptr;
    std::uint32_t slot_ = 0;
    std::uint32_t gen_ = 0;
};

template <class T>
class Ref : public RefBase {
public:
    Ref() = default;
    Ref(T* p) : RefBase(ToObject(p)) {}
    Ref(std::nullptr_t) {}
    Ref& operator=(T* p) {
        Reset(ToObject(p));
        return *this;
    }
    T* get() const { return FromObject(raw()); }
    T* operator->() const { return get(); }
    T& operator*() const { return *get(); }
    operator T*() const { return get(); }
    explicit operator bool() const { return alive(); }

private:
    static Object* ToObject(T* p) {
        if constexpr (std::is_base_of_v<Object, T>)
            return p;
        else
            return dynamic_cast<Object*>(p);
    }
    static T* FromObject(Object* o) {
        if constexpr (std::is_base_of_v<Object, T>)
            return static_cast<T*>(o);
        else
            return dynamic_cast<T*>(o);
    }
};

// Adds the per-class boilerplate every component needs.
#define COMPONENT(T)                                                                         \
public:                                                                                      \
    std::unique_ptr<Component> Clone() const override { return std::make_unique<T>(*this); } \
    const TypeInfo& GetType() const override { return TypeInfo::Of<T>(); }                   \
    static constexpr const char* kTypeName = #T;

// Handle of a running timed sequence; null when it could not start.
struct Coroutine {
    std::uint32_t id = 0;
    explicit operator bool() const { return id != 0; }
};

class Component : public Object {
public:
    Component() = default;
    Component(const Component& other);
    ~Component() override;

    virtual std::unique_ptr<Component> Clone() const = 0;
    virtual const TypeInfo& GetType() const = 0;

    GameObject* gameObject() const { return gameObject_; }
    Transform* transform() const;
    const std::string& name() const;

    bool enabled() const { return enabled_; }
    void SetEnabled(bool on);
    // Enabled and on an object that is active in the hierarchy.
    bool isActiveAndEnabled() const;

    template <class T>
    T* GetComponent() const;
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const;
    template <class T>
    T* GetComponentInParent() const;
    template <class T>
    void GetComponentsInChildren(std::vector<T*>& out, bool includeInactive = false) const;
    bool CompareTag(std::string_view tag) const;

    // Timed sequences owned by this component (coroutine.h). A sequence runs at once until its
    // first wait, and stops when this component is destroyed or its object deactivated.
    Coroutine StartCoroutine(Co routine);
    void StopCoroutine(Coroutine handle);
    void StopAllCoroutines();

    // Delayed calls by registered method name, in game time.
    void Invoke(std::string_view method, float seconds);
    void InvokeRepeating(std::string_view method, float seconds, float repeatRate);
    void CancelInvoke(std::string_view method);
    void CancelInvoke();
    bool IsInvoking(std::string_view method) const;
    bool IsInvoking() const;

    // Lifecycle, in the order the engine calls them.
    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    virtual void FixedUpdate() { wants_ &= ~kWantsFixedUpdate; }
    virtual void Update() { wants_ &= ~kWantsUpdate; }
    virtual void LateUpdate() { wants_ &= ~kWantsLateUpdate; }
    virtual void OnDisable() {}
    virtual void OnDestroy() {}
    virtual void OnApplicationPause(bool /*paused*/) {}
    virtual void OnApplicationFocus(bool /*focused*/) {}
    virtual void OnApplicationQuit() {}
    // Physics: this object's collider (or the other's trigger) started or stopped overlapping.
    virtual void OnTriggerEnter(Collider* /*other*/) {}
    virtual void OnTriggerExit(Collider* /*other*/) {}

    // Engine bookkeeping types; the state itself is the engine's (EngineAccess).
    enum : std::uint8_t { kWantsUpdate = 1, kWantsLateUpdate = 2, kWantsFixedUpdate = 4 };
    struct EngineState {
        static constexpr std::uint8_t kPendingBuild = 1;
        bool awoken = false, started = false, enabledCalled = false, destroying = false;
        std::uint8_t flags = 0;
        std::int32_t updateSlot = -1, lateSlot = -1, fixedSlot = -1, startSlot = -1, drawSlot = -1;
        bool pendingBuild() const { return flags & kPendingBuild; }
    };

private:
    friend struct EngineAccess;
    std::uint8_t wants_ = kWantsUpdate | kWantsLateUpdate | kWantsFixedUpdate;
    EngineState engine_;
    GameObject* gameObject_ = nullptr;
    bool enabled_ = true;
};

class Transform : public Component {
    COMPONENT(Transform)
public:
    Transform() = default;
    Transform(const Transform& other);  // copies the local placement, not the hierarchy links

    // Local placement.
    const Vector3& localPosition() const { return localPosition_; }
    const Quaternion& localRotation() const { return localRotation_; }
    const Vector3& localScale() const { return localScale_; }
    void SetLocalPosition(const Vector3& p);
    void SetLocalRotation(const Quaternion& r);
    void SetLocalScale(const Vector3& s);
    Vector3 localEulerAngles() const { return localRotation_.eulerAngles(); }
    void SetLocalEulerAngles(const Vector3& e) { SetLocalRotation(Quaternion::Euler(e)); }

    // World placement.
    Vector3 position() const;
    Quaternion rotation() const;
    Vector3 lossyScale() const;
    void SetPosition(const Vector3& p);
    void SetRotation(const Quaternion& r);
    Vector3 eulerAngles() const { return rotation().eulerAngles(); }
    void SetEulerAngles(const Vector3& e) { SetRotation(Quaternion::Euler(e)); }
    void SetPositionAndRotation(const Vector3& p, const Quaternion& r);
    void Translate(const Vector3& delta);      // in world space
    void Rotate(const Vector3& eulerDegrees);  // in local space
    void LookAt(const Vector3& worldPoint, const Vector3& up = Vector3::up());

    Vector3 forward() const { return rotation() * Vector3::forward(); }
    Vector3 right() const { return rotation() * Vector3::right(); }
    Vector3 up() const { return rotation() * Vector3::up(); }

    const Matrix4x4& localToWorldMatrix() const;
    const Matrix4x4& worldToLocalMatrix() const;  // kept until the transform moves
    Vector3 TransformPoint(const Vector3& p) const { return localToWorldMatrix().MultiplyPoint(p); }
    Vector3 InverseTransformPoint(const Vector3& p) const { return worldToLocalMatrix().MultiplyPoint(p); }
    Vector3 TransformDirection(const Vector3& d) const { return rotation() * d; }
    Vector3 InverseTransformDirection(const Vector3& d) const { return Quaternion::Inverse(rotation()) * d; }
    Vector3 TransformVector(const Vector3& v) const { return localToWorldMatrix().MultiplyVector(v); }

    // Hierarchy.
    Transform* parent() const { return parent_; }
    // keepWorld: keep the world placement (true) or the local one (false).
    void SetParent(Transform* newParent, bool keepWorld = true);
    Transform* root();
    int childCount() const { return static_cast<int>(children_.size()); }
    Transform* GetChild(int index) const { return children_[static_cast<std::size_t>(index)]; }
    const std::vector<Transform*>& children() const { return children_; }
    // Child by name, or by a path of names joined with '/'; inactive children count.
    Transform* Find(std::string_view path) const;
    int GetSiblingIndex() const;
    void SetSiblingIndex(int index);
    void SetAsFirstSibling() { SetSiblingIndex(0); }
    void SetAsLastSibling();
    bool IsChildOf(const Transform* ancestor) const;

    // Counts placement changes of this transform or its ancestors (for caches of world data).
    std::uint32_t version() const {
        if (fresh_) Observe();
        return version_;
    }

protected:
    // Called at every move of this transform or an ancestor when notifyPlacement_ is set (a type
    // that overrides it sets the flag in its constructors).
    virtual void OnPlacementChanged() {}
    bool notifyPlacement_ = false;

private:
    friend class GameObject;
    friend struct EngineAccess;
    // `reparented`: this transform or an ancestor got a new parent; `own`: this transform's own
    // placement changed (not only an ancestor's).
    void MarkDirty(bool reparented = false, bool own = true);
    void UpdateWorld() const;
    // Something looks at this transform: it and its ancestors are no longer fresh_.
    void Observe() const;

    Vector3 localPosition_{};
    Quaternion localRotation_{};
    Vector3 localScale_{1, 1, 1};
    Transform* parent_ = nullptr;
    std::vector<Transform*> children_;
    std::uint32_t version_ = 0;
    std::int32_t physicsWatch_ = -1;  // engine bookkeeping: the physics entry told of changes
    bool physicsCarried_ = false;     // ... but not of its ancestors' moves (it follows them)

    mutable bool worldDirty_ = true;
    // Marked dirty since anything last looked at this transform (its world placement or version)
    // or at one below it: then so is everything below it, and an ancestor's next move need not
    // walk in again. Transforms told of every move (notifyPlacement_, watched by physics and not
    // carried) are never fresh, nor are their ancestors.
    mutable bool fresh_ = false;
    mutable bool localStale_ = true;  // local_ no longer matches the local placement
    mutable bool inverseStale_ = true;
    mutable Matrix4x4 local_;
    mutable Matrix4x4 worldInverse_;
    mutable Matrix4x4 world_;
    mutable Quaternion worldRotation_;
};

class GameObject final : public Object {
public:
    // A new, active object in the active scene (or under `parent`).
    static GameObject* Create(std::string name = "GameObject", Transform* parent = nullptr);
    // The same with a transform of type T (for example a RectTransform).
    template <class T>
    static GameObject* CreateWith(std::string name, Transform* parent = nullptr) {
        return CreateWithTransform(std::move(name), std::make_unique<T>(), parent);
    }
    static GameObject* CreateWithTransform(std::string name, std::unique_ptr<Transform> transform,
                                           Transform* parent);

    ~GameObject() override;

    std::string name;
    std::string tag = "Untagged";
    int layer() const { return layer_; }
    void SetLayer(int layer);  // 0..31
    bool CompareTag(std::string_view t) const { return tag == t; }

    bool activeSelf() const { return activeSelf_; }
    bool activeInHierarchy() const;
    void SetActive(bool active);
    bool isTemplate() const { return template_; }
    Scene* scene() const;

    Transform* transform() const { return transform_; }

    template <class T>
    T* AddComponent() {
        auto c = std::make_unique<T>();
        T* raw = c.get();
        AttachComponent(std::move(c));
        return raw;
    }
    template <class T>
    T* GetComponent() const {
        for (const auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get())) return t;
        return nullptr;
    }
    template <class T>
    void GetComponents(std::vector<T*>& out) const {
        for (const auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
    }
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const;
    template <class T>
    T* GetComponentInParent() const;
    template <class T>
    void GetComponentsInChildren(std::vector<T*>& out, bool includeInactive = false) const;
    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }
    Component* AttachComponent(std::unique_ptr<Component> component);

    // Object path from its root: names joined by '/'.
    std::string path() const;

    // Finders over the loaded scenes (active objects only, like the game expects).
    static GameObject* Find(std::string_view nameOrPath);
    static GameObject* FindWithTag(std::string_view tag);
    static void FindGameObjectsWithTag(std::string_view tag, std::vector<GameObject*>& out);

    // Engine bookkeeping type; the state itself is the engine's (EngineAccess).
    struct EngineState {
        bool destroying = false;
        Scene* scene = nullptr;
        std::int32_t rootSlot = -1;
    };

private:
    friend class Transform;
    friend struct EngineAccess;
    EngineState engine_;
    GameObject() = default;
    std::vector<std::unique_ptr<Component>> components_;
    Transform* transform_ = nullptr;
    int layer_ = 0;
    bool activeSelf_ = true;
    bool template_ = false;
};

// Scene-wide operations.
GameObject* Instantiate(const GameObject* original, Transform* parent = nullptr, bool keepWorld = false);
GameObject* Instantiate(const GameObject* original, const Vector3& position, const Quaternion& rotation,
                        Transform* parent = nullptr);
template <class T>
T* Instantiate(const T* componentOfOriginal, Transform* parent = nullptr, bool keepWorld = false);
// Destroys an object (with its children) or a component at the end of the frame, or after
// `seconds` of game time.
void Destroy(Object* object, float seconds = 0.0f);
// Keeps a root object alive across scene loads.
void DontDestroyOnLoad(GameObject* object);

template <class T>
void FindObjectsOfType(std::vector<T*>& out, bool includeInactive = false);
template <class T>
T* FindObjectOfType(bool includeInactive = false);
void AllGameObjects(std::vector<GameObject*>& out);  // every live, non-template object of the loaded scenes

// ---- inline templates -------------------------------------------------------------------------

template <class T>
T* GameObject::GetComponentInChildren(bool includeInactive) const {
    if (includeInactive || activeInHierarchy())
        if (T* t = GetComponent<T>()) return t;
    for (Transform* child : transform_->children())
        if (T* t = child->gameObject()->GetComponentInChildren<T>(includeInactive)) return t;
    return nullptr;
}
template <class T>
T* GameObject::GetComponentInParent() const {
    for (const Transform* t = transform_; t; t = t->parent())
        if (T* c = t->gameObject()->GetComponent<T>()) return c;
    return nullptr;
}
template <class T>
void GameObject::GetComponentsInChildren(std::vector<T*>& out, bool includeInactive) const {
    if (!includeInactive && !activeInHierarchy()) return;
    GetComponents(out);
    for (Transform* child : transform_->children())
        child->gameObject()->GetComponentsInChildren(out, includeInactive);
}
template <class T>
T* Component::GetComponent() const {
    return gameObject_->GetComponent<T>();
}
template <class T>
T* Component::GetComponentInChildren(bool includeInactive) const {
    return gameObject_->GetComponentInChildren<T>(includeInactive);
}
template <class T>
T* Component::GetComponentInParent() const {
    return gameObject_->GetComponentInParent<T>();
}
template <class T>
void Component::GetComponentsInChildren(std::vector<T*>& out, bool includeInactive) const {
    gameObject_->GetComponentsInChildren(out, includeInactive);
}
inline Transform* Component::transform() const { return gameObject_ ? gameObject_->transform() : nullptr; }
inline const std::string& Component::name() const { return gameObject_->name; }
inline bool Component::CompareTag(std::string_view t) const { return gameObject_->CompareTag(t); }

template <class T>
T* Instantiate(const T* componentOfOriginal, Transform* parent, bool keepWorld) {
    if (!componentOfOriginal) return nullptr;
    const GameObject* src = componentOfOriginal->gameObject();
    // The copy's component at the same position is the twin.
    GameObject* copy = Instantiate(src, parent, keepWorld);
    if (!copy) return nullptr;
    const auto& a = src->components();
    const auto& b = copy->components();
    for (std::size_t i = 0; i < a.size() && i < b.size(); ++i)
        if (a[i].get() == componentOfOriginal) return static_cast<T*>(b[i].get());
    return nullptr;
}

template <class T>
void FindObjectsOfType(std::vector<T*>& out, bool includeInactive) {
    std::vector<GameObject*> all;
    AllGameObjects(all);
    for (GameObject* go : all)
        if (includeInactive || go->activeInHierarchy()) go->GetComponents(out);
}
template <class T>
T* FindObjectOfType(bool includeInactive) {
    std::vector<T*> found;
    FindObjectsOfType(found, includeInactive);
    return found.empty() ? nullptr : found.front();
}
