#include "menus/ObjectShaker.h"

#include <algorithm>
#include <charconv>
#include <cstdlib>

#include "platform/core/Engine.h"

namespace vaults {

namespace {

// A uniform real number in [0, 1].
float Unit(Random::Generator& gen) {
    return static_cast<float>(gen() - Random::Generator::min()) / static_cast<float>(Random::Generator::max());
}

float Between(Random::Generator& gen, float lo, float hi) { return lo + (hi - lo) * Unit(gen); }

Vec3 InsideUnitSphere(Random::Generator& gen) {
    for (;;) {
        const Vec3 p{Between(gen, -1, 1), Between(gen, -1, 1), Between(gen, -1, 1)};
        if (p.x * p.x + p.y * p.y + p.z * p.z <= 1) return p;
    }
}

}  // namespace

void ObjectShaker::Shake(SceneObject* gameObj) {
    if (!gameObj) return;
    ObjectShaker* shaker = gameObj->scene().FindObjectOfType<ObjectShaker>();
    if (!shaker) {
        gameObj->scene().engine().console().Warning("ObjectShaker: the scene has no shaker; nothing shakes");
        return;
    }
    shaker->ShakeObject(*gameObj, kTotalShakeDuration, kDecreasePoint, false);
}

void ObjectShaker::ShakeObject(SceneObject& objectToShake, float shakeDuration, float decreasePoint, bool objectIs2D) {
    if (shaking) return;
    shaking = true;
    StartRoutine(ShakeRoutine(objectToShake, shakeDuration, decreasePoint, objectIs2D));
}

Routine ObjectShaker::ShakeRoutine(SceneObject& objectToShake, float totalShakeDuration, float decreasePoint, bool objectIs2D) {
    if (decreasePoint >= totalShakeDuration) {
        console().Error("decreasePoint must be less than totalShakeDuration...Exiting");
        shaking = false;  // or the shaker would never shake again
        co_return;
    }
    Transform& objTransform = objectToShake.transform();
    // The shake moves about where the object rests, which a re-layout meanwhile may move.
    objTransform.HoldRest();
    float counter = 0;
    Random::Generator gen = engine().random().NewGenerator();

    // In space the turn is about the diagonal, so the object and its children tilt as they shake.
    const Vec3 axis = objectIs2D ? Vec3{0, 0, 1} : Vec3{1, 1, 1};
    auto displace = [&](float amount, float maxAngle) {
        Vec3 offset = InsideUnitSphere(gen) * amount;
        if (objectIs2D) offset.z = 0;
        objTransform.SetLocalPosition(objTransform.restLocalPosition() + offset);
        objTransform.SetLocalRotation(objTransform.restLocalRotation() * Quat::AngleAxis(Between(gen, -maxAngle, maxAngle), axis));
    };

    while (counter < totalShakeDuration) {
        counter += time().deltaTime();
        displace(kShakeAmount, kMaxAngle);
        co_await WaitFrame();
        if (counter >= decreasePoint) {
            console().Log("Decreasing shake");
            counter = 0;
            break;
        }
    }
    while (counter <= decreasePoint) {
        counter += time().deltaTime();
        const float f = std::clamp(counter / decreasePoint, 0.0f, 1.0f);
        const float amount = kShakeAmount * (1 - f);
        std::string line = "Decrease Value: ";
        line += FloatText(amount);
        console().Log(line);
        displace(amount, kMaxAngle * (1 - f));
        co_await WaitFrame();
    }
    objTransform.ReleaseRest();
    shaking = false;
    console().Log("Done!");
}

std::string ObjectShaker::FloatText(float value) {
    // Shortest digits that read back as the same float, in fixed form unless the point would
    // sit more than four places left of them or past max(digits, 7) places right of them.
    char buf[48];
    const auto sci = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific);
    const std::string_view s(buf, static_cast<std::size_t>(sci.ptr - buf));
    const std::size_t e = s.find('e');
    if (e == std::string_view::npos) return std::string(s);  // inf, nan
    const std::string_view mantissa = s.substr(0, e);
    const int exponent = std::atoi(std::string(s.substr(e + 1)).c_str());
    const int digits = static_cast<int>(std::count_if(mantissa.begin(), mantissa.end(), [](char c) { return c >= '0' && c <= '9'; }));
    if (value == 0 || (exponent >= -4 && exponent + 1 <= std::max(digits, 7))) {
        const auto fixed = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed);
        return std::string(buf, fixed.ptr);
    }
    std::string out(mantissa);
    out += exponent < 0 ? "E-" : "E+";
    const int magnitude = std::abs(exponent);
    if (magnitude < 10) out += '0';
    out += std::to_string(magnitude);
    return out;
}

}  // namespace vaults
