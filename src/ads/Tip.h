// The toast: a short message over the game ("Ad is not ready!"). ShowTip sets the label and
// turns the toast object off and on again, which restarts its show animation (TipShow: fade in,
// hold, fade out on real time, then off). One per level scene, reached through `instance`.
#pragma once
#include <string>

#include "platform/engine.h"
#include "platform/ui.h"

class Tip : public Component {
    COMPONENT(Tip)
public:
    static inline Tip* instance = nullptr;

    Ref<Text> text;          // the message
    Ref<GameObject> tipobj;  // the toast, hidden between messages

    void Awake() override;
    void OnDestroy() override;
    void ShowTip(const std::string& message);

    static void Reflect(TypeBuilder<Tip>& t);
};

// The toast's show animation, on the toast object: every time it is turned on.
class TipShow : public Component {
    COMPONENT(TipShow)
public:
    Ref<CanvasGroup> group;
    float fadeIn = 0.15f, hold = 1.4f, fadeOut = 0.35f;  // real seconds

    void OnEnable() override;
    static void Reflect(TypeBuilder<TipShow>& t);
};
