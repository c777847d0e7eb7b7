// The simulator's record of one run, written as it goes (nothing grows in memory):
//   series.csv  one row per sample: time, money, lifetime earnings, income per minute, level,
//               each upgrade count of the current level, its highest seal, videos, purchases,
//               taps, resident memory
//   events.csv  one row per thing that happened: a purchase, video or interstitial, a level
//               reached, a new highest seal on a level
// Time is real seconds of play. The bot's actions come through Autoplay::acted, videos watched
// through the mission counter "m_watchads", the rest is read from the preference store.
#pragma once
#include <array>
#include <cstdint>
#include <fstream>
#include <string>

#include "bot/Autoplay.h"

namespace bot {

// The columns of series.csv, in order.
inline constexpr const char* kSeriesColumns =
    "time_s,money,lifetime,income_per_min,level,real_level,seals,merges,space,thickness,income_ups,"
    "cash_level,highest_seal,videos,purchases,taps,rss_kb";
inline constexpr const char* kEventColumns = "time_s,level,event,what,price";

class Recorder {
public:
    Recorder() = default;
    Recorder(const Recorder&) = delete;
    Recorder& operator=(const Recorder&) = delete;
    ~Recorder() { Close(); }

    // Creates `dir` and the two files in it; false with the reason.
    bool Open(const std::string& dir, std::string& why);
    // Hears the bot's purchases and videos (the bot must outlive the recorder or End first).
    void Attach(Autoplay* bot);
    // One row of series.csv at real time `now`; `rssKb` the process's resident memory (0: unknown).
    void Sample(double now, long rssKb = 0);
    // Levels reached and new highest seals since the last poll, as events.
    void Poll(double now);
    void Close();

    int videos() const { return videos_; }

private:
    void Note(double now, int level, const char* event, const std::string& what, std::int64_t price);

    std::ofstream series_, events_;
    Autoplay* bot_ = nullptr;
    int actedId_ = 0, videosId_ = 0;
    int videos_ = 0;
    int level_ = 0;
    std::array<int, 5> highest_{};  // the highest seal seen on each level
    // Lifetime earnings over the last minute, for income per minute.
    struct Mark {
        double t;
        std::int64_t total;
    };
    std::array<Mark, 64> marks_{};
    int markHead_ = 0, markCount_ = 0;
};

}  // namespace bot
