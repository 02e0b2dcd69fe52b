#pragma once
#include <memory>
#include <type_traits>

#include "platform/core/Routine.h"

namespace vaults {

class Console;
class Engine;
class Scene;
class SceneObject;
class Time;

// A behaviour on a scene object. The engine calls Awake when it is created, OnEnable when it
// becomes active, Start on the first frame it runs, Update every frame and OnDestroy at the end.
class Component {
public:
    Component() = default;
    Component(const Component&) = default;  // objects are cloned with their components
    Component& operator=(const Component&) = delete;
    virtual ~Component() = default;

    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void OnDisable() {}
    virtual void Start() {}
    virtual void Update() {}
    virtual void OnDestroy() {}
    // The app went to the background (true) or came back (false); game time stood still between.
    virtual void OnApplicationPause(bool /*paused*/) {}
    virtual std::unique_ptr<Component> Clone() const = 0;

    SceneObject& gameObject() const { return *object_; }
    Scene& scene() const;
    Engine& engine() const;
    Console& console() const;
    const Time& time() const;

    template <class T>
    T* GetComponent() const;

    bool enabled() const { return enabled_; }
    void SetEnabled(bool enabled);
    bool isActiveAndEnabled() const;
    bool started() const { return started_; }

    RoutineHandle StartRoutine(Routine routine);
    void StopAllRoutines();

private:
    friend class SceneObject;
    friend class Scene;
    friend class Engine;
    SceneObject* object_ = nullptr;
    bool enabled_ = true;
    bool awoken_ = false;
    bool started_ = false;
    bool enabledCalled_ = false;  // OnEnable was called and OnDisable not since
    bool destroyed_ = false;

protected:
    bool polls_ = true;  // has an Update of its own; the frame calls no other
};

// Gives a component its clone operation from its copy constructor. A component that owns
// what cannot be copied is left out of clones.
template <class Derived>
class ComponentBase : public Component {
public:
    ComponentBase() { polls_ = !std::is_same_v<decltype(&Derived::Update), void (Component::*)()>; }
    ComponentBase(const ComponentBase&) = default;

    std::unique_ptr<Component> Clone() const override {
        if constexpr (std::is_copy_constructible_v<Derived>)
            return std::make_unique<Derived>(static_cast<const Derived&>(*this));
        else
            return nullptr;
    }
};

}  // namespace vaults

#include "platform/core/SceneObject.h"

namespace vaults {
template <class T>
T* Component::GetComponent() const {
    return object_->GetComponent<T>();
}
}  // namespace vaults
