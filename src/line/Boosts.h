// The line's boosts: the three timed skills (auto click, income booster, turbo) with their
// timers and time scales, the offers that pop one of them up with their shared cool-down, the
// skills' side buttons, and the rewards of the upgrade buttons' video alternatives (a merge, a
// seal, space, thickness, income) granted 0.4 real seconds after the video closed.
//
// Time scales: auto click 2, turbo 2, either with a tap speed-up or both together 3.5. The
// timers count real seconds: each falls by the frame's game time divided by the scale the boosts
// themselves set, and stands still while a video is on screen.
//
// A plain class held by the director, like UpgradeButtons: the flags, timers, panels and buttons
// are the director's fields (the scene fills them, scripts read them), so each step takes the
// director; its timed sequences (RealRvAdBack, RealRvAdBack_Special) stay there.
#pragma once

class DollorSpawnMove;

class Boosts {
public:
    // A rewarded upgrade, index 1 ... 5 (others are logged and ignored).
    void GrantUpgrade(DollorSpawnMove& d, int index);
    // Starts skill 1, 2 or 3; 4 pays the tripled offline reward.
    void StartSkill(DollorSpawnMove& d, int index);
    // 展示三种技能面板中的一种: offer skill k unless the moment is wrong.
    void Offer(DollorSpawnMove& d, int k);
    // Whether an offer may show now (the tutorial, skills, the cool-down, the offline panel).
    bool OfferAllowed(const DollorSpawnMove& d) const;
    // The frame step after the conveyor's: the offer cool-down and the three timers.
    void Frame(DollorSpawnMove& d);

    bool AnySkillRuns(const DollorSpawnMove& d) const;

private:
    void RunAutoClick(DollorSpawnMove& d, float dt, float scale);
    void RunIncomeBooster(DollorSpawnMove& d, float dt, float scale, bool tapping);
    void RunTurbo(DollorSpawnMove& d, float dt, float scale, bool tapping);
    // The time panel k (0 ... 2): shown with whole seconds + "s", or hidden.
    void ShowTime(DollorSpawnMove& d, int k, float seconds);
    void HideTime(DollorSpawnMove& d, int k);

    int shown_[3] = {-1, -1, -1};  // the whole seconds each time text shows
};
