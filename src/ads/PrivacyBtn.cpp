// The privacy button: the director's privacy request opens the publisher's privacy settings.
#include "ads/PrivacyBtn.h"

#include "platform/publisher.h"
#include "shell/GameManager.h"
#include "shell/MultiHaptic.h"

// Joins the director's privacy request to the publisher's settings screen; the subscription is
// made in Start, and only if the director exists by then.
void PrivacyBtn::Awake() { instance = this; }

void PrivacyBtn::Start() {
    if (GameManager::instance) GameManager::instance->privacyRequested.Add(this, [this] { OpenPrivacy(); });
}

void PrivacyBtn::OnDestroy() {
    // Cleared only while it still points here, so a successor that has already registered itself
    // stays reachable.
    if (instance == this) instance = nullptr;
}

void PrivacyBtn::OpenPrivacy() {
    MultiHaptic::HapTic(0);
    Publisher::ShowPrivacySettings();
}

void PrivacyBtn::Reflect(TypeBuilder<PrivacyBtn>& t) { t.Method("OpenPrivacy", &PrivacyBtn::OpenPrivacy); }

REGISTER_TYPE(PrivacyBtn);
