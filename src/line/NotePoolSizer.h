// Keeps the note pool's desired size at what the current grid needs (the belt's blank rows plus
// two prints in flight), so a large grid does not churn copies and a small one does not hoard.
#pragma once
#include "framework/core/FastBehaviour.h"
#include "framework/pooling/Pool.h"
#include "platform/engine.h"

class NotePoolSizer : public Tarnwick::FastBehaviour {
    COMPONENT(NotePoolSizer)
public:
    Ref<Tarnwick::Pooling::Pool> pool;
    float headroom = 1.25f;

    // Notes the line holds at once for a grid of columns x rows x sheets.
    static int Needed(int columns, int rows, int sheets);
    void IntervalUpdate() override;
};
