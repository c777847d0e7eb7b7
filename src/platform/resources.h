// Packaged resources by path ("Others/FlyCash", "PrintTemps/PrintTempLevel_1/h_5", ...).
// Templates, sprites and sounds are registered by the code that makes them; data assets are JSON
// files under assets/. A missing path yields null (callers log their own text); a malformed data
// file is logged with its path and yields null.
#pragma once
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>

#include <nlohmann/json_fwd.hpp>

class GameObject;
class Transform;

class Resources {
public:
    // Templates: built once on first load, kept inactive outside every scene, copied by Instantiate.
    // `makeTransform` gives the root another kind of transform (a RectTransform for interface
    // templates); by default it has a plain one.
    static void RegisterTemplate(const std::string& path, std::function<void(GameObject* root)> build,
                                 std::function<std::unique_ptr<Transform>()> makeTransform = {});
    // Any other kind of asset (sprites, clips, ...), made on first load and kept.
    template <class T>
    static void Register(const std::string& path, std::function<std::shared_ptr<T>()> make) {
        RegisterAny(path, std::type_index(typeid(T)),
                    [make]() -> std::shared_ptr<void> { return std::static_pointer_cast<void>(make()); });
    }

    template <class T>
    static T* Load(std::string_view path) {
        if constexpr (std::is_same_v<T, GameObject>)
            return LoadTemplate(path);
        else
            return static_cast<T*>(LoadAny(path, std::type_index(typeid(T))));
    }
    // The same, sharing ownership (sprites and textures are held by components as shared_ptr).
    template <class T>
    static std::shared_ptr<T> LoadShared(std::string_view path) {
        return std::static_pointer_cast<T>(LoadAnyShared(path, std::type_index(typeid(T))));
    }
    static GameObject* LoadTemplate(std::string_view path);
    // assets/<path>.json (or assets/<path> when it already ends in .json), parsed once and kept.
    static const nlohmann::json* LoadJson(std::string_view path);
    static bool Has(std::string_view path);

    static void SetAssetDir(const std::string& dir);
    static const std::string& AssetDir();
    // A template that no scene owns yet: building happens through this so its objects stay out of
    // every scene. Also used by scene code to make templates in place.
    static GameObject* CreateTemplate(const std::string& name,
                                      std::unique_ptr<Transform> transform = nullptr);

private:
    static void RegisterAny(const std::string& path, std::type_index type,
                            std::function<std::shared_ptr<void>()> make);
    static void* LoadAny(std::string_view path, std::type_index type);
    static std::shared_ptr<void> LoadAnyShared(std::string_view path, std::type_index type);
};
