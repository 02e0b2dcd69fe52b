#pragma once
#include <cmath>

namespace vaults {

// A position, scale or size on the table. Logical units: the portrait table is 1080 × 1920,
// origin at the top left, y grows downwards.
struct Vec3 {
    float x = 0, y = 0, z = 0;

    constexpr Vec3 operator+(Vec3 o) const { return {x + o.x, y + o.y, z + o.z}; }
    constexpr Vec3 operator-(Vec3 o) const { return {x - o.x, y - o.y, z - o.z}; }
    constexpr Vec3 operator*(float s) const { return {x * s, y * s, z * s}; }
    constexpr bool operator==(const Vec3&) const = default;
    // Component by component: a scale applied to a position.
    constexpr Vec3 Scaled(Vec3 s) const { return {x * s.x, y * s.y, z * s.z}; }
    Vec3 Rounded() const { return {std::round(x), std::round(y), std::round(z)}; }
    static Vec3 Lerp(Vec3 a, Vec3 b, float t) { return a + (b - a) * t; }
};

}  // namespace vaults
