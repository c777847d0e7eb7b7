// Transforms: local placement, cached world placement, and the hierarchy links.
#include <algorithm>

#include "engine/physics/watch.h"
#include "engine/world_internal.h"
#include "platform/log.h"

// Stores placement as local position, rotation and scale, and derives the world matrix and
// rotation on demand. Setters write the local fields, raise localStale_ and call MarkDirty, which
// flags the transform and what hangs below it. Readers such as position() go through UpdateWorld,
// which brings the parents up to date first and then clears the flags by Observe. SetParent keeps
// parent_ and children_ in step and can convert the placement so the world pose stays put. Copying
// takes the local placement but none of the source's links.
Transform::Transform(const Transform& o)
    : Component(o),
      localPosition_(o.localPosition_),
      localRotation_(o.localRotation_),
      localScale_(o.localScale_) {}

void Transform::MarkDirty(bool reparented, bool own) {
    ++version_;
    worldDirty_ = true;
    inverseStale_ = true;
    fresh_ = true;
    const bool watched = physicsWatch_ >= 0;
    // A carried body hears of its own moves and of reparenting, but not of a move that merely came
    // down from a parent.
    if (watched && (own || reparented || !physicsCarried_)) physics::Changed(physicsWatch_, reparented, own);
    if (notifyPlacement_) OnPlacementChanged();
    // Clearing fresh_ here makes the next move of a parent come down to this transform again
    // instead of stopping above it.
    if (notifyPlacement_ || (watched && !physicsCarried_)) Observe();  // told of every move
    // A fresh child was marked with everything below it, and none of it has been looked at since.
    for (Transform* c : children_)
        if (reparented || !c->fresh_) c->MarkDirty(reparented, false);
}

void Transform::Observe() const {
    // Stops at the first ancestor already looked at, since those above it were cleared along with
    // it.
    for (const Transform* t = this; t && t->fresh_; t = t->parent_) t->fresh_ = false;
}

void Transform::UpdateWorld() const {
    if (!worldDirty_) return;
    if (localStale_) {  // a moving parent leaves the local matrix as it was
        local_ = Matrix4x4::TRS(localPosition_, localRotation_, localScale_);
        localStale_ = false;
    }
    if (parent_) {
        parent_->UpdateWorld();
        world_ = parent_->world_ * local_;
        // Kept beside the matrix because a rotation cannot be read back reliably from a matrix
        // that also holds scale.
        worldRotation_ = parent_->worldRotation_ * localRotation_;
    } else {
        world_ = local_;
        worldRotation_ = localRotation_;
    }
    worldDirty_ = false;
    Observe();
}

void Transform::SetLocalPosition(const Vector3& p) {
    localPosition_ = p;
    localStale_ = true;
    MarkDirty();
}
void Transform::SetLocalRotation(const Quaternion& r) {
    localRotation_ = r.normalized();
    localStale_ = true;
    MarkDirty();
}
void Transform::SetLocalScale(const Vector3& s) {
    localScale_ = s;
    localStale_ = true;
    MarkDirty();
}

const Matrix4x4& Transform::localToWorldMatrix() const {
    UpdateWorld();
    return world_;
}

const Matrix4x4& Transform::worldToLocalMatrix() const {
    // Both flags matter: position() may have cleared worldDirty_ while the inverse still belongs
    // to the old placement.
    if (inverseStale_ || worldDirty_) {
        worldInverse_ = localToWorldMatrix().inverse();
        inverseStale_ = false;
    }
    return worldInverse_;
}

Vector3 Transform::position() const {
    UpdateWorld();
    return {world_.at(0, 3), world_.at(1, 3), world_.at(2, 3)};
}

Quaternion Transform::rotation() const {
    UpdateWorld();
    return worldRotation_;
}

Vector3 Transform::lossyScale() const {
    Vector3 s = localScale_;
    // A plain product per axis that ignores rotation between levels: scale 3 under a parent of 2
    // gives 6.
    for (const Transform* p = parent_; p; p = p->parent_) s = Vector3::Scale(s, p->localScale_);
    return s;
}

void Transform::SetPosition(const Vector3& p) {
    SetLocalPosition(parent_ ? parent_->InverseTransformPoint(p) : p);
}

void Transform::SetRotation(const Quaternion& r) {
    // World is parent * local, so local is the parent's inverse * world.
    SetLocalRotation(parent_ ? Quaternion::Inverse(parent_->rotation()) * r : r);
}

