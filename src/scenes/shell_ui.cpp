// Building the shell's interface of a level scene: tap hint, settings.
#include "scenes/shell_ui.h"

#include "effects/ScreenFit.h"
#include "effects/ui_style.h"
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

using ui_style::Tone;

// A text label with the game's look.
Text* Label(const std::string& name, Transform* parent, Vector2 size, const std::string& text, int fontSize,
            Color color = ui_style::kCream) {
    return ui_style::Label(name, parent, size, {0, 0}, text, fontSize, color);
}

GameObject* BuildTapHint(RectTransform* root) {
    Image* hint =
        UI::CreateImage("TapToSpeed", root, {500, 90}, ui_style::kBar, UI::RoundedSprite(Color::white(), 40));
    hint->type = Image::Type::Sliced;
    hint->raycastTarget = false;
    // Over the cash box, under the note-value bar and the boosts' timers, between the side
    // buttons: never over the seals or another control.
    RectOf(hint)->SetAnchors({0.5f, 1}, {0.5f, 1});
    RectOf(hint)->SetAnchoredPosition({0, -705});
    hint->gameObject()->AddComponent<SafeAreaShift>()->top = true;
    Label("Text", hint->transform(), {480, 80}, "Tap to speed up!", 42, ui_style::kGold);
    hint->gameObject()->SetActive(false);
    return hint->gameObject();
}

// A switch: a rounded track with the knob at local X -36 (off) or 36 (on), and "ON" / "OFF"
// written on the side the knob leaves free.
Image* BuildSwitch(Transform* row, bool on, Image*& knobOut) {
    Image* back =
        UI::CreateImage("Switch", row, {150, 76}, Color::white(), UI::RoundedSprite(Color::white(), 38));
    back->type = Image::Type::Sliced;
    back->color = on ? ui_style::ToneColor(Tone::confirm) : ui_style::ToneColor(Tone::unaffordable);
    RectOf(back)->SetAnchors({1, 0.5f}, {1, 0.5f});
    RectOf(back)->SetAnchoredPosition({-100, 0});
    back->gameObject()->AddComponent<Button>()->transition = Button::Transition::None;
    Image* knob = UI::CreateImage("Knob", back->transform(), {64, 64}, Color::white(),
                                  UI::RoundedSprite(Color::white(), 32));
    knob->type = Image::Type::Sliced;
    knob->raycastTarget = false;
    RectOf(knob)->SetAnchoredPosition({on ? 36.0f : -36.0f, 0});
    knobOut = knob;
    return back;
}

// A settings row: its name on the left, the switch on the right.
RectTransform* Row(const std::string& name, Transform* panel, float y, const std::string& label) {
    GameObject* rowGo = GameObject::CreateWith<RectTransform>(name, panel);
    auto* row = static_cast<RectTransform*>(rowGo->transform());
    row->SetSizeDelta({560, 100});
    row->SetAnchoredPosition({0, y});
    Image* back = rowGo->AddComponent<Image>();
    back->sprite = UI::RoundedSprite(Color::white(), 24);
    back->type = Image::Type::Sliced;
    back->color = ui_style::kPanelRow;
    back->raycastTarget = false;
    Text* text = Label("Text", row, {340, 100}, label, 44);
    text->alignment = TextAnchor::MiddleLeft;
    RectOf(text)->SetAnchoredPosition({-90, 0});
    return row;
}

Button* PanelButton(const std::string& name, Transform* parent, float y, const std::string& label,
                    Tone tone) {
    Button* b = ui_style::MakeButton(name, parent, {460, 100}, tone, label, 44);
    RectOf(b)->SetAnchoredPosition({0, y});
    return b;
}

void BuildSettings(RectTransform* root, GameManager* director, OptionManager* options) {
    Button* open = ui_style::MakeButton("SettingBtn", root, {120, 120}, Tone::action, "", 0);
    RectOf(open)->SetAnchors({0, 1}, {0, 1});
    RectOf(open)->SetAnchoredPosition({80, -250});
    open->gameObject()->AddComponent<SafeAreaShift>()->top = true;
    ui_style::IconImage("Icon", open->transform(), ui_style::Icon::settings, 88, {0, 4});
    director->settingBtn = open->gameObject();

    // The panel, on a dim layer over the game; the settings button brings it back.
    GameObject* panelGo = ui_style::Backdrop("SettingPanel", root)->gameObject();
    ui_style::Panel("Box", panelGo->transform(), {640, 700});
    Transform* panel = panelGo->transform();  // rows and buttons keep their paths under the panel
    Label("Title", panel, {600, 100}, "Settings", 60, ui_style::kGold)
        ->transform()
        ->SetLocalPosition({0, 270, 0});

    Ref<OptionManager> om(options);
    Ref<GameManager> gm(director);
    RectTransform* vibration = Row("Vibration", panel, 150, "Vibration");
    Image* knob = nullptr;
    Image* haptic = BuildSwitch(vibration, Prefs::GetInt("Haptic", 1) != 0, knob);
    haptic->GetComponent<Button>()->onClick.AddListener([om] {
        if (!om) return;
        om->OnClick();
        om->OnClickHaptic();
    });
    options->greenToogle = haptic;
    options->whitedot = knob->transform();
    options->colors = {ui_style::ToneColor(Tone::unaffordable), ui_style::ToneColor(Tone::confirm)};

    // Sound: the button says whether it is on ("Sound: On" / "Sound: Off", kept by the options).
    Button* sound = PanelButton("Sound", panel, 30, "Sound", Tone::action);
    options->soundLabel = sound->GetComponentInChildren<Text>();
    sound->onClick.AddListener([om] {
        if (!om) return;
        om->OnClick();
        om->OnClickSound();
    });
    PanelButton("Privacy", panel, -110, "Privacy", Tone::action)->onClick.AddListener([om, gm] {
        if (om) om->OnClick();
        if (gm) gm->ShowYINSI();
    });
    PanelButton("Close", panel, -240, "Close", Tone::cancel)->onClick.AddListener([om] {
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
