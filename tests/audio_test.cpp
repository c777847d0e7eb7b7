// Sound: source play state over real time, the mixer's decibel parameters and snapshots, the
// listener's pause-all, the voice mixing itself, WAV loading, the built-in sounds and real
// output through SDL's file-writing audio driver.
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

#include "engine/audio/mixer_core.h"
#include "engine/console/commands.h"
#include "engine/audio/output.h"
#include "fixture.h"
#include "platform/audio.h"

namespace {

// Every sample has the same value, so a mixed sample shows the gain directly, whatever the play
// position. The caller must hold on to the returned pointer: sources take the raw one and lose
// their clip when it goes.
std::shared_ptr<AudioClip> Constant(float value, float seconds, int channels = 1) {
    int frames = static_cast<int>(std::lround(seconds * 48000.0f));
    std::vector<float> s(static_cast<std::size_t>(frames * channels), value);
    return std::make_shared<AudioClip>("dc", channels, 48000, std::move(s));
}

class AudioTest : public EngineTest {
protected:
    AudioSource* MakeSource(AudioClip* clip, bool loopIt = false) {
        GameObject* go = GameObject::Create("speaker");
        // The settings are filled in between BeginBuild and EndBuild, before the source is
        // enabled, so playOnAwake = false is in force in time and the tests decide when playback
        // starts.
        engine::BeginBuild();
        auto* s = go->AddComponent<AudioSource>();
        s->clip = clip;
        s->loop = loopIt;
        s->playOnAwake = false;
        engine::EndBuild();
        return s;
    }
    // One stereo frame of the current mix (after this frame's values reached the voices).
    static std::vector<float> Mix(int frames) {
        // The buffer is interleaved stereo: frame f has its left sample at 2f and its right one at
        // 2f + 1. The indices in the tests below follow from this.
        std::vector<float> out(static_cast<std::size_t>(frames) * 2);
        engine::audio::RenderOffline(out.data(), frames);
        return out;
    }
};

TEST_F(AudioTest, NonLoopingSourceStopsAtTheClipEndAndRewinds) {
    auto clip = Constant(0.5f, 0.5f);
    AudioSource* s = MakeSource(clip.get());
    s->Play();
    EXPECT_TRUE(s->isPlaying());
    Seconds(0.25);
    EXPECT_TRUE(s->isPlaying());
    EXPECT_NEAR(s->time(), 0.25f, 1e-4);
    // 0.25 s at 48000 frames per second is 12000 frames.
    EXPECT_EQ(s->timeSamples(), 12000);
    // This brings the total to 0.49 s, just short of the 0.5 s clip. The next 0.02 s cross the
    // end.
    Seconds(0.24);
    EXPECT_TRUE(s->isPlaying());
    Seconds(0.02);
    EXPECT_FALSE(s->isPlaying());
    EXPECT_EQ(s->time(), 0.0f);
    EXPECT_EQ(engine::audio::GetCore().ActiveVoices(), 0);
}

TEST_F(AudioTest, LoopingSourceWrapsAndKeepsPlaying) {
    auto clip = Constant(0.5f, 0.5f);
    AudioSource* s = MakeSource(clip.get(), true);
    s->Play();
    // 0.75 s in a 0.5 s loop is one full round plus 0.25 s. The further 1.0 s below is exactly two
    // rounds, so the position comes out the same.
    Seconds(0.75);
    EXPECT_TRUE(s->isPlaying());
    EXPECT_NEAR(s->time(), 0.25f, 1e-4);
    Seconds(1.0);
    EXPECT_NEAR(s->time(), 0.25f, 1e-4);
}

TEST_F(AudioTest, PlayPositionRunsOnRealTimeNotGameTime) {
    auto clip = Constant(0.5f, 2.0f);
    AudioSource* s = MakeSource(clip.get());
    s->Play();
    // Stopped game time must not hold the sound: the position still moves by the full 0.5 s.
    Time::SetTimeScale(0.0f);
    Seconds(0.5);
    EXPECT_NEAR(s->time(), 0.5f, 1e-4);
}

TEST_F(AudioTest, PauseKeepsThePositionStopRewindsPlayRestarts) {
    auto clip = Constant(0.5f, 2.0f);
    AudioSource* s = MakeSource(clip.get());
    s->Play();
    Seconds(0.5);
    s->Pause();
    EXPECT_FALSE(s->isPlaying());
    EXPECT_TRUE(s->isPaused());
    Seconds(0.5);
    EXPECT_NEAR(s->time(), 0.5f, 1e-4);
    s->UnPause();
    // The half second spent paused does not count, so the position goes from 0.5 to 0.75 s.
    Seconds(0.25);
    EXPECT_TRUE(s->isPlaying());
    EXPECT_NEAR(s->time(), 0.75f, 1e-4);
    s->Play();  // again from the start
    EXPECT_EQ(s->time(), 0.0f);
    Seconds(0.25);
    EXPECT_NEAR(s->time(), 0.25f, 1e-4);
    s->Stop();
    EXPECT_FALSE(s->isPlaying());
    EXPECT_EQ(s->time(), 0.0f);
    // A position set while stopped is where the next Play starts.
    s->SetTime(1.5f);
    // Play on a stopped source begins at the position that was set, so 0.25 s later it is at 1.75
    // s. Play on a source that is already sounding, as above, goes back to 0 instead.
    s->Play();
    Seconds(0.25);
    EXPECT_NEAR(s->time(), 1.75f, 1e-4);
    s->SetTime(0.1f);  // seeking while playing
    EXPECT_NEAR(s->time(), 0.1f, 1e-4);
}

TEST_F(AudioTest, MutedSourceKeepsPlayingSilently) {
    auto clip = Constant(0.5f, 1.0f);
    AudioSource* s = MakeSource(clip.get());
    s->Play();
    Frames(1);
    EXPECT_NEAR(Mix(4)[0], 0.5f, 1e-6);
    s->mute = true;
    // A changed setting reaches the voice when a frame runs, so each change is followed by one
    // before the mix is read.
    Frames(1);
    EXPECT_EQ(s->effectiveGain(), 0.0f);
    std::vector<float> ramp = Mix(64);  // fades over one block, no click
    EXPECT_GT(ramp[0], 0.4f);
    // Index 126 is the left sample of frame 63, the last of the 64. The fade has to be complete
    // exactly there.
    EXPECT_EQ(ramp[126], 0.0f);
    std::vector<float> silent = Mix(64);
    EXPECT_TRUE(std::all_of(silent.begin(), silent.end(), [](float v) { return v == 0.0f; }));
    float before = s->time();
    Seconds(0.1);
    EXPECT_TRUE(s->isPlaying());
    EXPECT_GT(s->time(), before);
    s->mute = false;
    Frames(1);
    // The gain ramps up again over this block of four frames, so the full level is read from the
    // last one, whose left sample is at index 6.
    EXPECT_NEAR(Mix(4)[6], 0.5f, 1e-6);
}

TEST_F(AudioTest, OneShotsPlayOnTopAndEndOnTheirOwn) {
    auto music = Constant(0.25f, 5.0f);
    auto shot = Constant(0.5f, 0.1f);
    AudioSource* s = MakeSource(music.get(), true);
    s->PlayOneShot(shot.get(), 0.5f);
    // A source counts as playing while one of its shots sounds, even though its own clip was not
    // started.
    EXPECT_TRUE(s->isPlaying());  // only the shot sounds
    Seconds(0.2);
    EXPECT_FALSE(s->isPlaying());

    s->Play();
    s->PlayOneShot(shot.get(), 0.5f);
    Frames(1);
    // The looped clip gives 0.25 and the shot 0.5 x 0.5 = 0.25. Once the 0.1 s shot has ended, the
    // clip's 0.25 is left.
    EXPECT_NEAR(Mix(1)[0], 0.25f + 0.25f, 1e-6);
    Seconds(0.2);
    EXPECT_NEAR(Mix(1)[0], 0.25f, 1e-6);
    s->PlayOneShot(shot.get());
    s->Stop();  // takes the shots along
    EXPECT_FALSE(s->isPlaying());
    EXPECT_EQ(engine::audio::GetCore().ActiveVoices(), 0);
}

TEST_F(AudioTest, SourcesFollowTheirObjectsLifecycle) {
    auto clip = Constant(0.5f, 1.0f);
    // playOnAwake plays as soon as the source is enabled, and again on re-activation.
    GameObject* go = GameObject::Create("jingle");
    engine::BeginBuild();
    auto* s = go->AddComponent<AudioSource>();
    s->clip = clip.get();
    engine::EndBuild();
    EXPECT_TRUE(s->isPlaying());
    Seconds(0.5);
    go->SetActive(false);
    EXPECT_FALSE(s->isPlaying());
    // Play on an inactive object must warn and do nothing. The count taken before the call keeps
    // earlier warnings out of the comparison.
    std::size_t warnings = Log::Count("Can not play a disabled audio source");
    s->Play();
    EXPECT_FALSE(s->isPlaying());
    EXPECT_EQ(Log::Count("Can not play a disabled audio source"), warnings + 1);
    go->SetActive(true);
    EXPECT_TRUE(s->isPlaying());
    // The clip had reached 0.5 s before the object was switched off. Switching it on starts the
    // sound again from the beginning instead of resuming it.
    EXPECT_EQ(s->time(), 0.0f);

    // A copy takes the settings, not the playback.
    s->playOnAwake = false;
    s->volume = 0.3f;
    // playOnAwake was cleared just before this. With it still set, the copy would start by itself
    // when enabled, and the test could not tell that from copied playback.
    GameObject* copy = Instantiate(go);
    auto* c = copy->GetComponent<AudioSource>();
    EXPECT_FALSE(c->isPlaying());
    EXPECT_EQ(c->clip, clip.get());
    EXPECT_FLOAT_EQ(c->volume, 0.3f);

    Destroy(go);
    Frames(1);
    EXPECT_EQ(engine::audio::GetCore().ActiveVoices(), 0);
}

TEST_F(AudioTest, ClipsAndMixersThatGoAwayLeaveNoDanglingSources) {
    auto clip = Constant(0.5f, 1.0f);
    auto mixer = std::make_unique<AudioMixer>("Temp");
    AudioSource* s = MakeSource(clip.get());
    s->outputAudioMixerGroup = mixer->AddGroup("SFX");
    s->Play();
    Frames(1);
    // This drops the last owner of the clip. The source's pointer must turn null instead of
    // dangling, while the voice shares the sample buffer and can play on.
    clip.reset();
    EXPECT_EQ(s->clip, nullptr);
    EXPECT_TRUE(s->isPlaying());  // the voice keeps its own samples
    Frames(1);
    EXPECT_NEAR(Mix(1)[0], 0.5f, 1e-6);
    mixer.reset();
    EXPECT_EQ(s->outputAudioMixerGroup, nullptr);
    // Without a group the source falls back to its own volume, here 1.
    EXPECT_FLOAT_EQ(s->effectiveGain(), 1.0f);
}

// ---- mixer ------------------------------------------------------------------------------------

class MixerTest : public AudioTest {
protected:
    // Builds a mixer with two groups below the master and gives each of the three volumes a
    // parameter name. The base class has to be set up first.
    void SetUp() override {
        AudioTest::SetUp();
        mixer = std::make_unique<AudioMixer>("Main");
        music = mixer->AddGroup("Music");
        sfx = mixer->AddGroup("SFX");
        mixer->ExposeParameter("MasterVolume", mixer->master());
        mixer->ExposeParameter("MusicVolume", music);
        mixer->ExposeParameter("SFXVolume", sfx);
    }
    // Owns the groups. The two raw pointers below are valid for as long as this mixer exists.
    std::unique_ptr<AudioMixer> mixer;
    AudioMixerGroup* music = nullptr;
    AudioMixerGroup* sfx = nullptr;
};

TEST_F(MixerTest, DecibelParametersSetTheGroupGain) {
    // The gain is 10^(dB / 20), so -20 dB gives 0.1 and -6.0206 dB gives 0.5. The bottom of the
    // range is an exception: -80 dB gives exactly 0 and not 0.0001.
    struct Case {
        float db, gain;
    } cases[] = {
        {0.0f, 1.0f},     {-6.0206f, 0.5f}, {-20.0f, 0.1f},
        {-60.0f, 0.001f}, {-80.0f, 0.0f},   {-200.0f, 0.0f},  // clamped to -80
        {20.0f, 10.0f},   {35.0f, 10.0f},                     // clamped to +20
    };
    auto clip = Constant(0.5f, 1.0f);
    AudioSource* s = MakeSource(clip.get());
    s->outputAudioMixerGroup = sfx;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.db);
        ASSERT_TRUE(mixer->SetFloat("SFXVolume", c.db));
        // The tolerance grows with the expected gain. The small constant keeps it above zero for
        // the silent cases.
        EXPECT_NEAR(sfx->gain(), c.gain, c.gain * 1e-4 + 1e-7);
        EXPECT_NEAR(s->effectiveGain(), c.gain, c.gain * 1e-4 + 1e-7);
        EXPECT_FLOAT_EQ(music->gain(), 1.0f);
    }
    float value = 0;
    ASSERT_TRUE(mixer->GetFloat("SFXVolume", value));
    // The last case asked for 35 dB. Reading 20 back shows that the clamped value is what gets
    // stored.
    EXPECT_EQ(value, 20.0f);
}