void Transform::SetPositionAndRotation(const Vector3& p, const Quaternion& r) {
    if (parent_) {
        localPosition_ = parent_->InverseTransformPoint(p);
        localRotation_ = (Quaternion::Inverse(parent_->rotation()) * r).normalized();
    } else {
        localPosition_ = p;
        localRotation_ = r.normalized();
    }
    // One MarkDirty for both changes, so watchers are told once.
    localStale_ = true;
    MarkDirty();
}

void Transform::Translate(const Vector3& delta) { SetPosition(position() + delta); }

// Multiplying on the right turns about the transform's own axes.
void Transform::Rotate(const Vector3& e) { SetLocalRotation(localRotation_ * Quaternion::Euler(e)); }

void Transform::LookAt(const Vector3& worldPoint, const Vector3& up) {
    Vector3 d = worldPoint - position();
    // A target this close gives no usable direction, so the rotation stays.
    if (d.sqrMagnitude() < 1e-12f) return;
    SetRotation(Quaternion::LookRotation(d, up));
}

bool Transform::IsChildOf(const Transform* ancestor) const {
    // Starts at this, so a transform counts as its own child; SetParent relies on that to refuse
    // itself.
    for (const Transform* t = this; t; t = t->parent_)
        if (t == ancestor) return true;
    return false;
}

void Transform::SetParent(Transform* newParent, bool keepWorld) {
    if (newParent == parent_) return;
    // A cycle would keep root() and UpdateWorld from ever ending.
    if (newParent && newParent->IsChildOf(this)) {
        Log::Error("Transform.SetParent: " + name() + " cannot become a child of its own descendant");
        return;
    }
    Vector3 worldPos{}, worldScale{};
    Quaternion worldRot{};
    // Read before the links change, while the old parent still defines the world pose.
    if (keepWorld) {
        worldPos = position();
        worldRot = rotation();
        worldScale = lossyScale();
    }
    if (parent_) {
        auto& sib = parent_->children_;
        sib.erase(std::find(sib.begin(), sib.end(), this));
    }
    parent_ = newParent;
    GameObject* go = gameObject();
    if (newParent) {
        newParent->children_.push_back(this);
        EngineAccess::State(go).scene = EngineAccess::State(newParent->gameObject()).scene;
    }
    if (keepWorld) {
        if (newParent) {
            localPosition_ = newParent->InverseTransformPoint(worldPos);
            localRotation_ = (Quaternion::Inverse(newParent->rotation()) * worldRot).normalized();
            Vector3 ps = newParent->lossyScale();
            // A world scale of 6 under a parent of 2 becomes 3; a flat parent axis keeps the world
            // value instead of dividing by zero.
            auto div = [](float a, float b) { return std::fabs(b) > 1e-12f ? a / b : a; };
            localScale_ = {div(worldScale.x, ps.x), div(worldScale.y, ps.y), div(worldScale.z, ps.z)};
        } else {
            localPosition_ = worldPos;
            localRotation_ = worldRot;
            localScale_ = worldScale;
        }
    }
    localStale_ = true;
    // The reparented flag also passes through children that are already fresh, which an ordinary
    // move skips.
    MarkDirty(true);
    if (!EngineAccess::State(go).destroying) engine::RefreshTree(go);
}

Transform* Transform::root() {
    Transform* t = this;
    while (t->parent_) t = t->parent_;
    return t;
}

Transform* Transform::Find(std::string_view path) const {
    const Transform* cur = this;
    // Each part matches direct children by name, first sibling first. An empty path returns this
    // transform.
    while (!path.empty()) {
        std::size_t slash = path.find('/');
        std::string_view part = path.substr(0, slash);
        const Transform* next = nullptr;
        for (Transform* c : cur->children_)
            if (c->gameObject()->name == part) {
                next = c;
                break;
            }
        if (!next) return nullptr;
        cur = next;
        if (slash == std::string_view::npos) break;
        path.remove_prefix(slash + 1);
    }
    return const_cast<Transform*>(cur);
}

int Transform::GetSiblingIndex() const {
    if (!parent_) return 0;
    const auto& sib = parent_->children_;
    return static_cast<int>(std::find(sib.begin(), sib.end(), this) - sib.begin());
}

void Transform::SetSiblingIndex(int index) {
    if (!parent_) return;
    auto& sib = parent_->children_;
    sib.erase(std::find(sib.begin(), sib.end(), this));
    // Clamped after the removal: with 4 siblings SetAsLastSibling passes 4, 3 remain, and the
    // index becomes 3.
    index = std::clamp(index, 0, static_cast<int>(sib.size()));
    sib.insert(sib.begin() + index, this);
    OnPlacementChanged();
}

void Transform::SetAsLastSibling() {
    if (parent_) SetSiblingIndex(static_cast<int>(parent_->children_.size()));
}
