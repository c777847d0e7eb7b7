// Choosing and fading in the splash picture for the screen's aspect ratio.
#include "shell/AutoSplashScreen.h"

#include <cmath>

#include "platform/application.h"

#include "platform/tween.h"
#include "platform/ui_tween.h"

void AutoSplashScreen::Awake() {
    if (Screen::width() <= 0) return;
    InitSplash(static_cast<float>(Screen::height()) / static_cast<float>(Screen::width()));
}

// Returns -1 for an empty list. The strict comparison lets the earlier entry win a tie. For {1.33,
// 1.78, 2.16} and a ratio of 2.0 the differences are 0.67, 0.22 and 0.16, so the result is index
// 2.
int AutoSplashScreen::Closest(const std::vector<float>& ratios, float ratio) {
    int best = -1;
    float bestDiff = 0.0f;
    for (std::size_t i = 0; i < ratios.size(); ++i) {
        float diff = std::fabs(ratios[i] - ratio);
        if (best < 0 || diff < bestDiff) {
            best = static_cast<int>(i);
            bestDiff = diff;
        }
    }
    return best;
}

void AutoSplashScreen::InitSplash(float ratio) {
    int best = Closest(arrayfloats, ratio);
    if (best < 0 || !splashImg) return;
    const float value = arrayfloats[static_cast<std::size_t>(best)];
    for (std::size_t i = 0; i < arrayfloats.size(); ++i) {
        // Exact float comparison works because value was copied from this same array. Equal
        // entries are all tried, and the last one whose sprite loads stays on the image.
        if (arrayfloats[i] != value) continue;
        // File numbers start at 1, so index 2 loads splash_3.
        auto sprite = Resources::LoadShared<Sprite>("SplashScreen/splash_" + std::to_string(i + 1));
        if (!sprite) continue;
        splashImg->sprite = sprite;
        Tween::Color(splashImg.get(), Color::white(), 0.01f);
    }
}

void AutoSplashScreen::Reflect(TypeBuilder<AutoSplashScreen>& t) {
    t.Field("arrayfloats", &AutoSplashScreen::arrayfloats)
        .Method("InitSplash", &AutoSplashScreen::InitSplash)
        .Property("sprite", [](AutoSplashScreen* s) {
            return s->splashImg && s->splashImg->sprite ? s->splashImg->sprite->name : std::string();
        });
}

REGISTER_TYPE(AutoSplashScreen);
