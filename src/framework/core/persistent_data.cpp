// Preference forwarding and checked JSON file access for the framework.
#include "framework/core/persistent_data.h"

#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "platform/application.h"
#include "platform/files.h"
#include "platform/log.h"
#include "platform/prefs.h"

namespace Tarnwick {

// Passes typed preference calls straight to Prefs, and separately reads and writes JSON documents
// below the persistent-data folder. Both JSON calls put the relative name through ResolvePath
// first and stop with an error line if it gives nothing.
void PersistentData::SetInt(std::string_view key, int value) { Prefs::SetInt(key, value); }
int PersistentData::GetInt(std::string_view key, int defaultValue) {
    return Prefs::GetInt(key, defaultValue);
}
void PersistentData::SetFloat(std::string_view key, float value) { Prefs::SetFloat(key, value); }
float PersistentData::GetFloat(std::string_view key, float defaultValue) {
    return Prefs::GetFloat(key, defaultValue);
}
void PersistentData::SetString(std::string_view key, std::string_view value) { Prefs::SetString(key, value); }
std::string PersistentData::GetString(std::string_view key, std::string_view defaultValue) {
    return Prefs::GetString(key, defaultValue);
}
bool PersistentData::HasKey(std::string_view key) { return Prefs::HasKey(key); }
void PersistentData::DeleteKey(std::string_view key) { Prefs::DeleteKey(key); }
void PersistentData::DeleteAll() { Prefs::DeleteAll(); }
void PersistentData::Save() { Prefs::Save(); }

std::optional<std::filesystem::path> PersistentData::ResolvePath(std::string_view relative) {
    namespace fs = std::filesystem;
    const std::string& root = Application::persistentDataPath();
    if (root.empty() || relative.empty()) return std::nullopt;
    // A backslash separates folders on Windows but is an ordinary character on POSIX, and a NUL
    // would cut the name short in C file calls.
    if (relative.find('\0') != std::string_view::npos || relative.find('\\') != std::string_view::npos)
        return std::nullopt;
    fs::path rel{std::string(relative)};
    // Joining a rooted path with operator/ discards the left side, so "/x" would replace the root.
    // On Windows "C:x" has a root name without being absolute.
    if (rel.is_absolute() || rel.has_root_name() || rel.has_root_directory()) return std::nullopt;
    bool anyName = false;
    for (const auto& part : rel) {
        if (part == "..") return std::nullopt;
        // At least one real name is required; "." or "./" alone would resolve to the root folder
        // itself.
        if (!part.empty() && part != ".") anyName = true;
    }
    if (!anyName) return std::nullopt;
    // With root "/data", "saves/./slot.json" becomes "/data/saves/slot.json".
    return (fs::path(root) / rel).lexically_normal();
}

bool PersistentData::WriteJson(std::string_view relative, const nlohmann::json& document) {
    auto path = ResolvePath(relative);
    if (!path) {
        Log::Error("Refused persistent data path " + std::string(relative));
        return false;
    }
    std::error_code ec;
    // The error_code overload reports failure without throwing; the code is not examined, and the
    // result rests on the write below.
    std::filesystem::create_directories(path->parent_path(), ec);
    std::string why;
    if (!Files::WriteAtomic(path->string(), document.dump(2), why)) {
        Log::Error("Can't write persistent data file " + path->string() + " (" + why + ")");
        return false;
    }
    return true;
}

std::optional<nlohmann::json> PersistentData::ReadJson(std::string_view relative) {
    auto path = ResolvePath(relative);
    if (!path) {
        Log::Error("Refused persistent data path " + std::string(relative));
        return std::nullopt;
    }
    std::ifstream in(*path, std::ios::binary);
    // A file that cannot be opened gives none without an error line, unlike a refused path or a
    // parse failure.
    if (!in) return std::nullopt;
    std::stringstream text;
    text << in.rdbuf();
    // The false argument turns parse exceptions off, so malformed or empty text comes back as a
    // discarded value. A file holding just null is still a valid document.
    nlohmann::json document = nlohmann::json::parse(text.str(), nullptr, false);
    if (document.is_discarded()) {
        Log::Error("Can't parse persistent data file " + path->string());
        return std::nullopt;
    }
    return document;
}

}  // namespace Tarnwick
