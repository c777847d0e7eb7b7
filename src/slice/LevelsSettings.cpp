// Reading the levels asset.
#include "slice/LevelsSettings.h"

#include <nlohmann/json.hpp>

#include "platform/log.h"
#include "platform/resources.h"
#include "slice/SliceMeshes.h"

namespace Carvelon {

void LevelsSettings::OnValidate() {
    for (std::size_t i = 0; i < levels.size(); ++i) levels[i].name = "Level " + std::to_string(i + 1);
}

std::shared_ptr<LevelsSettings> LevelsSettings::Load(std::string_view path) {
    const nlohmann::json* data = Resources::LoadJson(path);
    auto it = data && data->is_object() ? data->find("levels") : nlohmann::json::const_iterator{};
    if (!data || !data->is_object() || it == data->end() || !it->is_array()) {
        Log::Error("Slice levels asset missing or without levels: " + std::string(path));
        return nullptr;
    }
    auto settings = std::make_shared<LevelsSettings>();
    for (const auto& level : *it) {
        LevelInfo info;
        if (auto meshes = level.find("meshes");
            level.is_object() && meshes != level.end() && meshes->is_array()) {
            for (const auto& entry : *meshes) {
                if (!entry.is_object() || !entry.contains("mesh") || !entry["mesh"].is_string()) continue;
                const std::string name = entry["mesh"].get<std::string>();
                MeshInfo mi;
                mi.mesh = SliceMeshes::Get(name);
                if (!mi.mesh) {
                    Log::Error("Slice level mesh not found: " + name);
                    continue;
                }
                if (auto r = entry.find("rotation"); r != entry.end() && r->is_array() && r->size() == 3 &&
                                                     (*r)[0].is_number() && (*r)[1].is_number() &&
                                                     (*r)[2].is_number())
                    mi.rotation = {(*r)[0].get<float>(), (*r)[1].get<float>(), (*r)[2].get<float>()};
                info.meshes.push_back(std::move(mi));
            }
        }
        if (info.meshes.empty()) {
            Log::Error("Slice level without meshes left out: " + std::to_string(settings->levels.size() + 1));
            continue;
        }
        settings->levels.push_back(std::move(info));
    }
    settings->OnValidate();
    return settings;
}

}  // namespace Carvelon
