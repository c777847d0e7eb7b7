// The cup challenge's part of a level scene (see cup_scene.cpp): builds it and hands the
// director its root, camera and interface.
#pragma once

class GameManager;
class SaveManager;

namespace cup_scene {

// After the line's interface ("UIRoot") is built.
void Build(GameManager* director, SaveManager* wallet);

}  // namespace cup_scene
