/*
 * Loads scene 1, builds the shell UI under its root and saves two 540x960 screenshots: one 0.7
 * seconds after a FlyCash effect starts towards the money label, one after the options button is
 * clicked.
 */
#include "fixture.h"
#include "effects/EffectManagerFly.h"
#include "engine/render/renderer.h"
#include "platform/application.h"
#include "platform/ui.h"
#include "scenes/shell_ui.h"
#include "shell/GameManager.h"
#include "shell/OptionManager.h"
TEST_F(EngineTest, ZZShot) {
    Screen::SetSize(540, 960);
    Prefs::SetInt("Level_map", 1);
    ASSERT_TRUE(SceneManager::LoadScene(1));
    Frames(1);
    auto* root = static_cast<RectTransform*>(engine::FindByPath("UIRoot")->transform());
    engine::BeginBuild();
    shell_ui::Build(root, GameManager::instance);
    engine::EndBuild();
    Seconds(3);
    GameManager::instance->taptospeed->SetActive(true);
    EffectManagerFly::FlyTo("Others/FlyCash", "UIRoot/TopBar/MoneyText", 17);
    Seconds(0.7);
    std::string why;
    ASSERT_TRUE(engine::render::Screenshot("/tmp/shot1.png", 540, 960, why)) << why;
    OptionManager::instance->OnClickOption();
    Frames(2);
    ASSERT_TRUE(engine::render::Screenshot("/tmp/shot2.png", 540, 960, why)) << why;
    // The size set at the top applies beyond this test, so later ones start from 720x1280.
    Screen::SetSize(720, 1280);
}
