// Tarnwick::PersistentData: the framework's thin facade over the preference store, plus JSON
// files kept in the application's persistent-data folder (paths checked to stay inside it).
#pragma once
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

namespace Tarnwick {

class PersistentData {
public:
    static void SetInt(std::string_view key, int value);
    static int GetInt(std::string_view key, int defaultValue = 0);
    static void SetFloat(std::string_view key, float value);
    static float GetFloat(std::string_view key, float defaultValue = 0.0f);
    static void SetString(std::string_view key, std::string_view value);
    static std::string GetString(std::string_view key, std::string_view defaultValue = {});
    static bool HasKey(std::string_view key);
    static void DeleteKey(std::string_view key);
    static void DeleteAll();
    static void Save();

    // `relative` resolved inside persistentDataPath(); none for an empty, absolute or escaping
    // path (any ".." part), or when no folder is set.
    static std::optional<std::filesystem::path> ResolvePath(std::string_view relative);
    // Writes the document as text; false (and an error line) when the path is refused or the
    // file cannot be written.
    static bool WriteJson(std::string_view relative, const nlohmann::json& document);
    // Reads a document; none when the path is refused, the file is missing or it does not parse.
    static std::optional<nlohmann::json> ReadJson(std::string_view relative);
};

}  // namespace Tarnwick
