#pragma once
#include <string>

#include "platform/core/Component.h"
#include "platform/core/Vec3.h"

namespace vaults {

class SceneObject;

// Shakes an object's position and rotation at random, at full strength and then dying away,
// and puts it back exactly where it rests (moved there by a re-layout meanwhile). One shake at a
// time; requests meanwhile are dropped.
class ObjectShaker : public ComponentBase<ObjectShaker> {
public:
    bool shaking = false;

    static constexpr float kTotalShakeDuration = 5.0f;
    static constexpr float kDecreasePoint = 3.0f;
    static constexpr float kShakeAmount = 0.1f;
    static constexpr float kMaxAngle = 10.0f;  // degrees

    // Asks the scene's first shaker to shake gameObj.
    static void Shake(SceneObject* gameObj);

    // The runtime's default text of a single-precision number ("0.09833334", "1E-05").
    static std::string FloatText(float value);

private:
    void ShakeObject(SceneObject& objectToShake, float shakeDuration, float decreasePoint, bool objectIs2D);
    Routine ShakeRoutine(SceneObject& objectToShake, float totalShakeDuration, float decreasePoint, bool objectIs2D);
};

}  // namespace vaults
