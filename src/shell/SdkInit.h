// Start-up: the one component that starts the publisher SDK and keeps the game-wide start-up
// options. Created first in the loading scene, it survives every later scene load; every other
// subsystem reads it through `instance` (null when a level scene was started directly).
#pragma once
#include "platform/engine.h"

class ProgressBar;

class SdkInit : public Component {
    COMPONENT(SdkInit)
public:
    static inline SdkInit* instance = nullptr;
    // A level scene started without the loading scene boots through scene 0. Headless runs that
    // drive one level on its own (tests, benchmarks, scripts) keep the level while this is set.
    static inline bool headlessLevelsStandAlone = true;

    Ref<ProgressBar> progressBar;  // the loading bar of the loading scene
    bool initok = false;           // the publisher SDK has reported ready
    bool initMark = false;         // set when ready; consumed by the offline check
    bool threeLevelNoPop = false;  // level 3 reloaded in place: keep the cross-promotion hidden
    int IfHaveSpecialMode = 1;     // side modes allowed
    int GameOpt = 0;               // 1 on iOS
    int GameOpt3 = 5;              // 6 on iOS: the interstitial interval table
    int GameOpt4 = 5;              // the price model and gem offers in use
    int GameOpt5 = 0;              // remote option "GameOpt5"

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

    static void Reflect(TypeBuilder<SdkInit>& t);

private:
    void OnSdkReady();
};
