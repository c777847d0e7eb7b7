// Scene registry and loading. Loads happen at the end of the frame: the old scene's objects are
// destroyed (survivors excepted), then the builder assembles the new one inside a build bracket,
// so every component is created before any of them wakes.
#include <map>

#include "engine/runtime.h"
#include "engine/world_internal.h"
#include "platform/log.h"

namespace {
// Keeps the registered scenes by build index and turns load requests into scene changes. LoadScene
// and LoadSceneAsync only record a request; ProcessSceneLoads, called near the end of each frame,
// carries them out through LoadNow. Immediate requests share one pending index, while background
// ones queue with an operation the caller can watch and hold back.
struct Entry {
    int index;
    std::string name;
    SceneManager::Builder build;
};
struct Loads {
    std::map<int, Entry> scenes;
    // -1 means no request. There is one slot, so the last LoadScene before the end of the frame
    // wins.
    int pending = -1;
    std::vector<std::pair<int, std::shared_ptr<AsyncOperation>>> async;
};
Loads& L() {
    static Loads l;
    return l;
}
// Walks the map in index order, so of two scenes with the same name the one with the lower build
// index is found.
const Entry* ByName(std::string_view name) {
    for (const auto& [i, e] : L().scenes)
        if (e.name == name) return &e;
    return nullptr;
}

void LoadNow(int index) {
    engine::World& w = engine::W();
    // at() throws for an unknown index; the load functions check registration before they record a
    // request.
    const Entry& e = L().scenes.at(index);
    for (const auto& o : w.objects) {
        GameObject* go = o.get();
        // Only roots of the active scene are picked; objects in the persistent scene stay.
        if (EngineAccess::State(go).scene == &w.active && !go->transform()->parent()) Destroy(go);
    }
    engine::FlushDestroys();
    // The scene's identity is set before the build, so the builder and waking components already
    // see the new index and name.
    w.active.buildIndex = e.index;
    w.active.name = e.name;
    w.active.loaded = true;
    engine::BeginBuild();
    e.build(w.active);
    engine::EndBuild();
    Log::Info("Scene loaded: " + e.name);
}
}  // namespace

void SceneManager::Register(int buildIndex, std::string name, Builder builder) {
    L().scenes[buildIndex] = Entry{buildIndex, std::move(name), std::move(builder)};
}
bool SceneManager::Exists(int buildIndex) { return L().scenes.count(buildIndex) > 0; }
bool SceneManager::Exists(std::string_view name) { return ByName(name) != nullptr; }
std::string SceneManager::NameOf(int buildIndex) {
    auto it = L().scenes.find(buildIndex);
    return it == L().scenes.end() ? std::string() : it->second.name;
}

bool SceneManager::LoadScene(int buildIndex) {
    if (!Exists(buildIndex)) {
        Log::Error("Scene with build index " + std::to_string(buildIndex) +
                   " couldn't be loaded: it is not registered");
        return false;
    }
    L().pending = buildIndex;
    return true;
}
bool SceneManager::LoadScene(std::string_view name) {
    const Entry* e = ByName(name);
    if (!e) {
        Log::Error("Scene '" + std::string(name) + "' couldn't be loaded: it is not registered");
        return false;
    }
    L().pending = e->index;
    return true;
}

std::shared_ptr<AsyncOperation> SceneManager::LoadSceneAsync(int buildIndex) {
    if (!Exists(buildIndex)) {
        Log::Error("Scene with build index " + std::to_string(buildIndex) +
                   " couldn't be loaded: it is not registered");
        return nullptr;
    }
    auto op = std::make_shared<AsyncOperation>();
    L().async.emplace_back(buildIndex, op);
    return op;
}
std::shared_ptr<AsyncOperation> SceneManager::LoadSceneAsync(std::string_view name) {
    const Entry* e = ByName(name);
    if (!e) {
        Log::Error("Scene '" + std::string(name) + "' couldn't be loaded: it is not registered");
        return nullptr;
    }
    return LoadSceneAsync(e->index);
}

Scene& SceneManager::GetActiveScene() { return engine::W().active; }
Scene& SceneManager::Persistent() { return engine::W().persistent; }

void engine::ProcessSceneLoads() {
    Loads& l = L();
    // Background loads: ready (0.9) one frame after the request, activated when allowed.
    for (std::size_t i = 0; i < l.async.size();) {
        auto& [index, op] = l.async[i];
        // The first pass only raises progress to 0.9; activation comes in a later pass at the
        // earliest.
        if (op->progress < 0.9f) {
            op->progress = 0.9f;
            ++i;
        } else if (op->allowSceneActivation) {
            // Index and operation are copied because erase destroys the entry they refer to. The
            // entry goes before LoadNow, whose builder may queue more loads, and i stays put
            // because the next entry slides into its place.
            int idx = index;
            auto keep = op;
            l.async.erase(l.async.begin() + static_cast<long>(i));
            LoadNow(idx);
            keep->progress = 1.0f;
            keep->isDone = true;
        } else {
            ++i;
        }
    }
    if (l.pending >= 0) {
        int idx = l.pending;
        // Cleared before loading, so a LoadScene made while the new scene builds is kept for the
        // next frame.
        l.pending = -1;
        LoadNow(idx);
    }
}

// Forgets requests but keeps the registry, so scenes need not be registered again. Dropped
// operations are not marked done.
void engine::ResetScenes() {
    L().pending = -1;
    L().async.clear();
    World& w = W();
    w.active.buildIndex = -1;
    w.active.name.clear();
    w.active.loaded = false;
}
