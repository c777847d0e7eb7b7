// Keeps a pool's desired size at what the current grid needs, so a large grid does not churn
// copies (or run out) and a small one does not hoard: the note pool holds the belt's blank rows
// plus two prints in flight; the floating cash label pool one label per note of a print (the
// labels of one print live about a second, less than the time between two prints). A pool below
// that size gets kFillPerFrame new copies each frame until it is there (the pool's own pace is
// one per interval), so a grown grid soon runs without making copies.
#pragma once
#include "framework/core/FastBehaviour.h"
#include "framework/pooling/Pool.h"
#include "platform/engine.h"

class NotePoolSizer : public Tarnwick::FastBehaviour {
    COMPONENT(NotePoolSizer)
public:
    enum class Holds { notes, labels };

    Ref<Tarnwick::Pooling::Pool> pool;
    Holds holds = Holds::notes;
    float headroom = 1.25f;
    static constexpr int kFillPerFrame = 2;

    // Notes the line holds at once for a grid of columns x rows x sheets (at most INT_MAX).
    static int Needed(int columns, int rows, int sheets);
    // Cash labels shown at once for that grid.
    static int LabelsNeeded(int columns, int rows, int sheets);
    void IntervalUpdate() override;
    void NewUpdate() override;
};
