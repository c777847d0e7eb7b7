// The framework's sound layer: the audio manager's fixed pool and stepwise fades, collections,
// track cross-fades, mixer controls in decibels with persistence, snapshot stacking, the
// pause-all count, and the game's named effects and sound switch on top of them.
#include <cmath>
#include <random>
#include <set>

#include "engine/audio/mixer_core.h"
#include "fixture.h"
#include "framework/audio/audio_collection.h"
#include "framework/audio/audio_manager.h"
#include "framework/audio/audio_player.h"
#include "framework/audio/mixer_control.h"
#include "framework/audio/track_player.h"
#include "framework/core/persistent_data.h"
#include "platform/audio.h"
#include "shell/GameSounds.h"

using namespace Tarnwick::Audio;

namespace {

// Plays short synthesized tones in a headless world and checks which sources sound, at what volume
// and on which mixer group, while the clock advances only through Frames and Seconds. MakeManager
// builds the source pool first, because collections, players and tracks take their sources from
// that manager without being handed it. MixerControlTest adds one mixer with an exposed parameter,
// shared by the controls a test makes. The last two tests let GameSounds set up its own manager,
// music and mixer instead.
std::shared_ptr<AudioClip> Tone(const char* name, float seconds) {
    // The callback gets the time in seconds and returns a 440 Hz sine, with 6.283 as two pi. The
    // factor 0.5 keeps the peaks at half of full scale.
    return AudioClip::Synthesize(
        name, seconds, [](double t) { return static_cast<float>(0.5 * std::sin(6.283 * 440 * t)); });
}

class FrameworkAudioTest : public EngineTest {
protected:
    // A manager of `size` sources whose template plays into `group` at volume 0.8.
    AudioManager* MakeManager(int size, AudioMixerGroup* group = nullptr) {
        GameObject* go = GameObject::Create("Audio");
        // Between BeginBuild and EndBuild the fields can be filled in before the components start
        // up. The pool is made from poolSize and defaultSetting, and callers read it as soon as
        // this returns.
        engine::BeginBuild();
        auto* templ = GameObject::Create("Template")->AddComponent<AudioSource>();
        templ->playOnAwake = false;
        templ->volume = 0.8f;
        templ->outputAudioMixerGroup = group;
        auto* m = go->AddComponent<AudioManager>();
        m->poolSize = size;
        m->defaultSetting = templ;
        engine::EndBuild();
        return m;
    }
};

TEST_F(FrameworkAudioTest, TheFixedPoolRefusesTheEleventhClipAndCopiesTheTemplate) {
    auto mixer = std::make_shared<AudioMixer>("M");
    AudioMixerGroup* sfx = mixer->AddGroup("SFX");
    // The template differs from a plain source in both group and volume, so the loop below can
    // tell that each pooled source really copied it.
    AudioManager* m = MakeManager(10, sfx);
    ASSERT_EQ(m->pool.size(), 10u);
    for (const auto& s : m->pool) EXPECT_EQ(s->transform()->parent(), m->transform());
    auto clip = Tone("long", 5.0f);
    std::vector<AudioSource*> playing;
    for (int i = 0; i < 10; ++i) playing.push_back(m->PlayAudio(clip.get()));
    for (AudioSource* s : playing) {
        ASSERT_NE(s, nullptr);
        EXPECT_TRUE(s->isPlaying());
        EXPECT_EQ(s->outputAudioMixerGroup, sfx);
        EXPECT_FLOAT_EQ(s->volume, 0.8f);
    }
    EXPECT_EQ(Log::Count("Could not play audio as audio manager has reached max size"), 0u);
    // With all ten sources busy the call returns null and logs once. It does not take over a
    // playing source, so PlayingCount stays at 10.
    EXPECT_EQ(m->PlayAudio(clip.get()), nullptr);
    EXPECT_EQ(Log::Count("Could not play audio as audio manager has reached max size"), 1u);
    EXPECT_EQ(m->PlayingCount(), 10);

    // A source that ends is free again, and takes the settings of the template given.
    playing[3]->Stop();
    // Each setting here differs from the manager's own template, 0.3 against 0.8 and no group
    // against SFX, so anything left over from the source's first use would show.
    auto* own = GameObject::Create("Own")->AddComponent<AudioSource>();
    own->playOnAwake = false;
    own->volume = 0.3f;
    own->loop = true;
    own->mute = true;
    own->bypassEffects = true;
    AudioSource* reused = m->PlayWorldAudio(clip.get(), {1, 2, 3}, own);
    // The stopped source is the only free one among the ten, so the pool has to hand back exactly
    // that one.
    EXPECT_EQ(reused, playing[3]);
    EXPECT_EQ(reused->outputAudioMixerGroup, nullptr);
    EXPECT_FLOAT_EQ(reused->volume, 0.3f);
    EXPECT_TRUE(reused->loop && reused->mute && reused->bypassEffects);
    EXPECT_EQ(reused->transform()->position(), Vector3(1, 2, 3));
    EXPECT_TRUE(m->IsPlaying(clip.get()));
    auto other = Tone("other", 1.0f);
    EXPECT_FALSE(m->IsPlaying(other.get()));
}

TEST_F(FrameworkAudioTest, AOneSecondFadeTakesFiftyStepsOfTwoHundredthsThenStops) {
    // A 0.01 s step makes each 0.02 s wait exactly two frames. At the fixture's 1/120 s a wait
    // would need three frames, 0.025 s, and the one-second fade would run long.
    engine::SetHeadlessStep(0.01);
    AudioManager* m = MakeManager(2);
    auto clip = Tone("fade", 5.0f);
    AudioSource* s = m->PlayAudio(clip.get());
    s->volume = 1.0f;
    const double start = Time::time();
    m->FadeAudio(s, 1.0f, 0.0f);
    std::vector<double> steps{Time::time()};  // the first step comes at once
    // One second in 0.02 s steps is 50 steps, each lowering the volume by 1/50, so the step taken
    // inside FadeAudio leaves 1 - 0.02 = 0.98.
    EXPECT_FLOAT_EQ(s->volume, 0.98f);
    float last = s->volume;
    // The time limit ends the loop if the fade never stops the source. The frame that does stop it
    // is still compared below, so the final change to 0 is recorded too.
    while (s->isPlaying() && Time::time() - start < 3.0) {
        Frames(1);
        if (s->volume != last) {
            steps.push_back(Time::time());
            last = s->volume;
        }
    }
    EXPECT_FALSE(s->isPlaying());
    EXPECT_EQ(s->volume, 0.0f);
    // 50 lowering steps; the exact 0 is set with the stop after the last wait.
    ASSERT_EQ(steps.size(), 51u);
    // The bound leaves out the last gap, the one before the exact 0. The total time on the next
    // line covers it.
    for (std::size_t i = 1; i + 1 < steps.size(); ++i) EXPECT_GE(steps[i] - steps[i - 1], 0.0199) << i;
    EXPECT_GE(steps.back() - start, 0.999);

    // Up is the same in the other direction, and a source reached by another fade drops the first.
    AudioSource* up = m->PlayAudio(clip.get());
    up->volume = 0.0f;
    m->FadeAudio(up, 0.1f, 1.0f);  // five steps of 0.2
    m->FadeAudio(up, 0.2f, 0.5f);  // replaces it: five steps of 0.1
    // Both fades would be over after 0.3 s. Ending at 0.5 and not at 1.0 shows that the first one
    // stopped writing, and a fade that ends above zero leaves its source playing.
    Seconds(0.3);
    EXPECT_FLOAT_EQ(up->volume, 0.5f);
    EXPECT_TRUE(up->isPlaying());
}

TEST_F(FrameworkAudioTest, CollectionsPickByWrappedIndexAndAtRandom) {
    auto a = Tone("a", 0.1f), b = Tone("b", 0.1f), c = Tone("c", 0.1f);
    AudioCollection empty;
    // An empty collection has no count to wrap an index by, so each way of picking gives null. No
    // manager exists yet at this point either.
    EXPECT_EQ(empty.Random(), nullptr);
    EXPECT_EQ(empty.Get(3), nullptr);
    EXPECT_EQ(empty.PlayRandomClip(), nullptr);
    AudioCollection clips;
    clips.collection = {a.get(), b.get(), c.get()};
    EXPECT_EQ(clips.Count(), 3);
    // Indexes wrap in both directions over three clips: 4 becomes 1, which is b, and -1 becomes 2,
    // which is c. A plain C++ remainder would leave -1 negative.
    EXPECT_EQ(clips.Get(4), b.get());
    EXPECT_EQ(clips.Get(-1), c.get());
    EXPECT_EQ(clips.Index(c.get()), 2);
    EXPECT_EQ(clips.Index(nullptr), -1);
    EXPECT_TRUE(clips.Contains(a.get()));
    std::mt19937 gen(7);
    std::set<AudioClip*> seen;
    // The 120 draws make missing one of three clips practically impossible. The set also compares
    // unequal if either picker ever returns null.
    for (int i = 0; i < 60; ++i) {
        seen.insert(clips.Random());
        seen.insert(clips.GetRandom(gen));
    }
    EXPECT_EQ(seen, (std::set<AudioClip*>{a.get(), b.get(), c.get()}));

    AudioManager* m = MakeManager(3);
    GameObject* spot = GameObject::Create("Spot");
    spot->transform()->SetPosition({4, 0, 0});
    // Index 5 wraps to 2, the clip c. Without a position given, the source sits at the origin.
    AudioSource* s = clips.PlayClip(5);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->clip, c.get());
    EXPECT_EQ(s->transform()->position(), Vector3::zero());
    EXPECT_EQ(clips.PlayRandomWorldClip(spot->transform())->transform()->position(), Vector3(4, 0, 0));
    // No frame has run since the two calls, so even these 0.1 s clips still count as playing.
    EXPECT_EQ(m->PlayingCount(), 2);
}

