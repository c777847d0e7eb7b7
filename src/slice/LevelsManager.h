// The slice game's levels: which level is played (persisted "level"), and the objects of that
// level one after another. Authored levels list their meshes; every level past them draws
// 4 to 5 random meshes that repeat only once all have come (the first time in authored order).
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "platform/engine.h"
#include "platform/template_kit.h"
#include "slice/ExlusiveRandom.h"
#include "slice/LevelsSettings.h"

namespace Carvelon {

class LevelsManager : public TemplateKit::Behaviour {
    COMPONENT(Carvelon::LevelsManager)
public:
    static inline LevelsManager* instance = nullptr;
    static constexpr const char* levelKey = "level";

    std::shared_ptr<const LevelsSettings> levels;
    int minRandomMeshes = 4;
    int maxRandomMeshes = 5;
    std::vector<std::shared_ptr<Mesh>> randomMeshes;

    static inline int currentLevelIndex = 0;
    static inline int nextMeshIndex = 0;
    static inline int randomMeshesCount = 0;
    static inline std::vector<LevelInfo> s_levels;
    static inline std::shared_ptr<ExlusiveRandom<std::shared_ptr<Mesh>>> meshRandomer;

    void Awake() override;

    bool IsRandomLevel() const;
    // Objects on the current level.
    int ObjectCount() const;
    // The next object of the level into `out`; false once the level's objects are used up.
    bool TakeNext(MeshInfo& out);

    static void Reflect(TypeBuilder<LevelsManager>& t);

protected:
    void Destroyed() override;

private:
    void OnPreReset();
    void OnGameFinish();
};

}  // namespace Carvelon
