// The names and keys the asset bundle manager, the audio layer and the screen layer share with
// bundle content, servers and saved files: a changed one breaks what is already out there.
#include <gtest/gtest.h>

#include "fixture.h"
#include "framework/audio/audio_manager.h"
#include "framework/audio/mixer_control.h"
#include "framework/core/asset_list.h"
#include "framework/core/asset_manager.h"
#include "framework/core/task_observer.h"
#include "framework/ui/display.h"
#include "framework/ui/popup_builder.h"
#include "framework/ui/ui_display.h"

using namespace Tarnwick;

namespace {

class FrameworkNamesTest : public EngineTest {};

TEST_F(FrameworkNamesTest, NamesAndKeysAsContentAndSavesExpectThem) {
    AssetManager assets;
    Audio::MixerControl control;
    Tarnwick::UI::PopupBuilder builder;
    Tarnwick::UI::UIDisplay text;
    struct Case {
        const char* what;
        std::string actual, expected;
    } cases[] = {
        {"asset list file", AssetList::kFileName, "AssetList.json"},
        {"platform folder", AssetManager::BundleName, "Android"},
        {"manifest asset", AssetManager::kManifestAsset, "AssetBundleManifest"},
        {"loading task key", assets.TaskKey(), "Loading"},
        {"generic loading key", TaskObserver::LOADING_GENERIC, "Loading"},
        {"patch extension", assets.patchVariant, ".patch"},
        {"asset manager object", AssetManager::kFullName, "Tarnwick.AssetManager"},
        {"audio manager object", Audio::AudioManager::kFullName, "Tarnwick.Audio.AudioManager"},
        {"mixer preference prefix", Audio::MixerControl::PREFS_KEY, "MixerControl"},
        {"animator flag", Display::SHOWING_KEY, "Showing"},
        {"show trigger", Display::SHOW_KEY, "Show"},
        {"hide trigger", Display::HIDE_KEY, "Hide"},
        {"builder title", builder.title, "Error"},
        {"builder message", builder.message, "Relevant user information goes here"},
        {"display format", text.format, "{0:0.00}"},
    };
    for (const auto& c : cases) EXPECT_EQ(c.actual, c.expected) << c.what;

    // The mixer control reads and writes "MixerControl" + its parameter once enabled.
    GameObject* go = GameObject::Create("Control");
    go->SetActive(false);
    auto* live = go->AddComponent<Audio::MixerControl>();
    live->parameterName = "MusicVolume";
    go->SetActive(true);
    EXPECT_EQ(live->mixerPrefsKey, "MixerControlMusicVolume");
}

}  // namespace
