// Tarnwick::BundleCache: the versioned download cache of bundles under one folder. A bundle
// downloaded from <base>/<folder>/<path> at version v is kept as <root>/<folder>/<path>.v<v>;
// keeping a version drops the older ones of that path. Paths are checked first: one that would
// leave the cache is refused and nothing is written. Writes are atomic (platform/files.h), so a
// cut-off write never leaves a file that looks complete.
#pragma once
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace Tarnwick {

class BundleCache {
public:
    BundleCache() = default;
    explicit BundleCache(std::filesystem::path root) : root_(std::move(root)) {}

    const std::filesystem::path& root() const { return root_; }
    // The cache file of (folder/path, version); none (reason in `why`) for a refused path.
    std::optional<std::filesystem::path> FileFor(std::string_view folder, std::string_view path,
                                                 std::uint32_t version, std::string* why = nullptr) const;
    // The cached bytes, or none when missing, unreadable or longer than `maxBytes`.
    std::optional<std::string> Read(std::string_view folder, std::string_view path, std::uint32_t version,
                                    std::size_t maxBytes) const;
    // Keeps `bytes` as this version (and drops the other versions of the path).
    bool Write(std::string_view folder, std::string_view path, std::uint32_t version, std::string_view bytes,
               std::string& error) const;
    void Remove(std::string_view folder, std::string_view path, std::uint32_t version) const;
    // Empties the cache folder; false when something could not be removed.
    bool Clear() const;

private:
    std::filesystem::path root_;
};

// Reads a whole file of at most `maxBytes`; none when missing, unreadable or longer.
std::optional<std::string> ReadFileBytes(const std::filesystem::path& file, std::size_t maxBytes,
                                         std::string* why = nullptr);

}  // namespace Tarnwick
