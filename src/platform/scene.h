// Scenes: assembled in code by a builder registered under a build index and a name.
// Loading takes effect at the end of the frame and destroys the old scene's objects except the
// ones kept with DontDestroyOnLoad. A background load reports progress up to 0.9 and holds its
// activation until allowSceneActivation is set.
#pragma once
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class GameObject;

struct Scene {
    int buildIndex = -1;
    std::string name;
    bool loaded = false;
};

class AsyncOperation {
public:
    float progress = 0.0f;
    bool isDone = false;
    bool allowSceneActivation = true;
};

class SceneManager {
public:
    using Builder = std::function<void(Scene&)>;
    static void Register(int buildIndex, std::string name, Builder builder);
    static bool Exists(int buildIndex);
    static bool Exists(std::string_view name);
    static std::string NameOf(int buildIndex);

    // Both return false (and log) when no such scene is registered.
    static bool LoadScene(int buildIndex);
    static bool LoadScene(std::string_view name);
    static std::shared_ptr<AsyncOperation> LoadSceneAsync(int buildIndex);
    static std::shared_ptr<AsyncOperation> LoadSceneAsync(std::string_view name);

    static Scene& GetActiveScene();
    static Scene& Persistent();  // where DontDestroyOnLoad objects live
};
