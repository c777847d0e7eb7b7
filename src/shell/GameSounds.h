// The game's sounds: named effects ("print", "knife", "coin", "merge", "click") and the calm music
// loop, synthesised in code (shell/sound_clips.cpp) and played through the framework's audio
// manager on the game mixer: groups "Music" and "SFX" under "Master", with the exposed
// parameters "MasterVolume", "MusicVolume" and "SfxVolume" and the snapshot "Popup" (music
// ducked while a popup shows). The settings' sound switch (the preference "Sound") mutes the
// master through a mixer control that keeps its value under "MixerControlMasterVolume".
//
//     GameSounds::Play("coin");        // from anywhere in the game, once the line credits a stack
//
// One persistent object, made on first use. A new effect is one line in the table of
// GameSounds.cpp (a name and its clip paths). Each effect plays at most once per `minGap` real
// seconds, and an effect that finds every pooled source busy is skipped without an error.
#pragma once
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "framework/audio/audio_collection.h"
#include "framework/audio/mixer_control.h"
#include "framework/audio/track_player.h"
#include "platform/audio.h"
#include "platform/engine.h"

class GameSounds : public Component {
    COMPONENT(GameSounds)
public:
    static constexpr const char* kMusicClip = "Sounds/music";
    static constexpr int kPoolSize = 16;

    static inline GameSounds* instance = nullptr;

    // The sound object, made (and kept across scene loads) on first use.
    static GameSounds* Ensure();
    // Plays a named effect; false when unknown, too soon after the last one, or no source is free.
    static bool Play(std::string_view effect);
    // The settings' switch: writes "Sound" and mutes or unmutes everything.
    static void SetSoundOn(bool on);
    static bool SoundOn();
    static std::shared_ptr<AudioMixer> Mixer();
    static AudioMixerGroup* SfxGroup();
    static AudioMixerGroup* MusicGroup();
    static AudioMixerSnapshot* PopupSnapshot();

    float minGap = 0.06f;  // real seconds between two plays of one effect
    std::map<std::string, std::shared_ptr<Tarnwick::Audio::AudioCollection>, std::less<>> effects;
    Ref<AudioSource> sfxSetting, musicSetting;
    Ref<Tarnwick::Audio::TrackPlayer> music;
    Ref<Tarnwick::Audio::MixerControl> master;
    int played = 0;  // effects started so far

    // Plays of one effect so far.
    static int Count(std::string effect);

    void Awake() override;
    void Start() override;
    void OnDestroy() override;
    static void Reflect(TypeBuilder<GameSounds>& t);

private:
    bool PlayEffect(std::string_view effect);
    std::map<std::string, double, std::less<>> lastPlayed_;
    std::map<std::string, int, std::less<>> counts_;
};
