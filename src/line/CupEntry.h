// The side games' entrances on the line: the cup button with its two faces and price, the price
// of one cup round from the current line, the tip panel that starts a round for money or for a
// rewarded video, the count-money button's rule, and the star animations that unlock the two
// buttons. The side games themselves and their cool-downs are elsewhere (the director's
// GoToCupChallenge / GoToCupChallengeFree and its cup cool-down).
//
// The price is fixed from one cool-down to the next: recomputed at scene start, after each
// cool-down and while the tip panel opens during one, not after every upgrade.
//
// A plain class held by the director, like Boosts: the buttons, texts and flags are the
// director's fields (the scene fills them, scripts read them), so each step takes the director.
#pragma once
#include <cstdint>

class DollorSpawnMove;
class GameObject;

class CupEntry {
public:
    // 刷新cup按钮: the cup button's face and price, the count-money button.
    void Refresh(DollorSpawnMove& d);
    // 监测是否该开启cup按钮: back after a skill ended.
    void ShowAfterSkill(DollorSpawnMove& d);
    // 刷新玩一次所需的钱: the price of one round from the level's seals and thickness.
    void RefreshPrice(DollorSpawnMove& d);
    static std::int64_t PriceFor(const DollorSpawnMove& d);
    // The tip panel: open it, choose its mode and texts, start from it.
    void OpenPanel(DollorSpawnMove& d);
    void RefreshPanel(DollorSpawnMove& d);
    void RefreshPanelTexts(DollorSpawnMove& d);
    void Start(DollorSpawnMove& d);
    void ClosePanel(DollorSpawnMove& d);
    // The star animations on the cup button's holder (AnimStarr) and the count-money button.
    void AnimateStar(DollorSpawnMove& d, GameObject* star, bool countMoney);

    // Level 1's record seal (no level mark): the count-money button shows from 20, the tip
    // panel opens above 9.
    static int FirstLevelRecord();
};