TEST_F(MixerTest, GroupGainsMultiplyDownTheTree) {
    mixer->SetFloat("MasterVolume", -6.0206f);
    mixer->SetFloat("MusicVolume", -6.0206f);
    // Music has its own 0.5 times the master's 0.5, which makes 0.25. SFX has only the master's
    // 0.5 applied to it.
    EXPECT_NEAR(music->gain(), 0.25f, 1e-4);
    EXPECT_NEAR(sfx->gain(), 0.5f, 1e-4);
    // A group can be found by its path or by its bare name. Matching "Master" returns three
    // groups: the master and the two below it.
    EXPECT_EQ(mixer->FindGroup("Master/Music"), music);
    EXPECT_EQ(mixer->FindGroup("SFX"), sfx);
    EXPECT_EQ(mixer->FindMatchingGroups("Master").size(), 3u);
}

TEST_F(MixerTest, UnknownParametersAreRefused) {
    // The odd start value shows that a failed GetFloat leaves the caller's variable untouched.
    float value = 123.0f;
    EXPECT_FALSE(mixer->SetFloat("Nope", -10.0f));
    EXPECT_FALSE(mixer->GetFloat("Nope", value));
    EXPECT_EQ(value, 123.0f);
    EXPECT_FALSE(mixer->ClearFloat("Nope"));
}

