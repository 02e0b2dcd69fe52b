#pragma once
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <vector>

#include "platform/core/Transform.h"

namespace vaults {

class Component;
class Scene;

// An object of a scene: a name, an active flag, a transform, a parent and children, and
// components. Owned by its scene; destroyed at the end of the frame in which it is asked to be.
class SceneObject {
public:
    SceneObject(Scene& scene, std::string name);
    ~SceneObject();
    SceneObject(const SceneObject&) = delete;
    SceneObject& operator=(const SceneObject&) = delete;

    const std::string& name() const { return name_; }
    void SetName(std::string name) { name_ = std::move(name); }
    bool activeSelf() const { return activeSelf_; }
    bool activeInHierarchy() const { return activeInHierarchy_; }
    void SetActive(bool active);

    Transform& transform() { return transform_; }
    const Transform& transform() const { return transform_; }
    SceneObject* parent() const { return parent_; }
    const std::vector<SceneObject*>& children() const { return children_; }
    SceneObject* FindChild(std::string_view name) const;
    void SetParent(SceneObject* parent, bool keepWorldPosition = true);
    // Moves this object behind its siblings, so it is drawn on top of them.
    void SetAsLastSibling();

    template <class T, class... Args>
    T& AddComponent(Args&&... args) {
        auto c = std::make_unique<T>(std::forward<Args>(args)...);
        T& ref = *c;
        Attach(std::move(c));
        return ref;
    }
    template <class T>
    T* GetComponent() const {
        for (const auto& c : components_)
            if (Holds<T>(*c)) return dynamic_cast<T*>(c.get());
        return nullptr;
    }
    template <class T>
    std::vector<T*> GetComponents() const {
        std::vector<T*> out;
        for (const auto& c : components_)
            if (Holds<T>(*c)) out.push_back(dynamic_cast<T*>(c.get()));
        return out;
    }
    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

    Scene& scene() const { return *scene_; }
    bool destroyRequested() const { return destroyRequested_; }

private:
    friend class Scene;
    friend class Engine;
    void Attach(std::unique_ptr<Component> c);
    // Whether c is a T: the engine's table of component types answers, asking dynamic_cast once a type.
    template <class T>
    bool Holds(const Component& c) const {
        if constexpr (std::is_base_of_v<std::remove_cv_t<T>, Component>)
            return true;
        else
            return Holds(c, typeid(T), [](const Component& x) { return dynamic_cast<const T*>(&x) != nullptr; });
    }
    bool Holds(const Component& c, const std::type_info& wanted, bool (*test)(const Component&)) const;
    void RefreshActive(bool parentActive);
    void MoveTo(Scene& scene);

    Scene* scene_;
    std::string name_;
    bool activeSelf_ = true;
    bool activeInHierarchy_ = true;
    bool destroyRequested_ = false;
    Transform transform_;
    SceneObject* parent_ = nullptr;
    std::vector<SceneObject*> children_;
    std::vector<std::unique_ptr<Component>> components_;
    int pollers_ = 0;  // components with an Update of their own
};

}  // namespace vaults
