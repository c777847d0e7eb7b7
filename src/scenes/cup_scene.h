// The cup challenge's part of a level scene (see cup_scene.cpp): builds it and hands the
// director its root, camera and interface.
#pragma once

class GameManager;
class SaveManager;
class UpBtnsAdManager;

namespace cup_scene {

// After the line's interface ("UIRoot") is built; the advertising service hides the result
// panel when the double claim's video starts.
void Build(GameManager* director, SaveManager* wallet, UpBtnsAdManager* ads);

}  // namespace cup_scene
