// The game mixer, the sound object with its pool, music and master switch, and the named effects.
#include "shell/GameSounds.h"

#include "framework/audio/audio_manager.h"
#include "platform/world_reset.h"
#include "wallet/KeyRegistry.h"

namespace {

using Tarnwick::Audio::AudioCollection;
using Tarnwick::Audio::AudioManager;
using Tarnwick::Audio::MixerControl;
using Tarnwick::Audio::TrackPlayer;

// Every effect the game plays: its name and the clips it picks from.
struct EffectDef {
    const char* name;
    std::vector<const char*> clips;
    // Applied to the source once a clip has started, see PlayEffect.
    float volume;
};
// Built on first use and shared. Awake turns each row into a collection under its name, and
// PlayEffect comes back for the volume, so a new effect needs only a new row.
const std::vector<EffectDef>& EffectTable() {
    static const std::vector<EffectDef> table = {
        {"print", {"Sounds/print"}, 0.9f}, {"knife", {"Sounds/knife"}, 0.6f}, {"coin", {"Sounds/coin"}, 0.7f},
        {"merge", {"Sounds/merge"}, 1.0f}, {"click", {"Sounds/click"}, 0.8f},
    };
    return table;
}

// The raw pointers come from `mixer` and are meaningful only with it, so the struct is replaced as
// a whole.
struct MixerParts {
    std::shared_ptr<AudioMixer> mixer;
    AudioMixerGroup* music = nullptr;
    AudioMixerGroup* sfx = nullptr;
    AudioMixerSnapshot* popup = nullptr;
};

MixerParts& Parts() {
    static MixerParts parts;
    // An empty `mixer` marks the parts as not built. Resetting the struct is therefore enough: the
    // next caller builds a new set.
    if (!parts.mixer) {
        parts.mixer = std::make_shared<AudioMixer>("Game");
        parts.music = parts.mixer->AddGroup("Music");
        parts.sfx = parts.mixer->AddGroup("SFX");
        // Ensure's master switch and the masterDb property look this parameter up by the same
        // string.
        parts.mixer->ExposeParameter("MasterVolume", parts.mixer->master());
        parts.mixer->ExposeParameter("MusicVolume", parts.music);
        parts.mixer->ExposeParameter("SfxVolume", parts.sfx);
        parts.popup = parts.mixer->AddSnapshot("Popup");
        // Lowers the music to about a quarter of its amplitude (-12 dB) and leaves the effects
        // group as it is.
        parts.popup->SetGroupVolume(parts.music, -12.0f);
    }
    return parts;
}

// A fresh world gets a fresh mixer (the old one's values and transitions do not carry over).
const bool kResetWithTheWorld [[maybe_unused]] = (WorldReset::Add([] { Parts() = MixerParts{}; }), true);

}  // namespace

std::shared_ptr<AudioMixer> GameSounds::Mixer() { return Parts().mixer; }
AudioMixerGroup* GameSounds::SfxGroup() { return Parts().sfx; }
AudioMixerGroup* GameSounds::MusicGroup() { return Parts().music; }
AudioMixerSnapshot* GameSounds::PopupSnapshot() { return Parts().popup; }

// Builds the whole sound object on first need and returns the existing one afterwards, so callers
// need no set-up order.
GameSounds* GameSounds::Ensure() {
    if (instance) return instance;
    // Built inactive so every field is set before anything wakes.
    GameObject* go = GameObject::Create("GameSounds");
    go->SetActive(false);
    DontDestroyOnLoad(go);
    auto* sfx = go->AddComponent<AudioSource>();
    sfx->playOnAwake = false;
    sfx->outputAudioMixerGroup = SfxGroup();
    // Music gets its own source on a child object, because its looping, zero volume and group must
    // not leak into the effect settings.
    auto* musicSource = GameObject::Create("MusicSetting")->AddComponent<AudioSource>();
    musicSource->transform()->SetParent(go->transform(), false);
    musicSource->playOnAwake = false;
    musicSource->loop = true;
    musicSource->volume = 0.0f;  // tracks fade in from silence
    musicSource->outputAudioMixerGroup = MusicGroup();
    // An existing manager is kept with its own pool size and default setting.
    if (!AudioManager::Existing()) {
        auto* manager = go->AddComponent<AudioManager>();
        manager->poolSize = kPoolSize;
        manager->defaultSetting = sfx;
    }
    auto* sounds = go->AddComponent<GameSounds>();
    // Assigned here as well as in Awake, so that a second Ensure before the components wake does
    // not build a duplicate.
    instance = sounds;  // inside a scene build the components wake later
    sounds->sfxSetting = sfx;
    sounds->musicSetting = musicSource;
    auto* track = go->AddComponent<TrackPlayer>();
    track->playWhenEnabled = false;
    track->setting = musicSource;
    track->fadeTime = 2.0f;
    track->clip = Resources::Load<AudioClip>(kMusicClip);
    sounds->music = track;
    // The mixer's own snapshot at the bottom of the stack: popups duck the music over it.
    auto* base = go->AddComponent<Tarnwick::Audio::MixerSnapshotControl>();
    base->snapshot = Mixer()->FindSnapshot("Snapshot");
    base->transitionTime = 0.3f;
    auto* control = go->AddComponent<MixerControl>();
    control->audioMixer = Mixer();
    control->parameterName = "MasterVolume";
    control->isToggle = true;
    // The switch works in decibels: 0 leaves the mix unchanged, and the mixer's minimum mutes
    // music and effects together.
    control->onValue = 0.0f;
    control->offValue = AudioMixer::kMinDecibels;
    sounds->master = control;
    // Activation comes last because Awake copies `sfxSetting` into each collection and Start uses
    // `master` and `music`.
    go->SetActive(true);
    return instance;
}