TEST_F(FrameworkAudioTest, AudioPlayerFadesInAndSkipsAClipAlreadyPlaying) {
    AudioManager* m = MakeManager(4);
    auto* player = GameObject::Create("Player")->AddComponent<AudioPlayer>();
    player->transform()->SetPosition({0, 5, 0});
    player->fadeTime = 0.1f;
    auto clip = Tone("p", 2.0f);
    AudioSource* s = player->FadeAudio(clip.get(), AudioSpace::WORLD);
    ASSERT_NE(s, nullptr);
    // The fade starts from silence and only its first step has been taken, so the volume is still
    // well below half.
    EXPECT_LT(s->volume, 0.5f);
    EXPECT_EQ(s->transform()->position(), Vector3(0, 5, 0));
    // A 0.1 s fade has five steps. Each waits three frames of 1/120 s, about 0.125 s in all, so
    // 0.2 s is enough here and for the fade-out below.
    Seconds(0.2);
    EXPECT_FLOAT_EQ(s->volume, 1.0f);
    EXPECT_EQ(player->PlayWorldAudioIfNotPlaying(clip.get()), nullptr);
    player->FadeOutSource(s);
    Seconds(0.2);
    EXPECT_FALSE(s->isPlaying());
    // The same call gave null while the clip was playing. The fade-out stopped its source, so now
    // the clip may start again, and only this one counts as playing.
    EXPECT_NE(player->PlayWorldAudioIfNotPlaying(clip.get()), nullptr);
    EXPECT_EQ(m->PlayingCount(), 1);
}

