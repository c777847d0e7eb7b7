// The slice game's flow: resets on scene load and on request (PreReset, then PostReset), starts
// on the first pointer release, and turns a finish request into GameFinish. Everything else
// follows the events it raises.
#pragma once
#include "platform/engine.h"
#include "platform/template_kit.h"

namespace Carvelon {

class GameManager : public TemplateKit::Behaviour {
    COMPONENT(Carvelon::GameManager)
public:
    static inline GameManager* instance = nullptr;
    static inline bool isGameStarted = false;

    void Awake() override;
    void Start() override;
    void OnApplicationPause(bool paused) override;

    // Not started; PreReset, then PostReset.
    void ResetGame();
    // What the first tap does: GameStart, once per level.
    void StartGame();

    static void Reflect(TypeBuilder<GameManager>& t);

protected:
    void Destroyed() override;
};

}  // namespace Carvelon
