#pragma once
#include <cmath>
#include <numbers>

#include "platform/core/Vec3.h"

namespace vaults {

// A rotation in space, as a unit quaternion. On the y-down table a positive turn about z is
// clockwise, as the renderers draw it.
struct Quat {
    float w = 1, x = 0, y = 0, z = 0;

    // A turn of `degrees` about `axis` (any length but zero).
    static Quat AngleAxis(float degrees, Vec3 axis) {
        const double len = std::sqrt(double(axis.x) * axis.x + double(axis.y) * axis.y + double(axis.z) * axis.z);
        if (len == 0 || degrees == 0) return {};
        const double half = degrees * std::numbers::pi / 360, s = std::sin(half) / len;
        return {static_cast<float>(std::cos(half)), static_cast<float>(axis.x * s), static_cast<float>(axis.y * s),
                static_cast<float>(axis.z * s)};
    }

    constexpr Quat operator*(Quat o) const {
        // Two turns in the plane, the common case: a third of the work.
        if (flat() && o.flat()) return {w * o.w - z * o.z, 0, 0, w * o.z + z * o.w};
        return {w * o.w - x * o.x - y * o.y - z * o.z, w * o.x + x * o.w + y * o.z - z * o.y, w * o.y - x * o.z + y * o.w + z * o.x,
                w * o.z + x * o.y - y * o.x + z * o.w};
    }
    constexpr bool operator==(const Quat&) const = default;
    // The opposite turn.
    constexpr Quat Inverse() const { return {w, -x, -y, -z}; }
    constexpr bool identity() const { return x == 0 && y == 0 && z == 0; }
    // Turns about z only: the picture stays in the table's plane.
    constexpr bool flat() const { return x == 0 && y == 0; }
    // The turn in the table's plane, in degrees, for a flat rotation.
    float PlaneDegrees() const {
        if (z == 0) return 0;
        return static_cast<float>(2 * std::atan2(double(z), double(w)) * 180 / std::numbers::pi);
    }

    constexpr Vec3 Rotate(Vec3 v) const {
        // v + 2w(q × v) + 2 q × (q × v), q the vector part.
        const Vec3 t{2 * (y * v.z - z * v.y), 2 * (z * v.x - x * v.z), 2 * (x * v.y - y * v.x)};
        return {v.x + w * t.x + (y * t.z - z * t.y), v.y + w * t.y + (z * t.x - x * t.z), v.z + w * t.z + (x * t.y - y * t.x)};
    }
};

}  // namespace vaults
