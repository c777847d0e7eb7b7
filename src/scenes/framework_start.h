// The framework's start-up, shared by the loading scene and the level scenes (whichever comes
// first): one persistent object "Tarnwick" with the application manager (the start-up component
// owns the frame rate, so it applies none) and the asset manager, the keys registered from the
// packaged resources and the bundles, and the game's sounds. Later calls find it all in place.
// The preference "AssetServerURL" names the asset server; without it only the packaged bundles
// are used and nothing is asked of the network.
#pragma once

namespace framework_start {

void Ensure();

}  // namespace framework_start
