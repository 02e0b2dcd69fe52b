#pragma once
#include <optional>

#include "platform/core/Quat.h"
#include "platform/core/Vec3.h"

namespace vaults {

class SceneObject;

// Where an object stands. Rotation and scale are local to the parent and compose down the
// hierarchy; the local position is an offset from the parent's world position, turned with the
// parent but not scaled by it. The size is the object's rectangle before scaling (images,
// buttons, hit-testing).
class Transform {
public:
    explicit Transform(SceneObject& owner) : owner_(&owner) {}

    // The object's placement on the table, the parent chain applied.
    struct World {
        Vec3 position;
        Quat rotation;
        Vec3 scale;  // lossy: the scales multiplied, blind to turns between them
    };
    // All three in one walk up the parents: what drawing and hit-testing read.
    World world() const;

    Vec3 position() const;
    void SetPosition(Vec3 world);
    Vec3 localPosition() const { return local_; }
    void SetLocalPosition(Vec3 local) { local_ = local; }
    Quat rotation() const;
    void SetRotation(Quat world);
    // A turn in the table's plane, clockwise.
    void SetRotation(float degrees) { SetRotation(Quat::AngleAxis(degrees, {0, 0, 1})); }
    Quat localRotation() const { return rotation_; }
    void SetLocalRotation(Quat local) {
        rotation_ = local;
        Refresh();
    }
    Vec3 localScale() const { return scale_; }
    void SetLocalScale(Vec3 s) { scale_ = s; }
    Vec3 lossyScale() const;
    Vec3 size() const { return size_; }
    void SetSize(float w, float h) { size_ = {w, h, 0}; }

    // A passing motion (a shake) moves the object about a pose it comes back to. Layout questions
    // (the keyboard's neighbours, what is parked off the table) read the rest pose, so they do
    // not change with the motion; drawing and taps read the live pose. Held from HoldRest until
    // ReleaseRest, which puts the object back there; unheld, the rest pose is the live one.
    void HoldRest() { rest_ = Pose{local_, rotation_}; }
    void ReleaseRest();
    bool restHeld() const { return rest_.has_value(); }
    Vec3 restLocalPosition() const { return rest_ ? rest_->position : local_; }
    Quat restLocalRotation() const { return rest_ ? rest_->rotation : rotation_; }
    // Moves where the object rests (a re-layout): while held, the live pose moves by as much.
    void MoveRest(Vec3 local);
    // world() with every object of the chain at rest.
    World restWorld() const;

private:
    friend class SceneObject;
    friend class Scene;
    // Unturned: children are only offset, the common case kept cheap.
    void Refresh() { plain_ = rotation_.identity(); }
    // A child's offset from this object, as an offset from this object's parent.
    Vec3 ToParent(Vec3 p) const { return plain_ ? p + local_ : local_ + rotation_.Rotate(p); }

    SceneObject* owner_;
    Vec3 local_{};
    Quat rotation_{};
    Vec3 scale_{1, 1, 1};
    Vec3 size_{};
    bool plain_ = true;
    struct Pose {
        Vec3 position;
        Quat rotation;
    };
    std::optional<Pose> rest_;
};

}  // namespace vaults
