// The objects of the slice game, built in code as closed meshes with vertex colours and packaged
// as resources "Slice/Meshes/<name>": fruit (apple, pear, lemon, orange), bottles (wine, soda,
// flask) and blocks (crate, lblock, ublock, star, plus). Their base stands at y 0.
#pragma once
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/graphics.h"

namespace Carvelon::SliceMeshes {

// Registers every mesh resource once (later calls do nothing).
void Register();
// The mesh of that name, or null.
std::shared_ptr<Mesh> Get(std::string_view name);
// Every name, fruit first, then bottles, then blocks.
const std::vector<std::string>& Names();

}  // namespace Carvelon::SliceMeshes
