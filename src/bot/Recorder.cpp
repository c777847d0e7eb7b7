// Writing series.csv and events.csv.
#include "bot/Recorder.h"

#include <algorithm>
#include <filesystem>
#include <iomanip>

#include "line/DollorSpawnMove.h"
#include "platform/prefs.h"
#include "wallet/KeyRegistry.h"
#include "wallet/MissionCounters.h"
#include "wallet/SaveManager.h"

namespace bot {

namespace {

// Reads the leading digits of the stored text into 64 bits, so totals too large for an int still
// fit. Parsing stops at the first other character: "12.5" gives 12, and empty text or a leading
// minus gives 0.
std::int64_t Stored(std::string_view key) {
    const std::string text = Prefs::GetString(key);
    std::int64_t v = 0;
    for (char c : text) {
        if (c < '0' || c > '9') break;
        v = v * 10 + (c - '0');
    }
    return text.starts_with('-') ? 0 : v;
}

int LevelCount(std::string_view base, int level) { return Prefs::GetInt(keys::LevelKey(base, level)); }

}  // namespace

// The error code from creating the directory is not looked at, because a directory that can't be
// used shows up when the streams fail to open. The counter hook is added last, so a failed call
// leaves none behind.
bool Recorder::Open(const std::string& dir, std::string& why) {
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    series_.open(dir + "/series.csv", std::ios::trunc);
    events_.open(dir + "/events.csv", std::ios::trunc);
    if (!series_ || !events_) {
        why = "cannot write into " + dir;
        return false;
    }
    for (std::ofstream* f : {&series_, &events_}) *f << std::fixed << std::setprecision(2);
    series_ << kSeriesColumns << '\n';
    events_ << kEventColumns << '\n';
    // The callback holds `this`, so Close must remove it by videosId_ before the recorder goes
    // away.
    videosId_ = MissionCounters::added.Add([this](const std::string& kind, int value) {
        if (kind == "m_watchads") videos_ += value;
    });
    return true;
}

// The hook on the previous bot is removed first, so one recorder never notes the actions of two
// bots. Null just detaches; an actedId_ of 0 stands for no hook.
void Recorder::Attach(Autoplay* bot) {
    if (bot_ && actedId_) bot_->acted.Remove(actedId_);
    bot_ = bot;
    actedId_ = bot ? bot->acted.Add([this](const Action& a) {
        Note(Time::unscaledTime(), a.level,
             a.kind == Action::Kind::purchase ? "purchase"
             : a.kind == Action::Kind::video  ? "video"
                                              : "interstitial",
             a.what, a.price);
    })
                   : 0;
}

// Fields follow kEventColumns and are not quoted. `what` must hold no comma, since ReadRun keeps
// only event rows of exactly five cells.
void Recorder::Note(double now, int level, const char* event, const std::string& what, std::int64_t price) {
    events_ << now << ',' << level << ',' << event << ',' << what << ',' << price << '\n';
}

// level_ starts at 0, so the first poll notes the current level too. A seal that jumps from 2 to 4
// between polls gives one event, for 4.
void Recorder::Poll(double now) {
    const int level = Prefs::GetInt(keys::Level_map, 1);
    if (level != level_) {
        level_ = level;
        Note(now, level, "level", std::to_string(level), 0);
    }
    // highest_ has five slots, so levels 1 to 4 are followed and slot 0 stays unused.
    if (level >= 1 && level < static_cast<int>(highest_.size())) {
        const int seal = LevelCount(keys::MaxCashValue, level);
        int& best = highest_[static_cast<std::size_t>(level)];
        if (seal > best) {
            best = seal;
            Note(now, level, "seal", std::to_string(seal), 0);
        }
    }
}

void Recorder::Sample(double now, long rssKb) {
    const std::int64_t total = Stored(keys::MoneyTotal);
    // Lifetime earnings a minute ago (the oldest mark within the minute).
    marks_[static_cast<std::size_t>((markHead_ + markCount_) % static_cast<int>(marks_.size()))] = {now,
                                                                                                    total};
    // Once the ring is full, the new mark has overwritten the oldest one, so the head moves on
    // instead of the count growing.
    if (markCount_ < static_cast<int>(marks_.size()))
        ++markCount_;
    else
        markHead_ = (markHead_ + 1) % static_cast<int>(marks_.size());
    // Drops the head while the mark after it is still at least 60 s old. With marks at 0, 30, 60
    // and 90 and now at 90, the mark at 30 becomes the head.
    while (markCount_ > 1 &&
           now - marks_[static_cast<std::size_t>((markHead_ + 1) % static_cast<int>(marks_.size()))].t >=
               60.0) {
        markHead_ = (markHead_ + 1) % static_cast<int>(marks_.size());
        --markCount_;
    }
    const Mark& old = marks_[static_cast<std::size_t>(markHead_)];
    const double span = now - old.t;
    // Divides by the real span, which may be shorter or longer than a minute: 500 earned over 75 s
    // gives 400. The first sample has no span and gives 0.
    const double perMinute = span > 0 ? static_cast<double>(total - old.total) * 60.0 / span : 0.0;

    const int level = Prefs::GetInt(keys::Level_map, 1);
    // The order and number of fields must match kSeriesColumns, because ReadRun drops rows whose
    // width differs from the header.
    series_ << now << ',' << Stored(keys::Money) << ',' << total << ','
            << static_cast<std::int64_t>(perMinute) << ',' << level << ','
            << Prefs::GetInt(keys::real_level, 1) << ',' << std::max(0, LevelCount(keys::addone, level) - 1)
            << ',' << LevelCount(keys::mixtime, level) << ',' << LevelCount(keys::addspace, level) << ','
            << LevelCount(keys::mp_gao, level) << ',' << LevelCount(keys::addcash_time, level) << ','
            << LevelCount(keys::addCashLevel, level) << ',' << LevelCount(keys::MaxCashValue, level) << ','
            << videos_ << ',' << (bot_ ? bot_->purchases : 0) << ',' << (bot_ ? bot_->taps : 0) << ','
            << rssKb << '\n';
}

// Also run by the destructor, so the ids are cleared and a second call does nothing. The bot is
// touched only while it is still Autoplay::instance.
void Recorder::Close() {
    if (bot_ && actedId_ && Autoplay::instance == bot_) bot_->acted.Remove(actedId_);
    bot_ = nullptr;
    actedId_ = 0;
    if (videosId_) MissionCounters::added.Remove(videosId_);
    videosId_ = 0;
    if (series_.is_open()) series_.close();
    if (events_.is_open()) events_.close();
}

}  // namespace bot
