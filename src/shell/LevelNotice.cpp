// The new-level notice: waits for the keys, then queues the level's popup once.
#include "shell/LevelNotice.h"

#include "framework/core/key.h"
#include "framework/ui/popup_builder.h"
#include "wallet/KeyRegistry.h"

std::string LevelNotice::ShownKey(int level) {
    return std::string(keys::LevelNotice_) + std::to_string(level);
}

void LevelNotice::Start() {
    if (Tarnwick::Key::ready())
        Offer();
    else
        Tarnwick::Key::OnKeysReady.Add(this, [this] { Offer(); });
}

bool LevelNotice::Offer() {
    const int level = Prefs::GetInt(keys::Level_map);
    if (shown || level < kFirstLevel || Prefs::GetInt(ShownKey(level)) == 1) return false;
    auto key = Tarnwick::Key::GetKey(AssetName(level));
    auto* builder = dynamic_cast<Tarnwick::UI::PopupBuilder*>(key.get());
    if (!builder) return false;  // this content set has no notice for the level
    Prefs::SetInt(ShownKey(level), 1);
    shown = true;
    builder->Show();
    return true;
}

void LevelNotice::Reflect(TypeBuilder<LevelNotice>& t) {
    t.Field("shown", &LevelNotice::shown).Method("Offer", &LevelNotice::Offer);
}

REGISTER_TYPE(LevelNotice);
