// Tarnwick::Singleton<T>: one scene component of type T, found or created on first access, with
// duplicates refused and access closed once the application quits.
#pragma once
#include <stdexcept>
#include <string>

#include "platform/log.h"
#include "platform/object.h"

namespace Tarnwick {

namespace singleton_detail {
// Every singleton type (and manager with statics) registers a reset of its statics here.
void AddReset(void (*reset)());
}  // namespace singleton_detail

// Clears the quit flag and the static state of every singleton type that has been used: for a
// fresh world. Runs at every world reset (platform/world_reset.h); tests may call it too.
void ResetSingletons();

// The type name used in messages, and the full name given to objects made on demand. A type may
// declare `static constexpr const char* kFullName` (e.g. "Tarnwick.ApplicationManager").
template <class T>
std::string SingletonTypeName() {
    return T::kTypeName;
}
template <class T>
std::string SingletonFullName() {
    if constexpr (requires { T::kFullName; })
        return T::kFullName;
    else
        return T::kTypeName;
}

template <class T>
class DuplicateSingletonException : public std::runtime_error {
public:
    explicit DuplicateSingletonException(const std::string& objectName)
        : std::runtime_error(Message(objectName)) {
        Log::Error(what());
    }

private:
    static std::string Message(const std::string& objectName) {
        return "Only one instance of singleton type " + SingletonTypeName<T>() +
               " can exist per scene, removing component from " + objectName;
    }
};

template <class T>
class Singleton : public Component {
public:
    static T* Instance() {
        Hook();
        if (applicationQuiting) {
            Log::Warning("Trying to access instance of type " + SingletonFullName<T>() +
                         " while the application is exiting, this is not allowed and will return null");
            return nullptr;
        }
        if (!localInstance) {
            localInstance = FindObjectOfType<T>();
            if (!localInstance) {
                GameObject* go = GameObject::Create(SingletonFullName<T>());
                DontDestroyOnLoad(go);
                T* made = go->AddComponent<T>();
                localInstance = made;
                Log::Info(
                    "No instance of type " + SingletonTypeName<T>() +
                    " exists in the scene, adding a new one now with the DontDestroyOnLoad functionality");
            }
        }
        return localInstance.get();
    }
    static bool Quiting() { return applicationQuiting; }

    // The live instance without finding or creating one (null when none is registered).
    static T* Existing() { return localInstance.get(); }

    void Awake() override {
        Hook();
        T* self = static_cast<T*>(this);
        if (localInstance && localInstance.get() != self) {
            Destroy(this);
            throw DuplicateSingletonException<T>(gameObject() ? gameObject()->name : std::string{});
        }
        localInstance = self;
    }
    void OnDestroy() override {
        if (localInstance.get() == static_cast<T*>(this)) localInstance = nullptr;
    }
    void OnApplicationQuit() override { applicationQuiting = true; }

protected:
    static inline bool applicationQuiting = false;
    static inline Ref<T> localInstance;

private:
    static void Hook() {
        static const bool hooked = (singleton_detail::AddReset(&ResetStatics), true);
        (void)hooked;
    }
    static void ResetStatics() {
        applicationQuiting = false;
        localInstance = nullptr;
    }
};

}  // namespace Tarnwick
