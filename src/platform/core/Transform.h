#pragma once
#include "platform/core/Vec3.h"

namespace vaults {

class SceneObject;

// Where an object stands. The local position is relative to the parent's world position;
// the size is the object's rectangle before scaling (images, buttons, hit-testing).
class Transform {
public:
    explicit Transform(SceneObject& owner) : owner_(&owner) {}

    Vec3 position() const;
    void SetPosition(Vec3 world);
    Vec3 localPosition() const { return local_; }
    void SetLocalPosition(Vec3 local) { local_ = local; }
    float rotation() const { return rotation_; }
    void SetRotation(float degrees) { rotation_ = degrees; }
    Vec3 localScale() const { return scale_; }
    void SetLocalScale(Vec3 s) { scale_ = s; }
    Vec3 lossyScale() const;
    Vec3 size() const { return size_; }
    void SetSize(float w, float h) { size_ = {w, h, 0}; }

private:
    friend class SceneObject;
    friend class Scene;
    SceneObject* owner_;
    Vec3 local_{};
    float rotation_ = 0;
    Vec3 scale_{1, 1, 1};
    Vec3 size_{};
};

}  // namespace vaults
