// The packer: reads bundle folders, checks them whole, then writes the bundles and the manifest.
#include "framework/core/bundle_packer.h"

#include <algorithm>
#include <fstream>
#include <map>
#include <sstream>

#include <nlohmann/json.hpp>

#include "framework/core/asset_bundle.h"
#include "framework/core/bundle_cache.h"
#include "framework/core/sha256.h"

namespace Tarnwick {

namespace fs = std::filesystem;
using json = nlohmann::json;

namespace {

// Limit for each source file read, bundle.json included: 16 MiB, or 16777216 bytes.
constexpr std::size_t kMaxSourceFile = std::size_t{16} << 20;

// One bundle being packed. Pack fills `path` (the bundle name) and `dir` (where it lies on disk);
// ReadFolder adds the rest.
struct Folder {
    std::string path;
    fs::path dir;
    std::vector<std::string> dependencies;
    std::vector<StoredAsset> assets;
};

bool ReadJsonFile(const fs::path& file, json& out, std::string& error) {
    auto text = ReadFileBytes(file, kMaxSourceFile, &error);
    if (!text) return false;
    // With exceptions turned off, a syntax error comes back as a discarded value, which the next
    // check turns into an error message.
    out = json::parse(*text, nullptr, false);
    if (out.is_discarded()) {
        error = file.string() + " is not JSON";
        return false;
    }
    return true;
}

// Needs `path` and `dir` set and the two lists empty, since it appends to them. The first bad file
// ends the read, and Pack then gives up the whole run.
bool ReadFolder(Folder& f, std::string& error) {
    json meta;
    if (!ReadJsonFile(f.dir / "bundle.json", meta, error)) return false;
    if (!meta.is_object()) {
        error = (f.dir / "bundle.json").string() + " must hold an object";
        return false;
    }
    // A bundle.json without the key means no dependencies. Only the element type is checked here;
    // the names are judged in Pack, once all bundles are known.
    if (meta.contains("dependencies")) {
        if (!meta["dependencies"].is_array()) {
            error = f.path + ": \"dependencies\" must be a list";
            return false;
        }
        for (const json& d : meta["dependencies"]) {
            if (!d.is_string()) {
                error = f.path + ": dependencies are bundle names";
                return false;
            }
            f.dependencies.push_back(d.get<std::string>());
        }
    }
    std::vector<fs::path> files;
    // Only files directly in the folder are taken; subfolders are not searched for assets.
    for (const auto& entry : fs::directory_iterator(f.dir))
        if (entry.is_regular_file() && entry.path().filename() != "bundle.json")
            files.push_back(entry.path());
    // Directory order is unspecified, so sorting gives the assets a fixed order in the encoded
    // bundle, whose checksum depends on its bytes.
    std::sort(files.begin(), files.end());
    for (const fs::path& file : files) {
        StoredAsset a;
        // The stem drops the extension, so `help.json` and `help.txt` would both become `help`;
        // the loop below refuses the second.
        a.name = file.stem().string();
        for (const auto& other : f.assets)
            if (other.name == a.name) {
                error = f.path + ": two assets named " + a.name;
                return false;
            }
        if (file.extension() == ".txt") {
            auto text = ReadFileBytes(file, kMaxSourceFile, &error);
            if (!text) return false;
            a.type = "Text";
            try {
                // The text is stored as a JSON string, quotes and escapes included. dump() throws
                // on invalid UTF-8, so this line is also the encoding check.
                a.data = json(*text).dump();
            } catch (const json::exception&) {
                error = file.string() + " is not UTF-8 text";
                return false;
            }
        } else if (file.extension() == ".json") {
            json doc;
            if (!ReadJsonFile(file, doc, error)) return false;
            if (!doc.is_object() || !doc.contains("type") || !doc["type"].is_string() ||
                !doc.contains("data")) {
                error = file.string() + ": an asset file holds {\"type\", \"data\"}";
                return false;
            }
            a.type = doc["type"].get<std::string>();
            a.data = doc["data"].dump();
            std::string why;
            // A trial read: the asset made here is thrown away, and only whether the type's reader
            // accepts the data counts.
            if (!AssetTypes::Read(a.type, a.name, doc["data"], why)) {
                error = file.string() + ": " + why;
                return false;
            }
        } else {
            // A stray file of another kind stops the packing instead of being left out unnoticed.
            error = file.string() + ": only .json and .txt assets are packed";
            return false;
        }
        f.assets.push_back(std::move(a));
    }
    return true;
}

// Replaces an existing file. The error code of create_directories is not looked at, because
// without the folder the open fails and the stream check reports it.
bool WriteFile(const fs::path& file, const std::string& bytes, std::string& error) {
    std::error_code ec;
    fs::create_directories(file.parent_path(), ec);
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) {
        error = "cannot write " + file.string();
        return false;
    }
    return true;
}

}  // namespace

