// ApplicationPauseEvents: a scene component that turns platform pause and focus changes into four
// events the scene (or code) subscribes to.
#pragma once
#include "framework/core/event.h"
#include "platform/object.h"

namespace Tarnwick {

class ApplicationPauseEvents : public Component {
    COMPONENT(ApplicationPauseEvents)
public:
    Event<> onPause, onResume, onFocusLost, onFocusGained;

    void OnApplicationPause(bool paused) override { (paused ? onPause : onResume).Invoke(); }
    void OnApplicationFocus(bool focused) override { (focused ? onFocusGained : onFocusLost).Invoke(); }
};

}  // namespace Tarnwick
