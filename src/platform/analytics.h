// The analytics service: design events with a string id and an optional value.
// Game code calls Analytics::DesignEvent; the facade keeps the newest 10000 events in memory
// (Events, Count, Last: for tests and the console) and hands each to the installed backend. The local stand-in
// appends each event as one JSON line {"time": unix seconds, "id": ..., "value": number|null} to
// analytics.jsonl in the data directory (flushed per line; no file without a data directory).
#pragma once
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct AnalyticsEvent {
    double time = 0;  // seconds since 1970-01-01 UTC, from the unbiased clock
    std::string id;
    std::optional<double> value;
};

class AnalyticsBackend {
public:
    virtual ~AnalyticsBackend() = default;
    virtual void DesignEvent(const AnalyticsEvent& event) = 0;
};

class Analytics {
public:
    static void DesignEvent(std::string_view id);
    static void DesignEvent(std::string_view id, double value);

    // Events since start or ClearMemory (the engine's reset clears them), oldest first; past 10000
    // the oldest quarter is dropped at once (the backend has had them all).
    static const std::vector<AnalyticsEvent>& Events();
    static int Count(std::string_view id);
    static const AnalyticsEvent* Last();  // null when none
    static void ClearMemory();

    // Replaces the backend (a test fake); null puts the local stand-in back (also on reset).
    static void Install(std::unique_ptr<AnalyticsBackend> backend);
};
