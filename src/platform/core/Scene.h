#pragma once
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/SceneObject.h"
#include "platform/core/Vec3.h"

namespace vaults {

class Engine;

// A scene owns its objects, in creation order. Objects are created by the scene's builder
// while it loads, or at run time by cloning.
class Scene {
public:
    Scene(Engine& engine, std::string name, int buildIndex);
    ~Scene();
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    const std::string& name() const { return name_; }
    int buildIndex() const { return buildIndex_; }
    Engine& engine() const { return *engine_; }
    bool loading() const { return loading_; }

    SceneObject& CreateObject(std::string name, SceneObject* parent = nullptr);
    // Clones an object with its components and children, placed at a world position.
    SceneObject& Instantiate(const SceneObject& original, Vec3 position, SceneObject* parent = nullptr);
    // The object and its children go at the end of the frame.
    void Destroy(SceneObject& object);

    // The first active object of that name, in creation order.
    SceneObject* Find(std::string_view name) const;
    SceneObject* FindIncludingInactive(std::string_view name) const;
    // The first component of that type on an active object.
    template <class T>
    T* FindObjectOfType() const {
        for (const auto& o : objects_) {
            if (!o->activeInHierarchy() || o->destroyRequested()) continue;
            if (auto* t = o->GetComponent<T>()) return t;
        }
        return nullptr;
    }
    template <class T>
    std::vector<T*> FindObjectsOfType() const {
        std::vector<T*> out;
        for (const auto& o : objects_) {
            if (!o->activeInHierarchy() || o->destroyRequested()) continue;
            for (auto* t : o->GetComponents<T>()) out.push_back(t);
        }
        return out;
    }

    // The one live component of that type, active or not, or a new object of that name holding it:
    // a service that lives for the whole run is made by whoever needs it first.
    template <class T>
    T& FindOrCreate(std::string name) {
        for (const auto& o : objects_)
            if (!o->destroyRequested())
                if (auto* t = o->GetComponent<T>()) return *t;
        return CreateObject(std::move(name)).AddComponent<T>();
    }

    const std::vector<std::unique_ptr<SceneObject>>& objects() const { return objects_; }
    // Top-level objects in drawing order.
    std::vector<SceneObject*> Roots() const;

private:
    friend class Engine;
    friend class SceneObject;
    std::unique_ptr<SceneObject> Take(SceneObject& object);
    void Adopt(std::unique_ptr<SceneObject> object);
    void FinishLoading();
    void FlushDestroyed();
    void DestroyAll();
    void RunDestroy(SceneObject& object);
    SceneObject& CloneTree(const SceneObject& original, SceneObject* parent);

    Engine* engine_;
    std::string name_;
    int buildIndex_;
    bool loading_ = true;
    bool destroyPending_ = false;
    std::vector<std::unique_ptr<SceneObject>> objects_;
};

}  // namespace vaults
