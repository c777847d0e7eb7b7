// The splash picture that fits the screen: one aspect ratio (height / width) per picture
// "SplashScreen/splash_" + (i + 1); the closest one wins, the first on ties.
#pragma once
#include <vector>

#include "platform/engine.h"
#include "platform/ui.h"

class AutoSplashScreen : public Component {
    COMPONENT(AutoSplashScreen)
public:
    Ref<Image> splashImg;
    std::vector<float> arrayfloats;

    void Awake() override;
    // Shows the splash picture closest to `ratio`.
    void InitSplash(float ratio);
    // The index of the entry closest to `ratio` (the first on ties); -1 when there is none.
    static int Closest(const std::vector<float>& ratios, float ratio);
    static void Reflect(TypeBuilder<AutoSplashScreen>& t);
};
