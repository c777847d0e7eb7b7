/*
 * Plays the slice clip once per successful cut and counts it in played; without a source or clip,
 * neither happens.
 */
#include "slice/SoundManager.h"

namespace Carvelon {

void SoundManager::Awake() {
    Subscribe(TemplateKit::Events::SuccessfulSlice, [this](int, int) {
        if (!source || !sliceClip) return;
        source->PlayOneShot(sliceClip.get());
        ++played;
    });
}

void SoundManager::Reflect(TypeBuilder<SoundManager>& t) { t.Field("played", &SoundManager::played); }

REGISTER_TYPE(SoundManager);

}  // namespace Carvelon
