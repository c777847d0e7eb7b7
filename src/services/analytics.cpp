// The analytics facade (events kept in memory) and its local stand-in, which appends one JSON
// line per event to analytics.jsonl in the data directory.
#include "platform/analytics.h"

#include <algorithm>
#include <fstream>

#include <nlohmann/json.hpp>

#include "platform/clock.h"
#include "platform/log.h"
#include "services/internal.h"

namespace {

// The data directory is read anew for each event, so the file opens on the first event that has a
// directory and follows a later change of it. While the directory is empty, nothing is written.
class LocalAnalytics final : public AnalyticsBackend {
public:
    void DesignEvent(const AnalyticsEvent& e) override {
        const std::string& dir = services::detail::Cur().dataDir;
        if (dir.empty()) return;
        if (!out_.is_open() || dir != openDir_) {
            // Closing a stream that is not open sets its failbit, as on the first event, so the
            // state is cleared before the new open.
            out_.close();
            out_.clear();
            openDir_ = dir;
            out_.open(dir + "/analytics.jsonl", std::ios::app | std::ios::binary);
            // A failed open leaves the stream closed, so the next event tries again; failed_ keeps
            // those retries from logging each time until Close() resets it.
            if (!out_) {
                if (!failed_) Log::Error("analytics: cannot open " + dir + "/analytics.jsonl");
                failed_ = true;
                return;
            }
        }
        // The value key is present even without a number: id "x" at time 5 gives
        // {"id":"x","time":5.0,"value":null}.
        nlohmann::json line = {{"time", e.time}, {"id", e.id}, {"value", nullptr}};
        if (e.value) line["value"] = *e.value;
        // Invalid UTF-8 in an id is replaced rather than thrown on.
        out_ << line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) << '\n';
        // Flushing per event hands the line to the system at once, so it outlives a crash of the
        // process.
        out_.flush();
    }

    void Close() {
        out_.close();
        out_.clear();
        openDir_.clear();
        failed_ = false;
    }

private:
    std::ofstream out_;
    std::string openDir_;
    bool failed_ = false;
};

constexpr std::size_t kMaxEventsInMemory = 10000;  // the newest, for tests and the console

struct AnalyticsState {
    std::unique_ptr<AnalyticsBackend> installed;
    LocalAnalytics local;
    std::vector<AnalyticsEvent> events;
};
AnalyticsState& S() {
    static AnalyticsState s;
    return s;
}

// The backend sees the event before it is moved into memory; after the move its id could be empty.
// The memory copy is kept whichever backend is in use.
void Send(std::string_view id, std::optional<double> value) {
    AnalyticsEvent e{UnbiasedClock::Now(), std::string(id), value};
    AnalyticsState& s = S();
    if (s.installed)
        s.installed->DesignEvent(e);
    else
        s.local.DesignEvent(e);
    services::detail::KeepNewest(s.events, std::move(e), kMaxEventsInMemory);
}

}  // namespace

void Analytics::DesignEvent(std::string_view id) { Send(id, std::nullopt); }
void Analytics::DesignEvent(std::string_view id, double value) { Send(id, value); }
const std::vector<AnalyticsEvent>& Analytics::Events() { return S().events; }
int Analytics::Count(std::string_view id) {
    return static_cast<int>(std::count_if(S().events.begin(), S().events.end(),
                                          [id](const AnalyticsEvent& e) { return e.id == id; }));
}
// The pointer leads into the events vector, so use it before the next event or clear, either of
// which can invalidate it.
const AnalyticsEvent* Analytics::Last() { return S().events.empty() ? nullptr : &S().events.back(); }
void Analytics::ClearMemory() { S().events.clear(); }
void Analytics::Install(std::unique_ptr<AnalyticsBackend> backend) { S().installed = std::move(backend); }

namespace services::detail {
void ResetAnalytics() {
    S().installed.reset();
    S().local.Close();  // reopened (appending) by the next event
    S().events.clear();
}
}  // namespace services::detail
