// The slice game's data asset from its JSON file:
//
//   {"levels": [{"meshes": [{"mesh": "apple", "rotation": [0, 30, 0]}, ...]}, ...]}
#pragma once
#include <memory>
#include <string_view>

#include "slice/LevelsSettings.h"

namespace slice_assets {

// assets/<path>.json as levels. Null, with the reason logged, when the file is missing or has
// no list of levels; an entry naming an unknown mesh is logged and left out, a level left
// without meshes too; a rotation that is not three numbers reads as none.
std::shared_ptr<Carvelon::LevelsSettings> LoadLevels(std::string_view path);

}  // namespace slice_assets
