// The cross-promotion widget: shown at start when allowed, hidden at the third speed-up tap and
// while a side game is on screen.
#include "ads/CrossProm.h"

#include "platform/publisher.h"
#include "shell/GameManager.h"
#include "shell/SdkInit.h"
#include "wallet/KeyRegistry.h"

// Subscribes to the director before deciding whether to show the widget, so taps count even when
// it stays hidden at start. A side game hides the widget only if it was up and remembers that, so
// its end brings back just what it took away.
void CrossProm::Start() {
    if (GameManager* director = GameManager::instance) {
        director->playfieldTapped.Add(this, [this] { Hide(); });
        director->sideGameShown.Add(this, [this](bool shown) {
            if (shown && Publisher::IsCrossPromoShown()) {
                awayForSideGame_ = true;
                Publisher::HideCrossPromo();
            } else if (!shown && awayForSideGame_) {
                awayForSideGame_ = false;
                Publisher::ShowCrossPromo();
            }
        });
    }
    const bool reloaded = SdkInit::instance && SdkInit::instance->threeLevelNoPop;
    const bool tutorial =
        Prefs::GetInt(keys::teach_addthink) != 1 || Prefs::GetInt(keys::teach_adddallor_2) != 1;
    if (reloaded || tutorial) return;
    Publisher::ShowCrossPromo();
}

void CrossProm::Hide() {
    ++tapIndex;
    // Taps 1 and 2 only count. From the third on, each tap hides the widget if it is up, also
    // after a side game brought it back.
    if (tapIndex > 2 && Publisher::IsCrossPromoShown()) Publisher::HideCrossPromo();
}

void CrossProm::Reflect(TypeBuilder<CrossProm>& t) {
    t.Field("tapIndex", &CrossProm::tapIndex).Method("Hide", &CrossProm::Hide);
}

REGISTER_TYPE(CrossProm);
