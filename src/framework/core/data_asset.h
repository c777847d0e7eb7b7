// Tarnwick::DataAsset: the base of the framework's data assets (keys, texts, manifests, popup
// descriptions), shared by pointer and found by type in the asset manager's lists; and
// Tarnwick::IPatchable, what a patch bundle applies.
#pragma once
#include <string>
#include <utility>

namespace Tarnwick {

class DataAsset {
public:
    DataAsset() = default;
    explicit DataAsset(std::string assetName) : name(std::move(assetName)) {}
    virtual ~DataAsset() = default;

    std::string name;  // the asset name
};

class IPatchable {
public:
    virtual ~IPatchable() = default;
    // True when the patch found its target and was applied.
    virtual bool ApplyPatch() = 0;
};

// A text held as an asset ("Text" in a bundle).
class TextAsset : public DataAsset {
public:
    TextAsset() = default;
    TextAsset(std::string assetName, std::string content)
        : DataAsset(std::move(assetName)), text(std::move(content)) {}
    std::string text;
};

}  // namespace Tarnwick
