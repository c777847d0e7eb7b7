// Building the notice popup of a level scene.
#include "scenes/popup_ui.h"

#include "framework/audio/mixer_control.h"
#include "framework/ui/popup.h"
#include "platform/animation.h"
#include "platform/audio.h"
#include "shell/GameSounds.h"

namespace popup_ui {

namespace {

using UI::RectOf;

// "Showing" pops the card in (a little overshoot) and out.
std::shared_ptr<AnimatorController> PopupController() {
    // Built on the first call and kept in a function static, so later calls hand out the same
    // controller.
    static std::shared_ptr<AnimatorController> controller = [] {
        auto c = std::make_shared<AnimatorController>("Popup");
        c->AddBool("Showing");
        // Key times run from 0 to 1 over the clip's length. Hiding ends at scale 0.6, where
        // showing starts, so the card does not jump between the two clips.
        auto hidden = AnimationClip::Make("PopupHide", 0.2f, false);
        hidden->Scale({{0.0f, {1, 1, 1}}, {1.0f, {0.6f, 0.6f, 1}}});
        // The overshoot to 1.06 peaks at 0.7 of 0.28 s, about 0.2 s in, then settles to 1.
        auto shown = AnimationClip::Make("PopupShow", 0.28f, false);
        shown->Scale({{0.0f, {0.6f, 0.6f, 1}}, {0.7f, {1.06f, 1.06f, 1}}, {1.0f, {1, 1, 1}}});
        c->AddState("Hidden", hidden);
        c->AddState("Shown", shown);
        // Both transitions test the one bool with opposite conditions, so just one of them can
        // hold at a time.
        c->AddTransition("Hidden", "Shown").When("Showing");
        c->AddTransition("Shown", "Hidden").WhenNot("Showing");
        return c;
    }();
    return controller;
}

// Starts with an empty text and takes no touches, so a label never blocks what lies under it.
Text* Label(const std::string& name, Transform* parent, Vector2 size, Vector2 at, int fontSize, Color color) {
    Text* t = UI::CreateText(name, parent, size, "", fontSize, TextAnchor::MiddleCenter);
    t->color = color;
    t->raycastTarget = false;
    RectOf(t)->SetAnchoredPosition(at);
    return t;
}

}  // namespace

// Builds the object tree first and adds the Popup component last, when the pieces its fields point
// to exist. The dimmed backdrop is the popup's root object, and everything else hangs below it.
Tarnwick::UI::Popup* BuildNotice(RectTransform* uiRoot) {
    const Color ink = Color::FromBytes(40, 44, 56);
    Image* dim = UI::CreateImage("NoticePopup", uiRoot, {}, Color{0.02f, 0.04f, 0.06f, 0.6f});
    RectOf(dim)->Stretch();
    dim->transform()->SetAsLastSibling();  // over the line's and the shell's interface
    GameObject* root = dim->gameObject();
    root->AddComponent<CanvasGroup>();

    Image* card = UI::CreateImage("Card", dim->transform(), {880, 620}, Color::FromBytes(250, 248, 240),
                                  UI::RoundedSprite(Color::white(), 40));
    card->type = Image::Type::Sliced;
    RectOf(card)->SetAnchoredPosition({0, 60});
    // The animator sits on the card, not on the root, so the scale clips leave the full-screen
    // backdrop at its size.
    auto* animator = card->gameObject()->AddComponent<Animator>();
    animator->controller = PopupController();

    Image* band = UI::CreateImage("Band", card->transform(), {880, 150}, Color::FromBytes(46, 140, 86),
                                  UI::RoundedSprite(Color::white(), 40));
    band->type = Image::Type::Sliced;
    band->raycastTarget = false;
    // Flush with the card's top edge: 235 plus half of the band's 150 is 310, half of the card's
    // 620.
    RectOf(band)->SetAnchoredPosition({0, 235});
    Text* title = Label("Title", card->transform(), {820, 130}, {0, 235}, 72, Color::white());
    Image* icon = UI::CreateImage("Icon", card->transform(), {140, 140}, Color::white());
    icon->raycastTarget = false;
    RectOf(icon)->SetAnchoredPosition({0, 90});
    Text* message = Label("Message", card->transform(), {760, 240}, {0, 0}, 44, ink);
    message->lineSpacing = 1.1f;

    // An empty holder, handed to the popup below as the parent for additional content.
    GameObject* extra = GameObject::CreateWith<RectTransform>("Extra", card->transform());
    static_cast<RectTransform*>(extra->transform())->SetSizeDelta({760, 120});
    static_cast<RectTransform*>(extra->transform())->SetAnchoredPosition({0, -120});

    GameObject* rowGo = GameObject::CreateWith<RectTransform>("Buttons", card->transform());
    auto* row = static_cast<RectTransform*>(rowGo->transform());
    row->SetSizeDelta({800, 130});
    row->SetAnchoredPosition({0, -220});
    Button* confirm = UI::CreateButton("Confirm", row, {340, 120}, "OK", Color::FromBytes(46, 140, 86));
    // With a width of 340, centres at 180 and -180 leave a gap of 20 between the buttons and keep
    // them inside the 800 wide row.
    RectOf(confirm)->SetAnchoredPosition({180, 0});
    if (auto* t = confirm->GetComponentInChildren<Text>()) t->color = Color::white();
    Button* cancel = UI::CreateButton("Cancel", row, {340, 120}, "Later", Color::FromBytes(220, 222, 228));
    RectOf(cancel)->SetAnchoredPosition({-180, 0});
    if (auto* t = cancel->GetComponentInChildren<Text>()) t->color = ink;

    auto* sound = root->AddComponent<AudioSource>();
    sound->playOnAwake = false;
    sound->outputAudioMixerGroup = GameSounds::SfxGroup();
    auto* duck = root->AddComponent<Tarnwick::Audio::MixerSnapshotControl>();
    duck->snapshot = GameSounds::PopupSnapshot();
    duck->transitionTime = 0.3f;

    auto* popup = root->AddComponent<Tarnwick::UI::Popup>();
    popup->popupType = kNoticeType;
    popup->animator = animator;
    popup->autoDeactivate = true;
    // Longer than the 0.2 s hide clip, so the card can finish shrinking first. Raise this along
    // with the clip's length.
    popup->deactivateDelay = 0.25f;
    popup->title = title;
    popup->message = message;
    popup->icon = icon;
    popup->confirmButton = confirm;
    popup->cancelButton = cancel;
    popup->additionalContentParent = extra->transform();
    popup->audioSource = sound;
    // One button sits in the middle of the row; two share it.
    Ref<RectTransform> ok(RectOf(confirm)), later(RectOf(cancel));
    // The event is shared by the whole Popup class, so notices of other types arrive here too and
    // are filtered out by type. The buttons are held as Refs and tested before use, since the
    // listener can run long after this function returns.
    Tarnwick::UI::Popup::OnShowPopupEvent.Add(root, [ok, later](const Tarnwick::IPopupData* data) {
        if (!data || data->PopupType() != kNoticeType || !ok || !later) return;
        // With both actions set the buttons go to 180 and -180. Otherwise both move to 0; this
        // listener only places them and does not choose which one is visible.
        const bool both = data->ConfirmAction() && data->CancelAction();
        ok->SetAnchoredPosition({both ? 180.0f : 0.0f, 0});
        later->SetAnchoredPosition({both ? -180.0f : 0.0f, 0});
    });
    return popup;
}

}  // namespace popup_ui
