/*
 * Reaches the engine and its services through the owning object's scene, so a component must
 * belong to an object before it uses them. Enabling and routines are passed on to the engine,
 * which calls the lifecycle methods.
 */
#include "platform/core/Component.h"

#include "platform/core/Engine.h"

namespace vaults {

Scene& Component::scene() const { return object_->scene(); }
Engine& Component::engine() const { return object_->scene().engine(); }
Console& Component::console() const { return engine().console(); }
const Time& Component::time() const { return engine().time(); }

void Component::SetEnabled(bool enabled) {
    if (enabled_ == enabled) return;
    enabled_ = enabled;
    // Before Awake only the flag changes; Engine::Activate reads it when it decides on OnEnable.
    if (!awoken_ || destroyed_) return;
    if (enabled)
        engine().Activate(*this);
    else
        engine().Deactivate(*this);
}

bool Component::isActiveAndEnabled() const { return enabled_ && !destroyed_ && object_->activeInHierarchy(); }

RoutineHandle Component::StartRoutine(Routine routine) {
    if (destroyed_) return {};  // a destroyed component starts nothing
    return engine().routines().Start(this, std::move(routine));
}

void Component::StopAllRoutines() { engine().routines().StopAll(this); }

}  // namespace vaults
