// The level data of one cup challenge, a data asset at "CupChallenge/LevelData/" + challenge +
// "/1". The scenes layer reads the JSON files under assets/ and registers each asset by that
// path; the cup challenge only loads it (Resources::LoadShared<CupChallengeData>).
//
// What the game relies on (checked where the files are read): 2 <= cupNums <= 10,
// 1 <= ballNums <= 10, times finite and positive. More balls than cups is kept as data: the round
// refuses to start at the tap.
#pragma once
#include <cstdint>

#include "framework/core/data_asset.h"

class CupChallengeData : public Tarnwick::DataAsset {
public:
    std::int32_t cupNums = 3;
    std::int32_t ballNums = 1;
    std::int32_t 捣乱次数 = 5;   // swap moves
    float 捣乱时间间隔 = 0.1f;   // pause after each swap move, seconds
    float 运动快慢 = 0.4f;       // one swap move, seconds
    float 杯子遮挡时间 = 0.45f;  // one cup's jump onto its ball, and its way back
};
