// The loading bar's stepwise load of the saved level and its activation rule.
#include "shell/ProgressBar.h"

#include "platform/application.h"
#include "wallet/KeyRegistry.h"

void ProgressBar::Start() { StartCoroutine(Loading()); }

int ProgressBar::SavedLevel() {
    // A key that holds an integer reads the same under any default.
    const int level = Prefs::GetInt(keys::Level_map, 0);
    const bool isInt = level == Prefs::GetInt(keys::Level_map, 1);
    if (isInt && SceneManager::Exists("Level_" + std::to_string(level))) return level;
    // Every line component derives its keys from "Level_map": it must name the level loaded.
    Log::Error("ProgressBar: \"Level_map\" (" +
               (isInt ? std::to_string(level) : std::string("not an integer")) +
               ") names no level scene; loading Level_1");
    Prefs::SetInt(keys::Level_map, 1);
    return 1;
}

void ProgressBar::ShowPercent(int percent) {
    shown_ = percent;
    if (_progress) _progress->fillAmount = static_cast<float>(percent) / 100.0f;
}

Co ProgressBar::Loading() {
    co_await WaitForSeconds(0.2f);
    levelStr = "Level_" + std::to_string(SavedLevel());
    op = SceneManager::LoadSceneAsync(levelStr);
    if (!op) co_return;  // not registered (logged by the loader)
    op->allowSceneActivation = false;
    while (op->progress < 0.9f) {
        int target = static_cast<int>(op->progress * 100.0f);
        while (shown_ < target) {
            ShowPercent(shown_ + 1);
            co_await EndOfFrame();
        }
        co_await NextFrame();
    }
    while (shown_ < 100) {
        ShowPercent(shown_ + 1);
        co_await EndOfFrame();
    }
    cangogo = true;
}

void ProgressBar::Update() {
    if (!cangogo || !op) return;
    if (gogo) {
        gogo = false;
        cangogo = false;
        op->allowSceneActivation = true;
        return;
    }
    timeee += Time::deltaTime();
    if (timeee >= (Application::isMobilePlatform() ? 1.0f : 0.5f)) {
        cangogo = false;
        op->allowSceneActivation = true;
    }
}

void ProgressBar::Reflect(TypeBuilder<ProgressBar>& t) {
    t.Field("timeee", &ProgressBar::timeee)
        .Field("gogo", &ProgressBar::gogo)
        .Field("cangogo", &ProgressBar::cangogo)
        .Field("levelStr", &ProgressBar::levelStr)
        .Property("percent", [](ProgressBar* p) { return p->shown_; })
        .Method("SetGo", &ProgressBar::SetGo);
}

REGISTER_TYPE(ProgressBar);
