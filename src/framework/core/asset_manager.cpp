// The asset manager's start sequence (lists, manifest, bundles), its checked downloads through
// the versioned cache, the packaged copies, and the global content lists.
#include "framework/core/asset_manager.h"

#include <filesystem>
#include <set>

#include <nlohmann/json.hpp>

#include "framework/core/persistent_data.h"
#include "framework/core/sha256.h"
#include "framework/core/yielder.h"
#include "platform/application.h"
#include "platform/http.h"
#include "platform/log.h"
#include "platform/resources.h"
#include "platform/world_reset.h"

namespace Tarnwick {

namespace fs = std::filesystem;

namespace {

// A function-local static is built on the first call, so RegisterResource can be called from
// static initialisers in other source files, whatever order they run in.
std::vector<std::function<std::shared_ptr<DataAsset>()>>& ResourceMakers() {
    static std::vector<std::function<std::shared_ptr<DataAsset>()>> makers;
    return makers;
}

// The comma expression exists to run WorldReset::Add during static initialisation; the bool itself
// is not read.
const bool kResetWithTheWorld [[maybe_unused]] =
    (WorldReset::Add([] { AssetManager::ResetStatics(); }), true);

// Each part of a bundle path as a URL path segment (unreserved characters kept).
std::string EncodePath(std::string_view path) {
    static const char* kHex = "0123456789ABCDEF";
    std::string out;
    // The loop variable is unsigned because bytes from 0x80 up could be negative as plain char and
    // would index outside kHex. A space (0x20) gives the digits 2 and 0, so "a b" becomes "a%20b";
    // '/' is kept as the separator.
    for (unsigned char c : path) {
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
            c == '.' || c == '_' || c == '~' || c == '/') {
            out.push_back(static_cast<char>(c));
        } else {
            out.push_back('%');
            out.push_back(kHex[c >> 4]);
            out.push_back(kHex[c & 15]);
        }
    }
    return out;
}

// Control characters of outside text shown as '?' in log lines.
std::string Printable(std::string_view s) {
    std::string out(s);
    // Line breaks are replaced too, so outside text cannot start a log line of its own. Bytes from
    // 0x80 up stay, which keeps UTF-8 text readable.
    for (char& c : out)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) c = '?';
    return out;
}

