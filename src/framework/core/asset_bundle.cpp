// Bundle files: encoding, checked decoding, the asset type registry with the framework's own
// types (texts, keys, entities, data dictionaries, the manifest) and bundle path checks.
#include "framework/core/asset_bundle.h"

#include <cstring>
#include <map>

#include <nlohmann/json.hpp>

#include "framework/core/data_dictionary.h"
#include "framework/core/entity.h"
#include "framework/core/sha256.h"

namespace Tarnwick {

namespace {

using json = nlohmann::json;

// Encode writes a bundle as magic bytes, format version, body length, JSON body and SHA-256
// digest, and Decode checks all of these before it parses the body. Each asset entry then goes
// through AssetTypes::Read to the reader registered under its type name; kBuiltIns registers the
// framework's own readers during static initialization. A reader reports failure by returning null
// with a reason, and one failed asset fails the whole bundle. The manifest is an asset type as
// well, and its reader passes each bundle name through IsSafeBundlePath.
constexpr char kMagic[8] = {'M', 'L', 'B', 'U', 'N', 'D', 'L', 'E'};
// Magic, version and body length take 20 bytes, so the body starts at offset 20. Encode and Decode
// both depend on this layout.
constexpr std::size_t kHeader = 8 + 4 + 8;
// The size of a raw SHA-256 digest, not of its 64-digit hex form.
constexpr std::size_t kTrailer = 32;

// A function-local static, so types can be registered during static initialization before or after
// this file's own globals are set up.
std::map<std::string, AssetTypes::Reader>& Readers() {
    static std::map<std::string, AssetTypes::Reader> readers;
    return readers;
}

// Writes the lowest byte first whatever the machine's own byte order: 258 in four bytes becomes 02
// 01 00 00.
void PutLE(std::string& out, std::uint64_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xff));
}

// Does no bounds check; the caller must know that at + bytes lies within the input.
std::uint64_t GetLE(std::string_view in, std::size_t at, int bytes) {
    std::uint64_t v = 0;
    // The cast to unsigned char matters: a byte of 0x80 or more in a signed char would sign-extend
    // and set all the higher bits of the result.
    for (int i = 0; i < bytes; ++i) v |= std::uint64_t{static_cast<unsigned char>(in[at + i])} << (8 * i);
    return v;
}

bool ReadId(const json& data, int& id, std::string& error) {
    if (!data.is_object() || !data.contains("id") || !data["id"].is_number_integer()) {
        error = "needs an integer \"id\"";
        return false;
    }
    // Read as 64 bits so that 2147483648 is refused below and does not wrap to a negative id.
    auto v = data["id"].get<std::int64_t>();
    if (v < INT32_MIN || v > INT32_MAX) {
        error = "\"id\" out of range";
        return false;
    }
    id = static_cast<int>(v);
    return true;
}

// Values stored as [{"key", "type", "value"}]; the value is kept as JSON text for DynamicValue.
bool ReadValues(const json& data, std::vector<DynamicValueData>& out, std::string& error) {
    // A missing list is valid and adds nothing; one that is present must be well formed. After a
    // failure, out may already hold the earlier entries, so callers drop the asset.
    if (!data.contains("data")) return true;
    const json& list = data["data"];
    if (!list.is_array()) {
        error = "\"data\" must be a list";
        return false;
    }
    for (const json& e : list) {
        if (!e.is_object() || !e.contains("key") || !e["key"].is_string() || !e.contains("type") ||
            !e["type"].is_string() || !e.contains("value")) {
            error = "each \"data\" entry needs \"key\", \"type\" and \"value\"";
            return false;
        }
        // dump returns JSON text, so a string value keeps its quotes and a number does not.
        out.push_back({e["key"].get<std::string>(),
                       DynamicValue::FromStored(e["type"].get<std::string>(), e["value"].dump())});
    }
    return true;
}

// A debug flag of the wrong type is ignored, unlike the other optional fields, which make their
// asset fail.
void ReadKeyCommon(const json& data, Key& key) {
    if (data.contains("debug") && data["debug"].is_boolean()) key.debug = data["debug"].get<bool>();
}

