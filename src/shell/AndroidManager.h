// The haptic feedback of the game view: a feedback manager made on first use that performs the
// standard virtual-key feedback on each pulse. The platform's haptics service does the talking
// to the device (the view's performHapticFeedback on Android, a controller rumble on desktop).
#pragma once
#include <memory>

#include "platform/reflect.h"

class HapticFeedbackManager {
public:
    // android.view.HapticFeedbackConstants.VIRTUAL_KEY
    static constexpr int kVirtualKey = 1;
    int HapticFeedbackConstantsKey = kVirtualKey;
    // One pulse on the game view; the success flag is ignored by callers.
    bool Execute();
};

class AndroidManager {
public:
    static constexpr const char* kTypeName = "AndroidManager";
    // Makes the feedback manager on first use, then one pulse.
    static void HapticFeedback();
    static HapticFeedbackManager* manager() { return manager_.get(); }
    static void Reflect(TypeBuilder<AndroidManager>& t);

private:
    static inline std::unique_ptr<HapticFeedbackManager> manager_;
};
