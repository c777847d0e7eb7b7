// The seal faces "PrintTemps/PrintTempLevel_<level>/h_<value>": a round stamp in the colour of
// the note it prints, with that note's denomination written on it.
#pragma once
#include <memory>
#include <string>

#include "platform/graphics.h"

namespace seal_sprites {

constexpr int kSize = 128;             // texture pixels
constexpr float kPixelsPerUnit = 200;  // 0.64 world units across, like the slot's face expects

// The denomination a seal of `value` prints on `level` (100 x on level 2), as written on it:
// "1" ... "500", then "1K" ... "50K", "1M" ...
std::string Label(int level, int value);
std::shared_ptr<Texture> SealTexture(int level, int value);
std::shared_ptr<Sprite> SealSprite(int level, int value);
// Registers the seal sprite of every face value of every level, replacing what was registered
// under those paths; each is made on its first load.
void RegisterAll();

}  // namespace seal_sprites
