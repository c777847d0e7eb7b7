// The local services' common ground: settings (services.json and the baseline), the reset
// between tests, the frame hooks that run the stand-ins and deliver their notifications on the
// main thread, and the overlay canvas their panels are built on.
#include <climits>
#include <cmath>
#include <deque>
#include <fstream>
#include <mutex>

#include <nlohmann/json.hpp>

#include "engine/runtime.h"
#include "platform/engine.h"
#include "platform/ui.h"
#include "services/internal.h"

namespace services {

namespace {

// What Reset() goes back to; only Configure() replaces it. Like the other accessors here it wraps
// a function-local static, built on first use, so static initializers in other files can call in
// at any point.
Config& BaselineRef() {
    static Config c;
    return c;
}

// ---- main-thread queue ----
std::mutex& QueueMutex() {
    static std::mutex m;
    return m;
}
// Touch the queue only with QueueMutex() held, since Post() may run on another thread.
std::deque<std::function<void()>>& Queue() {
    static std::deque<std::function<void()>> q;
    return q;
}

Ref<GameObject>& OverlayRef() {
    static Ref<GameObject> r;
    return r;
}

void RunFrame() {
    detail::TickPublisher();
    detail::TickAds();
    MainThread::Drain();
}

// The initializer runs for its side effect, registering the hooks during static initialization.
// Pause and quit save the clock because between them it writes its latest time only now and then,
// so a process ended later would lose the rest.
const bool kHooked [[maybe_unused]] = [] {
    engine::AddHook(engine::Phase::Input, RunFrame);
    engine::AddHook(engine::Phase::Reset, [] { Reset(); });
    engine::AddHook(engine::Phase::Pause, [] { SaveClock(); });
    engine::AddHook(engine::Phase::Quit, [] {
        SaveClock();
        detail::ShutdownHaptics();
    });
    return true;
}();

// Writes into c as it goes, so a bad key can leave earlier ones applied. ReadSettings() passes its
// working copy and drops it on failure.
bool ReadFill(const nlohmann::json& j, Config& c, std::string& why) {
    if (!j.is_object()) {
        why = "\"fill\" must be an object";
        return false;
    }
    for (const auto& [key, value] : j.items()) {
        if (!value.is_boolean()) {
            why = "\"fill\"." + key + " must be true or false";
            return false;
        }
        if (key == "rewarded")
            c.fillRewarded = value.get<bool>();
        else if (key == "interstitial")
            c.fillInterstitial = value.get<bool>();
        else if (key == "banner")
            c.fillBanner = value.get<bool>();
        else {
            why = "unknown key \"fill\"." + key;
            return false;
        }
    }
    return true;
}

// Only JSON integers pass: 4 is accepted, while 4.0, 5 and -1 are refused. The check comes before
// the cast, so out never holds a code outside 0 to 4.
bool ReadReviewError(const nlohmann::json& v, const std::string& key, ReviewErrorCode& out,
                     std::string& why) {
    if (!v.is_number_integer() || v.get<long long>() < 0 || v.get<long long>() > 4) {
        why = "\"review\"." + key + " must be an error code from 0 to 4";
        return false;
    }
    out = static_cast<ReviewErrorCode>(v.get<int>());
    return true;
}

// Zero is accepted either way; allowNegative decides about values below it. On failure out keeps
// what it had.
bool ReadSeconds(const nlohmann::json& v, const std::string& key, bool allowNegative, double& out,
                 std::string& why) {
    if (!v.is_number() || !std::isfinite(v.get<double>()) || (!allowNegative && v.get<double>() < 0)) {
        why = "\"" + key + "\" must be a number of seconds";
        return false;
    }
    out = v.get<double>();
    return true;
}

}  // namespace

// Reads the file over the settings already in into. It returns false with the reason in why for
// bad JSON, an unknown key or a bad value, and into is then untouched. A file that cannot be
// opened counts as success and changes nothing.
bool ReadSettings(const std::string& path, Config& into, std::string& why) {
    std::ifstream in(path);
    if (!in) return true;  // no file: the defaults
    // With exceptions turned off, a syntax error comes back as a discarded value, tested next.
    nlohmann::json j = nlohmann::json::parse(in, nullptr, false);
    if (j.is_discarded()) {
        why = "not valid JSON";
        return false;
    }
    if (!j.is_object()) {
        why = "the top level must be an object";
        return false;
    }
    // All changes go to a copy that replaces into only at the end, so a file with one bad key has
    // no effect at all. Keys the file leaves out keep their earlier values.
    Config c = into;
    for (const auto& [key, value] : j.items()) {
        if (key == "sdk_ready_delay") {
            if (!ReadSeconds(value, key, true, c.sdkReadyDelay, why)) return false;
        } else if (key == "rewarded_seconds") {
            if (!ReadSeconds(value, key, false, c.rewardedSeconds, why)) return false;
        } else if (key == "interstitial_seconds") {
            if (!ReadSeconds(value, key, false, c.interstitialSeconds, why)) return false;
        } else if (key == "remote") {
            if (!value.is_object()) {
                why = "\"remote\" must be an object";
                return false;
            }
            for (const auto& [name, v] : value.items()) {
                if (!v.is_number_integer() || v.get<long long>() < INT_MIN || v.get<long long>() > INT_MAX) {
                    why = "\"remote\"." + name + " must be an integer";
                    return false;
                }
                // Entries are merged by name: if into has a=1 and the file sets b=2, both remain.
                c.remote[name] = v.get<int>();
            }
        } else if (key == "fill") {
            if (!ReadFill(value, c, why)) return false;
        } else if (key == "review") {
            if (!value.is_object()) {
                why = "\"review\" must be an object";
                return false;
            }
            for (const auto& [name, v] : value.items()) {
                if (name == "request_error") {
                    if (!ReadReviewError(v, name, c.reviewRequestError, why)) return false;
                } else if (name == "launch_error") {
                    if (!ReadReviewError(v, name, c.reviewLaunchError, why)) return false;
                } else {
                    why = "unknown key \"review\"." + name;
                    return false;
                }
            }
        } else {
            why = "unknown key \"" + key + "\"";
            return false;
        }
    }
    into = std::move(c);
    return true;
}

// Only reads; Configure() puts the result into effect. A rejected file is logged and the defaults
// are returned, still with dataDir set, because ReadSettings() leaves c alone on failure.
Config LoadSettings(const std::string& dataDir) {
    Config c;
    c.dataDir = dataDir;
    if (dataDir.empty()) return c;
    std::string why, path = dataDir + "/services.json";
    if (!ReadSettings(path, c, why)) Log::Error("services: " + path + " ignored: " + why);
    return c;
}

// The baseline must be stored first, since Reset() copies it into the current settings.
void Configure(const Config& config) {
    BaselineRef() = config;
    Reset();
}

const Config& Baseline() { return BaselineRef(); }
const Config& Current() { return detail::Cur(); }

// Brings the services back to the baseline. Files in the data directory stay, so the clock and the
// analytics log pick them up again on next use.
void Reset() {
    (void)kHooked;
    // The settings go first so that the resets below, and anything they start, see the baseline
    // and not values changed since.
    detail::Cur() = BaselineRef();
    detail::ResetMainThread();
    detail::ResetPublisher();
    detail::ResetAds();
    detail::ResetAnalytics();
    detail::ResetReview();
    detail::ResetClock();
    detail::ResetHaptics();
    if (GameObject* o = OverlayRef().get()) Destroy(o);
    // Forgetting the old canvas makes the next Overlay() build a new one.
    OverlayRef() = nullptr;
}

// Changes the current settings only, so the next Reset() undoes it.
void SetRemote(const std::string& name, int value) { detail::Cur().remote[name] = value; }

namespace detail {

Config& Cur() {
    static Config c;
    return c;
}

// Queued handlers are dropped without being run, so none from before a reset fires after it.
void ResetMainThread() {
    std::lock_guard lock(QueueMutex());
    Queue().clear();
}

// Builds the canvas on first use and returns the same one until Reset() destroys it, so callers
// should ask again after a reset and not keep the pointer.
Transform* Overlay() {
    if (GameObject* o = OverlayRef().get()) return o->transform();
    Canvas* canvas = UI::CreateCanvas("ServicesOverlay", {720, 1280}, 0.5f, 30000);
    DontDestroyOnLoad(canvas->gameObject());
    OverlayRef() = canvas->gameObject();
    return canvas->transform();
}

// With a zero size delta and position the panel fills exactly the area between its anchors: {0, 0}
// to {1, 1} covers the whole parent.
RectTransform* Panel(const std::string& name, Transform* parent, Vector2 anchorMin, Vector2 anchorMax,
                     Color color, bool rounded) {
    Image* img =
        UI::CreateImage(name, parent, {}, color, rounded ? UI::RoundedSprite(Color::white(), 18) : nullptr);
    // Slicing keeps the corners of the rounded sprite at their own size while the middle
    // stretches.
    if (rounded) img->type = Image::Type::Sliced;
    auto* rt = img->rectTransform();
    rt->SetAnchors(anchorMin, anchorMax);
    rt->SetSizeDelta({0, 0});
    rt->SetAnchoredPosition({0, 0});
    return rt;
}

Text* Label(const std::string& name, Transform* parent, Vector2 anchorMin, Vector2 anchorMax,
            const std::string& text, int fontSize, Color color) {
    Text* t = UI::CreateText(name, parent, {}, text, fontSize, TextAnchor::MiddleCenter);
    auto* rt = t->rectTransform();
    rt->SetAnchors(anchorMin, anchorMax);
    rt->SetSizeDelta({0, 0});
    rt->SetAnchoredPosition({0, 0});
    t->color = color;
    // Otherwise the text would take the clicks meant for the button beneath it.
    t->raycastTarget = false;
    return t;
}

Button* PanelButton(const std::string& name, Transform* parent, Vector2 anchorMin, Vector2 anchorMax,
                    const std::string& label, Color color) {
    // The {10, 10} size is a placeholder, replaced by the anchors and zero size delta below. The
    // caption is left empty here because Label() adds it, stretched over the button.
    Button* b = UI::CreateButton(name, parent, {10, 10}, "", color);
    auto* rt = b->image()->rectTransform();
    rt->SetAnchors(anchorMin, anchorMax);
    rt->SetSizeDelta({0, 0});
    rt->SetAnchoredPosition({0, 0});
    if (!label.empty()) Label("Text", rt, {0, 0}, {1, 1}, label, 30, Color{0.12f, 0.12f, 0.14f, 1});
    return b;
}

}  // namespace detail
}  // namespace services

// ---- MainThread ----

void MainThread::Post(std::function<void()> fn) {
    // An empty function would throw when Drain() called it, so it is dropped here.
    if (!fn) return;
    std::lock_guard lock(services::QueueMutex());
    services::Queue().push_back(std::move(fn));
}

void MainThread::Drain() {
    // What is queued now; work queued by these handlers waits for the next drain, so a handler
    // that posts again cannot keep the frame from ending.
    {
        // The usual frame has nothing queued: return before making a batch (a deque allocates).
        std::lock_guard lock(services::QueueMutex());
        if (services::Queue().empty()) return;
    }
    std::deque<std::function<void()>> batch;
    {
        std::lock_guard lock(services::QueueMutex());
        // Swapping takes the whole queue in one short lock. Anything posted since the check above
        // simply joins this batch.
        batch.swap(services::Queue());
    }
    // The handlers run with the lock released, because the mutex is not recursive and a handler
    // calling Post() would deadlock. With A and B queued and A posting C, this drain runs A and B,
    // and the next runs C.
    for (auto& fn : batch) fn();
}

// Counts waiting work only; the batch Drain() is running has already left the queue.
std::size_t MainThread::Pending() {
    std::lock_guard lock(services::QueueMutex());
    return services::Queue().size();
}
