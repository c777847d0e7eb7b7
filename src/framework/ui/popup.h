// Tarnwick::UI::Popup: a panel that fills in a title, a message, an icon, a sound, confirm and
// cancel buttons and extra content from popup data, and Tarnwick::IPopupData, what it shows.
// Popups register by type; Popup::ShowPopup(data) shows the data on the popup of its type.
// A popup whose task is queued (PopupBuilder) must deactivate when hidden (autoDeactivate), since
// the queue moves on once the panel is inactive.
#pragma once
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "framework/core/event.h"
#include "framework/ui/display.h"
#include "platform/audio.h"
#include "platform/graphics.h"
#include "platform/ui.h"

namespace Tarnwick {

class IPopupData {
public:
    virtual ~IPopupData() = default;
    virtual std::string Title() const = 0;    // empty: no title
    virtual std::string Message() const = 0;  // empty: no message
    virtual std::shared_ptr<Sprite> Icon() const = 0;
    virtual AudioClip* Audio() const = 0;
    virtual std::string PopupType() const = 0;
    virtual GameObject* AdditionalContent() const = 0;  // a template copied into the popup, or none
    // Empty functions: the button is not offered.
    virtual std::function<void()> ConfirmAction() const = 0;
    virtual std::function<void()> CancelAction() const = 0;
};

}  // namespace Tarnwick

namespace Tarnwick::UI {

class Popup : public Display {
    COMPONENT(Popup)
public:
    std::string popupType;
    Ref<Text> title, message;
    Ref<Image> icon;
    Ref<Button> confirmButton, cancelButton;  // the confirm button's parent holds both
    Ref<Transform> additionalContentParent;
    Ref<AudioSource> audioSource;
    const IPopupData* current = nullptr;  // the data shown; it outlives its showing

    // Raised with the data to show or hide; every popup hears both and answers its own type.
    static inline Event<const IPopupData*> OnShowPopupEvent, OnHidePopupEvent;
    static void ShowPopup(const IPopupData* data) { OnShowPopupEvent.Invoke(data); }
    static void HidePopup(const IPopupData* data) { OnHidePopupEvent.Invoke(data); }
    static Popup* GetPopup(const std::string& type);
    static const std::map<std::string, Ref<Popup>>& popups() { return popups_; }

    void Show(const IPopupData* data);
    void HideCurrent() { Hide(); }
    using Display::Hide;
    using Display::Show;

    void Awake() override;
    void Start() override;
    void OnDisable() override;
    void OnDestroy() override;
    static void Reflect(TypeBuilder<Popup>& t);
    static void ResetStatics();

private:
    void ResetParts();
    static inline std::map<std::string, Ref<Popup>> popups_;
};

}  // namespace Tarnwick::UI