TEST_F(MixerTest, GainConversionsRoundTrip) {
    // The values stay inside the two ends of the range, because what is clamped there cannot
    // convert back.
    for (float db : {-79.0f, -40.0f, -6.0f, 0.0f, 6.0f, 19.0f})
        EXPECT_NEAR(AudioMixer::LinearToDb(AudioMixer::DbToLinear(db)), db, 1e-3);
    EXPECT_EQ(AudioMixer::LinearToDb(0.0f), -80.0f);
    EXPECT_NEAR(AudioMixer::LinearToDb(0.001f), -60.0f, 1e-3);
    // A gain of 20 is about 26 dB, above the limit, so the result is held at 20. A gain of 0 has
    // no finite logarithm and is given the floor of -80.
    EXPECT_EQ(AudioMixer::LinearToDb(20.0f), 20.0f);
}

TEST_F(MixerTest, SnapshotTransitionInterpolatesOverRealTime) {
    AudioMixerSnapshot* quiet = mixer->AddSnapshot("Quiet");
    ASSERT_TRUE(quiet->SetFloat("MusicVolume", -40.0f));
    quiet->SetGroupVolume(sfx, -20.0f);
    // This snapshot was not added by the test: a new mixer already has it, and it holds the
    // starting values.
    AudioMixerSnapshot* normal = mixer->FindSnapshot("Snapshot");
    ASSERT_NE(normal, nullptr);

    Time::SetTimeScale(0.0f);  // snapshots run on real time
    quiet->TransitionTo(1.0f);
    EXPECT_EQ(mixer->currentSnapshot(), quiet);
    Seconds(0.5);
    float v = 0;
    ASSERT_TRUE(mixer->GetFloat("MusicVolume", v));
    // The blend runs in decibels, not in gain: halfway from 0 to -40 dB is -20 dB. Blending the
    // gains 1 and 0.01 would give about -6 dB.
    EXPECT_NEAR(v, -20.0f, 0.05f);
    EXPECT_NEAR(sfx->volume(), -10.0f, 0.05f);
    EXPECT_TRUE(mixer->inTransition());
    // The total is now 1.1 s, past the 1 s transition, so the value must be exactly the target and
    // no longer an approximation.
    Seconds(0.6);
    mixer->GetFloat("MusicVolume", v);
    EXPECT_EQ(v, -40.0f);
    EXPECT_FALSE(mixer->inTransition());

    normal->TransitionTo(0.0f);  // at once
    mixer->GetFloat("MusicVolume", v);
    EXPECT_EQ(v, 0.0f);
}

