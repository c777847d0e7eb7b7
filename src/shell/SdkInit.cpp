// Start-up: the options set at creation, the first-launch keys, the publisher's listeners and
// what the ready signal changes.
#include "shell/SdkInit.h"

#include "platform/application.h"
#include "platform/publisher.h"
#include "shell/ProgressBar.h"
#include "wallet/KeyRegistry.h"

void SdkInit::Awake() {
    if (instance && instance != this) {
        // The loading scene came back while the first start-up component lives on: the new bar
        // reports to the one that stays.
        if (progressBar) {
            instance->progressBar = progressBar.get();
            if (instance->initok) progressBar->SetGo();
        }
        Destroy(gameObject());
        return;
    }
    instance = this;
    Time::SetTargetFrameRate(120);
    DontDestroyOnLoad(gameObject());

    const bool iOS = Application::platform() == RuntimePlatform::IPhone;
    IfHaveSpecialMode = 1;
    GameOpt = iOS ? 1 : 0;
    GameOpt3 = iOS ? 6 : 5;
    GameOpt4 = 5;

    if (!Prefs::HasKey(keys::Level_map)) {
        Prefs::SetInt(keys::Level_map, 1);
        Prefs::SetInt(keys::real_level, 1);
    }

    Publisher::onLoaded.Add(this, [] {});
    Publisher::onReady.Add(this, [this] { OnSdkReady(); });
    Publisher::Initialize();
}

void SdkInit::Start() { IfHaveSpecialMode = 1; }

void SdkInit::OnDestroy() {
    if (instance == this) instance = nullptr;
}

void SdkInit::OnSdkReady() {
    if (progressBar) progressBar->SetGo();
    Publisher::ReportLevelStarted(Prefs::GetInt(keys::Level_map));
    GameOpt5 = Publisher::GetRemoteInt("GameOpt5", 0);
    initok = true;
    initMark = true;
}

void SdkInit::Reflect(TypeBuilder<SdkInit>& t) {
    t.Field("initok", &SdkInit::initok)
        .Field("initMark", &SdkInit::initMark)
        .Field("threeLevelNoPop", &SdkInit::threeLevelNoPop)
        .Field("IfHaveSpecialMode", &SdkInit::IfHaveSpecialMode)
        .Field("GameOpt", &SdkInit::GameOpt)
        .Field("GameOpt3", &SdkInit::GameOpt3)
        .Field("GameOpt4", &SdkInit::GameOpt4)
        .Field("GameOpt5", &SdkInit::GameOpt5);
}

REGISTER_TYPE(SdkInit);
