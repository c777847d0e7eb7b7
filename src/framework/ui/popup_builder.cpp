// Popup builders: their actions, their queued task, patching, and their asset type.
#include "framework/ui/popup_builder.h"

#include <cstdint>
#include <stdexcept>

#include <nlohmann/json.hpp>

#include "framework/core/asset_bundle.h"
#include "platform/log.h"
#include "platform/resources.h"

namespace Tarnwick::UI {

// Turns a popup description, built in code or read from JSON, into a task of the sequence manager.
// Show queues the builder, the manager runs StartTask, and that raises the show event, waits until
// the popup is inactive and calls StartNext. The button actions are closures that hold a plain
// pointer to the builder and raise its events when called, so the builder must outlive the popup's
// listeners.
std::function<void()> PopupBuilder::ConfirmAction() const {
    if (!showConfirm) return emptyAction;
    auto* self = const_cast<PopupBuilder*>(this);
    return [self] { self->confirmAction.Invoke(); };
}

std::function<void()> PopupBuilder::CancelAction() const {
    if (!showCancel) return emptyAction;
    // The event is reached through the builder at click time, so listeners added after the popup
    // opened are called too.
    auto* self = const_cast<PopupBuilder*>(this);
    return [self] { self->cancelAction.Invoke(); };
}

bool PopupBuilder::Complete() const { throw std::logic_error("not implemented"); }

void PopupBuilder::Show() {
    if (SequenceManager* m = SequenceManager::Instance()) m->Queue(this);
}

void PopupBuilder::Hide() { Popup::HidePopup(this); }

Co PopupBuilder::StartTask() {
    if (!Popup::GetPopup(popupType)) {
        // Nobody would answer: let the queue go on rather than wait for ever.
        Log::Warning("No popup of type " + popupType + " to show " + Name());
    } else {
        Popup::ShowPopup(this);
        // The popup is looked up anew at each check, as it may be destroyed while showing; its
        // absence ends the wait too. The show event has to come first, since a popup still
        // inactive would end the wait at once.
        co_await WaitUntil([this] {
            Popup* p = Popup::GetPopup(popupType);
            return !p || !p->gameObject()->activeInHierarchy();
        });
    }
    if (SequenceManager* m = SequenceManager::Existing()) m->StartNext(this);
}

// popupType is not copied, so a patch does not move a builder to another popup. The fields below
// are overwritten whole, defaults included: a patch loaded without a title sets "Error".
void PopupBuilder::CopyPatchTo(Key& registered) const {
    auto* target = dynamic_cast<PopupBuilder*>(&registered);
    if (!target) return;
    target->priority = priority;
    target->title = title;
    target->message = message;
    target->icon = icon;
    target->audio = audio;
    target->additionalContent = additionalContent;
    target->showConfirm = showConfirm;
    target->showCancel = showCancel;
    target->confirmAction = confirmAction;
    target->cancelAction = cancelAction;
}

namespace {

using json = nlohmann::json;

bool ReadString(const json& data, const char* field, std::string& out, std::string& error) {
    // A missing field is no error: out keeps the default its caller put there. A null in the data
    // counts as present and is refused.
    if (!data.contains(field)) return true;
    if (!data[field].is_string()) {
        error = std::string("\"") + field + "\" must be text";
        return false;
    }
    out = data[field].get<std::string>();
    return true;
}

bool ReadBool(const json& data, const char* field, bool& out, std::string& error) {
    if (!data.contains(field)) return true;
    if (!data[field].is_boolean()) {
        error = std::string("\"") + field + "\" must be true or false";
        return false;
    }
    out = data[field].get<bool>();
    return true;
}

const bool kAssetType [[maybe_unused]] = [] {
    AssetTypes::Register(
        "PopupBuilder",
        [](const std::string& name, const json& data, std::string& error) -> std::shared_ptr<DataAsset> {
            // The order matters: the type tests come before get, and the value is read as 64 bits
            // so that 3000000000 is refused rather than cut down to an int.
            if (!data.is_object() || !data.contains("id") || !data["id"].is_number_integer() ||
                data["id"].get<std::int64_t>() < INT32_MIN || data["id"].get<std::int64_t>() > INT32_MAX) {
                error = "needs an integer \"id\"";
                return nullptr;
            }
            auto b = std::make_shared<PopupBuilder>(data["id"].get<int>(), name);
            std::string audio, icon;
            if (!ReadString(data, "popupType", b->popupType, error) ||
                !ReadString(data, "title", b->title, error) ||
                !ReadString(data, "message", b->message, error) || !ReadString(data, "audio", audio, error) ||
                !ReadString(data, "icon", icon, error) ||
                !ReadBool(data, "showConfirm", b->showConfirm, error) ||
                !ReadBool(data, "showCancel", b->showCancel, error) ||
                !ReadBool(data, "debug", b->debug, error))
                return nullptr;
            if (data.contains("priority")) {
                if (!data["priority"].is_number_integer()) {
                    error = "\"priority\" must be a whole number";
                    return nullptr;
                }
                b->priority = data["priority"].get<int>();
            }
            // An empty path means no sound; a path that does not load rejects the whole asset.
            if (!audio.empty() && !(b->audio = Resources::Load<AudioClip>(audio))) {
                error = "no sound " + audio;
                return nullptr;
            }
            if (!icon.empty() && !(b->icon = Resources::LoadShared<Sprite>(icon))) {
                error = "no picture " + icon;
                return nullptr;
            }
            return b;
        });
    return true;
}();

}  // namespace

}  // namespace Tarnwick::UI
