// The toast and its show animation.
#include "ads/Tip.h"

#include "platform/tween.h"
#include "platform/ui_tween.h"

// Shows a message by switching the toast object off and on; TipShow, on that object, answers each
// activation with a fresh fade and finally switches it off.
void Tip::Awake() { instance = this; }

void Tip::OnDestroy() {
    if (instance == this) instance = nullptr;
}

void Tip::ShowTip(const std::string& message) {
    if (text) text->SetText(message);
    if (!tipobj) return;
    // Off first, since OnEnable does not run for an object that is already active.
    tipobj->SetActive(false);
    tipobj->SetActive(true);
}

void Tip::Reflect(TypeBuilder<Tip>& t) {
    t.Field("text", &Tip::text).Field("tipobj", &Tip::tipobj).Method("ShowTip", &Tip::ShowTip);
}

REGISTER_TYPE(Tip);

void TipShow::OnEnable() {
    CanvasGroup* g = group.get();
    if (!g) return;
    // Ends the sequence of an earlier message, which would otherwise switch off the new toast too
    // soon.
    Tween::Kill(g);
    g->alpha = 0.0f;
    Ref<GameObject> self(gameObject());
    Tween::NewSequence()
        .Append(Tween::Fade(g, 1.0f, fadeIn))
        .AppendInterval(hold)
        .Append(Tween::Fade(g, 0.0f, fadeOut))
        .AppendCallback([self] {
            // Runs about 1.9 seconds later by default (0.15 + 1.4 + 0.35), when the object may be
            // gone.
            if (self) self->SetActive(false);
        })
        .SetTarget(g)
        .SetRealtime(true);
}

void TipShow::Reflect(TypeBuilder<TipShow>& t) {
    t.Field("fadeIn", &TipShow::fadeIn).Field("hold", &TipShow::hold).Field("fadeOut", &TipShow::fadeOut);
}

REGISTER_TYPE(TipShow);
