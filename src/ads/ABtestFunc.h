// The start-up step of the boost and shop controls. Once the publisher SDK is ready and the
// printing line is there (it listens to `startUpApplied`), it names the three boost offers,
// writes the descriptions of auto click and turbo, shows the mission and gem buttons, and tells
// the line (which then runs its boosts 30 s and refreshes its buttons). The line reveals the shop
// button and the small add-gems button once the player has progressed (设置延迟显示商店相关),
// and both step aside while a side game is on screen. One per level scene, reached
// through `instance`.
#pragma once
#include <vector>

#include "platform/engine.h"
#include "platform/event.h"
#include "platform/ui.h"

class SdkInit;

class ABtestFunc : public Component {
    COMPONENT(ABtestFunc)
public:
    static inline ABtestFunc* instance = nullptr;
    static constexpr float kSkillTime = 30.0f;  // seconds a boost skill runs

    Ref<SdkInit> sdkInit;
    std::vector<Ref<Text>> skillBtnsText;  // the three boost offers' names
    std::vector<Ref<Text>> desText;        // what auto click (0) and turbo (1) do
    bool initok = false;                   // the step has run
    Ref<CanvasGroup> missionBtn, gemBtn, shopBtn;
    Ref<GameObject> addGemBtn_small;

    // The step ran: the line sets its boost time to kSkillTime and refreshes all its buttons.
    // The step waits until the line listens.
    Event<> startUpApplied;

    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;

    void 设置延迟显示商店相关();

    static void Reflect(TypeBuilder<ABtestFunc>& t);

private:
    void Apply();
    void SideGameShown(bool shown);

    bool sideGameOn_ = false;      // a side game is on screen
    bool shopWasShown_ = false;    // the shop button was active when a side game came
    bool addGemWasShown_ = false;  // the add-gems button was, or was revealed during it
};
