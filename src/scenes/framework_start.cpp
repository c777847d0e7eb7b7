// The framework's start-up object and its settings.
#include "scenes/framework_start.h"

#include "framework/core/application_manager.h"
#include "framework/core/asset_manager.h"
#include "framework/core/key.h"
#include "platform/engine.h"
#include "shell/GameSounds.h"
#include "wallet/KeyRegistry.h"

namespace framework_start {

void Ensure() {
    // Two guards work separately: the resource step runs until ResourcesLoaded reports true, and
    // the object is built only while no asset manager exists. Run comes before Initialize, and a
    // repeated call passes both by.
    if (!Tarnwick::AssetManager::ResourcesLoaded()) {
        Tarnwick::Key::Run();
        Tarnwick::AssetManager::Initialize();
    }
    if (!Tarnwick::AssetManager::Existing()) {
        GameObject* go = GameObject::Create("Tarnwick");
        DontDestroyOnLoad(go);
        // An application manager that already exists elsewhere is kept, so the new object may
        // carry the asset manager alone.
        if (!Tarnwick::ApplicationManager::Existing()) {
            auto* app = go->AddComponent<Tarnwick::ApplicationManager>();
            app->applyTargetFramerate = false;
        }
        auto* assets = go->AddComponent<Tarnwick::AssetManager>();
        assets->useAssetBundles = true;
        assets->baseURL = Prefs::GetString(keys::AssetServerURL);
        assets->forceOffline = assets->baseURL.empty();
    }
    GameSounds::Ensure();
}

}  // namespace framework_start