TEST_F(MixerTest, AParameterSetByHandIgnoresSnapshotsUntilCleared) {
    AudioMixerSnapshot* quiet = mixer->AddSnapshot("Quiet");
    quiet->SetFloat("MusicVolume", -40.0f);
    mixer->SetFloat("MusicVolume", -3.0f);
    // The transition is over before the value is read, so the parameter has to hold out against
    // the finished snapshot as well as during the blend.
    quiet->TransitionTo(0.2f);
    Seconds(0.5);
    float v = 0;
    mixer->GetFloat("MusicVolume", v);
    EXPECT_EQ(v, -3.0f);
    mixer->ClearFloat("MusicVolume");
    mixer->GetFloat("MusicVolume", v);
    // Clearing the parameter hands it back to the snapshot at once, without a new transition or a
    // frame in between.
    EXPECT_EQ(v, -40.0f);
}

TEST_F(MixerTest, BlendOfSnapshotsWeighsTheirValues) {
    AudioMixerSnapshot* a = mixer->AddSnapshot("A");
    AudioMixerSnapshot* b = mixer->AddSnapshot("B");
    a->SetFloat("MusicVolume", -40.0f);
    b->SetFloat("MusicVolume", 0.0f);
    // The weights are divided by their sum: (3 x -40 + 1 x 0) / 4 = -30 dB. A duration of 0
    // applies the blend immediately.
    mixer->TransitionToSnapshots({a, b}, {3.0f, 1.0f}, 0.0f);
    float v = 0;
    mixer->GetFloat("MusicVolume", v);
    EXPECT_NEAR(v, -30.0f, 1e-4);
    EXPECT_EQ(mixer->currentSnapshot(), a);
}

TEST_F(MixerTest, GroupGainReachesTheMix) {
    auto clip = Constant(0.8f, 1.0f);
    AudioSource* s = MakeSource(clip.get());
    s->outputAudioMixerGroup = music;
    s->Play();
    mixer->SetFloat("MusicVolume", -6.0206f);
    Frames(1);
    EXPECT_NEAR(Mix(1)[0], 0.4f, 1e-4);
    mixer->SetFloat("MusicVolume", -80.0f);
    Frames(1);
    // This block is thrown away because it still holds the fade. The sample after it must be
    // exactly silent.
    Mix(64);  // the gain ramps down over one block
    EXPECT_EQ(Mix(1)[0], 0.0f);
}

// ---- listener ---------------------------------------------------------------------------------

