// What the interstitial and banner cadence of UpBtnsAdManager keeps besides the manager's own
// timer fields, and its rules that need no scene: the interval table and the play-time event.
//
// The cadence hears about the player's whereabouts from above: the room that takes the player
// off the line implements TopRoomPresence (found in the scene at start), and the director's
// flags say when a side game is on screen.
#pragma once
#include <string>

#include "platform/object.h"

// Implemented above advertising by the top room the player can walk in.
class TopRoomPresence {
public:
    virtual ~TopRoomPresence() = default;
    virtual bool InTopRoom() const = 0;
};

struct InterstitialCadence {
    static constexpr float kNoTouchSeconds = 20.0f;   // the untouched line asks this often
    static constexpr float kSideGameSeconds = 30.0f;  // the cup challenge's allowance
    static constexpr float kBannerDelay = 3.0f;       // after the SDK is ready, at later starts

    Ref<TopRoomPresence> topRoom;  // null: there is none

    // Seconds between interstitials in the main mode for whole minutes played in this run:
    // GameOpt3 6 (iOS) 60 / 45 / 30 from 0 / 5 / 10 minutes on, other values 120; without the
    // start-up component 90 / 60 / 50.
    static float IntervalSeconds(bool haveStartUp, int gameOpt3, int minutesPlayed);
    // The event for `periods` half minutes played: "PlayTime:" + periods x 0.5 as "#.#" + "mins"
    // (PlayTime:.5mins, PlayTime:1mins, PlayTime:1.5mins ...).
    static std::string PlayTimeEvent(int periods);
};
