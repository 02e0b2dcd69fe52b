// Writes pictures as small PNG files: a palette where one stays close enough to the drawing.
#pragma once

#include <filesystem>

#include "palette.hpp"

namespace ag {

// Below this PSNR (straight RGBA) a palette would be told apart from the drawing; such pictures keep every colour.
inline constexpr double kPaletteMinDb = 42;

// A palette of at most 256 entries when it keeps the picture within minDb, else RGBA (RGB when opaque).
// Returns the PSNR of what was written against px (infinite when lossless).
double writePng(const Pixels& px, const std::filesystem::path& file, double minDb = kPaletteMinDb);

}  // namespace ag
