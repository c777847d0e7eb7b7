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
    if (addGemBtn_small && !addGemBtn_small->activeSelf()) addGemBtn_small->SetActive(true);
}

// Away while a side game runs, back as it was afterwards.
void ABtestFunc::SideGameShown(bool shown) {
    GameObject* shop = shopBtn ? shopBtn->gameObject() : nullptr;
    if (!shop) return;
    if (shown) {
        shopWasShown_ = shop->activeSelf();
        shop->SetActive(false);
    } else if (shopWasShown_) {
        shop->SetActive(true);
        shopWasShown_ = false;
    }
}

void ABtestFunc::Reflect(TypeBuilder<ABtestFunc>& t) {
    t.Field("initok", &ABtestFunc::initok)
        .Field("skillBtnsText", &ABtestFunc::skillBtnsText)
        .Field("desText", &ABtestFunc::desText)
        .Method("设置延迟显示商店相关", &ABtestFunc::设置延迟显示商店相关);
}

REGISTER_TYPE(ABtestFunc);
