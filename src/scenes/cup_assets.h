// The cup challenge's resources, made in code and registered by path, and its level data read
// from assets/:
//   "CupChallenge/LevelData/" + n + "/1"  (n = 1..5)  CupChallengeData from the JSON file of the
//                                        same path; a missing or bad file logs and registers
//                                        nothing that loads (the challenge reports it missing)
//   "CupChallenge/Cup", "CupChallenge/Ball"           the cup (Cup, collider, animated model)
//                                                     and the ball (Ball, BallOrCashBag)
//   "CupChallenge/CashBag/cash_" + n     (n = 1..5)  the prize on the table, growing per
//                                                     challenge (BallOrCashBag, CashShow)
//   "CupChallenge/Right/" + n (1..3), "CupChallenge/Wrong/" + n (1..4)   reaction effects
//   "CupChallenge/NiceEfx", "CupChallenge/PigCash"    the success sparkle, the falling coin
// plus the ball colours with their names and the step pictures of the progress display.
#pragma once
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "platform/graphics.h"
#include "platform/math.h"
#include "sidegames/CupChallengeData.h"

namespace cup_assets {

// Registers every path above. Idempotent.
void RegisterAll();
// (Re-)registers the five level data paths: the next load reads the files from the asset
// directory in use (after Resources::SetAssetDir).
void RegisterLevelData();

// Level data from parsed JSON; null (with one error line naming `file` and the field) when a
// field is missing or out of range.
std::shared_ptr<CupChallengeData> ParseLevelData(const nlohmann::json& data, std::string_view file);

// The ball colours and their names (parallel), and the colour order: white first, so one ball
// (kept in order) is white.
const std::vector<Color>& BallColors();
const std::vector<std::string>& BallColorNames();
std::vector<int> ColorOrder();
// Camera depth offsets by cup count (entries 0 to 10).
std::vector<float> CameraDepths();

// Pictures: step pictures (0 current, 1 reached, 2 not reached), the result icons.
std::vector<std::shared_ptr<Sprite>> StepPictures();
std::shared_ptr<Sprite> CashIcon();
std::shared_ptr<Sprite> CryIcon();
std::shared_ptr<Sprite> Circle(Color color);

// Meshes of the cup world (shared; unit scale).
std::shared_ptr<Mesh> TableMesh();
std::shared_ptr<Mesh> Lathe(const std::vector<Vector3>& profile, int segments, Color color);
// A unit half sphere open at y = 0, its pole at y = 1; with `inside`, its inner side too.
std::shared_ptr<Mesh> Shell(Color outside, std::optional<Color> inside);

}  // namespace cup_assets
