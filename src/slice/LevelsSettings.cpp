/*
 * Renumbers the level names by position, replacing whatever they held.
 */
#include "slice/LevelsSettings.h"

namespace Carvelon {

void LevelsSettings::OnValidate() {
    for (std::size_t i = 0; i < levels.size(); ++i) levels[i].name = "Level " + std::to_string(i + 1);
}

}  // namespace Carvelon
