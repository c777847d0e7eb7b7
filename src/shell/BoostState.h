// What the director reads of the boost skills. The skills belong to the printing line, which sits
// above the director: the line implements this, and the director finds it in the scene at start
// (GameManager::dollorSpawnMove, unless the scene filled it).
#pragma once

class BoostState {
public:
    virtual ~BoostState() = default;
    // 技能1生效: the auto-click skill runs (it owns the time scale; taps are ignored).
    virtual bool AutoClickRuns() const = 0;
    // 技能3生效: the turbo skill runs (taps speed up to 3.5; nothing sets the scale back to 1).
    virtual bool TurboRuns() const = 0;
};
