// What the layers below the line (the director, advertising) read of its boost skills. The
// skills belong to the printing line, which sits above both: the line implements this, the
// director finds it in the scene at start (GameManager::dollorSpawnMove, unless the scene filled
// it), and advertising reads it there.
#pragma once

class BoostState {
public:
    virtual ~BoostState() = default;
    // 技能1生效: the auto-click skill runs (it owns the time scale; taps are ignored).
    virtual bool AutoClickRuns() const = 0;
    // 技能3生效: the turbo skill runs (taps speed up to 3.5; nothing sets the scale back to 1).
    virtual bool TurboRuns() const = 0;
    // 技能1生效, 技能2生效 or 技能3生效: any boost skill runs (interstitials wait).
    virtual bool AnySkillRuns() const = 0;
    // 弹窗看激励: the rewarded video now running was started from a boost offer's panel (the
    // advertising layer reports it as a window reward).
    virtual bool VideoFromOffer() const = 0;
};
