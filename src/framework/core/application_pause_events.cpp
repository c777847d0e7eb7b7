// Registration of the pause/focus event component.
#include "framework/core/application_pause_events.h"

namespace Tarnwick {
REGISTER_TYPE(ApplicationPauseEvents);
}  // namespace Tarnwick
