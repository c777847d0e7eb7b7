#include "line/NotePoolSizer.h"

#include <algorithm>
#include <cmath>

#include "line/DollorSpawnMove.h"

int NotePoolSizer::Needed(int columns, int rows, int sheets) {
    // rows + 10 rows of blank paper, the print being carried and the one being cut.
    return (rows + 10 + 2 * rows) * std::max(1, columns) * std::max(1, sheets);
}

void NotePoolSizer::IntervalUpdate() {
    DollorSpawnMove* line = DollorSpawnMove::instance;
    if (!pool || !line) return;
    int columns = std::max(line->印刷列数量, line->印刷列数量临时);
    int sheets = std::max(line->印刷高度, line->印刷高度临时);
    int want =
        static_cast<int>(std::ceil(static_cast<float>(Needed(columns, line->印刷行数量, sheets)) * headroom));
    pool->desiredSize = std::min(want, pool->maxSize);
}

REGISTER_TYPE(NotePoolSizer);