// The lambda runs once as this constant is initialized; the constant itself is only there to
// trigger the registrations.
const bool kBuiltIns [[maybe_unused]] = [] {
    AssetTypes::Register(
        "Text",
        [](const std::string& name, const json& data, std::string& error) -> std::shared_ptr<DataAsset> {
            if (!data.is_string()) {
                error = "a Text asset holds a string";
                return nullptr;
            }
            return std::make_shared<TextAsset>(name, data.get<std::string>());
        });
    AssetTypes::Register(
        "Key",
        [](const std::string& name, const json& data, std::string& error) -> std::shared_ptr<DataAsset> {
            int id = 0;
            if (!ReadId(data, id, error)) return nullptr;
            auto key = std::make_shared<Key>(id, name);
            ReadKeyCommon(data, *key);
            return key;
        });
    AssetTypes::Register(
        "Entity",
        [](const std::string& name, const json& data, std::string& error) -> std::shared_ptr<DataAsset> {
            int id = 0;
            if (!ReadId(data, id, error)) return nullptr;
            auto entity = std::make_shared<Entity>(id, name);
            ReadKeyCommon(data, *entity);
            if (data.contains("description")) {
                if (!data["description"].is_string()) {
                    error = "\"description\" must be a string";
                    return nullptr;
                }
                entity->description = data["description"].get<std::string>();
            }
            if (data.contains("unlockedByDefault")) {
                if (!data["unlockedByDefault"].is_boolean()) {
                    error = "\"unlockedByDefault\" must be true or false";
                    return nullptr;
                }
                entity->unlockedByDefault = data["unlockedByDefault"].get<bool>();
            }
            if (!ReadValues(data, entity->data, error)) return nullptr;
            // OnLoaded comes after the fields and values are filled in, so it can work from the
            // complete entity.
            entity->OnLoaded();
            return entity;
        });
    AssetTypes::Register(
        "DataDictionary",
        [](const std::string& name, const json& data, std::string& error) -> std::shared_ptr<DataAsset> {
            int id = 0;
            if (!ReadId(data, id, error)) return nullptr;
            auto dict = std::make_shared<DataDictionary>(id, name);
            ReadKeyCommon(data, *dict);
            if (!ReadValues(data, dict->data, error)) return nullptr;
            dict->OnLoaded();
            return dict;
        });
    AssetTypes::Register(
        AssetBundleManifest::kAssetName,
        [](const std::string& name, const json& data, std::string& error) -> std::shared_ptr<DataAsset> {
            auto m = AssetBundleManifest::FromJson(data, error);
            // FromJson does not know the asset's name, so it is set here; LoadAsset finds assets
            // by that name.
            if (m) m->name = name;
            return m;
        });
    return true;
}();

}  // namespace

// ---- asset types -------------------------------------------------------------------------------

void AssetTypes::Register(const std::string& type, Reader reader) { Readers()[type] = std::move(reader); }

bool AssetTypes::Known(const std::string& type) { return Readers().count(type) != 0; }

std::shared_ptr<DataAsset> AssetTypes::Read(const std::string& type, const std::string& name,
                                            const json& data, std::string& error) {
    auto it = Readers().find(type);
    if (it == Readers().end()) {
        error = "unknown asset type " + type;
        return nullptr;
    }
    // The reader writes its reason to a separate string, so it can be wrapped with the asset's
    // name and type, and error stays untouched on success.
    std::string why;
    auto asset = it->second(name, data, why);
    if (!asset) error = "asset " + name + " (" + type + "): " + (why.empty() ? "unreadable" : why);
    return asset;
}

// ---- bundle files ------------------------------------------------------------------------------

std::shared_ptr<DataAsset> AssetBundle::LoadAsset(std::string_view assetName) const {
    // With duplicate names the first asset in file order is returned.
    for (const auto& a : assets)
        if (a && a->name == assetName) return a;
    return nullptr;
}

