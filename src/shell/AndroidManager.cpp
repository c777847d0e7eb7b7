// The game view's haptic feedback manager, made on first use.
#include "shell/AndroidManager.h"

#include "platform/haptics.h"

bool HapticFeedbackManager::Execute() {
    Haptics::Pulse();
    return true;
}

void AndroidManager::HapticFeedback() {
    if (!manager_) manager_ = std::make_unique<HapticFeedbackManager>();
    manager_->Execute();
}

void AndroidManager::Reflect(TypeBuilder<AndroidManager>& t) {
    t.Static("HapticFeedback", &AndroidManager::HapticFeedback);
}

REGISTER_TYPE(AndroidManager);