TEST_F(AudioTest, ListenerPauseHoldsEverySourceButTheExempt) {
    auto clip = Constant(0.25f, 5.0f);
    AudioSource* game = MakeSource(clip.get(), true);
    AudioSource* menu = MakeSource(clip.get(), true);
    menu->ignoreListenerPause = true;
    game->Play();
    menu->Play();
    Seconds(0.5);
    AudioListener::SetPause(true);
    EXPECT_TRUE(AudioListener::pause());
    Seconds(0.5);
    // The listener's pause holds the position but leaves isPlaying true, unlike Pause on the
    // source itself, which turns it false.
    EXPECT_TRUE(game->isPlaying());
    EXPECT_NEAR(game->time(), 0.5f, 1e-4);
    EXPECT_NEAR(menu->time(), 1.0f, 1e-4);
    EXPECT_NEAR(Mix(1)[0], 0.25f, 1e-6);  // only the exempt one sounds
    AudioListener::SetPause(false);
    Seconds(0.25);
    EXPECT_NEAR(game->time(), 0.75f, 1e-4);
    // Both sources sound again, so the mix is 0.25 + 0.25.
    EXPECT_NEAR(Mix(1)[0], 0.5f, 1e-6);

    AudioListener::SetVolume(0.5f);
    // The listener's volume scales the whole mix and needs no frame to take effect: 0.5 x 0.5 =
    // 0.25.
    EXPECT_NEAR(Mix(1)[1], 0.25f, 1e-6);
}

// ---- the mixing function ----------------------------------------------------------------------

TEST_F(AudioTest, TwoSourcesMixToTheExpectedSamples) {
    // A: mono 0.25 at volume 0.5 through a group at -6.02 dB. B: stereo (0.1, -0.2), panned
    // fully left (its right side fades out).
    AudioMixer mixer("Main");
    AudioMixerGroup* sfx = mixer.AddGroup("SFX");
    mixer.ExposeParameter("SFXVolume", sfx);
    mixer.SetFloat("SFXVolume", -6.0206f);
    auto mono = Constant(0.25f, 1.0f);
    std::vector<float> lr;
    for (int i = 0; i < 48000; ++i) lr.insert(lr.end(), {0.1f, -0.2f});
    auto stereo = std::make_shared<AudioClip>("lr", 2, 48000, lr);
    AudioSource* a = MakeSource(mono.get());
    a->volume = 0.5f;
    a->outputAudioMixerGroup = sfx;
    AudioSource* b = MakeSource(stereo.get());
    a->Play();
    b->Play();
    Frames(1);
    std::vector<float> out = Mix(8);
    for (int f = 0; f < 8; ++f) {
        // The mono source adds 0.25 x 0.5 x 0.5 = 0.0625 to both sides. The stereo one adds 0.1 on
        // the left and -0.2 on the right.
        EXPECT_NEAR(out[static_cast<std::size_t>(2 * f)], 0.0625f + 0.1f, 1e-5);
        EXPECT_NEAR(out[static_cast<std::size_t>(2 * f + 1)], 0.0625f - 0.2f, 1e-5);
    }
    b->panStereo = -1.0f;
    Frames(1);
    // The pan change fades in over this block, so the final values are read from the next one.
    Mix(64);
    out = Mix(1);
    EXPECT_NEAR(out[0], 0.0625f + 0.1f, 1e-5);
    EXPECT_NEAR(out[1], 0.0625f, 1e-5);
}

