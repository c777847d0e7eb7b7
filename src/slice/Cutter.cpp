/*
 * Runs the cutting round from an object's arrival to the departure of its pieces. Game start lifts
 * the knife and calls NextObject, which opens canCut once the object has popped in. Cut computes
 * the slice, keeps it in pending_ and starts the drop; ApplyCut uses it at the bottom and hands
 * both pieces to SendAway, whose upper piece calls NextObject again. When the level has no more
 * objects, NextObject asks for the finish. PostReset stops this chain and clears its state.
 */
#include "slice/Cutter.h"

#include <algorithm>
#include <cmath>

#include "slice/HPManager.h"
#include "slice/InputManager.h"
#include "slice/LevelsManager.h"

namespace Carvelon {

using TemplateKit::Ease;
using TemplateKit::Events;

void Cutter::Awake() {
    instance = this;
    Subscribe(Events::PostReset, [this] { OnPostReset(); });
    Subscribe(Events::GameStart, [this] { OnGameStart(); });
    // The tap that starts the game arrives here too and does nothing, since canCut stays false
    // until the first object is in place.
    Subscribe(Events::PointerUp, [this] { Cut(); });
}

void Cutter::Destroyed() {
    if (instance == this) instance = nullptr;
}

void Cutter::OnPostReset() {
    StopSequences();
    // Pieces whose way out was just stopped go at once.
    for (const auto& piece : pieces_)
        if (piece) Destroy(piece.get());
    pieces_.clear();
    canCut = false;
    // A slice computed for a drop that was just stopped must not reach the next round.
    pending_.reset();
    if (objectToSlice) objectToSlice->SetActive(false);
    if (cutter) cutter->SetLocalPosition({0, 1, 0});
    Bob(1.0f);
}

void Cutter::OnGameStart() {
    if (!cutter) return;
    bob_.Kill();
    Sequence().MoveY(cutter, 2.0f, 0.5f, Ease::SineEaseIn).Call([this] { Bob(2.0f); });
    NextObject();
}

// Up by 0.14 and back, 0.6 s each way, until the knife moves again.
void Cutter::Bob(float y) {
    if (!cutter) return;
    bob_.Kill();
    bob_ = Sequence()
               .MoveY(cutter, y + 0.14f, 0.6f, Ease::QuadEaseInOut)
               .MoveY(cutter, y, 0.6f, Ease::QuadEaseInOut)
               .Loop(-1)
               .sequence();
}

void Cutter::LateUpdate() {
    if (!canCut || !cutter) return;
    Vector3 p = cutter->localPosition();
    // horizontal is set in Update, so LateUpdate reads this frame's drag. With the default limits,
    // a knife at z 1.1 and horizontal -0.3 would reach 1.4 and stops at 1.2. The y that the bob
    // wrote is read and put back unchanged.
    p.z = std::clamp(p.z - InputManager::horizontal, minCutterLocalPosZ, maxCutterLocalPosZ);
    cutter->SetLocalPosition(p);
}

void Cutter::NextObject() {
    LevelsManager* levels = LevelsManager::instance;
    if (!levels) {
        Log::Error("Cutter: no LevelsManager");
        return;
    }
    MeshInfo next;
    if (!levels->TakeNext(next)) {
        Events::RequestFinish.Invoke();
        return;
    }
    GameObject* obj = objectToSlice;
    if (!obj) return;
    if (auto* filter = obj->GetComponent<MeshFilter>()) filter->mesh = next.mesh;
    Transform* t = obj->transform();
    Vector3 p = t->localPosition();
    p.z = Random::Range(objectToSliceMinLocalPosZ, objectToSliceMaxLocalPosZ);
    t->SetLocalPosition(p);
    t->SetLocalScale({0, 0, 0});
    // Starts half a turn short so the spin ends on the level's rotation: for y = 90 it turns from
    // -90 to 90.
    t->SetLocalEulerAngles({next.rotation.x, next.rotation.y - 180.0f, next.rotation.z});
    obj->SetActive(true);
    Sequence()
        .Scale(t, 1.0f, 0.4f, Ease::BackEaseOut)
        .Join()
        .RotateY(t, next.rotation.y, 0.4f, Ease::SineEaseIn)
        .Call([this] { canCut = true; });
}

std::string Cutter::objectMesh() const {
    if (!objectToSlice || !objectToSlice->activeSelf()) return "";
    auto* filter = objectToSlice->GetComponent<MeshFilter>();
    return filter && filter->mesh ? filter->mesh->name : "";
}

void Cutter::Cut() {
    if (!canCut || !cutter) return;
    canCut = false;
    pending_.reset();
    // The plane is taken at the tap, not at impact; clearing canCut also stops LateUpdate from
    // sliding the knife during the drop.
    if (objectToSlice && slicePoint)
        pending_ = MeshSlicer::Slice(objectToSlice, slicePoint->position(), slicePoint->up(), {0, 0, 1, 1},
                                     material);
    // Kept by value because ApplyCut empties pending_ before the last callback runs. After a hit
    // canCut stays false: impact comes at 0.8 s, the knife is back up at 1.4 s, and the upper
    // piece brings the next object at 1.7 s.
    const bool missed = !pending_;
    bob_.Kill();
    Sequence()
        .MoveY(cutter, 2.5f, 0.3f, Ease::SineEaseIn)
        .MoveY(cutter, 0.0f, 0.5f, Ease::SineEaseIn)
        .Call([this] { ApplyCut(); })
        .MoveY(cutter, 2.0f, 0.6f, Ease::QuadEaseInOut)
        .Call([this, missed] {
            Bob(2.0f);
            if (missed) canCut = true;
        });
}

void Cutter::ApplyCut() {
    if (!pending_ || !objectToSlice) {
        ++missedCuts;
        return;
    }
    MeshSlicer::SlicedHull hull = std::move(*pending_);
    // A moved-from optional still holds a value, so it is emptied by hand.
    pending_.reset();
    GameObject* lower = hull.CreateLowerHull(objectToSlice);
    GameObject* upper = hull.CreateUpperHull(objectToSlice);
    // Hidden rather than destroyed, because NextObject gives the same object its next mesh.
    objectToSlice->SetActive(false);
    SendAway(lower, slicedObjectLeftPos, false);
    SendAway(upper, slicedObjectRightPos, true);

    int left = 50, right = 50;
    Percentages(MeshArea(*hull.lower), MeshArea(*hull.upper), left, right);
    lastLeft = left;
    lastRight = right;
    ++cuts;
    // Progress is added before SuccessfulSlice goes out, so its listeners see the new total.
    if (HPManager::instance) HPManager::instance->AddProgress(HPManager::ProgressFor(left, right));
    Events::SuccessfulSlice.Invoke(left, right);
}

// To the target beside the turntable, down out of sight, gone; the upper piece then brings
// the next object.
void Cutter::SendAway(GameObject* piece, Transform* target, bool last) {
    if (!piece) return;
    Transform* t = piece->transform();
    Vector3 to = t->localPosition();
    if (target) {
        // The target takes the piece's height, so the first move is level and the drop comes after
        // it. Without a target the piece falls where it is.
        Vector3 at = target->localPosition();
        at.y = t->localPosition().y;
        target->SetLocalPosition(at);
        to = at;
    }
    Ref<GameObject> ref(piece);
    std::erase_if(pieces_, [](const Ref<GameObject>& p) { return !p; });
    pieces_.push_back(ref);
    Sequence()
        .Move(t, to, 0.5f, Ease::SineEaseIn)
        .MoveY(t, -4.0f, 0.4f, Ease::SineEaseIn)
        .Call([this, ref, last] {
            if (ref) Destroy(ref.get());
            if (last) NextObject();
        });
}

void Cutter::Percentages(double lowerArea, double upperArea, int& left, int& right) {
    const double total = lowerArea + upperArea;
    int first = total > 0 ? static_cast<int>(100.0 * lowerArea / total) : 50;
    // Taken as the rest of 100, so truncation can't lose a point: areas 1 and 2 give 33 and 67.
    int second = 100 - first;
    // The smaller share (the second when even) leans up to 50, the larger down to it.
    int& smaller = first < second ? first : second;
    int& larger = first < second ? second : first;
    // Both are references, so the lean lands in first or second without swapping sides: 30/70
    // becomes 32/68, 49/51 becomes 50/50, and the sum stays 100.
    smaller = std::min(smaller + kDeviation, 50);
    larger = std::min(std::max(larger - kDeviation, 50), 100);
    left = first;
    right = second;
}

double Cutter::MeshArea(const Mesh& mesh) {
    double sum = 0;
    for (std::size_t i = 0; i + 2 < mesh.indices.size(); i += 3) {
        const Vector3& a = mesh.vertices[mesh.indices[i]];
        const Vector3& b = mesh.vertices[mesh.indices[i + 1]];
        const Vector3& c = mesh.vertices[mesh.indices[i + 2]];
        // The cross product's length is twice the triangle's area; the factor cancels in
        // Percentages, which uses the ratio of two such sums.
        sum += Vector3::Cross(b - a, c - a).magnitude();
    }
    return sum;
}

void Cutter::Reflect(TypeBuilder<Cutter>& t) {
    t.Field("minCutterLocalPosZ", &Cutter::minCutterLocalPosZ)
        .Field("maxCutterLocalPosZ", &Cutter::maxCutterLocalPosZ)
        .Field("objectToSliceMinLocalPosZ", &Cutter::objectToSliceMinLocalPosZ)
        .Field("objectToSliceMaxLocalPosZ", &Cutter::objectToSliceMaxLocalPosZ)
        .Field("canCut", &Cutter::canCut)
        .Field("cuts", &Cutter::cuts)
        .Field("missedCuts", &Cutter::missedCuts)
        .Field("lastLeft", &Cutter::lastLeft)
        .Field("lastRight", &Cutter::lastRight)
        .Field("objectToSlice", &Cutter::objectToSlice)
        .Property("objectMesh", &Cutter::objectMesh)
        .Property(
            "cutterZ", [](Cutter* c) { return c->cutter ? c->cutter->localPosition().z : 0.0f; },
            [](Cutter* c, float z) {
                if (!c->cutter) return;
                Vector3 p = c->cutter->localPosition();
                // Scripts setting the knife are held to the same range as the drag.
                p.z = std::clamp(z, c->minCutterLocalPosZ, c->maxCutterLocalPosZ);
                c->cutter->SetLocalPosition(p);
            })
        .Property("cutterY", [](Cutter* c) { return c->cutter ? c->cutter->localPosition().y : 0.0f; })
        .Property("objectZ",
                  [](Cutter* c) {
                      return c->objectToSlice ? c->objectToSlice->transform()->localPosition().z : 0.0f;
                  })
        .Method("Cut", &Cutter::Cut)
        .Method("NextObject", &Cutter::NextObject);
}

REGISTER_TYPE(Cutter);

}  // namespace Carvelon
