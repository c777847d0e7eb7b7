// The slice game's level data asset: levels of meshes to slice, each with its rotation. The
// scene reads it from assets/slice/LevelsSettings.json (scenes/slice_assets.h).
#pragma once
#include <memory>
#include <string>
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
};

}  // namespace Carvelon