// Works in stages: find the folders, read and encode them in memory, check the manifest, then
// write. `folders`, `files` and `manifest.bundles` run in parallel, so index i means the same
// bundle in each.
bool BundlePacker::Pack(const fs::path& source, const fs::path& output, std::vector<Written>& written,
                        std::string& error) {
    std::error_code ec;
    if (!fs::is_directory(source, ec)) {
        error = "no source folder " + source.string();
        return false;
    }
    std::vector<Folder> folders;
    for (auto it = fs::recursive_directory_iterator(source, ec);
         !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
        if (!it->is_regular_file() || it->path().filename() != "bundle.json") continue;
        Folder f;
        f.dir = it->path().parent_path();
        // The generic form uses forward slashes on every platform, as bundle names and the nesting
        // check below need.
        f.path = fs::relative(f.dir, source).generic_string();
        folders.push_back(std::move(f));
    }
    if (ec) {
        error = "cannot read " + source.string() + ": " + ec.message();
        return false;
    }
    std::sort(folders.begin(), folders.end(),
              [](const Folder& a, const Folder& b) { return a.path < b.path; });
    // Bundle `ui` becomes a file in the output, so `ui/texts` could not have a folder `ui` beside
    // it. The added slash lets `ui2` pass. Sorting puts the outer folder first, but not always
    // next to the inner one (`ui`, `ui-x`, `ui/texts`), hence the comparison with all earlier
    // folders.
    for (std::size_t i = 1; i < folders.size(); ++i)
        for (std::size_t j = 0; j < i; ++j)
            if (folders[i].path.rfind(folders[j].path + "/", 0) == 0) {
                error = "bundle folder " + folders[i].path + " lies inside bundle " + folders[j].path;
                return false;
            }

    AssetBundleManifest manifest;
    std::vector<std::string> files;
    for (Folder& f : folders) {
        std::string why;
        // The platform folder's name is reserved: the manifest bundle is written to that path. In
        // that case `why` stays empty and the message has no bracketed reason.
        if (!IsSafeBundlePath(f.path, &why) || f.path == AssetBundleManifest::kPlatformFolder) {
            error = "bundle folder " + f.path + " cannot be a bundle name" +
                    (why.empty() ? "" : " (" + why + ")");
            return false;
        }
        if (!ReadFolder(f, error)) return false;
        std::string bytes = AssetBundle::Encode(f.path, f.assets);
        // Size and checksum are taken from the encoded bytes, exactly those written later, because
        // the game compares its downloads with them.
        manifest.bundles.push_back({f.path, f.dependencies, bytes.size(), Sha256::HexOf(bytes)});
        files.push_back(std::move(bytes));
    }
    // The manifest reader checks names, duplicates and dependencies the same way the game does.
    std::string why;
    if (!AssetBundleManifest::FromJson(manifest.ToJson(), why)) {
        error = "manifest refused: " + why;
        return false;
    }
    for (const auto& b : manifest.bundles)
        for (const auto& d : b.dependencies)
            if (d == b.name) {
                error = "bundle " + b.name + " depends on itself";
                return false;
            }

    // Output starts here. If a write fails, `written` lists the files finished before it.
    written.clear();
    for (std::size_t i = 0; i < folders.size(); ++i) {
        if (!WriteFile(output / folders[i].path, files[i], error)) return false;
        written.push_back({folders[i].path, files[i].size(), manifest.bundles[i].sha256});
    }
    // The manifest travels as the single asset of a bundle of its own, under the same name as its
    // type.
    StoredAsset m{AssetBundleManifest::kAssetName, AssetBundleManifest::kAssetName, manifest.ToJson().dump()};
    std::string bytes = AssetBundle::Encode(AssetBundleManifest::kPlatformFolder, {m});
    // Written after the bundles it lists, so a failed bundle write returns before the manifest is
    // touched. Its own size and checksum appear only in `written`.
    if (!WriteFile(output / AssetBundleManifest::kPlatformFolder, bytes, error)) return false;
    written.push_back({AssetBundleManifest::kPlatformFolder, bytes.size(), Sha256::HexOf(bytes)});
    return true;
}

}  // namespace Tarnwick