TEST_F(FrameworkAudioTest, TracksCrossFadeAndOnlyOneStaysCurrent) {
    // The result is not needed, but the tracks below take their sources from this manager.
    MakeManager(4);
    auto first = Tone("first", 10.0f), second = Tone("second", 10.0f);
    GameObject* go = GameObject::Create("Music");
    engine::BeginBuild();
    auto* a = go->AddComponent<TrackPlayer>();
    a->clip = first.get();
    a->fadeTime = 0.5f;
    auto* b = go->AddComponent<TrackPlayer>();
    // Both players come alive at EndBuild. With this off, only a starts then, and b waits for the
    // explicit Play.
    b->playWhenEnabled = false;
    b->clip = second.get();
    b->fadeTime = 0.5f;
    b->clipIn = 2.0f;
    engine::EndBuild();
    AudioSource* one = TrackPlayer::trackSource();  // a played when enabled
    ASSERT_NE(one, nullptr);
    EXPECT_EQ(one->clip, first.get());
    Seconds(0.6);
    EXPECT_FLOAT_EQ(one->volume, 1.0f);

    b->Play();
    AudioSource* two = TrackPlayer::trackSource();
    // The new track gets a source of its own, so the old one can go on sounding while it fades.
    ASSERT_NE(two, one);
    EXPECT_EQ(two->clip, second.get());
    // clipIn skips the first two seconds of the clip. The tolerance leaves room for the small
    // start offset.
    EXPECT_NEAR(two->time(), 2.0f, 0.02f);
    // A 0.5 s fade has 25 steps of about 0.025 s here, 0.625 s in all. After 0.25 s some ten of
    // them are done, so the old track is quieter but still heard.
    Seconds(0.25);
    EXPECT_GT(one->volume, 0.0f);
    EXPECT_LT(one->volume, 1.0f);
    Seconds(0.6);  // 25 steps, each waiting its 0.02 s to the next frame
    EXPECT_FALSE(one->isPlaying());
    EXPECT_FLOAT_EQ(two->volume, 1.0f);
    EXPECT_TRUE(two->isPlaying());
}

