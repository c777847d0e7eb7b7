// The privacy button: opens the publisher's privacy settings when the director announces that the
// player asked for them (the settings panel's privacy button). One per level scene.
#pragma once
#include "platform/engine.h"

class PrivacyBtn : public Component {
    COMPONENT(PrivacyBtn)
public:
    static inline PrivacyBtn* instance = nullptr;

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

    // A haptic pulse, then the publisher's privacy settings (no answer comes back).
    void OpenPrivacy();

    static void Reflect(TypeBuilder<PrivacyBtn>& t);
};
