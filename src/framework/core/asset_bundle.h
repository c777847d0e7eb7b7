// Tarnwick::AssetBundle: our bundle file (one file holding named data assets, each with a type and
// JSON data), its reading and writing, the registry of asset types that turns stored data into
// assets, and Tarnwick::AssetBundleManifest, the asset listing every bundle of a set with its
// dependencies, length and checksum.
//
// File layout: the 8 bytes "MLBUNDLE", the format version (4 bytes, little-endian, 1), the body
// length (8 bytes, little-endian), the body (UTF-8 JSON: {"name", "assets": [{"name", "type",
// "data"}]}), then the SHA-256 of the body (32 bytes). A file that is cut short, too long, fails
// its checksum or holds an unknown asset type does not load.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "framework/core/data_asset.h"

namespace Tarnwick {

// One asset as a bundle stores it.
struct StoredAsset {
    std::string name;
    std::string type;
    std::string data;  // JSON text
};

// Stored data -> asset, per type name. Readers fill `error` and return null on bad data.
class AssetTypes {
public:
    using Reader = std::function<std::shared_ptr<DataAsset>(const std::string& name,
                                                            const nlohmann::json& data, std::string& error)>;
    // Safe in static initialisers. A second reader for a type replaces the first.
    static void Register(const std::string& type, Reader reader);
    static bool Known(const std::string& type);
    static std::shared_ptr<DataAsset> Read(const std::string& type, const std::string& name,
                                           const nlohmann::json& data, std::string& error);
};

class AssetBundle {
public:
    static constexpr std::uint32_t kFormatVersion = 1;

    std::string name;  // the bundle's own name (its path in the manifest)
    std::vector<std::shared_ptr<DataAsset>> assets;

    // The asset of that name, or null.
    std::shared_ptr<DataAsset> LoadAsset(std::string_view assetName) const;
    template <class T>
    std::shared_ptr<T> LoadAsset(std::string_view assetName) const {
        return std::dynamic_pointer_cast<T>(LoadAsset(assetName));
    }
    const std::vector<std::shared_ptr<DataAsset>>& LoadAllAssets() const { return assets; }

    // The file bytes of a bundle.
    static std::string Encode(const std::string& bundleName, const std::vector<StoredAsset>& stored);
    // The bundle in `bytes`, or null with the reason in `error`.
    static std::shared_ptr<AssetBundle> Decode(std::string_view bytes, std::string& error);
};

// Whether `path` may name a bundle: relative, '/'-separated, no empty, "." or ".." parts, no
// backslash and no NUL. The reason goes to `why` when it may not.
bool IsSafeBundlePath(std::string_view path, std::string* why = nullptr);

class AssetBundleManifest : public DataAsset {
public:
    static constexpr const char* kAssetName = "AssetBundleManifest";
    // The platform folder: every URL and cache path starts with it, and the manifest bundle
    // itself is named after it (so no other bundle may be).
    static constexpr const char* kPlatformFolder = "Android";
    struct Entry {
        std::string name;
        std::vector<std::string> dependencies;  // direct ones, in load order
        std::uint64_t size = 0;                 // bytes of the bundle file
        std::string sha256;                     // of the whole file, lower-case hex
    };
    std::vector<Entry> bundles;  // in manifest order

    std::vector<std::string> GetAllAssetBundles() const;
    // Direct dependencies of a bundle (empty for an unknown one).
    std::vector<std::string> GetDirectDependencies(std::string_view bundle) const;
    const Entry* Find(std::string_view bundle) const;

    // The stored form, and its reading (every name checked, dependencies listed in the manifest).
    nlohmann::json ToJson() const;
    static std::shared_ptr<AssetBundleManifest> FromJson(const nlohmann::json& data, std::string& error);
};

}  // namespace Tarnwick