// ---- mixer controls ---------------------------------------------------------------------------

struct FakeSwitch : Component, IMixerSlider, IMixerToggle {
    COMPONENT(FakeSwitch)
    float slider = -1;
    // -1 means that no control has called the setter yet, which keeps "never told" apart from off
    // (0) and on (1).
    int toggled = -1;
    void SetSliderValue(float linear) override { slider = linear; }
    void SetToggleOn(bool on) override { toggled = on ? 1 : 0; }
};

// Adds a mixer whose group volume is exposed as "Music", the name MakeControl gives its controls.
// Controls made in one test therefore all act on the same parameter.
class MixerControlTest : public FrameworkAudioTest {
protected:
    void SetUp() override {
        // The base SetUp resets the world and clears stored preferences, so it has to run before
        // anything for this test is made.
        FrameworkAudioTest::SetUp();
        mixer = std::make_shared<AudioMixer>("M");
        mixer->ExposeParameter("Music", mixer->AddGroup("Music"));
    }
    MixerControl* MakeControl(bool withMixer = true) {
        GameObject* go = GameObject::Create("Control");
        engine::BeginBuild();
        // The fake sits on the same object, where the control finds it and reports to it. Each
        // call replaces ui, so ui belongs to the control made last.
        ui = go->AddComponent<FakeSwitch>();
        auto* c = go->AddComponent<MixerControl>();
        if (withMixer) c->audioMixer = mixer;
        c->parameterName = "Music";
        c->offValue = -80.0f;
        engine::EndBuild();
        return c;
    }
    float MixerDb() const {
        // 999 lies outside any value expected here, so a parameter that GetFloat did not fill in
        // fails the comparison.
        float v = 999;
        mixer->GetFloat("Music", v);
        return v;
    }
    std::shared_ptr<AudioMixer> mixer;
    FakeSwitch* ui = nullptr;
};

TEST_F(MixerControlTest, SliderValuesBecomeClampedDecibels) {
    MixerControl* c = MakeControl();
    // The value in decibels is 20 * log10(linear), held between -80 and 20. So 0.001 gives -60 and
    // 0.5 gives -6.0206, while 20 would give 26.02 and is cut to 20, and 1e-6 would give -120 and
    // is raised to -80. Zero has no logarithm and gives -80.
    struct Case {
        float linear, decibels;
    } cases[] = {{0.001f, -60.0f}, {0.0f, -80.0f},   {20.0f, 20.0f},
                 {1.0f, 0.0f},     {0.5f, -6.0206f}, {1e-6f, -80.0f}};
    for (const auto& k : cases) {
        c->SetValue(k.linear);
        EXPECT_NEAR(c->Value(), k.decibels, 1e-3) << k.linear;
        EXPECT_NEAR(MixerDb(), k.decibels, 1e-3) << k.linear;
    }
    // Without a mixer nothing happens.
    MixerControl* loose = MakeControl(false);
    loose->SetValue(0.001f);
    loose->Toggle(false);
    EXPECT_FLOAT_EQ(loose->Value(), 0.0f);
}

