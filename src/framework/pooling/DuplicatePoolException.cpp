// The error line and clean-up of a duplicate pool.
#include "framework/pooling/DuplicatePoolException.h"

#include "framework/pooling/Pool.h"
#include "platform/log.h"

namespace Tarnwick::Pooling {

std::string DuplicatePoolException::Message(const Pool* duplicate) {
    return "Only one instance of pool type " + (duplicate ? duplicate->name() : std::string("?")) +
           " can exist in the application, destroying the new pool now";
}

DuplicatePoolException::DuplicatePoolException(Pool* duplicate) : std::runtime_error(Message(duplicate)) {
    Log::Error(what());
    // Destroys take effect at the end of the frame; the duplicate is never registered meanwhile.
    if (duplicate) ::Destroy(duplicate->gameObject());
}

}  // namespace Tarnwick::Pooling