std::string AssetBundle::Encode(const std::string& bundleName, const std::vector<StoredAsset>& stored) {
    json list = json::array();
    // The data is JSON text and is parsed so that it nests as a value and not as an escaped
    // string. Text that is not valid JSON makes parse throw.
    for (const auto& a : stored)
        list.push_back({{"name", a.name}, {"type", a.type}, {"data", json::parse(a.data)}});
    std::string body = json{{"name", bundleName}, {"assets", std::move(list)}}.dump();
    std::string out(kMagic, sizeof kMagic);
    PutLE(out, kFormatVersion, 4);
    PutLE(out, body.size(), 8);
    out += body;
    // The digest covers the body alone; the header is checked field by field in Decode.
    Sha256::Digest digest = Sha256::Of(body);
    out.append(reinterpret_cast<const char*>(digest.data()), digest.size());
    return out;
}

std::shared_ptr<AssetBundle> AssetBundle::Decode(std::string_view bytes, std::string& error) {
    // A file needs at least 20 + 32 = 52 bytes. This must come first, as the reads at fixed
    // offsets and the size subtraction below rely on it.
    if (bytes.size() < kHeader + kTrailer || std::memcmp(bytes.data(), kMagic, sizeof kMagic) != 0) {
        error = "not a bundle file";
        return nullptr;
    }
    if (GetLE(bytes, 8, 4) != kFormatVersion) {
        error = "unsupported bundle format " + std::to_string(GetLE(bytes, 8, 4));
        return nullptr;
    }
    std::uint64_t bodyLength = GetLE(bytes, 12, 8);
    // A 100-byte file must state a body of 48. Subtracting from the real size cannot wrap after
    // the first check, whereas adding to a huge stated length could.
    if (bodyLength != bytes.size() - kHeader - kTrailer) {
        error =
            bodyLength > bytes.size() - kHeader - kTrailer ? "bundle file cut short" : "bundle file too long";
        return nullptr;
    }
    std::string_view body = bytes.substr(kHeader, bodyLength);
    Sha256::Digest digest = Sha256::Of(body);
    if (std::memcmp(digest.data(), bytes.data() + kHeader + bodyLength, kTrailer) != 0) {
        error = "bundle checksum mismatch";
        return nullptr;
    }
    // The last argument turns exceptions off, so malformed JSON comes back as a discarded value
    // and is reported through error.
    json doc = json::parse(body, nullptr, false);
    if (doc.is_discarded() || !doc.is_object() || !doc.contains("name") || !doc["name"].is_string() ||
        !doc.contains("assets") || !doc["assets"].is_array()) {
        error = "bundle contents unreadable";
        return nullptr;
    }
    auto bundle = std::make_shared<AssetBundle>();
    bundle->name = doc["name"].get<std::string>();
    for (const json& a : doc["assets"]) {
        if (!a.is_object() || !a.contains("name") || !a["name"].is_string() || !a.contains("type") ||
            !a["type"].is_string() || !a.contains("data")) {
            error = "bundle asset entry unreadable";
            return nullptr;
        }
        auto asset =
            AssetTypes::Read(a["type"].get<std::string>(), a["name"].get<std::string>(), a["data"], error);
        if (!asset) return nullptr;
        bundle->assets.push_back(std::move(asset));
    }
    return bundle;
}

// ---- paths -------------------------------------------------------------------------------------

bool IsSafeBundlePath(std::string_view path, std::string* why) {
    // The reason is optional: callers that only need the answer pass null for why.
    auto refuse = [&](const char* reason) {
        if (why) *why = reason;
        return false;
    };
    if (path.empty()) return refuse("empty path");
    if (path.find('\0') != std::string_view::npos) return refuse("NUL in path");
    if (path.find('\\') != std::string_view::npos) return refuse("backslash in path");
    if (path.front() == '/') return refuse("absolute path");
    std::size_t start = 0;
    // The loop also runs when start equals the size, which catches a trailing slash: in "a/b/"
    // start reaches 4, the part is empty and the path is refused. In "a/b" start ends at 4, past
    // the size of 3.
    while (start <= path.size()) {
        std::size_t end = path.find('/', start);
        if (end == std::string_view::npos) end = path.size();
        std::string_view part = path.substr(start, end - start);
        if (part.empty()) return refuse("empty path part");
        // Whole parts are compared, so "a/../b" is refused while a name such as "a..b" passes.
        if (part == "..") return refuse("\"..\" in path");
        if (part == ".") return refuse("\".\" in path");
        start = end + 1;
    }
    return true;
}

