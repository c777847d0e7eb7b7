// The autoplay bot: a simulated player that drives the game as a person does. It taps the
// playfield in bursts with pauses (injected touches, only where the playfield is on top), looks
// at the screen now and then and does one thing per look: it presses the buttons the line shows
// (through the interface toolkit, only when a button is on screen, interactable and on top at
// its centre), answers the panels that pop up through the operations their buttons call, and
// watches or refuses videos on the ad stand-in. It lives on a persistent object, so it plays on
// across scene loads (level advances, the drum's reload).
//
// What it looks at is a list of habits (bot/Habits.h), asked in order at every look; the first
// that acts ends the look. A new feature of the game is one more habit.
//
// Time is real time (Time::unscaledTime): a player's thumb and patience do not speed up with the
// line. Its random numbers are its own (seeded from Options::seed), so it leaves the game's
// random stream as it would be.
#pragma once
#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "bot/Shopping.h"
#include "bot/Strategy.h"
#include "platform/engine.h"
#include "platform/event.h"

namespace bot {

class Habit;

// Something the bot did that costs money or a video, or an interstitial it sat through.
struct Action {
    enum class Kind { purchase, video, interstitial };
    Kind kind = Kind::purchase;
    std::string what;        // "seal", "merge" ... "level"; videos: "upgrade 3", "skill 2", "cash" ...
    std::int64_t price = 0;  // money paid (purchases)
    int level = 1;           // the line level it happened on
};

class Autoplay : public Component {
    COMPONENT(bot::Autoplay)
public:
    static inline Autoplay* instance = nullptr;

    // Starts the bot on a persistent object (a running bot stops first).
    static Autoplay* Begin(const Options& options);
    static void End();

    Options options;

    // What it did so far.
    int looks = 0;
    int purchases = 0;
    int videos = 0;         // rewarded videos it closed (offers taken, free upgrades, cash upgrades ...)
    int interstitials = 0;  // interstitials it closed (the game shows those on its own)
    int taps = 0;           // touches it made on the playfield
    int tapsLanded = 0;     // those the playfield heard
    std::string last;       // the last thing it did, for the console

    // Raised for every purchase and every video it asks for.
    Event<const Action&> acted;

    void Awake() override;
    void Update() override;
    void OnDestroy() override;

    // ---- what the habits use ----
    double Now() const;  // real seconds
    float Uniform(float lo, float hi);
    // A button pressed as a finger would: only when its object is on screen, the button is
    // interactable and the interface's topmost target at its centre is the button or inside it.
    bool Press(GameObject* button);
    static bool OnScreen(const GameObject* go);
    // An object of the interface by its path from "UIRoot" ("UIRoot/CountPanel/Card/Free"), found
    // from the root it keeps for the scene instead of searching every object; an inactive one may
    // come back (callers test OnScreen).
    GameObject* Ui(std::string_view path);
    // A panel that came up is answered after a player's reaction time: true once `panel` has
    // been on screen that long (the bot attends to one panel at a time).
    bool Noticed(const void* panel);
    // Whether the bot may ask for a video of its own accord now (ads on, the gap since its last
    // own video over), and the record of one asked for.
    bool MayAskVideo() const;
    void AskedVideo(const std::string& what, bool ownAccord);
    void Bought(Buy what, std::int64_t price, int level);
    // A side game that takes taps anywhere (the count-money game): for the next `seconds` the
    // thumb taps the middle of the screen at `rate` a second instead of the playfield.
    void TapAnywhere(double seconds, float rate);
    // Lifetime earnings per real second over the last half minute (0 until known).
    double IncomePerSecond() const { return incomePerSecond_; }

    static void Reflect(TypeBuilder<Autoplay>& t);

private:
    void Tap();
    bool TapPointFree(Vector2& at);
    void RunThumb(double now);
    void WatchAd(double now);
    void SampleIncome(double now);
    void HearDirector();

    std::vector<std::shared_ptr<Habit>> habits_;
    std::mt19937_64 rng_;
    double nextLook_ = 0;
    // The thumb: bursts and rests.
    bool bursting_ = false;
    double phaseEnds_ = 0, nextTap_ = 0;
    float rate_ = 3;
    int spot_ = 0;               // which of the candidate points it taps
    int unheard_ = 0;            // taps at that point the playfield did not hear
    Ref<GameObject> playfield_;  // what lies under the point when the playfield hears it
    Ref<GameObject> lastTapHit_;
    Ref<Component> heardDirector_;  // the director whose taps it listens to
    Ref<GameObject> uiRoot_;        // "UIRoot" of the scene the director belongs to
    const void* uiRootOf_ = nullptr;
    double anywhereUntil_ = -1;  // TapAnywhere
    float anywhereRate_ = 7;
    // Panels and ads.
    const void* seen_ = nullptr;
    double seenAt_ = 0;
    float reaction_ = 1;
    double adCloseAt_ = -1;
    std::string asked_;  // what the video on screen was asked for ("" when the game showed it)
    double lastOwnVideo_ = -1e9;
    // Income.
    struct Sample {
        double t;
        std::int64_t total;
    };
    std::vector<Sample> income_;
    double incomePerSecond_ = 0;
};

}  // namespace bot
