// Tarnwick::UI::PopupBuilder: a data asset (a key) describing one popup, queued through the
// sequence manager: its task shows it on the popup of its type, waits until that popup is
// inactive again, then lets the queue move on. In bundles it is the asset type "PopupBuilder":
// {"id", "popupType", "priority", "title", "message", "showConfirm", "showCancel",
//  "audio": clip path, "icon": sprite path}.
#pragma once
#include <functional>
#include <memory>
#include <string>

#include "framework/core/event.h"
#include "framework/core/key.h"
#include "framework/ui/popup.h"
#include "framework/ui/sequence_manager.h"

namespace Tarnwick::UI {

class PopupBuilder : public Key, public IPopupData, public ISequenced {
public:
    using Key::Key;

    std::string popupType;
    int priority = 1;
    std::string title = "Error";
    std::string message = "Relevant user information goes here";
    std::shared_ptr<Sprite> icon;
    AudioClip* audio = nullptr;
    Ref<GameObject> additionalContent;
    bool showConfirm = true;
    bool showCancel = true;
    Event<> confirmAction, cancelAction;
    std::function<void()> emptyAction;  // what an offered-off button yields (none: hidden)

    int PopupDataID() const { return id; }

    // IPopupData
    std::string Title() const override { return title; }
    std::string Message() const override { return message; }
    std::shared_ptr<Sprite> Icon() const override { return icon; }
    AudioClip* Audio() const override { return audio; }
    std::string PopupType() const override { return popupType; }
    GameObject* AdditionalContent() const override { return additionalContent.get(); }
    std::function<void()> ConfirmAction() const override;
    std::function<void()> CancelAction() const override;

    // ISequenced
    int Priority() const override { return priority; }
    // Not available for builders: throws std::logic_error.
    bool Complete() const override;
    void BeforeTask() override {}
    void SkipTask() override {}
    Co StartTask() override;

    // Queues this popup / asks its popup to hide it.
    void Show();
    void Hide();

protected:
    void CopyPatchTo(Key& registered) const override;
};

}  // namespace Tarnwick::UI