// ---- manifest ----------------------------------------------------------------------------------

std::vector<std::string> AssetBundleManifest::GetAllAssetBundles() const {
    std::vector<std::string> names;
    names.reserve(bundles.size());
    for (const auto& b : bundles) names.push_back(b.name);
    return names;
}

// The pointer refers into bundles and is invalid once that vector grows or is changed.
const AssetBundleManifest::Entry* AssetBundleManifest::Find(std::string_view bundle) const {
    for (const auto& b : bundles)
        if (b.name == bundle) return &b;
    return nullptr;
}

std::vector<std::string> AssetBundleManifest::GetDirectDependencies(std::string_view bundle) const {
    const Entry* e = Find(bundle);
    // An unknown bundle gives the same empty list as one without dependencies; use Find to tell
    // them apart.
    return e ? e->dependencies : std::vector<std::string>{};
}

// The keys must match those FromJson reads. Dependencies are written even when empty, though
// FromJson accepts an entry without them.
json AssetBundleManifest::ToJson() const {
    json list = json::array();
    for (const auto& b : bundles)
        list.push_back(
            {{"name", b.name}, {"dependencies", b.dependencies}, {"size", b.size}, {"sha256", b.sha256}});
    return json{{"bundles", std::move(list)}};
}

std::shared_ptr<AssetBundleManifest> AssetBundleManifest::FromJson(const json& data, std::string& error) {
    if (!data.is_object() || !data.contains("bundles") || !data["bundles"].is_array()) {
        error = "a manifest needs a \"bundles\" list";
        return nullptr;
    }
    auto m = std::make_shared<AssetBundleManifest>();
    for (const json& b : data["bundles"]) {
        // The unsigned test refuses negative and fractional sizes before the value is converted.
        if (!b.is_object() || !b.contains("name") || !b["name"].is_string() || !b.contains("size") ||
            !b["size"].is_number_unsigned() || !b.contains("sha256") || !b["sha256"].is_string()) {
            error = "each manifest entry needs \"name\", \"size\" and \"sha256\"";
            return nullptr;
        }
        Entry e;
        e.name = b["name"].get<std::string>();
        std::string why;
        if (!IsSafeBundlePath(e.name, &why)) {
            error = "bundle name refused (" + why + "): " + e.name;
            return nullptr;
        }
        if (e.name == kPlatformFolder) {
            error = std::string("a bundle may not be named ") + kPlatformFolder;
            return nullptr;
        }
        // Lookups stop at the first match, so a second entry with the same name could never be
        // reached.
        if (m->Find(e.name)) {
            error = "bundle listed twice: " + e.name;
            return nullptr;
        }
        e.size = b["size"].get<std::uint64_t>();
        e.sha256 = b["sha256"].get<std::string>();
        // A digest of 32 bytes is 64 hex digits; uppercase digits are refused, which leaves one
        // spelling per digest.
        if (e.sha256.size() != 64 || e.sha256.find_first_not_of("0123456789abcdef") != std::string::npos) {
            error = "bad checksum for " + e.name;
            return nullptr;
        }
        if (b.contains("dependencies")) {
            if (!b["dependencies"].is_array()) {
                error = "dependencies of " + e.name + " must be a list";
                return nullptr;
            }
            for (const json& d : b["dependencies"]) {
                if (!d.is_string()) {
                    error = "dependencies of " + e.name + " must be names";
                    return nullptr;
                }
                e.dependencies.push_back(d.get<std::string>());
            }
        }
        m->bundles.push_back(std::move(e));
    }
    // A second pass over the finished list, so a bundle may depend on one that is listed after it.
    for (const auto& e : m->bundles)
        for (const auto& d : e.dependencies)
            if (!m->Find(d)) {
                error = "bundle " + e.name + " depends on " + d + ", which the manifest does not list";
                return nullptr;
            }
    return m;
}

}  // namespace Tarnwick
