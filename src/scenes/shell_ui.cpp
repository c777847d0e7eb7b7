// Building the shell's interface of a level scene: tap hint, settings.
#include "scenes/shell_ui.h"

#include "platform/engine.h"
#include "scenes/framework_start.h"
#include "scenes/popup_ui.h"
#include "shell/GameManager.h"
#include "shell/GameSounds.h"
#include "shell/LevelNotice.h"
#include "shell/OptionManager.h"

namespace shell_ui {

namespace {

using UI::RectOf;

// A text label with the shell's look.
Text* Label(const std::string& name, Transform* parent, Vector2 size, const std::string& text, int fontSize,
            Color color = Color::white()) {
    Text* t = UI::CreateText(name, parent, size, text, fontSize, TextAnchor::MiddleCenter);
    t->color = color;
    t->raycastTarget = false;
    return t;
}

GameObject* BuildTapHint(RectTransform* root) {
    Image* hint = UI::CreateImage("TapToSpeed", root, {620, 120}, Color{0, 0, 0, 0.45f},
                                  UI::RoundedSprite(Color::white(), 24));
    hint->type = Image::Type::Sliced;
    hint->raycastTarget = false;
    RectOf(hint)->SetAnchors({0.5f, 0.5f}, {0.5f, 0.5f});
    RectOf(hint)->SetAnchoredPosition({0, -120});
    Label("Text", hint->transform(), {600, 110}, "Tap to speed up!", 54, Color::FromBytes(255, 236, 120));
    hint->gameObject()->SetActive(false);
    return hint->gameObject();
}

// A switch: the background `greenToogle` with the knob `whitedot` at local X -36 (off) or 36 (on).
void BuildSwitch(Transform* row, OptionManager* options) {
    Image* back =
        UI::CreateImage("Switch", row, {150, 76}, Color::white(), UI::RoundedSprite(Color::white(), 38));
    back->type = Image::Type::Sliced;
    RectOf(back)->SetAnchors({1, 0.5f}, {1, 0.5f});
    RectOf(back)->SetAnchoredPosition({-100, 0});
    auto* button = back->gameObject()->AddComponent<Button>();
    Ref<OptionManager> om(options);
    button->onClick.AddListener([om] {
        if (!om) return;
        om->OnClick();
        om->OnClickHaptic();
    });
    Image* knob = UI::CreateImage("Knob", back->transform(), {64, 64}, Color::white(),
                                  UI::RoundedSprite(Color::white(), 32));
    knob->type = Image::Type::Sliced;
    knob->raycastTarget = false;
    options->greenToogle = back;
    options->whitedot = knob->transform();
}

Button* PanelButton(const std::string& name, Transform* parent, float y, const std::string& label,
                    Color color) {
    Button* b = UI::CreateButton(name, parent, {460, 100}, label, color);
    RectOf(b)->SetAnchoredPosition({0, y});
    return b;
}

void BuildSettings(RectTransform* root, GameManager* director, OptionManager* options) {
    Button* open = UI::CreateButton("SettingBtn", root, {120, 120}, "", Color::FromBytes(60, 70, 90, 220));
    RectOf(open)->SetAnchors({0, 1}, {0, 1});
    RectOf(open)->SetAnchoredPosition({90, -280});
    Label("Icon", open->transform(), {120, 120}, "\u2699", 80);
    director->settingBtn = open->gameObject();

    // The panel hangs below the button and slides out to the side when closed.
    GameObject* panelGo = GameObject::CreateWith<RectTransform>("SettingPanel", root);
    auto* panel = static_cast<RectTransform*>(panelGo->transform());
    panel->SetAnchors({0.5f, 0.5f}, {0.5f, 0.5f});
    panel->SetSizeDelta({640, 640});
    Image* back = panelGo->AddComponent<Image>();
    back->sprite = UI::RoundedSprite(Color::white(), 30);
    back->type = Image::Type::Sliced;
    back->color = Color::FromBytes(36, 42, 58, 240);
    Label("Title", panel, {600, 100}, "Settings", 60)->transform()->SetLocalPosition({0, 250, 0});

    GameObject* rowGo = GameObject::CreateWith<RectTransform>("Vibration", panel);
    auto* row = static_cast<RectTransform*>(rowGo->transform());
    row->SetSizeDelta({560, 100});
    row->SetAnchoredPosition({0, 120});
    Text* name = Label("Text", row, {340, 100}, "Vibration", 48);
    name->alignment = TextAnchor::MiddleLeft;
    RectOf(name)->SetAnchoredPosition({-100, 0});
    BuildSwitch(row, options);

    Ref<OptionManager> om(options);
    Ref<GameManager> gm(director);
    Button* sound = PanelButton("Sound", panel, 0, "Sound", Color::FromBytes(90, 140, 220));
    options->soundLabel = sound->GetComponentInChildren<Text>();
    sound->onClick.AddListener([om] {
        if (!om) return;
        om->OnClick();
        om->OnClickSound();
    });
    PanelButton("Privacy", panel, -120, "Privacy", Color::FromBytes(90, 140, 220))
        ->onClick.AddListener([om, gm] {
            if (om) om->OnClick();
            if (gm) gm->ShowYINSI();
        });
    PanelButton("Close", panel, -240, "Close", Color::FromBytes(220, 110, 90))->onClick.AddListener([om] {
        if (!om) return;
        om->OnClick();
        om->HidePanel();
    });
    panelGo->SetActive(false);
    options->popDownPanel = panelGo;

    open->onClick.AddListener([om] {
        if (!om) return;
        om->OnClick();
        om->OnClickOption();
    });
}

void BindSounds(OptionManager* options) {
    options->as_other = options->gameObject()->AddComponent<AudioSource>();
    options->as_other->playOnAwake = false;
    options->as_other->outputAudioMixerGroup = GameSounds::SfxGroup();  // muted with the sound switch
    options->ac_click = Resources::Load<AudioClip>("Sounds/click");
    options->ac_hold = options->ac_click;
    options->ac_package = options->ac_click;
    options->ac_packagept = options->ac_click;
    options->ac_success = Resources::Load<AudioClip>("Sounds/success");
    options->ac_failed = Resources::Load<AudioClip>("Sounds/fail");
    options->ac_money = Resources::Load<AudioClip>("Sounds/cash");
}

}  // namespace

void Build(RectTransform* uiRoot, GameManager* director) {
    if (!uiRoot || !director) return;
    framework_start::Ensure();
    uiRoot->gameObject()->tag = "UIRoot";
    auto* options = director->gameObject()->AddComponent<OptionManager>();
    BindSounds(options);
    director->taptospeed = BuildTapHint(uiRoot);
    BuildSettings(uiRoot, director, options);
    popup_ui::BuildNotice(uiRoot);
    director->gameObject()->AddComponent<LevelNotice>();
}

}  // namespace shell_ui
