// The asset list: lookups, version records and the checked JSON form.
#include "framework/core/asset_list.h"

#include <limits>

#include <nlohmann/json.hpp>

#include "framework/core/asset_bundle.h"

namespace Tarnwick {

using json = nlohmann::json;

// Reads the member path, not the parameter: bundlePath has been moved from by then, and path is
// declared before variant, so it is already filled when VariantOf runs. Declaring variant above
// path in the struct would break this.
AssetBundleInformation::AssetBundleInformation(std::string bundlePath, std::uint32_t bundleVersion)
    : path(std::move(bundlePath)), variant(VariantOf(path)), version(bundleVersion) {}

std::string AssetBundleInformation::VariantOf(std::string_view path) {
    std::size_t slash = path.rfind('/');
    // Folders are cut off first so that a dot in a folder name does not count: "v1.2/units" gives
    // no variant, while "maps/forest.v2.patch" gives ".patch".
    std::string_view file = slash == std::string_view::npos ? path : path.substr(slash + 1);
    std::size_t dot = file.rfind('.');
    // A file name whose one dot comes first, such as ".hidden", counts as having no extension.
    if (dot == std::string_view::npos || dot == 0) return {};
    return std::string(file.substr(dot));
}

AssetList::AssetList(const AssetBundleManifest& manifest) {
    for (const auto& name : manifest.GetAllAssetBundles()) list.emplace_back(name, 0);
}

AssetBundleInformation AssetList::Find(std::string_view path) const {
    for (const auto& info : list)
        if (info.path == path) return info;
    return AssetBundleInformation(std::string(path), 0);
}

void AssetList::SetVersion(std::string_view path, std::uint32_t version) {
    for (auto& info : list)
        if (info.path == path) {
            // Leaves the entry's variant alone, including one that FromJson took from the
            // document.
            info.version = version;
            return;
        }
    list.emplace_back(std::string(path), version);
}

json AssetList::ToJson() const {
    // Starts as an array because a default json value is null: an empty list would then be written
    // as null, which FromJson refuses.
    json entries = json::array();
    for (const auto& info : list)
        entries.push_back({{"path", info.path}, {"variant", info.variant}, {"version", info.version}});
    return json{{"manifestVersion", manifestVersion}, {"list", std::move(entries)}};
}

namespace {
// The JSON parser stores whole numbers without a minus sign as unsigned, so -1, 1.5 and "3" fail
// the first test; 4294967296 passes it and fails the range test. On failure out keeps its old
// value.
bool ReadVersion(const json& j, std::uint32_t& out) {
    if (!j.is_number_unsigned()) return false;
    auto v = j.get<std::uint64_t>();
    if (v > std::numeric_limits<std::uint32_t>::max()) return false;
    out = static_cast<std::uint32_t>(v);
    return true;
}
}  // namespace

std::unique_ptr<AssetList> AssetList::FromJson(const json& document, std::string& error) {
    if (!document.is_object()) {
        error = "an asset list is a JSON object";
        return nullptr;
    }
    auto result = std::make_unique<AssetList>();
    if (document.contains("manifestVersion") &&
        !ReadVersion(document["manifestVersion"], result->manifestVersion)) {
        error = "\"manifestVersion\" must be a whole number from 0 to 4294967295";
        return nullptr;
    }
    // Both keys are optional: without them manifestVersion stays 0 and the list stays empty.
    if (!document.contains("list")) return result;
    if (!document["list"].is_array()) {
        error = "\"list\" must be a list";
        return nullptr;
    }
    // One bad entry refuses the whole document. Repeated paths are kept, and Find and SetVersion
    // then use the first.
    for (const json& e : document["list"]) {
        if (!e.is_object() || !e.contains("path") || !e["path"].is_string()) {
            error = "each entry needs a \"path\"";
            return nullptr;
        }
        AssetBundleInformation info;
        info.path = e["path"].get<std::string>();
        std::string why;
        if (!IsSafeBundlePath(info.path, &why)) {
            error = "path refused (" + why + "): " + info.path;
            return nullptr;
        }
        // The variant comes from the path unless the document gives one, which wins even when it
        // is empty. AssetManager compares this value with patchVariant to tell patches from
        // content.
        info.variant = AssetBundleInformation::VariantOf(info.path);
        if (e.contains("variant")) {
            if (!e["variant"].is_string()) {
                error = "\"variant\" must be text";
                return nullptr;
            }
            info.variant = e["variant"].get<std::string>();
        }
        if (e.contains("version") && !ReadVersion(e["version"], info.version)) {
            error = "\"version\" of " + info.path + " must be a whole number from 0 to 4294967295";
            return nullptr;
        }
        result->list.push_back(std::move(info));
    }
    return result;
}

}  // namespace Tarnwick
