// The loading bar of the loading scene: loads the saved level ("Level_" + "Level_map") in the
// background, steps the bar one percent per frame, and lets the level in as soon as the bar is
// full and the publisher SDK is ready, or at the latest 1 s (phones; 0.5 s elsewhere) after.
// A "Level_map" that names no level scene (0, 7, a text) loads level 1 instead.
#pragma once
#include <memory>
#include <string>

#include "platform/engine.h"
#include "platform/ui.h"

class ProgressBar : public Component {
    COMPONENT(ProgressBar)
public:
    float timeee = 0.0f;                 // seconds waited for the SDK after loading finished
    Ref<Image> _progress;                // the bar; its fill shows the percentage
    bool gogo = false;                   // the SDK is ready: activate once loading is done
    bool cangogo = false;                // loading and the bar animation are done
    std::shared_ptr<AsyncOperation> op;  // the background load of the level scene
    std::string levelStr;                // the scene being loaded

    // The SDK is ready: activate as soon as loading is done.
    void SetGo() { gogo = true; }

    void Start() override;
    void Update() override;
    static void Reflect(TypeBuilder<ProgressBar>& t);

private:
    Co Loading();
    // "Level_map" when it names a level scene; otherwise 1, written back and logged.
    static int SavedLevel();
    void ShowPercent(int percent);
    int shown_ = 0;  // the percentage on the bar
};
