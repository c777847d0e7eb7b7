// Tarnwick::Ease: the framework's easing curves and their EaseType, the platform's curves
// (platform/easing.h) under the framework's names.
#pragma once
#include "platform/easing.h"

namespace Tarnwick {

using ::EaseType;
using ::EaseTypeCount;

class Ease : public ::Easing {
public:
    Ease() = delete;
};

}  // namespace Tarnwick
