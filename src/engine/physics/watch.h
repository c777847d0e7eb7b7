// What the objects tell the physics world: a watched transform moved, got a new parent above
// it, or its object changed layer. Engine-private.
#pragma once
#include <cstdint>

namespace physics {
// `watch`: the transform's physics entry; `reparented`: it or an ancestor got a new parent.
void Changed(std::int32_t watch, bool reparented);
}  // namespace physics
