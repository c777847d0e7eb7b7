// The count-money game in a level scene: its root object (the manager, a table with two hands
// holding banknotes, the game's camera and the demonstration camera) 500 units beside the line,
// out of the line camera's view; the offer panel with the demonstration's picture and the game's
// interface (the counted total, the clock ring, the tap prompt, the offer of 15 more seconds) in
// the level interface, over the line's buttons and under the toast. The settings come from
// assets/CountMoney/settings.json.
//
//   CountMoney                                the director's countGame (CountMoneyManager)
//   CountMoney/CountCam                       the director's countCam and the game's cinam
//   UIRoot/CountPanel/Card                    the offer: Demo (the picture), Free, Video (with
//                                             Video/Wait: the cool-down), Close
//   UIRoot/CountGameUI                        the director's countgameUI: Total/Text, Clock/Ring,
//                                             Clock/Seconds, TapToStart, More15s/Card/Watch and
//                                             More15s/Card/Collect
#pragma once
#include <nlohmann/json_fwd.hpp>
#include <string_view>

class CountMoneyManager;
class GameManager;
class SaveManager;
class UpBtnsAdManager;

namespace count_scene {

inline constexpr std::string_view kSettingsPath = "CountMoney/settings";

// After the level interface is built (it finds UIRoot, its panels and its toast).
void Build(GameManager* director, SaveManager* wallet, UpBtnsAdManager* ads);

// The settings file's fields into the manager: 随机钱, 最大面值ID (1 ... 15), 衰减速度 and the
// fifteen faceWeights. A field that is missing or out of range logs one error naming the file
// and the field and keeps the manager's value. False when anything was refused.
bool ApplySettings(const nlohmann::json& data, CountMoneyManager& manager, std::string_view file);

}  // namespace count_scene