TEST_F(MixerControlTest, TogglesReadTheMixerAndPersistOnlyWhenSaved) {
    MixerControl* c = MakeControl();
    EXPECT_EQ(c->mixerPrefsKey, "MixerControlMusic");
    EXPECT_EQ(ui->toggled, 1);  // the mixer started at 0 dB
    EXPECT_FLOAT_EQ(ui->slider, 1.0f);
    c->Toggle(false);
    EXPECT_FLOAT_EQ(MixerDb(), -80.0f);
    EXPECT_FALSE(c->IsOn());
    // Toggle changes the mixer at once but stores nothing. The key first exists after Save, and
    // the later toggles leave the saved -80 as it is.
    EXPECT_FALSE(Tarnwick::PersistentData::HasKey("MixerControlMusic"));
    c->Save();
    EXPECT_FLOAT_EQ(Tarnwick::PersistentData::GetFloat("MixerControlMusic"), -80.0f);
    c->Toggle(true);
    EXPECT_FLOAT_EQ(MixerDb(), 0.0f);
    // Inverting changes only how the level is read: the mixer is still at 0 dB, yet IsOn now says
    // false.
    c->inverseToggle = true;
    EXPECT_FALSE(c->IsOn());
    c->Toggle(true);  // inverse: "on" turns it off
    EXPECT_FLOAT_EQ(MixerDb(), -80.0f);
    c->inverseToggle = false;

    // A new control reverts to the saved value and shows it.
    mixer->SetFloat("Music", 0.0f);
    MixerControl* again = MakeControl();
    EXPECT_FLOAT_EQ(again->Value(), -80.0f);
    EXPECT_FLOAT_EQ(MixerDb(), -80.0f);
    EXPECT_EQ(ui->toggled, 0);
    // The slider gets the linear value back: 10^(-80 / 20) = 1e-4.
    EXPECT_NEAR(ui->slider, 1e-4f, 1e-7f);
    // A value changed by hand reaches the mixer on the next frame.
    again->value = -20.0f;
    // The first control still holds -80 on the same parameter. It must not write that again in
    // this frame, or the -20 would be lost.
    Frames(1);
    EXPECT_FLOAT_EQ(MixerDb(), -20.0f);
}

TEST_F(MixerControlTest, SnapshotsStackAndPopBackToTheOneBelow) {
    AudioMixerSnapshot* a = mixer->AddSnapshot("A");
    AudioMixerSnapshot* b = mixer->AddSnapshot("B");
    auto make = [&](AudioMixerSnapshot* s) {
        GameObject* go = GameObject::Create(s->name());
        // The object stays inactive until the test turns it on, so snapshot and transitionTime are
        // set before the control puts its snapshot on the stack.
        go->SetActive(false);
        auto* c = go->AddComponent<MixerSnapshotControl>();
        c->snapshot = s;
        c->transitionTime = 0.0f;
        return go;
    };
    GameObject* ga = make(a);
    GameObject* gb = make(b);
    ga->SetActive(true);
    EXPECT_EQ(mixer->currentSnapshot(), a);
    gb->SetActive(true);
    EXPECT_EQ(mixer->currentSnapshot(), b);
    EXPECT_EQ(MixerSnapshotControl::controls().size(), 2u);
    gb->SetActive(false);
    EXPECT_EQ(mixer->currentSnapshot(), a);
    ga->SetActive(false);
    EXPECT_TRUE(MixerSnapshotControl::controls().empty());
    EXPECT_EQ(mixer->currentSnapshot(), a);  // nothing below: it stays
}

TEST_F(FrameworkAudioTest, AudioPausesWhileAnyPauseComponentIsEnabled) {
    GameObject* one = GameObject::Create("One");
    GameObject* two = GameObject::Create("Two");
    auto* p1 = one->AddComponent<AudioPause>();
    two->AddComponent<AudioPause>();
    EXPECT_TRUE(AudioListener::pause());
    EXPECT_EQ(AudioPause::pauseCount(), 2);
    // Disabling the component and deactivating its object are two ways to end a pause. Each must
    // lower the count by exactly one, and sound resumes only when it reaches 0.
    p1->SetEnabled(false);
    EXPECT_TRUE(AudioListener::pause());
    two->SetActive(false);
    EXPECT_FALSE(AudioListener::pause());
    EXPECT_EQ(AudioPause::pauseCount(), 0);
}

