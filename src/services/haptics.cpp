// The haptics facade (pulses counted) and its local stand-in: on Android the game view's
// standard virtual-key haptic feedback; on the desktop a short rumble of the first connected game
// controller while a window runs (the controller subsystem starts on the first pulse that finds
// a window); headless nothing beyond the count.
#include "platform/haptics.h"

#include <SDL.h>

#include "platform/application.h"
#include "platform/log.h"
#include "services/internal.h"

#ifdef __ANDROID__
#include <jni.h>
#endif

namespace {

#ifdef __ANDROID__
// performHapticFeedback(HapticFeedbackConstants.VIRTUAL_KEY) on the activity's decor view,
// through the JNI environment of SDL's Android glue. The view and the constant are looked up once.
class AndroidFeedback {
public:
    void Pulse() {
        JNIEnv* env = static_cast<JNIEnv*>(SDL_AndroidGetJNIEnv());
        if (!env || !Prepare(env)) return;
        env->CallBooleanMethod(view_, perform_, key_);  // the success flag is not needed
        // A pending Java exception has to be cleared before further JNI calls are made on this
        // thread.
        if (env->ExceptionCheck()) env->ExceptionClear();
    }
    // Frees the global reference, which the Java side would otherwise keep alive. Clearing tried_
    // too lets a later pulse look everything up again.
    void Release() {
        JNIEnv* env = static_cast<JNIEnv*>(SDL_AndroidGetJNIEnv());
        if (env && view_) env->DeleteGlobalRef(view_);
        view_ = nullptr;
        tried_ = false;
    }

private:
    // Makes one attempt: success is remembered by view_, failure by tried_. A failed lookup is
    // therefore logged once and later pulses return quickly, until Release().
    bool Prepare(JNIEnv* env) {
        if (view_) return true;
        if (tried_) return false;
        tried_ = true;
        jclass constants = env->FindClass("android/view/HapticFeedbackConstants");
        jfieldID virtualKey = constants ? env->GetStaticFieldID(constants, "VIRTUAL_KEY", "I") : nullptr;
        if (!virtualKey) return Fail(env, "no HapticFeedbackConstants.VIRTUAL_KEY");
        key_ = env->GetStaticIntField(constants, virtualKey);
        auto activity = static_cast<jobject>(SDL_AndroidGetActivity());
        if (!activity) return Fail(env, "no activity");
        jclass activityClass = env->GetObjectClass(activity);
        jmethodID getWindow = env->GetMethodID(activityClass, "getWindow", "()Landroid/view/Window;");
        jobject window = getWindow ? env->CallObjectMethod(activity, getWindow) : nullptr;
        env->DeleteLocalRef(activity);
        if (!window) return Fail(env, "no window");
        jmethodID getDecorView =
            env->GetMethodID(env->GetObjectClass(window), "getDecorView", "()Landroid/view/View;");
        jobject view = getDecorView ? env->CallObjectMethod(window, getDecorView) : nullptr;
        if (!view) return Fail(env, "no game view");
        perform_ = env->GetMethodID(env->GetObjectClass(view), "performHapticFeedback", "(I)Z");
        if (!perform_) return Fail(env, "no performHapticFeedback");
        // Local references do not last beyond the native call, so the view is kept through a
        // global one. It is set last: a non-null view_ means key_ and perform_ are valid as well.
        view_ = env->NewGlobalRef(view);
        return true;
    }
    // Clears the exception a failed lookup may have left pending, and returns false so that
    // Prepare() can return the call directly.
    static bool Fail(JNIEnv* env, const char* why) {
        if (env->ExceptionCheck()) env->ExceptionClear();
        Log::Warning(std::string("haptics: ") + why);
        return false;
    }
    jobject view_ = nullptr;
    jmethodID perform_ = nullptr;
    jint key_ = 0;
    bool tried_ = false;
};
#endif

// Rumble of the first connected game controller (desktop, with a window only).
class ControllerRumble {
public:
    // Strengths run from 0 to 0xFFFF for the low and high frequency motors. The controller is
    // found on demand, and without one the call does nothing.
    void Rumble(Uint16 low, Uint16 high, Uint32 ms) {
        if (Application::isHeadless()) return;
        if (!started_) {
            // Set before the attempt, so a failed start is warned about once and not retried until
            // Shutdown().
            started_ = true;
            ok_ = SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0;
            if (!ok_) Log::Warning(std::string("haptics: no game controllers: ") + SDL_GetError());
        }
        if (!ok_) return;
        // An unplugged controller is closed first, so the search below can pick another within the
        // same call.
        if (pad_ && !SDL_GameControllerGetAttached(pad_)) {
            SDL_GameControllerClose(pad_);
            pad_ = nullptr;
        }
        if (!pad_) {
            // Joystick indexes include devices that are not game controllers, which are skipped.
            // If one fails to open, pad_ stays null and the loop goes on to the next.
            for (int i = 0; i < SDL_NumJoysticks() && !pad_; ++i)
                if (SDL_IsGameController(i)) pad_ = SDL_GameControllerOpen(i);
            if (pad_) Log::Info(std::string("haptics: rumbling ") + SDL_GameControllerName(pad_));
        }
        if (pad_) SDL_GameControllerRumble(pad_, low, high, ms);
    }
    // The controller is closed before its subsystem goes. The quit is made only if the start
    // succeeded, as SDL counts starts and quits in pairs. A second call does nothing.
    void Shutdown() {
        if (pad_) SDL_GameControllerClose(pad_);
        pad_ = nullptr;
        if (started_ && ok_) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
        started_ = ok_ = false;
    }

private:
    bool started_ = false, ok_ = false;
    SDL_GameController* pad_ = nullptr;
};

class LocalHaptics final : public HapticsBackend {
public:
    void Pulse() override {
#ifdef __ANDROID__
        android_.Pulse();
#else
        // A light tick of 40 ms, with the low motor at about 19% (0x3000 of 0xFFFF) and the high
        // one at about 56%.
        rumble_.Rumble(0x3000, 0x9000, 40);
#endif
    }
    void Vibrate(int milliseconds) override {
#ifndef __ANDROID__
        // Zero and negative lengths are ignored; cast to unsigned, -1 would become a rumble of
        // about 49 days. Android takes no length here and gives a single pulse instead.
        if (milliseconds > 0) rumble_.Rumble(0x6000, 0x6000, static_cast<Uint32>(milliseconds));
#else
        (void)milliseconds;
        android_.Pulse();
#endif
    }
    void Cancel() override {
#ifndef __ANDROID__
        // A new rumble replaces the one in progress, so zero strength stops it.
        rumble_.Rumble(0, 0, 0);
#endif
    }
    void Shutdown() {
#ifdef __ANDROID__
        android_.Release();
#else
        rumble_.Shutdown();
#endif
    }

private:
#ifdef __ANDROID__
    AndroidFeedback android_;
#else
    ControllerRumble rumble_;
#endif
};

struct HapticsState {
    std::unique_ptr<HapticsBackend> installed;
    LocalHaptics local;
    std::int64_t pulses = 0;
};
HapticsState& S() {
    static HapticsState s;
    return s;
}
HapticsBackend& B() { return S().installed ? *S().installed : S().local; }

}  // namespace

void Haptics::Pulse() {
    // Counted here and not in the backend, so the number is right with any backend and when
    // headless. Vibrate() does not add to it.
    ++S().pulses;
    B().Pulse();
}
void Haptics::Vibrate(int milliseconds) { B().Vibrate(milliseconds); }
void Haptics::Cancel() { B().Cancel(); }
std::int64_t Haptics::Pulses() { return S().pulses; }
void Haptics::ResetCount() { S().pulses = 0; }
void Haptics::Install(std::unique_ptr<HapticsBackend> backend) { S().installed = std::move(backend); }

namespace services::detail {
void ResetHaptics() {
    S().installed.reset();
    S().pulses = 0;
}
void ShutdownHaptics() { S().local.Shutdown(); }
}  // namespace services::detail
