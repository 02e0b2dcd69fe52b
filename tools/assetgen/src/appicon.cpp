// The application icon in the desktop's icon sizes: two fanned cards on the felt, in a gold rim.
#include <string>

#include "art.hpp"

namespace ag {
namespace {

constexpr float kUnits = 512;  // drawn once in these units, scaled to each size

void drawCard(Canvas& cv, Vec2 centre, float angle, int suit) {
  Canvas::Transform t(cv, Affine::rotation(angle, {0, 0}).then(Affine::translate(centre)));
  const Shape card = sdf::roundRect({-82, -116, 82, 116}, 20);
  cv.fill(sdf::offset(card, 10), hex(0, 0.28f), 12);  // soft shadow on the felt
  cv.fill(sdf::offset(card, 5), hex(0x2a2224));
  cv.fill(card, linear({0, -116}, hex(0xffffff), {0, 116}, hex(0xefe9dd)));
  const Color ink = isRed(suit) ? hex(0xc8102e) : hex(0x16181d);
  cv.fill(pip(suit, {0, 4}, 118), ink);
}

void drawIcon(Canvas& cv) {
  Canvas::Transform scale(cv, Affine::scaling(float(cv.width()) / kUnits));
  const Shape tile = sdf::roundRect({24, 24, 488, 488}, 104);
  cv.fill(tile, radial({220, 190}, 330, hex(0x2f9a55), hex(0x0f4a27)));
  cv.fill(sdf::stroke(sdf::roundRect({40, 40, 472, 472}, 90), 9), linear({0, 40}, hex(0xffe28a), {0, 472}, hex(0xc8901f)));
  drawCard(cv, {196, 262}, -0.30f, 0);
  drawCard(cv, {318, 258}, 0.22f, 1);
}

}  // namespace

void drawAppIcons(Out& out) {
  for (int size : {16, 22, 24, 32, 48, 64, 128, 256, 512}) {
    Canvas cv(size, size);
    drawIcon(cv);
    const std::string dir = std::to_string(size) + "x" + std::to_string(size);
    out.png(cv, "AppIcons/hicolor/" + dir + "/apps/" + kAppId + ".png");
  }
}

}  // namespace ag
