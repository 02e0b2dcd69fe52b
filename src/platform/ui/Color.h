/*
 * A plain colour value of four floats, compared channel by channel, with byte conversion and three
 * ready constants.
 */
#pragma once
#include <cstdint>

namespace vaults {

// RGBA in 0..1, as images and labels carry it.
struct Color {
    float r = 1, g = 1, b = 1, a = 1;

    static constexpr Color FromBytes(std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a = 255) {
        // Dividing by 255 maps 255 to exactly 1 and 51 to 0.2.
        return Color{r / 255.0f, g / 255.0f, b / 255.0f, a / 255.0f};
    }
    constexpr bool operator==(const Color&) const = default;
    static constexpr Color White() { return {1, 1, 1, 1}; }
    static constexpr Color Black() { return {0, 0, 0, 1}; }
    static constexpr Color Clear() { return {0, 0, 0, 0}; }
};

}  // namespace vaults
