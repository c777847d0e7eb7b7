// Tarnwick::BundlePacker: writes a set of bundles and its manifest from folders. Every folder
// under the source that holds a "bundle.json" is one bundle, named by its path below the source
// ("popups", "ui/texts", "keys.patch"); bundle.json may list {"dependencies": [...]}. Each other
// file of the folder is one asset named after the file without its extension: NAME.json holds
// {"type": T, "data": ...} for a registered asset type, NAME.txt a Text asset. The output gets one
// file per bundle at its path and the manifest bundle "Android". Everything is checked before
// anything is written: bundle paths, dependencies, asset names and every asset's data.
#pragma once
#include <filesystem>
#include <string>
#include <vector>

namespace Tarnwick {

class BundlePacker {
public:
    struct Written {
        std::string path;
        std::size_t size = 0;
        std::string sha256;
    };
    // False with the reason in `error` (and nothing written) when the source is bad.
    static bool Pack(const std::filesystem::path& source, const std::filesystem::path& output,
                     std::vector<Written>& written, std::string& error);
};

}  // namespace Tarnwick
