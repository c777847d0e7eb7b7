// What the objects tell the physics world: a watched transform moved, got a new parent above
// it, or its object changed layer. Engine-private.
#pragma once
#include <cstdint>

namespace physics {
// `watch`: the transform's physics entry; `reparented`: it or an ancestor got a new parent;
// `own`: its own placement or layer changed (else only an ancestor moved).
void Changed(std::int32_t watch, bool reparented, bool own);
}  // namespace physics
