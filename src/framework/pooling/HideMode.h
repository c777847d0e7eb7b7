// Tarnwick::Pooling::HideMode: how a pool hides its idle copies.
#pragma once

namespace Tarnwick::Pooling {

enum class HideMode {
    DISABLE = 0,   // idle copies are deactivated
    POSITION = 1,  // idle copies stay active, parked at Pool::hidePostiion
};

}  // namespace Tarnwick::Pooling
