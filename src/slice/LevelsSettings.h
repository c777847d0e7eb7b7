// The slice game's level data asset: levels of meshes to slice, each with its rotation, read
// from assets/<path>.json. Meshes are named packaged resources (SliceMeshes.h).
//
//   {"levels": [{"meshes": [{"mesh": "apple", "rotation": [0, 30, 0]}, ...]}, ...]}
#pragma once
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/graphics.h"
#include "platform/math.h"

namespace Carvelon {

struct MeshInfo {
    std::shared_ptr<Mesh> mesh;
    Vector3 rotation{};  // Euler angles, degrees
};

struct LevelInfo {
    std::string name;
    std::vector<MeshInfo> meshes;
};

struct LevelsSettings {
    std::vector<LevelInfo> levels;

    // Names each level "Level " + its 1-based number.
    void OnValidate();
    // Null, with the reason logged, when the asset is missing or malformed; entries naming an
    // unknown mesh are logged and left out.
    static std::shared_ptr<LevelsSettings> Load(std::string_view path);
};

}  // namespace Carvelon
