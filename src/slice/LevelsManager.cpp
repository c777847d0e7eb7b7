/*
 * Picks the level at each PreReset and deals out its objects through TakeNext. Awake copies the
 * authored levels into shared static state and sets up the mesh picker; PreReset then reads the
 * saved index and rewinds the object counter. GameFinish saves the next index, which takes effect
 * at the following PreReset.
 */
#include "slice/LevelsManager.h"

namespace Carvelon {

using TemplateKit::Events;

void LevelsManager::Awake() {
    instance = this;
    s_levels = levels ? levels->levels : std::vector<LevelInfo>{};
    if (s_levels.empty()) Log::Error("Slice levels are missing: only random levels");
    meshRandomer = std::make_shared<ExlusiveRandom<std::shared_ptr<Mesh>>>(randomMeshes);
    Subscribe(Events::PreReset, [this] { OnPreReset(); });
    Subscribe(Events::GameFinish, [this] { OnGameFinish(); });
}

void LevelsManager::Destroyed() {
    if (instance == this) instance = nullptr;
}

void LevelsManager::OnPreReset() {
    currentLevelIndex = std::max(Prefs::GetInt(levelKey, 0), 0);
    // The integer Range leaves out its upper end, so the default 4 and 5 become Range(4, 6),
    // giving 4 or 5.
    randomMeshesCount = Random::Range(minRandomMeshes, maxRandomMeshes + 1);
    nextMeshIndex = 0;
}

void LevelsManager::OnGameFinish() { Prefs::SetInt(levelKey, currentLevelIndex + 1); }

// With 10 authored levels, index 9 is the last of them and 10 the first random one.
bool LevelsManager::IsRandomLevel() const { return currentLevelIndex >= static_cast<int>(s_levels.size()); }

int LevelsManager::ObjectCount() const {
    // No random meshes means no objects, so TakeNext returns false at once instead of handing out
    // an empty mesh.
    if (IsRandomLevel()) return randomMeshes.empty() ? 0 : randomMeshesCount;
    return static_cast<int>(s_levels[static_cast<std::size_t>(currentLevelIndex)].meshes.size());
}

bool LevelsManager::TakeNext(MeshInfo& out) {
    if (nextMeshIndex >= ObjectCount()) return false;
    if (IsRandomLevel()) {
        // The picker is made in Awake and not reset between levels, so its no-repeat order carries
        // over from one level to the next.
        out.mesh = meshRandomer ? meshRandomer->GetNext() : nullptr;
        out.rotation = {0, static_cast<float>(Random::Range(0, 360)), 0};
    } else {
        out = s_levels[static_cast<std::size_t>(currentLevelIndex)]
                  .meshes[static_cast<std::size_t>(nextMeshIndex)];
    }
    ++nextMeshIndex;
    return true;
}

void LevelsManager::Reflect(TypeBuilder<LevelsManager>& t) {
    t.Field("minRandomMeshes", &LevelsManager::minRandomMeshes)
        .Field("maxRandomMeshes", &LevelsManager::maxRandomMeshes)
        .Property("currentLevelIndex", [](LevelsManager*) { return LevelsManager::currentLevelIndex; })
        .Property("nextMeshIndex", [](LevelsManager*) { return LevelsManager::nextMeshIndex; })
        .Property("randomMeshesCount", [](LevelsManager*) { return LevelsManager::randomMeshesCount; })
        .Property("authoredLevels",
                  [](LevelsManager*) { return static_cast<int>(LevelsManager::s_levels.size()); })
        .Property("objectCount", &LevelsManager::ObjectCount)
        .Property("isRandomLevel", &LevelsManager::IsRandomLevel);
}

REGISTER_TYPE(LevelsManager);

}  // namespace Carvelon
