// Reduces a picture's colours to a palette chosen for the least squared error in straight RGBA.
#pragma once

#include <cstdint>
#include <vector>

namespace ag {

// Straight 8-bit RGBA, four bytes a pixel, rows top to bottom.
struct Pixels {
  int w = 0, h = 0;
  std::vector<uint8_t> rgba;
};

struct Indexed {
  std::vector<uint32_t> palette;  // RGBA packed as r | g << 8 | b << 16 | a << 24
  std::vector<uint8_t> index;     // one palette entry a pixel
  double psnr = 0;                // of the remapped picture against the original, straight RGBA
};

// At most maxColours entries (2..256); the picture's own colours when it has no more than that.
Indexed reducePalette(const Pixels& px, int maxColours = 256);

}  // namespace ag
