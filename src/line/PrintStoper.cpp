/*
 * Turns two trigger contacts into calls on DollorSpawnMove: a "Dollor" sheet not yet marked as
 * printed goes to PaperAtStop, and a "DollarLead" note hands over its group number, so its whole
 * group is handled.
 */
#include "line/PrintStoper.h"

#include "line/Dollor.h"
#include "line/DollorSpawnMove.h"

void PrintStoper::OnTriggerEnter(Collider* other) {
    if (!other || !other->CompareTag("Dollor")) return;
    Dollor* note = other->GetComponent<Dollor>();
    if (!note || note->被印刷了) return;
    if (DollorSpawnMove::instance) DollorSpawnMove::instance->PaperAtStop(note);
}

void DeathChecker::OnTriggerEnter(Collider* other) {
    if (!other || !other->CompareTag("DollarLead")) return;
    Dollor* note = other->GetComponent<Dollor>();
    if (!note) return;
    if (DollorSpawnMove::instance) DollorSpawnMove::instance->掉落同组的钱(note->切割编号);
}

REGISTER_TYPE(PrintStoper);
REGISTER_TYPE(DeathChecker);
