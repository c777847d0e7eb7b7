/*
 * Sets the pool's target size from the line's grid at each interval update, then creates missing
 * copies a few per frame until the pool's total reaches it.
 */
#include "line/NotePoolSizer.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

#include "line/DollorSpawnMove.h"

namespace {
// In 64 bits: the grid may come from a damaged save.
int Clamped(std::int64_t n) {
    return static_cast<int>(std::clamp<std::int64_t>(n, 0, std::numeric_limits<int>::max()));
}
}  // namespace

// For 5 columns, 3 rows and 2 sheets this gives (3 + 10 + 6) x 5 x 2 = 190 notes.
int NotePoolSizer::Needed(int columns, int rows, int sheets) {
    // rows + 10 rows of blank paper, the print being carried and the one being cut.
    const std::int64_t r = rows;
    return Clamped((r + 10 + 2 * r) * std::max(1, columns) * std::max(1, sheets));
}

int NotePoolSizer::LabelsNeeded(int columns, int rows, int sheets) {
    const std::int64_t n =
        static_cast<std::int64_t>(std::max(1, columns)) * std::max(1, rows) * std::max(1, sheets);
    return Clamped(n);
}

void NotePoolSizer::IntervalUpdate() {
    DollorSpawnMove* line = DollorSpawnMove::instance;
    if (!pool || !line) return;
    // Paper at the press and paper being spawned can differ in columns and thickness after an
    // upgrade, so the larger value of each pair covers both.
    const int columns = std::max(line->印刷列数量, line->印刷列数量临时);
    const int sheets = std::max(line->印刷高度, line->印刷高度临时);
    const int need = holds == Holds::labels ? LabelsNeeded(columns, line->印刷行数量, sheets)
                                            : Needed(columns, line->印刷行数量, sheets);
    const float want = std::ceil(static_cast<float>(need) * headroom);
    // Compared as float before the cast, which would be undefined beyond int's range. A need of
    // 190 at headroom 1.25 gives 238.
    pool->desiredSize = want >= static_cast<float>(pool->maxSize) ? pool->maxSize : static_cast<int>(want);
}

void NotePoolSizer::NewUpdate() {
    Tarnwick::Pooling::Pool* p = pool.get();
    if (!p || !p->populated) return;
    for (int i = 0; i < kFillPerFrame && p->TotalPoolableCount() < p->desiredSize; ++i)
        if (!p->NewPoolable(false)) break;
}

REGISTER_TYPE(NotePoolSizer);
