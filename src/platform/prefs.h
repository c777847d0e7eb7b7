// The key-value preference store every subsystem keeps its state in.
// Reads come from memory; writes change memory at once and are committed together at the end of
// the frame (and on pause, quit and Save). Reading a key as the wrong type returns the default.
#pragma once
#include <functional>
#include <string>
#include <string_view>

class Prefs {
public:
    enum class Kind { Int, Float, String };

    static int GetInt(std::string_view key, int defaultValue = 0);
    static float GetFloat(std::string_view key, float defaultValue = 0.0f);
    static std::string GetString(std::string_view key, std::string_view defaultValue = {});
    // The stored text without a copy, valid until the next write or delete of the preferences.
    static std::string_view PeekString(std::string_view key, std::string_view defaultValue = {});
    static void SetInt(std::string_view key, int value);
    static void SetFloat(std::string_view key, float value);
    static void SetString(std::string_view key, std::string_view value);
    static bool HasKey(std::string_view key);
    static void DeleteKey(std::string_view key);
    static void DeleteAll();
    // Commits pending changes now.
    static void Save();

    // Every key with its kind and its value as text, in key order.
    static void ForEach(
        const std::function<void(const std::string& key, Kind kind, const std::string& text)>& visit);
};
