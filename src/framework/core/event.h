// Tarnwick::Event: the framework's name for the platform's event type (platform/event.h): a list
// of listeners raised in the order they subscribed, owner-aware, main thread only. Code on other
// threads hands its raise over first (Dispatcher::InvokeAsync, or MainThread::Post).
#pragma once
#include "platform/event.h"

namespace Tarnwick {

using ::Event;

}  // namespace Tarnwick