void GameSounds::Awake() {
    instance = this;
    for (const EffectDef& def : EffectTable()) {
        auto collection = std::make_shared<AudioCollection>();
        collection->name = def.name;
        // A clip that fails to load is left out; the effect keeps its entry with whatever clips
        // remain.
        for (const char* path : def.clips)
            if (AudioClip* clip = Resources::Load<AudioClip>(path)) collection->collection.push_back(clip);
        collection->setting = sfxSetting;
        effects[def.name] = collection;
    }
}

void GameSounds::Start() {
    // The stored "Sound" switch wins over whatever the mixer control kept.
    if (MixerControl* m = master.get(); m && m->IsOn() != SoundOn()) m->Toggle(SoundOn());
    if (TrackPlayer* t = music.get()) t->Play();
}

void GameSounds::OnDestroy() {
    if (instance == this) instance = nullptr;
}

// Sound counts as on until a choice has been stored.
bool GameSounds::SoundOn() { return Prefs::GetInt(keys::Sound, 1) != 0; }

void GameSounds::SetSoundOn(bool on) {
    // Stored before Ensure, so if the object is created by this call, its Start already reads the
    // new choice.
    Prefs::SetInt(keys::Sound, on ? 1 : 0);
    GameSounds* s = Ensure();
    if (MixerControl* m = s ? s->master.get() : nullptr) {
        m->Toggle(on);
        m->Save();
    }
}

bool GameSounds::Play(std::string_view effect) {
    GameSounds* s = Ensure();
    return s && s->PlayEffect(effect);
}

// Returns true only when a clip really started. Unknown names, repeats that come too soon and a
// full pool are dropped, not queued.
bool GameSounds::PlayEffect(std::string_view effect) {
    auto it = effects.find(effect);
    if (it == effects.end()) return false;
    const double now = Time::realtimeSinceStartup();
    auto last = lastPlayed_.find(effect);
    // The gap is kept per effect and in real time, so a faster time scale lets no extra sounds
    // through. Dropped requests leave the stamp alone: it marks the last sound that started.
    if (last != lastPlayed_.end() && now - last->second < minGap) return false;
    AudioManager* m = AudioManager::Instance();
    // With 8 sources and 8 playing the request is dropped instead of cutting a running sound; an
    // empty pool refuses everything.
    if (!m || m->PlayingCount() >= static_cast<int>(m->pool.size())) return false;
    AudioSource* source = it->second->PlayRandomClip();
    if (!source) return false;
    // All collections share one source setting, so the effect's own volume has to be put on the
    // source after it starts.
    for (const EffectDef& def : EffectTable())
        if (effect == def.name) source->volume = def.volume;
    lastPlayed_[std::string(effect)] = now;
    ++counts_[std::string(effect)];
    ++played;
    return true;
}

int GameSounds::Count(std::string effect) {
    // Does not call Ensure, so asking for a count never creates the sound object; an effect not
    // yet played gives 0.
    if (!instance) return 0;
    auto it = instance->counts_.find(effect);
    return it == instance->counts_.end() ? 0 : it->second;
}

void GameSounds::Reflect(TypeBuilder<GameSounds>& t) {
    // Play takes a string view, so it is wrapped in a function that takes a std::string.
    t.Field("minGap", &GameSounds::minGap)
        .Field("played", &GameSounds::played)
        .Static(
            "Play", +[](std::string effect) { return GameSounds::Play(effect); })
        .Static("SetSoundOn", &GameSounds::SetSoundOn)
        .Static("SoundOn", &GameSounds::SoundOn)
        .Static("Count", &GameSounds::Count)
        .Property(
            "musicPlaying",
            [](GameSounds*) { return TrackPlayer::trackSource() && TrackPlayer::trackSource()->isPlaying(); })
        .Property("musicClip",
                  [](GameSounds*) {
                      // There may be no track source yet, so these getters fall back to an empty
                      // name, zero time or not playing.
                      return TrackPlayer::trackSource() ? TrackPlayer::trackSource()->clipName()
                                                        : std::string();
                  })
        .Property("musicTime",
                  [](GameSounds*) {
                      return TrackPlayer::trackSource() ? TrackPlayer::trackSource()->time() : 0.0f;
                  })
        .Property("masterDb", [](GameSounds*) {
            float v = 0.0f;
            if (auto m = GameSounds::Mixer()) m->GetFloat("MasterVolume", v);
            return v;
        });
}

REGISTER_TYPE(GameSounds);