// ---- the game's sounds ------------------------------------------------------------------------

TEST_F(FrameworkAudioTest, GameEffectsPlayOnTheEffectsGroupAndTheSwitchMutesEverything) {
    GameSounds* sounds = GameSounds::Ensure();
    ASSERT_NE(sounds, nullptr);
    EXPECT_EQ(GameSounds::Ensure(), sounds);
    Frames(1);
    ASSERT_NE(TrackPlayer::trackSource(), nullptr);
    EXPECT_EQ(TrackPlayer::trackSource()->clipName(), "music");
    EXPECT_TRUE(TrackPlayer::trackSource()->loop);
    EXPECT_EQ(TrackPlayer::trackSource()->outputAudioMixerGroup, GameSounds::MusicGroup());

    for (const char* name : {"print", "knife", "coin", "merge", "click"})
        EXPECT_TRUE(GameSounds::Play(name)) << name;
    // No frame has run since the loop above, so the clock stands where the first coin was played.
    EXPECT_FALSE(GameSounds::Play("coin"));  // too soon after the last one
    EXPECT_FALSE(GameSounds::Play("trumpet"));
    auto* m = AudioManager::Existing();
    ASSERT_NE(m, nullptr);
    // Five effects and the music track share the pool. The refused coin and the unknown name took
    // no source.
    EXPECT_EQ(m->PlayingCount(), 6);
    for (const auto& s : m->pool) {
        if (s->isPlaying() && s.get() != TrackPlayer::trackSource()) {
            EXPECT_EQ(s->outputAudioMixerGroup, GameSounds::SfxGroup()) << s->clipName();
        }
    }

    // The peak is read only after metering is switched on for the headless run.
    engine::audio::GetCore().SetHeadlessMetering(true);
    Seconds(0.5);
    EXPECT_GT(engine::audio::GetCore().meterPeak(), 0.01f);  // music is heard
    GameSounds::SetSoundOn(false);
    // The switch is stored twice: as the preference "Sound" and as the saved level of the master
    // volume control.
    EXPECT_EQ(Prefs::GetInt("Sound"), 0);
    EXPECT_FLOAT_EQ(Tarnwick::PersistentData::GetFloat("MixerControlMasterVolume", 1), -80.0f);
    Seconds(0.7);
    EXPECT_EQ(engine::audio::GetCore().meterPeak(), 0.0f);
    EXPECT_TRUE(TrackPlayer::trackSource()->isPlaying());  // silent, not stopped
    Seconds(0.1);
    // Muting works through the gain, so playing still succeeds and takes a source.
    EXPECT_TRUE(GameSounds::Play("coin"));
    EXPECT_EQ(m->pool.back()->effectiveGain(), 0.0f);

    // The next run starts muted from the stored switch.
    engine::ResetWorld();
    GameSounds::Ensure();
    Frames(1);
    float db = 0;
    GameSounds::Mixer()->GetFloat("MasterVolume", db);
    EXPECT_FLOAT_EQ(db, -80.0f);
    GameSounds::SetSoundOn(true);
    GameSounds::Mixer()->GetFloat("MasterVolume", db);
    EXPECT_FLOAT_EQ(db, 0.0f);
}

TEST_F(FrameworkAudioTest, MusicLoopsPastTheEndOfItsClip) {
    GameSounds::Ensure();
    Frames(1);
    AudioSource* music = TrackPlayer::trackSource();
    ASSERT_NE(music, nullptr);
    const float length = music->clip->length();
    // Running 1.5 s past the end puts a looping clip about 1.5 s into its second round, which is
    // why the position must be below 2. Without the loop the source would have stopped.
    Seconds(length + 1.5);
    EXPECT_TRUE(music->isPlaying());
    EXPECT_LT(music->time(), 2.0f);
    EXPECT_FLOAT_EQ(music->volume, 1.0f);
}

}  // namespace
