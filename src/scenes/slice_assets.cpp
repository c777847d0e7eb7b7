/*
 * Builds the settings level by level and drops a bad entry without giving up the rest. Types are
 * checked before values are read, because nlohmann's typed getters throw on a mismatch. Mesh names
 * are resolved through SliceMeshes during the load, so the scene registers the meshes first. Only
 * a bad top level gives null: if every level drops out, the result is a settings object with an
 * empty list.
 */
#include "scenes/slice_assets.h"

#include <nlohmann/json.hpp>

#include "platform/log.h"
#include "platform/resources.h"
#include "slice/SliceMeshes.h"

namespace slice_assets {

using Carvelon::LevelInfo;
using Carvelon::MeshInfo;

namespace {

Vector3 Rotation(const nlohmann::json& entry) {
    auto r = entry.find("rotation");
    if (r == entry.end() || !r->is_array() || r->size() != 3) return {};
    for (const auto& v : *r)
        if (!v.is_number()) return {};
    return {(*r)[0].get<float>(), (*r)[1].get<float>(), (*r)[2].get<float>()};
}

}  // namespace

std::shared_ptr<Carvelon::LevelsSettings> LoadLevels(std::string_view path) {
    const nlohmann::json* data = Resources::LoadJson(path);
    if (!data || !data->is_object() || !data->contains("levels") || !(*data)["levels"].is_array()) {
        Log::Error("Slice levels asset missing or without levels: " + std::string(path));
        return nullptr;
    }
    auto settings = std::make_shared<Carvelon::LevelsSettings>();
    int number = 0;
    for (const auto& level : (*data)["levels"]) {
        // Counts levels from 1, dropped ones included, so a logged number is the position in the
        // JSON. If level 2 is dropped, level 3 is still reported as 3 but sits at index 1.
        ++number;
        LevelInfo info;
        if (level.is_object() && level.contains("meshes") && level["meshes"].is_array()) {
            for (const auto& entry : level["meshes"]) {
                if (!entry.is_object() || !entry.contains("mesh") || !entry["mesh"].is_string()) continue;
                const std::string name = entry["mesh"].get<std::string>();
                MeshInfo mesh{Carvelon::SliceMeshes::Get(name), Rotation(entry)};
                if (!mesh.mesh) {
                    Log::Error("Slice level mesh not found: " + name);
                    continue;
                }
                info.meshes.push_back(std::move(mesh));
            }
        }
        if (info.meshes.empty()) {
            Log::Error("Slice level without meshes left out: " + std::to_string(number));
            continue;
        }
        settings->levels.push_back(std::move(info));
    }
    settings->OnValidate();
    return settings;
}

}  // namespace slice_assets
