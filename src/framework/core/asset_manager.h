// Tarnwick::AssetManager: keeps the game's downloadable content up to date. At start it reads the
// device's asset list, fetches the server's, loads the bundle manifest (server, else the packaged
// copy) and every bundle with its dependencies (from the server when it lists a newer version,
// else packaged), adds ordinary bundles' assets to the content list and applies patch bundles.
// Also the global lists of packaged resources and bundle content, with typed queries, and the
// readiness events. Tarnwick::AssetPacker adds a scene's own assets to the content list.
//
// Server answers are outside input: lists and manifests are checked (bad JSON, versions out of
// range, a path that would leave the cache or the packaged folder are refused), bodies are
// bounded, and a bundle is kept and loaded only when its length and checksum match the manifest.
// Downloads run on the HTTP worker and come back through the Dispatcher; the frame never waits.
#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "framework/core/asset_bundle.h"
#include "framework/core/asset_list.h"
#include "framework/core/bundle_cache.h"
#include "framework/core/dispatcher.h"
#include "framework/core/event.h"
#include "framework/core/singleton.h"
#include "framework/core/task_observer.h"
#include "platform/coroutine.h"

namespace Tarnwick {

class AssetManager : public Singleton<AssetManager>, public ITask {
    COMPONENT(AssetManager)
public:
    static constexpr const char* kFullName = "Tarnwick.AssetManager";
    // The platform folder of every URL and path.
    static constexpr const char* BundleName = AssetBundleManifest::kPlatformFolder;
    static constexpr const char* kManifestAsset = AssetBundleManifest::kAssetName;
    static constexpr const char* kCacheFolder = "AssetBundleCache";

    AssetManager() = default;
    AssetManager(const AssetManager& o);

    // ITask
    std::string TaskKey() const override { return TaskObserver::LOADING_GENERIC; }
    std::string TaskMessage() const override { return taskMessage; }
    int TotalTasks() const override { return totalTasks; }
    int CompletedTasks() const override { return completedTasks; }

    std::string taskMessage;
    int totalTasks = 0;
    int completedTasks = 0;

    bool debug = false;
    bool useAssetBundles = false;
    bool forceClearCache = false;
    bool forceOffline = false;
    std::string baseURL;
    std::string patchVariant = ".patch";
    // The packaged bundle folder; empty: the asset folder's "bundles".
    std::string streamingAssetsPath;
    // Response limits: the asset list, the manifest, any one bundle.
    std::size_t maxListBytes = std::size_t{256} << 10;
    std::size_t maxManifestBytes = std::size_t{1} << 20;
    std::size_t maxBundleBytes = std::size_t{32} << 20;
    float requestTimeout = 20.0f;

    std::shared_ptr<AssetBundleManifest> manifest;
    AssetList localUpdateList, serverUpdateList;

    static bool AssetsReady() { return assetsReady_; }
    static bool ResourcesLoaded() { return resourcesLoaded_; }
    static inline Event<> OnResourcesLoaded, OnAssetsLoaded;
    static const std::vector<std::shared_ptr<DataAsset>>& allContent() { return allContent_; }
    static const std::vector<std::shared_ptr<DataAsset>>& allResources() { return allResources_; }
    static const std::map<std::string, std::shared_ptr<AssetBundle>>& patches() { return patches_; }

    // Packaged resources: what Initialize gathers. Register makers in static initialisers.
    static void RegisterResource(std::function<std::shared_ptr<DataAsset>()> make);
    // Gathers every packaged resource into allResources, sets ResourcesLoaded, raises
    // OnResourcesLoaded. Once per run (later calls do nothing).
    static void Initialize();
    static void InvokeOnResourcesLoaded(std::function<void()> action);
    static void InvokeOnAssetsLoaded(std::function<void()> action);
    static void AddAssets(const std::vector<std::shared_ptr<DataAsset>>& objects);

    template <class T>
    static std::vector<std::shared_ptr<T>> LoadAllContent() {
        return OfType<T>(allContent_);
    }
    template <class T>
    static std::vector<std::shared_ptr<T>> LoadAllResources() {
        return OfType<T>(allResources_);
    }
    template <class T>
    static std::vector<std::shared_ptr<T>> LoadAll() {
        auto all = OfType<T>(allResources_);
        auto content = OfType<T>(allContent_);
        all.insert(all.end(), content.begin(), content.end());
        return all;
    }

    // Writes the list to "AssetList.json" in the persistent-data folder.
    static bool SaveAssetBundleList(const AssetList& list);

    // The download cache this manager uses (under the persistent-data folder).
    BundleCache Cache() const;
    // True while the start sequence runs.
    bool Loading() const { return loading_; }

    void Awake() override;
    void Start() override;
    static void Reflect(TypeBuilder<AssetManager>& t);

    // Empties the static lists, events and flags (a fresh world; also between tests).
    static void ResetStatics();

private:
    struct Fetch;
    struct Loaded;

    template <class T>
    static std::vector<std::shared_ptr<T>> OfType(const std::vector<std::shared_ptr<DataAsset>>& list) {
        std::vector<std::shared_ptr<T>> out;
        for (const auto& a : list)
            if (auto t = std::dynamic_pointer_cast<T>(a)) out.push_back(std::move(t));
        return out;
    }

    Co StartSequence();
    Co LoadUpdateLists();
    Co LoadManifest();
    // Sequences take references and pointers to their caller's locals: no argument with a
    // destructor is made inside a co_await (see platform/coroutine.h).
    Co LoadBundle(const std::string& path);
    Co DebugWait(float seconds);
    // One GET through the HTTP worker, answered through the dispatcher.
    Co Get(const std::string& url, std::size_t maxBytes, Fetch* into);
    // A bundle by URL and version: the cached copy when it checks out, else a download that is
    // kept only when it does.
    Co RequestBundle(const std::string& relative, std::uint32_t version,
                     const AssetBundleManifest::Entry* expected, std::size_t maxBytes, Loaded* into);
    std::shared_ptr<AssetBundle> LoadPackaged(const std::string& relative, std::string& error) const;
    std::string Url(const std::string& relative) const;
    std::string StreamingFolder() const;
    bool Offline() const { return forceOffline; }

    bool loading_ = false;
    std::set<std::string> visited_;  // bundles tried this run, loaded or not
    Dispatcher::Mailbox mailbox_;

    static inline bool assetsReady_ = false;
    static inline bool resourcesLoaded_ = false;
    static inline std::vector<std::shared_ptr<DataAsset>> allContent_, allResources_;
    static inline std::map<std::string, std::shared_ptr<AssetBundle>> patches_;
};

// A scene's own data assets, added to the content list when it comes into being.
class AssetPacker : public Component {
    COMPONENT(AssetPacker)
public:
    std::vector<std::string> paths;  // where the assets came from (for reading only)
    std::vector<std::shared_ptr<DataAsset>> assets;

    void Awake() override;
};

}  // namespace Tarnwick
