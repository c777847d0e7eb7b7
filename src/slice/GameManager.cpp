#include "slice/GameManager.h"

namespace Carvelon {

using TemplateKit::Events;

void GameManager::Awake() {
    instance = this;
    Subscribe(Events::SceneLoaded, [this] { ResetGame(); });
    Subscribe(Events::RequestReset, [this] { ResetGame(); });
    Subscribe(Events::PointerUp, [this] { StartGame(); });
    Subscribe(Events::RequestFinish, [] { Events::GameFinish.Raise(); });
}

// Every component of the scene is awake and subscribed by now.
void GameManager::Start() { Events::SceneLoaded.Raise(); }

void GameManager::Destroyed() {
    if (instance == this) instance = nullptr;
}

void GameManager::OnApplicationPause(bool paused) {
    if (paused)
        Events::ApplicationPaused.Raise();
    else
        Events::ApplicationResumed.Raise();
}

void GameManager::ResetGame() {
    isGameStarted = false;
    Events::PreReset.Raise();
    Events::PostReset.Raise();
}

void GameManager::StartGame() {
    if (isGameStarted) return;
    isGameStarted = true;
    Events::GameStart.Raise();
}

void GameManager::Reflect(TypeBuilder<GameManager>& t) {
    t.Property("isGameStarted", [](GameManager*) { return GameManager::isGameStarted; })
        .Method("ResetGame", &GameManager::ResetGame)
        .Method("StartGame", &GameManager::StartGame);
}

REGISTER_TYPE(GameManager);

}  // namespace Carvelon
