/*
 * Holds the state of one pooled note or coin: the face it shows, its colliders, layer, tag and
 * rigid body. Init readies it for the line, 被印瞬间 gives it a value and a printed face, and 被切割瞬间
 * and 掉落 take it off the line. Pieces that were not printed go back to the pool instead of
 * falling. openIndex ties the steps together: printing sets it, and Init and OnKill use it to hide
 * that face again.
 */
#include "line/Dollor.h"

void Dollor::Awake() {
    if (!boxCollider) boxCollider = GetComponent<BoxCollider>();
    if (!poolable) poolable = GetComponent<Tarnwick::Pooling::Poolable>();
}

// A missing entry is reported only when it should be shown; hiding one that does not exist is
// harmless and silent.
void Dollor::ShowEntry(int index, bool show) {
    if (index < 0 || index >= static_cast<int>(meshRenderers.size()) ||
        !meshRenderers[static_cast<std::size_t>(index)]) {
        if (show) Log::Warning("Dollor: no face entry " + std::to_string(index));
        return;
    }
    meshRenderers[static_cast<std::size_t>(index)]->SetEnabled(show);
}

void Dollor::Init(int thickness, int columnWidth, int rowCount) {
    组别厚度 = thickness;
    组别列宽 = columnWidth;
    组别行数 = rowCount;
    ShowEntry(0, true);
    if (openIndex > 0) ShowEntry(openIndex, false);
    dieing = false;
    gameObject()->SetLayer(kLayerLine);
    gameObject()->tag = "Dollor";
    // Switches back on what 被切割瞬间 and 掉落 switch off on a coin.
    if (isCoin) {
        if (coinOut) coinOut->SetEnabled(true);
        if (outColl) outColl->SetEnabled(true);
        if (boxCollider) boxCollider->SetEnabled(true);
    }
}

void Dollor::被印瞬间(int v, int faceEntry) {
    value = v;
    openIndex = faceEntry;
    // A value of zero or less leaves the plain face, entry 0, showing and the piece unprinted, so
    // 掉落 will return it.
    if (v > 0) {
        被印刷了 = true;
        ShowEntry(0, false);
        ShowEntry(faceEntry, true);
    }
}

Rigidbody* Dollor::EnsureBody(bool kinematic) {
    Rigidbody* body = rig.get();
    if (!body) {
        body = GetComponent<Rigidbody>();
        if (!body) body = gameObject()->AddComponent<Rigidbody>();
        rig = body;
    }
    body->isKinematic = kinematic;
    body->SetEnabled(true);  // a returned note keeps its body switched off
    return body;
}

// A body that is switched off counts as none, so 设置为触发Leader goes through EnsureBody to enable it
// again.
bool Dollor::HasBody() const { return rig && rig->enabled(); }

void Dollor::设置为触发Leader(int stackIndex) {
    切割编号 = stackIndex;
    gameObject()->SetLayer(kLayerLeader);
    gameObject()->tag = "DollarLead";
    if (!HasBody()) EnsureBody(true);
}

void Dollor::Return() {
    if (poolable) poolable->Kill();
}

void Dollor::被切割瞬间(bool free) {
    if (value <= 0) {
        Return();
        return;
    }
    if (free) EnsureBody(false);
    dieing = true;
    if (isCoin) {
        if (coinOut) coinOut->SetEnabled(false);
        if (boxCollider) boxCollider->SetEnabled(false);
    }
}

void Dollor::马上掉落() { Return(); }

void Dollor::掉落(float seconds, Transform* parent) {
    gameObject()->tag = "Dollor";
    if (isCoin && outColl) outColl->SetEnabled(false);
    if (!被印刷了) {
        Return();
        return;
    }
    gameObject()->SetLayer(kLayerFalling);
    transform()->SetParent(parent, true);
    EnsureBody(false);
    if (poolable) poolable->KillAfter(seconds);
}

void Dollor::OnKill() {
    if (openIndex > 0) ShowEntry(openIndex, false);
    ShowEntry(0, true);
    // Cleared only after the printed face is hidden, since the index is needed to find it.
    openIndex = 0;
    被印刷了 = false;
    dieing = false;
    if (Rigidbody* body = rig.get()) {  // kept for the next use, still and off
        body->SetEnabled(false);
        body->SetVelocity(Vector3::zero());
        body->SetAngularVelocity(Vector3::zero());
        body->WakeUp();
    }
    if (isCoin) {
        if (coinOut) coinOut->SetEnabled(true);
        if (outColl) outColl->SetEnabled(true);
        if (boxCollider) boxCollider->SetEnabled(true);
    }
}

void Dollor::Reflect(TypeBuilder<Dollor>& t) {
    t.Field("value", &Dollor::value)
        .Field("组别厚度", &Dollor::组别厚度)
        .Field("组别列宽", &Dollor::组别列宽)
        .Field("组别行数", &Dollor::组别行数)
        .Field("切割编号", &Dollor::切割编号)
        .Field("被印刷了", &Dollor::被印刷了)
        .Field("dieing", &Dollor::dieing)
        .Field("openIndex", &Dollor::openIndex);
}

REGISTER_TYPE(Dollor);