std::string FileNameOf(const std::string& path) {
    std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

// A GET in flight: filled on the main thread by the dispatcher.
struct AssetManager::Fetch {
    bool done = false;
    HttpResponse response;
};

// A bundle request's outcome.
struct AssetManager::Loaded {
    // Stays null until RequestBundle has a checked bundle, so callers test this rather than error.
    std::shared_ptr<AssetBundle> bundle;
    std::string error;
};

// Copies the settings and none of the progress, lists, manifest or mailbox, which belong to one
// manager's own run. A new setting has to be added here by hand, or copies will lose it.
AssetManager::AssetManager(const AssetManager& o)
    : Singleton<AssetManager>(o),
      debug(o.debug),
      useAssetBundles(o.useAssetBundles),
      forceClearCache(o.forceClearCache),
      forceOffline(o.forceOffline),
      baseURL(o.baseURL),
      patchVariant(o.patchVariant),
      streamingAssetsPath(o.streamingAssetsPath),
      maxListBytes(o.maxListBytes),
      maxManifestBytes(o.maxManifestBytes),
      maxBundleBytes(o.maxBundleBytes),
      requestTimeout(o.requestTimeout) {}

// ---- static lists and readiness ----------------------------------------------------------------

void AssetManager::ResetStatics() {
    // The makers in ResourceMakers are kept: clearing resourcesLoaded_ lets the next Initialize
    // call them again and refill allResources_.
    assetsReady_ = false;
    resourcesLoaded_ = false;
    OnResourcesLoaded.Clear();
    OnAssetsLoaded.Clear();
    allContent_.clear();
    allResources_.clear();
    patches_.clear();
}

// Empty functions are dropped here because Initialize calls each maker without testing it, and
// calling an empty std::function throws.
void AssetManager::RegisterResource(std::function<std::shared_ptr<DataAsset>()> make) {
    if (make) ResourceMakers().push_back(std::move(make));
}

void AssetManager::Initialize() {
    if (resourcesLoaded_) return;
    for (const auto& make : ResourceMakers())
        if (auto asset = make()) allResources_.push_back(std::move(asset));
    // Set before Invoke, so a callback that calls InvokeOnResourcesLoaded has its action run at
    // once instead of added to the event being invoked.
    resourcesLoaded_ = true;
    OnResourcesLoaded.Invoke();
}

void AssetManager::InvokeOnResourcesLoaded(std::function<void()> action) {
    if (!action) {
        Log::Error("Can't invoke an empty action");
        return;
    }
    if (resourcesLoaded_)
        action();
    else
        OnResourcesLoaded.Add(std::move(action));
}

// Runs the action at once when assets are ready and queues it otherwise. If the sequence ends for
// want of a manifest, assetsReady_ stays unset and the queued actions do not run.
void AssetManager::InvokeOnAssetsLoaded(std::function<void()> action) {
    if (!action) {
        Log::Error("Can't invoke an empty action");
        return;
    }
    if (assetsReady_)
        action();
    else
        OnAssetsLoaded.Add(std::move(action));
}

// Appends to the shared content list in call order, skipping nulls but keeping duplicates. Both
// LoadBundle and AssetPacker add through here.
void AssetManager::AddAssets(const std::vector<std::shared_ptr<DataAsset>>& objects) {
    for (const auto& a : objects)
        if (a) allContent_.push_back(a);
}

bool AssetManager::SaveAssetBundleList(const AssetList& list) {
    return PersistentData::WriteJson(AssetList::kFileName, list.ToJson());
}

// ---- places ------------------------------------------------------------------------------------

BundleCache AssetManager::Cache() const {
    const std::string& root = Application::persistentDataPath();
    // Without a persistent-data folder, joining the empty root with kCacheFolder would give a path
    // relative to the working directory, so a default BundleCache is returned instead.
    return root.empty() ? BundleCache() : BundleCache(fs::path(root) / kCacheFolder);
}

std::string AssetManager::StreamingFolder() const {
    return streamingAssetsPath.empty() ? Resources::AssetDir() + "/bundles" : streamingAssetsPath;
}

std::string AssetManager::Url(const std::string& relative) const {
    // Trailing slashes are removed so that the join below has exactly one, whether or not the
    // setting ends in '/'.
    std::string base = baseURL;
    while (!base.empty() && base.back() == '/') base.pop_back();
    return base + "/" + BundleName + "/" + EncodePath(relative);
}

// ---- component ---------------------------------------------------------------------------------

void AssetManager::Awake() {
    Singleton<AssetManager>::Awake();
    // Downloads report through a dispatcher that lives as long as this manager.
    Dispatcher* d = GetComponent<Dispatcher>();
    if (!d) d = gameObject()->AddComponent<Dispatcher>();
    // Get copies this mailbox into its worker callback, so it has to be set before Start begins
    // the sequence.
    mailbox_ = d->mailbox();
}

void AssetManager::Start() { StartCoroutine(StartSequence()); }

Co AssetManager::DebugWait(float seconds) {
    if (debug) co_await Yielder::Wait(seconds);
}

Co AssetManager::StartSequence() {
    // With bundles off nothing is loaded, and waiting actions run straight away. The flag is set
    // first so that actions registered from inside a callback also run at once.
    if (!useAssetBundles) {
        assetsReady_ = true;
        OnAssetsLoaded.Invoke();
        co_return;
    }
    loading_ = true;
    // Cleared before any request, since RequestBundle prefers a cached copy to a download. A
    // failure is logged and loading goes on.
    if (forceClearCache && !Cache().Clear()) Log::Warning("Could not clear the asset bundle cache");
    TaskObserver::RegisterTask(this);

    // The order matters: LoadManifest asks for the manifestVersion found in the server list, and
    // the bundle loop needs both the manifest's names and the list's versions.
    co_await LoadUpdateLists();
    co_await LoadManifest();
    if (!manifest) {
        loading_ = false;  // the packaged manifest failed: the sequence ends here
        co_return;
    }

    // One step per bundle: LoadBundle adds exactly one to completedTasks, whether the bundle came
    // from the server, the cache or the package, or failed.
    totalTasks += static_cast<int>(manifest->bundles.size());
    // Kept in this coroutine's frame because LoadBundle takes its path by reference and goes on
    // using it after it suspends.
    const std::vector<std::string> names = manifest->GetAllAssetBundles();
    // LoadBundle also loads dependencies, so a later name may already be done. If A depends on B,
    // loading A loads B, and the loop then skips B.
    for (const std::string& name : names)
        if (!patches_.count(name) && !visited_.count(name)) co_await LoadBundle(name);

    // LoadBundle changes the versions in memory only; they reach the file here, once the whole
    // loop is over.
    SaveAssetBundleList(localUpdateList);
    OnAssetsLoaded.Invoke();
    OnAssetsLoaded.Clear();
    assetsReady_ = true;
    completedTasks = totalTasks;
    TaskObserver::DeregisterTask(this);
    loading_ = false;
}

Co AssetManager::LoadUpdateLists() {
    totalTasks += 2;
    taskMessage = "Loading Asset List";

    // The error_code form of exists reports failure without throwing, as an exception cannot leave
    // a timed sequence.
    std::error_code ec;
    auto file = PersistentData::ResolvePath(AssetList::kFileName);
    if (file && fs::exists(*file, ec)) {
        // Stays empty when ReadJson itself fails, as FromJson is then not called; a null parsed
        // covers both failures.
        std::string why;
        std::unique_ptr<AssetList> parsed;
        if (auto doc = PersistentData::ReadJson(AssetList::kFileName))
            parsed = AssetList::FromJson(*doc, why);
        if (parsed) {
            localUpdateList = std::move(*parsed);
        } else {
            Log::Error("Could not read LOCAL patch list, using default.\n" + Printable(why));
            localUpdateList = AssetList();
        }
    } else {
        Log::Info("No LOCAL patch list exists, using default");
        localUpdateList = AssetList();
    }
    completedTasks += 1;
    co_await DebugWait(1.0f);

    if (!Offline()) {
        const std::string url = Url(AssetList::kFileName);
        // Held by this frame across the await, since Get writes the answer through the raw
        // pointer.
        auto fetch = std::make_shared<Fetch>();
        co_await Get(url, maxListBytes, fetch.get());
        std::string error;
        std::unique_ptr<AssetList> parsed;
        if (!fetch->response.ok()) {
            error = fetch->response.errorText;
        } else {
            // With exceptions turned off, bad JSON gives a discarded value instead of throwing.
            nlohmann::json doc = nlohmann::json::parse(fetch->response.body, nullptr, false);
            if (doc.is_discarded())
                error = "the list is not JSON";
            else
                parsed = AssetList::FromJson(doc, error);
        }
        if (parsed) {
            serverUpdateList = std::move(*parsed);
        } else {
            // Falling back to the local list means later requests ask for the versions last
            // recorded on this device, which the cache may still hold.
            serverUpdateList = localUpdateList;
            Log::Error("Could not access SERVER patch list. Reverting to local.\n" + url + "\n" +
                       Printable(error));
        }
    } else {
        // Needed offline as well, because LoadBundle takes each bundle's variant from the server
        // list.
        serverUpdateList = localUpdateList;
    }
    completedTasks += 1;
    co_await DebugWait(1.0f);
}

// Tries the server or cache first and then the packaged copy. A server success counts both steps
// at once; otherwise the end of the first attempt counts one and the packaged manifest the other.
Co AssetManager::LoadManifest() {
    totalTasks += 2;
    taskMessage = "Loading Manifest";
    const std::string relative = BundleName;

    if (!Offline()) {
        auto loaded = std::make_shared<Loaded>();
        // No manifest entry exists yet to check against, so nullptr is passed and maxManifestBytes
        // is the limit. The cache is keyed by manifestVersion, so a cached manifest is reused
        // until the server list gives another number.
        co_await RequestBundle(relative, serverUpdateList.manifestVersion, nullptr, maxManifestBytes,
                               loaded.get());
        std::shared_ptr<AssetBundleManifest> found;
        if (loaded->bundle) {
            // The typed LoadAsset gives null both for a missing asset and for one of another type,
            // so one test covers both.
            found = loaded->bundle->LoadAsset<AssetBundleManifest>(kManifestAsset);
            if (!found) loaded->error = std::string("no ") + kManifestAsset + " in the manifest bundle";
        }
        if (found) {
            manifest = std::move(found);
            completedTasks += 2;
            co_return;
        }
        Log::Error("Could not access SERVER manifest. Reverting to local.\n" + Url(relative) + "\n" +
                   Printable(loaded->error));
    }
    completedTasks += 1;
    co_await DebugWait(1.0f);

    std::string error;
    std::shared_ptr<AssetBundleManifest> found;
    if (auto bundle = LoadPackaged(relative, error)) {
        found = bundle->LoadAsset<AssetBundleManifest>(kManifestAsset);
        if (!found) error = std::string("no ") + kManifestAsset + " in the manifest bundle";
    }
    if (!found) {
        // Logged rather than thrown: an exception cannot leave a timed sequence.
        Log::Error("Could not access LOCAL manifest at: " +
                   (fs::path(StreamingFolder()) / relative).string() + "\n" + Printable(error));
        co_return;
    }
    manifest = std::move(found);
    completedTasks += 1;
    co_await DebugWait(1.0f);
}

Co AssetManager::LoadBundle(const std::string& path) {
    // Marked before the first suspension and before any dependency is followed, so a cycle such as
    // A to B to A ends instead of recursing forever.
    visited_.insert(path);
    // A bundle the server list does not name still loads, at version 0 and with the variant taken
    // from its path.
    const AssetBundleInformation info = serverUpdateList.Find(path);
    taskMessage = "Loading " + FileNameOf(path);
    std::shared_ptr<AssetBundle> bundle;

    if (!Offline()) {
        auto loaded = std::make_shared<Loaded>();
        // Find returns a pointer into manifest->bundles, so that list must not change while this
        // request is waiting.
        co_await RequestBundle(path, info.version, manifest->Find(path), maxBundleBytes, loaded.get());
        if (loaded->bundle) {
            bundle = loaded->bundle;
            // Recorded for a server or cached bundle, not for a packaged one, so the local list
            // keeps its earlier version after a fallback.
            localUpdateList.SetVersion(path, info.version);
            completedTasks += 1;
        } else {
            Log::Error("Could not access asset bundle. Reverting to LOCAL version.\n:" + path + "\n" +
                       Printable(loaded->error));
        }
        co_await DebugWait(1.0f);
    }
    // Reached when offline or after a failed request. The step is counted even if the packaged
    // copy fails too, which keeps the total of one per bundle.
    if (!bundle) {
        std::string error;
        bundle = LoadPackaged(path, error);
        completedTasks += 1;
        if (!bundle)
            Log::Error("Could not access LOCAL asset bundle at: " +
                       (fs::path(StreamingFolder()) / path).string() + "\n" + Printable(error));
    }
    // CheckedBundle has made sure that bundle->name equals path, so the patches_ lookups by path
    // find this entry.
    if (bundle) patches_[bundle->name] = bundle;

    const std::vector<std::string> dependencies = manifest->GetDirectDependencies(path);
    // Dependencies are awaited before this bundle's own assets are used, so their content is added
    // and their patches applied first. They load even when this bundle itself failed.
    for (const std::string& dependency : dependencies)
        if (!patches_.count(dependency) && !visited_.count(dependency)) co_await LoadBundle(dependency);

    if (bundle) {
        // With patchVariant ".patch", the assets of "units" join the content list, while those of
        // "units.patch" are applied if they are IPatchable and otherwise left out of the list. A
        // variant given in the server list overrides the extension.
        if (info.variant != patchVariant) {
            AddAssets(bundle->assets);
        } else {
            for (const auto& asset : bundle->assets)
                if (auto* patch = dynamic_cast<IPatchable*>(asset.get())) patch->ApplyPatch();
        }
    }
    co_await DebugWait(0.25f);
}

// ---- requests ----------------------------------------------------------------------------------

Co AssetManager::Get(const std::string& url, std::size_t maxBytes, Fetch* into) {
    HttpRequest request;
    request.url = url;
    request.maxBytes = maxBytes;
    request.timeoutSeconds = requestTimeout;
    // The worker hands its answer to the dispatcher; `into` is kept alive by the awaiting caller,
    // and the shared state below keeps the answer's destination alive until it is handed over.
    auto slot = std::make_shared<Fetch*>(into);
    // Guards against a late answer: if this coroutine is destroyed while waiting, the Fetch behind
    // `into` may be gone, so the posted function tests this flag before writing.
    auto alive = std::make_shared<bool>(true);
    // A copy, so the worker's callback does not need this manager to exist.
    Dispatcher::Mailbox box = mailbox_;
    Http::Get(std::move(request), [box, slot, alive](HttpResponse response) {
        box.InvokeAsync([slot, alive, r = std::move(response)]() mutable {
            if (!*alive) return;
            (*slot)->response = std::move(r);
            (*slot)->done = true;
        });
    });
    // Its destructor runs both when the wait ends and when the suspended coroutine is destroyed,
    // which a plain assignment after the await would not cover.
    struct Leave {
        std::shared_ptr<bool> alive;
        ~Leave() { *alive = false; }
    } leave{alive};
    co_await WaitUntil([into] { return into->done; });
}

namespace {
// Checks a bundle file against its manifest entry (when there is one) and reads it.
std::shared_ptr<AssetBundle> CheckedBundle(std::string_view bytes, const std::string& relative,
                                           const AssetBundleManifest::Entry* expected, std::string& error) {
    if (expected) {
        // The length is compared before hashing, so a cut-short file is refused without the cost
        // of SHA-256.
        if (bytes.size() != expected->size) {
            error = "length " + std::to_string(bytes.size()) + " bytes, the manifest says " +
                    std::to_string(expected->size);
            return nullptr;
        }
        // This hash covers the whole file, whereas the one inside the file covers its body. A
        // well-formed file from another build passes Decode but is refused here.
        if (Sha256::HexOf(bytes) != expected->sha256) {
            error = "checksum does not match the manifest";
            return nullptr;
        }
    }
    auto bundle = AssetBundle::Decode(bytes, error);
    if (!bundle) return nullptr;
    // Stops a valid file of one bundle from being accepted under another bundle's path.
    if (bundle->name != relative) {
        error = "the file holds bundle " + bundle->name + ", not " + relative;
        return nullptr;
    }
    return bundle;
}
}  // namespace

Co AssetManager::RequestBundle(const std::string& relative, std::uint32_t version,
                               const AssetBundleManifest::Entry* expected, std::size_t maxBytes,
                               Loaded* into) {
    // An entry above the limit is refused before the cache or network is touched.
    if (expected && expected->size > maxBytes) {
        into->error = "bundle of " + std::to_string(expected->size) + " bytes is above the limit of " +
                      std::to_string(maxBytes);
        co_return;
    }
    // With an entry, its exact size is the limit: for 1000 bytes under a maximum of 5000, 1000 is
    // used. The cast cannot lose digits, as the size was just shown not to exceed maxBytes.
    const std::size_t limit = expected ? static_cast<std::size_t>(expected->size) : maxBytes;
    const BundleCache cache = Cache();
    // A cached copy goes through the same checks as a download. If it passes, no request is made;
    // if not, its reason is dropped and the download below is tried.
    if (auto cached = cache.Read(BundleName, relative, version, limit)) {
        std::string why;
        if (auto bundle = CheckedBundle(*cached, relative, expected, why)) {
            into->bundle = std::move(bundle);
            co_return;
        }
        cache.Remove(BundleName, relative, version);  // a stale or damaged copy
    }

    const std::string url = Url(relative);
    auto fetch = std::make_shared<Fetch>();
    co_await Get(url, limit, fetch.get());
    if (!fetch->response.ok()) {
        into->error = fetch->response.errorText;
        co_return;
    }
    auto bundle = CheckedBundle(fetch->response.body, relative, expected, into->error);
    if (!bundle) co_return;  // never kept
    std::string why;
    // Written after the checks, so a refused download does not reach the cache. A failed write is
    // only a warning, because the bundle is already in memory.
    if (!cache.Write(BundleName, relative, version, fetch->response.body, why))
        Log::Warning("Could not cache asset bundle " + relative + ": " + why);
    into->bundle = std::move(bundle);
}

std::shared_ptr<AssetBundle> AssetManager::LoadPackaged(const std::string& relative,
                                                        std::string& error) const {
    // Checked before the join, since ".." would climb out of the streaming folder and an absolute
    // path would replace it.
    if (!IsSafeBundlePath(relative, &error)) return nullptr;
    const fs::path file = fs::path(StreamingFolder()) / relative;
    const std::size_t limit = relative == BundleName ? maxManifestBytes : maxBundleBytes;
    auto bytes = ReadFileBytes(file, limit, &error);
    if (!bytes) return nullptr;
    // No manifest entry is passed, so a packaged copy may differ in length or checksum from the
    // manifest in use; Decode and the name check still apply.
    return CheckedBundle(*bytes, relative, nullptr, error);
}

// ---- packer and reflection ---------------------------------------------------------------------

void AssetPacker::Awake() { AssetManager::AddAssets(assets); }

// The strings are the names reflection exposes and can differ from the members, as with
// "TaskMessage" and taskMessage. ContentCount and LoadedPercent are computed when read; the unary
// plus turns each lambda into a plain function pointer.
void AssetManager::Reflect(TypeBuilder<AssetManager>& t) {
    t.Field("TaskMessage", &AssetManager::taskMessage)
        .Field("TotalTasks", &AssetManager::totalTasks)
        .Field("CompletedTasks", &AssetManager::completedTasks)
        .Field("debug", &AssetManager::debug)
        .Field("useAssetBundles", &AssetManager::useAssetBundles)
        .Field("forceClearCache", &AssetManager::forceClearCache)
        .Field("forceOffline", &AssetManager::forceOffline)
        .Field("baseURL", &AssetManager::baseURL)
        .Field("patchVariant", &AssetManager::patchVariant)
        .Property("Loading", &AssetManager::Loading)
        .Static("AssetsReady", &AssetManager::AssetsReady)
        .Static("ResourcesLoaded", &AssetManager::ResourcesLoaded)
        .Static(
            "ContentCount", +[] { return static_cast<int>(allContent_.size()); })
        .Static(
            "LoadedPercent", +[] { return TaskObserver::GetLoadedPercent(TaskObserver::LOADING_GENERIC); });
}

REGISTER_TYPE(AssetManager);
REGISTER_TYPE(AssetPacker);

}  // namespace Tarnwick
