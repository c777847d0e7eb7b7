// Tarnwick::AssetList and Tarnwick::AssetBundleInformation: which version of each bundle a device
// holds (the file "AssetList.json" in the persistent-data folder) or a server offers (the same
// form): {"manifestVersion": N, "list": [{"path", "variant", "version"}]}.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

namespace Tarnwick {

class AssetBundleManifest;

struct AssetBundleInformation {
    std::string path;     // the bundle's name in the manifest, possibly with folders
    std::string variant;  // the extension of path with its dot (".patch"), or empty
    std::uint32_t version = 0;

    AssetBundleInformation() = default;
    AssetBundleInformation(std::string bundlePath, std::uint32_t bundleVersion);
    // The extension of the file name of `path`, leading dot included; empty without one.
    static std::string VariantOf(std::string_view path);
};

class AssetList {
public:
    static constexpr const char* kFileName = "AssetList.json";

    std::uint32_t manifestVersion = 0;
    std::vector<AssetBundleInformation> list;

    AssetList() = default;
    // One entry per bundle of the manifest, each at version 0.
    explicit AssetList(const AssetBundleManifest& manifest);

    // The first entry with exactly this path, else a new one (not added) at version 0.
    AssetBundleInformation Find(std::string_view path) const;
    // Sets the first matching entry's version, or appends an entry.
    void SetVersion(std::string_view path, std::uint32_t version);

    nlohmann::json ToJson() const;
    // The list in `document`, or null with the reason in `error`: versions must be whole numbers
    // from 0 to 4294967295 and every path a safe bundle path.
    static std::unique_ptr<AssetList> FromJson(const nlohmann::json& document, std::string& error);
};

}  // namespace Tarnwick
