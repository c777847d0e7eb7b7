// The download cache: checked paths, versioned files, atomic writes.
#include "framework/core/bundle_cache.h"

#include <fstream>
#include <system_error>

#include "framework/core/asset_bundle.h"
#include "platform/files.h"

namespace Tarnwick {

namespace fs = std::filesystem;

// The size is checked before the buffer is made, so an oversized file costs no memory; a file of
// exactly `maxBytes` still passes. An empty file gives an empty string, not none.
std::optional<std::string> ReadFileBytes(const fs::path& file, std::size_t maxBytes, std::string* why) {
    std::error_code ec;
    auto size = fs::file_size(file, ec);
    if (ec) {
        if (why) *why = "cannot read " + file.string() + ": " + ec.message();
        return std::nullopt;
    }
    if (size > maxBytes) {
        if (why) *why = file.string() + " is larger than " + std::to_string(maxBytes) + " bytes";
        return std::nullopt;
    }
    std::ifstream in(file, std::ios::binary);
    std::string bytes(static_cast<std::size_t>(size), '\0');
    // A file that shrank after its size was taken ends the read early, which fails the stream and
    // gives none instead of a zero-padded tail.
    if (!in || !in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()))) {
        if (why) *why = "cannot read " + file.string();
        return std::nullopt;
    }
    return bytes;
}

std::optional<fs::path> BundleCache::FileFor(std::string_view folder, std::string_view path,
                                             std::uint32_t version, std::string* why) const {
    if (root_.empty()) {
        if (why) *why = "no cache folder";
        return std::nullopt;
    }
    // Both parts are checked before the join, because joining an absolute path would replace
    // root_. Folder `Android`, path `ui/texts` and version 3 give root_/Android/ui/texts.v3.
    if (!IsSafeBundlePath(folder, why) || !IsSafeBundlePath(path, why)) return std::nullopt;
    return root_ / std::string(folder) / (std::string(path) + ".v" + std::to_string(version));
}

std::optional<std::string> BundleCache::Read(std::string_view folder, std::string_view path,
                                             std::uint32_t version, std::size_t maxBytes) const {
    auto file = FileFor(folder, path, version);
    if (!file) return std::nullopt;
    std::error_code ec;
    if (!fs::is_regular_file(*file, ec)) return std::nullopt;
    return ReadFileBytes(*file, maxBytes);
}

bool BundleCache::Write(std::string_view folder, std::string_view path, std::uint32_t version,
                        std::string_view bytes, std::string& error) const {
    std::string why;
    auto file = FileFor(folder, path, version, &why);
    if (!file) {
        error = "cache path refused (" + why + ")";
        return false;
    }
    std::error_code ec;
    fs::create_directories(file->parent_path(), ec);
    if (ec) {
        error = "cannot create " + file->parent_path().string() + ": " + ec.message();
        return false;
    }
    // The new file is in place before the others are removed, so a failed write returns with the
    // earlier versions untouched.
    if (!Files::WriteAtomic(file->string(), bytes, error)) return false;
    // Older versions of this path go.
    const std::string stem = fs::path(std::string(path)).filename().string() + ".v";
    const std::string keep = file->filename().string();
    for (const auto& entry : fs::directory_iterator(file->parent_path(), ec)) {
        std::string name = entry.path().filename().string();
        if (name == keep || name.rfind(stem, 0) != 0) continue;
        std::string rest = name.substr(stem.size());
        // Only an all-digit tail marks a version: keeping `texts.v3` removes `texts.v2` and also
        // `texts.v10`, but leaves `texts.v2.tmp`. A removal that fails does not fail the write.
        if (!rest.empty() && rest.find_first_not_of("0123456789") == std::string::npos)
            fs::remove(entry.path(), ec);
    }
    return true;
}

// A refused path or a missing file is silently nothing to do.
void BundleCache::Remove(std::string_view folder, std::string_view path, std::uint32_t version) const {
    if (auto file = FileFor(folder, path, version)) {
        std::error_code ec;
        fs::remove(*file, ec);
    }
}

bool BundleCache::Clear() const {
    // With a root set, the root folder itself goes too, and the next Write makes it again; one
    // that does not exist counts as cleared.
    if (root_.empty()) return true;
    std::error_code ec;
    fs::remove_all(root_, ec);
    return !ec;
}

}  // namespace Tarnwick