TEST_F(AudioTest, MixVoicesResamplesByRateAndPitch) {
    // A ramp 0, 1, 2, ... read at different steps; interpolation between neighbouring frames.
    auto ramp = std::make_shared<std::vector<float>>();
    for (int i = 0; i < 16; ++i) ramp->push_back(static_cast<float>(i) / 16.0f);
    // The read step is frequency / 48000 x pitch: a 96 kHz clip at pitch 2 moves 4 frames per
    // output frame. Its fifth read falls on frame 16, the end of the clip, so it gives silence
    // without looping and frame 0 with it. Pitch 5 is held to 3, and the position after the sixth
    // output frame is 18, which also counts as finished.
    struct Case {
        const char* what;
        int frequency;
        float pitch;
        bool loop;
        std::vector<float> left;  // expected first output frames
        bool finished;
    } cases[] = {
        {"same rate", 48000, 1.0f, false, {0, 1, 2, 3, 4, 5}, false},
        {"double pitch", 48000, 2.0f, false, {0, 2, 4, 6, 8, 10}, false},
        {"half pitch", 48000, 0.5f, false, {0, 0.5f, 1, 1.5f, 2, 2.5f}, false},
        {"24 kHz clip", 24000, 1.0f, false, {0, 0.5f, 1, 1.5f, 2, 2.5f}, false},
        {"runs out", 96000, 2.0f, false, {0, 4, 8, 12, 0, 0}, true},
        {"loops", 96000, 2.0f, true, {0, 4, 8, 12, 0, 4}, false},
        {"pitch tops out at 3", 48000, 5.0f, false, {0, 3, 6, 9, 12, 15}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The voice is filled in by hand and handed straight to the mixing function, so no source,
        // frame or device takes part in the result.
        engine::audio::Voice v;
        v.id = 1;
        v.data = ramp;
        v.channels = 1;
        v.frequency = c.frequency;
        v.frames = 16;
        v.params.pitch = c.pitch;
        v.params.loop = c.loop;
        std::vector<float> out(12, 0.0f);
        engine::audio::MixVoices(&v, 1, out.data(), 6, 2, 48000, false);
        for (std::size_t f = 0; f < c.left.size(); ++f) {
            EXPECT_NEAR(out[2 * f], c.left[f] / 16.0f, 1e-6) << "frame " << f;
            // A mono clip goes to both sides unchanged.
            EXPECT_EQ(out[2 * f], out[2 * f + 1]);
        }
        EXPECT_EQ(v.finished, c.finished);
    }
}

TEST_F(AudioTest, MixVoicesRampsGainChangesAndSkipsHeldVoices) {
    auto ones = std::make_shared<std::vector<float>>(64, 1.0f);
    engine::audio::Voice v;
    v.id = 1;
    v.data = ones;
    v.frames = 64;
    v.params.gain = 1.0f;
    std::vector<float> out(8, 0.0f);
    engine::audio::MixVoices(&v, 1, out.data(), 4, 2, 48000, false);
    // The first block of a new voice begins at its full gain. A ramp applies to later changes.
    EXPECT_EQ(out[0], 1.0f);
    v.params.gain = 0.0f;
    std::fill(out.begin(), out.end(), 0.0f);
    // The ramp covers this block of four frames and loses a quarter per frame: 0.75, 0.5, 0.25, 0.
    // Index 6 is the left sample of the fourth frame.
    engine::audio::MixVoices(&v, 1, out.data(), 4, 2, 48000, false);
    EXPECT_FLOAT_EQ(out[0], 0.75f);  // one quarter of the way down after the first frame
    EXPECT_FLOAT_EQ(out[6], 0.0f);
    double before = v.position;
    v.params.gain = 1.0f;
    std::fill(out.begin(), out.end(), 0.0f);
    engine::audio::MixVoices(&v, 1, out.data(), 4, 2, 48000, true);  // the listener holds it
    EXPECT_EQ(out[0], 0.0f);
    // A held voice adds nothing and also keeps its position, so it continues from the same sample
    // later. The exemption below makes it move again under the same pause.
    EXPECT_EQ(v.position, before);
    v.params.ignoreListenerPause = true;
    engine::audio::MixVoices(&v, 1, out.data(), 4, 2, 48000, true);
    EXPECT_GT(v.position, before);
}

TEST_F(AudioTest, RenderClipsTheSumToFullScale) {
    auto loud = Constant(0.8f, 1.0f);
    MakeSource(loud.get())->Play();
    MakeSource(loud.get())->Play();
    Frames(1);
    // The two sources add up to 1.6, which has to be cut to 1.0.
    EXPECT_EQ(Mix(1)[0], 1.0f);
}

// ---- clips ------------------------------------------------------------------------------------

void WriteWav(const std::string& path, int rate, int channels, const std::vector<std::int16_t>& samples) {
    std::ofstream f(path, std::ios::binary);
    // Writes the bytes as they lie in memory. The format stores numbers with the low byte first,
    // so this needs a little-endian machine.
    auto u32 = [&](std::uint32_t v) { f.write(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [&](std::uint16_t v) { f.write(reinterpret_cast<const char*>(&v), 2); };
    std::uint32_t bytes = static_cast<std::uint32_t>(samples.size() * 2);
    f.write("RIFF", 4);
    // The size field leaves out the first 8 bytes of the file: the header has 44, so 36 plus the
    // sample data remain.
    u32(36 + bytes);
    f.write("WAVEfmt ", 8);
    u32(16);
    u16(1);
    u16(static_cast<std::uint16_t>(channels));
    u32(static_cast<std::uint32_t>(rate));
    u32(static_cast<std::uint32_t>(rate * channels * 2));
    u16(static_cast<std::uint16_t>(channels * 2));
    u16(16);
    f.write("data", 4);
    u32(bytes);
    f.write(reinterpret_cast<const char*>(samples.data()), bytes);
}

class WavTest : public AudioTest {
protected:
    // The process id in the folder name keeps parallel runs apart. TearDown deletes the folder
    // before the base class is taken down, the reverse of this order.
    void SetUp() override {
        AudioTest::SetUp();
        dir = std::filesystem::temp_directory_path() / ("mintline-wav-" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir);
    }
    void TearDown() override {
        std::filesystem::remove_all(dir);
        AudioTest::TearDown();
    }
    std::filesystem::path dir;
};

TEST_F(WavTest, LoadsAndConvertsToFloat48k) {
    struct Case {
        int rate, channels;
    } cases[] = {{22050, 1}, {44100, 2}, {48000, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.rate) + " Hz x" + std::to_string(c.channels));
        int frames = c.rate / 2;  // half a second
        std::vector<std::int16_t> pcm;
        for (int i = 0; i < frames; ++i) {
            // 16-bit samples are divided by 32768: 16384 becomes 0.5 and -8192 becomes -0.25.
            pcm.push_back(16384);                       // left (or mono): 0.5
            if (c.channels == 2) pcm.push_back(-8192);  // right: -0.25
        }
        std::string path = (dir / ("tone" + std::to_string(c.rate) + ".wav")).string();
        WriteWav(path, c.rate, c.channels, pcm);
        auto clip = AudioClip::LoadWAV(path);
        ASSERT_NE(clip, nullptr);
        // The clip is named after its file, without the folder and the extension.
        EXPECT_EQ(clip->name, "tone" + std::to_string(c.rate));
        EXPECT_EQ(clip->frequency(), 48000);
        EXPECT_EQ(clip->channels(), c.channels);
        EXPECT_NEAR(clip->length(), 0.5f, 0.01f);
        // samples() counts frames, so it is multiplied by the channels to land on a left sample.
        // The middle of the clip stays clear of the edges, where a rate conversion may distort the
        // level.
        std::size_t mid =
            static_cast<std::size_t>(clip->samples() / 2) * static_cast<std::size_t>(c.channels);
        EXPECT_NEAR(clip->data()[mid], 0.5f, 0.01f);
        if (c.channels == 2) {
            EXPECT_NEAR(clip->data()[mid + 1], -0.25f, 0.01f);
        }
    }
}

TEST_F(WavTest, MissingOrBrokenFilesYieldNullAndALogLine) {
    std::size_t errors = Log::Count("AudioClip: cannot load");
    EXPECT_EQ(AudioClip::LoadWAV((dir / "none.wav").string()), nullptr);
    std::string junk = (dir / "junk.wav").string();
    // The text begins like a real header, so the loader cannot decide by the first four letters
    // alone.
    std::ofstream(junk) << "RIFF this is not audio";
    EXPECT_EQ(AudioClip::LoadWAV(junk), nullptr);
    EXPECT_EQ(Log::Count("AudioClip: cannot load"), errors + 2);
}

TEST_F(AudioTest, ClipDataEditsLeavePlayingVoicesAlone) {
    auto clip = Constant(0.5f, 0.1f);
    AudioSource* s = MakeSource(clip.get());
    s->Play();
    Frames(1);
    EXPECT_TRUE(clip->SetData(std::vector<float>(10, -0.5f), 0));
    // An offset past the end of the clip is refused.
    EXPECT_FALSE(clip->SetData({1.0f}, clip->samples() + 1));
    std::vector<float> head;
    ASSERT_TRUE(clip->GetData(head, 0));
    // The edit covers samples 0 to 9, so index 9 has the new value and index 10 still the old one.
    EXPECT_EQ(head[9], -0.5f);
    EXPECT_EQ(head[10], 0.5f);
    EXPECT_NEAR(Mix(1)[0], 0.5f, 1e-6);  // the voice still reads the old buffer
}

TEST_F(AudioTest, BuiltInSoundsAreAudibleAndShort) {
    struct Case {
        const char* path;
        float maxSeconds;
        bool loop;
    } cases[] = {
        {"Sounds/click", 0.1f, false}, {"Sounds/cash", 1.0f, false},  {"Sounds/success", 1.0f, false},
        {"Sounds/fail", 1.0f, false},  {"Sounds/music", 10.0f, true}, {"Sounds/print", 0.5f, false},
        {"Sounds/knife", 0.3f, false}, {"Sounds/coin", 0.5f, false},  {"Sounds/merge", 1.0f, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        AudioClip* clip = Resources::Load<AudioClip>(c.path);
        ASSERT_NE(clip, nullptr);
        EXPECT_EQ(clip->frequency(), 48000);
        EXPECT_GT(clip->length(), 0.02f);
        EXPECT_LE(clip->length(), c.maxSeconds);
        float peak = 0;
        double energy = 0;
        for (float v : clip->data()) {
            peak = std::max(peak, std::fabs(v));
            energy += static_cast<double>(v) * v;
        }
        EXPECT_GT(peak, 0.1f);
        EXPECT_LE(peak, 1.0f);
        // The peak alone could come from one stray sample. The root mean square over the whole
        // clip shows that it really carries sound.
        EXPECT_GT(std::sqrt(energy / static_cast<double>(clip->data().size())), 0.01);
        // Short effects fade out; the loop starts and ends near silence so it joins.
        EXPECT_LT(std::fabs(clip->data().back()), c.loop ? 0.02f : 0.05f);
        EXPECT_EQ(Resources::Load<AudioClip>(c.path), clip);  // made once
    }
}

// ---- type registry ----------------------------------------------------------------------------

TEST_F(AudioTest, ScriptsReachSourceStateByName) {
    auto clip = Constant(0.5f, 1.0f);
    AudioSource* s = MakeSource(clip.get());
    const TypeInfo* type = TypeInfo::Find("AudioSource");
    ASSERT_NE(type, nullptr);
    std::string out, err;
    type->FindMethod("Play")->call(s, {}, out, err);
    ASSERT_TRUE(type->FindField("isPlaying")->get(s, -1, out, err));
    EXPECT_EQ(out, "true");
    // The value arrives as text and is converted to the field's type. The checks below read fields
    // back as text too, with the clip shown by its name.
    ASSERT_TRUE(type->FindField("volume")->set(s, -1, "0.25", err));
    EXPECT_FLOAT_EQ(s->volume, 0.25f);
    ASSERT_TRUE(type->FindField("clip")->get(s, -1, out, err));
    EXPECT_EQ(out, "dc");

    console::Interpreter in = console::MakeInterpreter();
    EXPECT_EQ(in.Execute("audio", 1), "output off 48000 Hz, voices 1, sources 1, pause false, volume 1");
}

TEST_F(AudioTest, HeadlessMeterHoldsThePeakForHalfASecond) {
    auto clip = Constant(0.5f, 0.2f);
    AudioSource* s = MakeSource(clip.get());
    console::Interpreter in = console::MakeInterpreter();
    s->Play();
    Seconds(0.1);
    // The source has played for 0.1 s, yet the meter reads 0, so the position advances without any
    // mixing.
    EXPECT_EQ(in.Execute("audio level", 1), "0");  // headless runs do not mix unless asked
    EXPECT_EQ(in.Execute("audio meter on", 2), "ok");
    Seconds(0.05);
    EXPECT_EQ(in.Execute("audio level", 3), "0.5");
    EXPECT_EQ(in.Execute("audio rms", 4), "0.5");
    s->volume = 0.25f;
    Frames(3);  // the change reaches the voice at the end of a frame and ramps over the next block
    EXPECT_EQ(in.Execute("audio level", 5), "0.5");  // held
    // The level is now 0.5 x 0.25 = 0.125. The RMS follows it within a few frames, while the peak
    // keeps showing the old 0.5.
    EXPECT_NEAR(engine::audio::GetCore().meterRms(), 0.125f, 1e-3);
    s->Stop();
    // 0.3 s after the stop the peak is still within its half second. The second 0.3 s go past it,
    // and the reading drops to 0.
    Seconds(0.3);
    EXPECT_GT(engine::audio::GetCore().meterPeak(), 0.0f);
    Seconds(0.3);
    EXPECT_EQ(in.Execute("audio level", 6), "0");
    // The number in the message is the line number passed to Execute.
    EXPECT_EQ(in.Execute("audio meter sideways", 7), "ERROR 7: usage: audio [level | rms | meter on|off]");
}

// ---- real output ------------------------------------------------------------------------------

TEST_F(AudioTest, OutputThroughTheDeviceCallbackWritesTheMix) {
    // SDL's "disk" driver plays into a file in real time: the same callback path as speakers.
    std::filesystem::path file =
        std::filesystem::temp_directory_path() / ("mintline-audio-" + std::to_string(::getpid()) + ".raw");
    // A file from an earlier run has to go first, because the loop below waits for the file to
    // reach a certain size.
    std::filesystem::remove(file);
    ::setenv("SDL_AUDIODRIVER", "disk", 1);
    ::setenv("SDL_DISKAUDIOFILE", file.c_str(), 1);
    bool started = engine::audio::StartOutput();
    ::unsetenv("SDL_AUDIODRIVER");
    ::unsetenv("SDL_DISKAUDIOFILE");
    if (!started) GTEST_SKIP() << "SDL has no disk audio driver here";
    struct Closer {  // later tests run headless again, whatever happens here
        // Runs on every way out of the test, a failed ASSERT included. The device may have set
        // another rate, so the core goes back to the 48000 Hz that the other tests calculate with.
        ~Closer() {
            engine::audio::StopOutput();
            engine::audio::GetCore().SetOutputRate(48000);
        }
    } closer;
    EXPECT_TRUE(engine::audio::OutputRunning());
    int rate = engine::audio::OutputRate();

    auto clip = Constant(0.3f, 1.0f);
    AudioSource* s = MakeSource(clip.get(), true);
    s->Play();
    // The file grows in real time, so the loop polls its size: rate x 2 channels x 4 bytes / 4 is
    // a quarter of a second of sound. The deadline ends the wait if the device stalls.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    std::error_code ec;
    while (std::chrono::steady_clock::now() < deadline &&
           std::filesystem::file_size(file, ec) < static_cast<std::uintmax_t>(rate) * 2 * sizeof(float) / 4)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    Frames(1);  // reads the device's position back
    float devicePosition = s->time();
    // The output is stopped before the file is read, so nothing is written to it during the count.
    engine::audio::StopOutput();
    EXPECT_FALSE(engine::audio::OutputRunning());

    std::ifstream in(file, std::ios::binary);
    std::vector<float> samples((std::filesystem::file_size(file, ec)) / sizeof(float));
    in.read(reinterpret_cast<char*>(samples.data()),
            static_cast<std::streamsize>(samples.size() * sizeof(float)));
    std::filesystem::remove(file);
    // A quarter of a second of stereo is rate / 2 floats, the same amount the loop waited for.
    ASSERT_GE(samples.size(), static_cast<std::size_t>(rate / 2));
    std::size_t loud = static_cast<std::size_t>(
        std::count_if(samples.begin(), samples.end(), [](float v) { return std::fabs(v - 0.3f) < 1e-6f; }));
    std::size_t silent = static_cast<std::size_t>(std::count(samples.begin(), samples.end(), 0.0f));
    EXPECT_GT(loud, samples.size() / 2);
    EXPECT_EQ(loud + silent, samples.size());  // buffers before Play are silent, the rest is the clip
    // The source's position is what the device consumed, give or take a buffer in flight.
    EXPECT_NEAR(devicePosition, static_cast<float>(loud) / 2.0f / static_cast<float>(rate), 0.1f);
}

}  // namespace
