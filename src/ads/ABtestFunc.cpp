// The start-up step of the boost and shop controls, and the shop's reveal.
#include "ads/ABtestFunc.h"

#include "shell/GameManager.h"
#include "shell/SdkInit.h"

namespace {

void SetText(const std::vector<Ref<Text>>& labels, std::size_t i, const char* text) {
    if (i < labels.size() && labels[i]) labels[i]->SetText(text);
}

// Opaque and clickable.
void Open(const Ref<CanvasGroup>& group) {
    if (!group) return;
    group->alpha = 1.0f;
    group->interactable = true;
    group->blocksRaycasts = true;
}

// Away while a side game runs (`away`), back afterwards if it was shown when it went.
void StepAside(GameObject* control, bool away, bool& wasShown) {
    if (!control) return;
    if (away) {
        wasShown = control->activeSelf();
        control->SetActive(false);
    } else if (wasShown) {
        control->SetActive(true);
        wasShown = false;
    }
}

}  // namespace

void ABtestFunc::Awake() {
    instance = this;
    sdkInit = SdkInit::instance;
}

void ABtestFunc::Start() {
    if (GameManager::instance)
        GameManager::instance->sideGameShown.Add(this, [this](bool shown) { SideGameShown(shown); });
}

void ABtestFunc::OnDestroy() {
    if (instance == this) instance = nullptr;
}

void ABtestFunc::Update() {
    if (initok || !sdkInit || !sdkInit->initok || startUpApplied.count() == 0) return;
    Apply();
}

void ABtestFunc::Apply() {
    initok = true;
    SetText(skillBtnsText, 0, "Auto Click");
    SetText(skillBtnsText, 1, "Income Booster");
    SetText(skillBtnsText, 2, "Turbo Mode");
    SetText(desText, 0, "Auto Click For\n30 SEC");
    SetText(desText, 1, "Speed Up Print For\n30 SEC");
    Open(missionBtn);
    Open(gemBtn);
    startUpApplied.Invoke();
}

void ABtestFunc::设置延迟显示商店相关() {
    Open(shopBtn);
    if (!addGemBtn_small) return;
    if (sideGameOn_)
        addGemWasShown_ = true;  // it comes with the line's interface
    else if (!addGemBtn_small->activeSelf())
        addGemBtn_small->SetActive(true);
}

// The shop button and the small add-gems button are away while a side game runs, back as they
// were (or as a reveal meanwhile left them) afterwards.
void ABtestFunc::SideGameShown(bool shown) {
    if (shown == sideGameOn_) return;
    sideGameOn_ = shown;
    StepAside(shopBtn ? shopBtn->gameObject() : nullptr, shown, shopWasShown_);
    StepAside(addGemBtn_small.get(), shown, addGemWasShown_);
}

void ABtestFunc::Reflect(TypeBuilder<ABtestFunc>& t) {
    t.Field("initok", &ABtestFunc::initok)
        .Field("skillBtnsText", &ABtestFunc::skillBtnsText)
        .Field("desText", &ABtestFunc::desText)
        .Method("设置延迟显示商店相关", &ABtestFunc::设置延迟显示商店相关);
}

REGISTER_TYPE(ABtestFunc);
