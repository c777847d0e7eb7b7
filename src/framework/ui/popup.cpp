// Popups: registration by type, filling the parts from the data, the buttons' listeners and the
// reset whenever the panel goes away.
#include "framework/ui/popup.h"

#include "platform/log.h"
#include "platform/world_reset.h"

namespace Tarnwick::UI {

namespace {
// Keeps popups in a shared map by type and has them answer the show and hide events. Awake
// registers a popup, Start subscribes it, Show fills its parts from the data and passes on to
// Display::Show for animation and timers, and deactivation hides the parts again through
// OnDisable, ready for the next data. The map and the events are static, so the callback added
// here empties them with the world.
const bool kResetWithTheWorld [[maybe_unused]] = (WorldReset::Add([] { Popup::ResetStatics(); }), true);

void SetShown(Component* c, bool shown) {
    if (c && c->gameObject()) c->gameObject()->SetActive(shown);
}
}  // namespace

void Popup::ResetStatics() {
    popups_.clear();
    OnShowPopupEvent.Clear();
    OnHidePopupEvent.Clear();
}

Popup* Popup::GetPopup(const std::string& type) {
    auto it = popups_.find(type);
    return it == popups_.end() ? nullptr : it->second.get();
}

void Popup::Awake() {
    // An entry that yields null counts as free and is taken over; a live popup keeps its place.
    if (Popup* other = GetPopup(popupType); other && other != this) {
        Log::Warning("A popup of type " + popupType + " exists already; " + gameObject()->name +
                     " is not used");
        return;
    }
    popups_[popupType] = this;
}

void Popup::Start() {
    Display::Start();
    if (!audioSource) audioSource = GetComponent<AudioSource>();
    ResetParts();
    OnShowPopupEvent.Add(this, [this](const IPopupData* data) {
        if (data && data->PopupType() == popupType) Show(data);
    });
    OnHidePopupEvent.Add(this, [this](const IPopupData* data) {
        // Only the very data object on display hides the popup; other data of the same type does
        // not.
        if (data && data == current && data->PopupType() == popupType) Hide();
    });
}

void Popup::OnDisable() { ResetParts(); }

void Popup::OnDestroy() {
    // A popup turned away in Awake must not remove the entry of the registered one.
    if (GetPopup(popupType) == this) popups_.erase(popupType);
}

void Popup::ResetParts() {
    if (Transform* parent = additionalContentParent.get()) {
        // Counting down keeps the remaining indexes valid even if a destroyed child leaves the
        // list at once.
        for (int i = parent->childCount() - 1; i >= 0; --i) ::Destroy(parent->GetChild(i)->gameObject());
        parent->gameObject()->SetActive(false);
    }
    SetShown(title.get(), false);
    SetShown(message.get(), false);
    SetShown(icon.get(), false);
    SetShown(confirmButton.get(), false);
    SetShown(cancelButton.get(), false);
    if (Button* b = confirmButton.get()) b->onClick.RemoveAllListeners();
    if (Button* b = cancelButton.get()) b->onClick.RemoveAllListeners();
    current = nullptr;
}

// Expects the parts as ResetParts leaves them, hidden and without listeners: a part the data does
// not supply is not hidden here.
void Popup::Show(const IPopupData* data) {
    if (!data) return;
    current = data;
    Ref<Popup> self(this);
    auto offer = [&self](Button* button, std::function<void()> action) {
        if (!button || !action) return false;
        SetShown(button, true);
        button->onClick.AddListener([self, action] {
            // Hiding comes first so that the action may show this popup again; that Show then
            // cancels the pending deactivation. The action runs even when the popup is gone.
            if (self) self->Hide();
            action();
        });
        return true;
    };
    bool confirm = offer(confirmButton.get(), data->ConfirmAction());
    bool cancel = offer(cancelButton.get(), data->CancelAction());
    // The shared row stays on if either button is offered, for example confirm alone; with neither
    // it is switched off.
    if (Button* b = confirmButton.get())
        if (Transform* row = b->transform()->parent()) row->gameObject()->SetActive(confirm || cancel);
    if (GameObject* extra = data->AdditionalContent(); extra && additionalContentParent) {
        Instantiate(extra, additionalContentParent.get());
        additionalContentParent->gameObject()->SetActive(true);
    }
    gameObject()->SetActive(true);
    if (AudioClip* clip = data->Audio(); clip && audioSource) audioSource->PlayOneShot(clip, 1.0f);
    if (auto sprite = data->Icon(); sprite && icon) {
        icon->sprite = sprite;
        SetShown(icon.get(), true);
    }
    if (std::string text = data->Message(); !text.empty() && message) {
        message->SetText(text);
        SetShown(message.get(), true);
    }
    if (std::string text = data->Title(); !text.empty() && title) {
        title->SetText(text);
        SetShown(title.get(), true);
    }
    Display::Show();
}

void Popup::Reflect(TypeBuilder<Popup>& t) {
    t.Base<Display>()
        .Field("popupType", &Popup::popupType)
        .Method("HideCurrent", &Popup::HideCurrent)
        .Property("hasCurrent", [](Popup* p) { return p->current != nullptr; });
}

REGISTER_TYPE(Popup);

}  // namespace Tarnwick::UI
