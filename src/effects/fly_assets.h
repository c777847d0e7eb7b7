// The icons of the fly-to-counter effect, drawn in code and registered as templates:
// "Others/FlyCash" (a banknote), "Others/FlyGem" (a gem), "Others/FlyStar" (a star) and the
// unlock pictures "Unlocks/Level_N/u_" + note value (N = 1..4). Each is an interface element
// whose child "icon" carries the picture and an Animator with the trigger "jump". The level
// scenes put their own unlock pictures under those paths (scenes/unlock_ui.h); these plain ones
// stand in where none are registered.
#pragma once
#include <memory>

struct Sprite;

namespace fly_assets {

// Registers every path above. Idempotent.
void RegisterAll();

// The banknote and gem pictures, for interface that shows what a reward pays.
std::shared_ptr<Sprite> CashSprite();
std::shared_ptr<Sprite> GemSprite();

}  // namespace fly_assets
