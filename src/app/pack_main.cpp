// mintline-pack: packs the bundle folders under assets/bundles-src into assets/bundles (or the
// folders given) and prints each file written with its length and checksum.
#include <iostream>

#include "framework/core/bundle_packer.h"

int main(int argc, char** argv) {
    if (argc > 3 || (argc > 1 && (std::string(argv[1]) == "--help" || std::string(argv[1]) == "-h"))) {
        std::cout << "usage: mintline-pack [SOURCE [OUTPUT]]\n"
                     "  packs every folder holding a bundle.json under SOURCE (default "
                  << MINTLINE_ASSET_DIR << "/bundles-src) into OUTPUT (default " << MINTLINE_ASSET_DIR
                  << "/bundles), with the manifest \"Android\"\n";
        return argc > 3 ? 2 : 0;
    }
    std::filesystem::path source = argc > 1 ? argv[1] : MINTLINE_ASSET_DIR "/bundles-src";
    std::filesystem::path output = argc > 2 ? argv[2] : MINTLINE_ASSET_DIR "/bundles";
    std::vector<Tarnwick::BundlePacker::Written> written;
    std::string error;
    if (!Tarnwick::BundlePacker::Pack(source, output, written, error)) {
        std::cerr << "mintline-pack: " << error << "\n";
        return 1;
    }
    for (const auto& w : written)
        std::cout << (output / w.path).string() << "  " << w.size << " bytes  sha256 " << w.sha256 << "\n";
    return 0;
}
