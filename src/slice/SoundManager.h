// The slice game's sound: a swish on every successful cut.
#pragma once
#include <memory>

#include "platform/audio.h"
#include "platform/engine.h"
#include "platform/template_kit.h"

namespace Carvelon {

class SoundManager : public TemplateKit::Behaviour {
    COMPONENT(Carvelon::SoundManager)
public:
    Ref<AudioSource> source;
    std::shared_ptr<AudioClip> sliceClip;
    int played = 0;

    void Awake() override;
    static void Reflect(TypeBuilder<SoundManager>& t);
};

}  // namespace Carvelon
