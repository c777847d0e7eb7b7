/*
 * Turns scene, pointer and request events into the game's phases. The static isGameStarted
 * separates waiting from playing: ResetGame clears it and StartGame sets it. Application pauses
 * are passed on as events too.
 */
#include "slice/GameManager.h"

namespace Carvelon {

using TemplateKit::Events;

void GameManager::Awake() {
    instance = this;
    Subscribe(Events::SceneLoaded, [this] { ResetGame(); });
    Subscribe(Events::RequestReset, [this] { ResetGame(); });
    Subscribe(Events::PointerUp, [this] { StartGame(); });
    Subscribe(Events::RequestFinish, [] { Events::GameFinish.Invoke(); });
}

// Every component of the scene is awake and subscribed by now.
void GameManager::Start() { Events::SceneLoaded.Invoke(); }

void GameManager::Destroyed() {
    if (instance == this) instance = nullptr;
}

void GameManager::OnApplicationPause(bool paused) {
    if (paused)
        Events::ApplicationPaused.Invoke();
    else
        Events::ApplicationResumed.Invoke();
}

void GameManager::ResetGame() {
    isGameStarted = false;
    // Two steps so listeners can build on each other: LevelsManager picks the level in PreReset,
    // and HPManager counts its objects in PostReset.
    Events::PreReset.Invoke();
    Events::PostReset.Invoke();
}

void GameManager::StartGame() {
    // Later taps also arrive through PointerUp and stop here.
    if (isGameStarted) return;
    isGameStarted = true;
    Events::GameStart.Invoke();
}

void GameManager::Reflect(TypeBuilder<GameManager>& t) {
    t.Property("isGameStarted", [](GameManager*) { return GameManager::isGameStarted; })
        .Method("ResetGame", &GameManager::ResetGame)
        .Method("StartGame", &GameManager::StartGame);
}

REGISTER_TYPE(GameManager);

}  // namespace Carvelon
