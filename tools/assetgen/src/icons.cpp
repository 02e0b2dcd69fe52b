// Currency and reward icons (128 x 128) and the white toolbar glyphs (96 x 96).
#include "art.hpp"
#include "text.hpp"

namespace ag {
namespace {

// Half-plane of what lies lower in the picture than y. As y grows downwards, y - p.y is negative,
// meaning inside, for points further down: with y 14, a point at 20 gives -6. The box starts at y
// and runs out to 1e4 on the other sides.
Shape below(float y) {
  return {[y](Vec2 p) { return y - p.y; }, {-1e4f, y, 1e4f, 1e4f}};
}
// The mirror case: points higher in the picture than y are inside, and the box ends at y.
Shape above(float y) {
  return {[y](Vec2 p) { return p.y - y; }, {-1e4f, -1e4f, 1e4f, y}};
}

// A glossy highlight across the top of a shape.
void sheen(Canvas& cv, const Shape& s, Rect r, float alpha = 0.45f) {
  // The ellipse below sticks out slightly above r, from 2% over its top to 46% of its height, so
  // the clip is what keeps the shine inside the shape. The gradient reaches zero alpha at 45%, so
  // no edge shows at the bottom of the shine.
  Canvas::Clip clip(cv, s);
  cv.fill(sdf::ellipse({r.center().x, r.y0 + r.h() * 0.22f}, r.w() * 0.42f, r.h() * 0.24f),
          linear({0, r.y0}, hex(0xffffff, alpha), {0, r.y0 + r.h() * 0.45f}, hex(0xffffff, 0)));
}

void drawNote(Canvas& cv, Vec2 c, float ang) {
  // The note is drawn around the origin, so it must be turned first and moved second; the other
  // order would swing its centre away from c.
  Canvas::Transform t(cv, Affine::rotation(ang, {0, 0}).then(Affine::translate(c)));
  Shape note = sdf::roundRect({-50, -28, 50, 28}, 6);
  // The outline is the same shape grown by 2.5 and painted first, so that just its rim stays
  // visible around the face. The other icons get their outlines in the same way.
  cv.fill(sdf::offset(note, 2.5f), hex(0x1d5e2a));
  cv.fill(note, linear({0, -28}, hex(0x7fd68a), {0, 28}, hex(0x3c9a4c)));
  cv.fill(sdf::stroke(sdf::roundRect({-43, -21, 43, 21}, 4), 1.6f), hex(0xe8ffe8, 0.6f));
  cv.fill(sdf::ellipse({0, 0}, 17, 17), hex(0xc9f0c4));
  cv.fill(sdf::stroke(sdf::ellipse({0, 0}, 17, 17), 1.5f), hex(0x2d7a3a));
  drawText(cv, Face::SansBold, "$", {0, 0}, 24, solid(hex(0x1f6a2e)));
  for (float x : {-34.f, 34.f}) cv.fill(sdf::circle({x, 0}, 5), hex(0xc9f0c4, 0.8f));
}

void cash(Canvas& cv) {
  // Later fills cover earlier ones, so this note is the back one and the next, tilted the other
  // way, lies on top.
  drawNote(cv, {62, 70}, -0.32f);
  drawNote(cv, {66, 62}, 0.12f);
}

void goldBars(Canvas& cv) {
  // Draws one bar centred on c: a trapezium 58 wide at the foot, 42 at the top and 26 high, then a
  // light strip for the top edge and a front panel that starts where the strip ends, at c.y - 6.
  auto bar = [&](Vec2 c) {
    Shape b = sdf::polygon({{c.x - 29, c.y + 13}, {c.x + 29, c.y + 13}, {c.x + 21, c.y - 13}, {c.x - 21, c.y - 13}});
    cv.fill(sdf::offset(b, 2.5f), hex(0x7a4a08));
    cv.fill(b, linear({0, c.y - 13}, hex(0xffe07a), {0, c.y + 13}, hex(0xd0881a)));
    Shape top = sdf::polygon({{c.x - 21, c.y - 13}, {c.x + 21, c.y - 13}, {c.x + 16, c.y - 6}, {c.x - 16, c.y - 6}});
    cv.fill(top, hex(0xfff2b8, 0.75f));
    cv.fill(sdf::polygon({{c.x - 16, c.y - 6}, {c.x + 16, c.y - 6}, {c.x + 19, c.y + 8}, {c.x - 19, c.y + 8}}),
            linear({0, c.y - 6}, hex(0xf5c447), {0, c.y + 8}, hex(0xe09f25)));
  };
  bar({36, 96});
  bar({92, 96});
  // The upper bar ends at y 79 and the lower ones begin at 83. The outlines are 2.5 wide on both
  // sides, so they close the gap of 4 and the stack reads as one pile.
  bar({64, 66});
  cv.fill(sdf::star({98, 36}, 11, 2.5f, 4, 0), hex(0xffffff, 0.95f));
  cv.fill(sdf::star({26, 50}, 7, 1.8f, 4, 0), hex(0xffffff, 0.85f));
}

void error(Canvas& cv) {
  Shape disc = sdf::circle({64, 64}, 54);
  // The shadow goes first and sits 4 lower than the disc. It reaches y 124 while the rim ends at
  // 121, so it shows below the disc.
  cv.fill(sdf::circle({64, 68}, 56), hex(0, 0.3f), 6);
  cv.fill(sdf::offset(disc, 3), hex(0x7d0c10));
  cv.fill(disc, radial({56, 50}, 70, hex(0xff6b5a), hex(0xc0151c)));
  sheen(cv, disc, disc.box, 0.4f);
  // The exclamation mark: a bar that narrows downwards, its corners rounded by the offset of 2,
  // then the dot.
  cv.fill(sdf::offset(sdf::polygon({{58, 30}, {70, 30}, {67, 76}, {61, 76}}), 2), hex(0xffffff));
  cv.fill(sdf::circle({64, 92}, 7.5f), hex(0xffffff));
}

void coin(Canvas& cv) {
  const Vec2 c{64, 64};
  cv.fill(sdf::circle({64, 68}, 56), hex(0, 0.3f), 6);
  // Discs of shrinking radius leave rings of the earlier colours: 57 to 55 is the outline, 55 to
  // 45 the raised edge and 45 to 43.5 a thin groove around the face.
  cv.fill(sdf::circle(c, 57), hex(0x8a5a0c));
  cv.fill(sdf::circle(c, 55), linear({0, 9}, hex(0xffe27a), {0, 119}, hex(0xc07a12)));
  cv.fill(sdf::circle(c, 45), hex(0xa86b12));
  cv.fill(sdf::circle(c, 43.5f), radial({52, 48}, 70, hex(0xffe58a), hex(0xe09a22)));
  // 32 ticks at steps of pi / 16 make one full turn. They run from radius 48 to 52, which keeps
  // them on the raised edge between 45 and 55.
  for (int i = 0; i < 32; ++i)  // milled ring
    cv.fill(sdf::capsule(c + rotate({0, -48}, i * kPi / 16), c + rotate({0, -52}, i * kPi / 16), 1), hex(0xb07818, 0.7f));
  Shape st = sdf::offset(sdf::star(c, 27, 11.5f, 5), 1.5f);
  // A light copy shifted up and left and a dark one shifted down and right go under the star
  // itself. Only their slivers remain visible, which makes the star look embossed.
  cv.fill(sdf::place(st, {-1.2f, -1.5f}, 1), hex(0xfff6d0, 0.9f));
  cv.fill(sdf::place(st, {1.5f, 2}, 1), hex(0x8a520a, 0.9f));
  cv.fill(st, linear({0, 36}, hex(0xf4c450), {0, 92}, hex(0xd88e1a)));
  sheen(cv, sdf::circle(c, 55), Rect::around(c, 55, 55), 0.35f);
}

void lockMask(Canvas& cv) {
  cv.fill(sdf::roundRect({0, 0, 128, 128}, 14), hex(0x05070c, 0.62f));
  // With y pointing down, the angles from pi to 2 pi trace the upper half of the circle, so this
  // is the bow of the shackle.
  cv.fill(sdf::arc({64, 54}, 17, kPi, 2 * kPi, 7.5f), hex(0x3a3f48));
  cv.fill(sdf::arc({64, 54}, 17, kPi, 2 * kPi, 5.5f), linear({44, 0}, hex(0xe6e9ee), {84, 0}, hex(0x8d95a1)));
  // The legs stand where the bow ends: 64 - 17 = 47 and 64 + 17 = 81. They start at 52, above the
  // ends of the bow at 54, to hide the joint, and run to 66 so that the body, drawn later from 58
  // down, covers their feet.
  for (float x : {47.f, 81.f}) {
    cv.fill(sdf::roundRect({x - 7.5f, 52, x + 7.5f, 66}, 2), hex(0x3a3f48));
    cv.fill(sdf::roundRect({x - 5.5f, 52, x + 5.5f, 66}, 1), linear({x - 6, 0}, hex(0xe6e9ee), {x + 6, 0}, hex(0x8d95a1)));
  }
  Shape body = sdf::roundRect({34, 58, 94, 106}, 9);
  cv.fill(sdf::offset(body, 2.5f), hex(0x6a430c));
  cv.fill(body, linear({0, 58}, hex(0xffd86a), {0, 106}, hex(0xc98716)));
  sheen(cv, body, body.box, 0.4f);
  cv.fill(sdf::unite(sdf::circle({64, 78}, 6.5f), sdf::polygon({{60, 80}, {68, 80}, {70, 96}, {58, 96}})), hex(0x3b2506));
}

void chest(Canvas& cv) {
  // The rounded box reaches down to 90 but is cut at 62, which gives the lid round upper corners
  // and a flat lower edge. The body starts at 60, so the two overlap and leave no gap.
  Shape lid = sdf::intersect(sdf::roundRect({14, 26, 114, 90}, 22), above(62));
  Shape body = sdf::roundRect({16, 60, 112, 112}, 6);
  Shape all = sdf::unite(lid, body);
  cv.fill(sdf::ellipse({64, 114}, 52, 8), hex(0, 0.3f), 6);
  // The outline is taken from the union; outlining lid and body one by one would draw a dark line
  // between them.
  cv.fill(sdf::offset(all, 3), hex(0x3a1d08));
  // One gradient spans the whole height from 26 to 112, so the shading runs on from lid to body.
  const Paint wood = linear({0, 26}, hex(0xb9743a), {0, 112}, hex(0x6e3a16));
  cv.fill(lid, wood);
  cv.fill(body, wood);
  {
    // Planks, straps and band are plain bars drawn longer than the chest, and this clip trims them
    // to its outline. The block ends the clip before the lock plate is drawn.
    Canvas::Clip clip(cv, all);
    for (float y : {44.f, 78.f, 95.f}) cv.fill(sdf::capsule({10, y}, {118, y}, 0.9f), hex(0x4a2610, 0.7f));
    const Paint gold = linear({0, 26}, hex(0xffe27a), {0, 112}, hex(0xc2821a));
    for (float x : {32.f, 96.f}) {
      cv.fill(sdf::roundRect({x - 7.5f, 20, x + 7.5f, 116}, 0), hex(0x6a420c));
      cv.fill(sdf::roundRect({x - 5.5f, 20, x + 5.5f, 116}, 0), gold);
    }
    // The band from 57 to 67 hides the seam where lid and body overlap.
    cv.fill(sdf::roundRect({10, 57, 118, 67}, 0), hex(0x6a420c));
    cv.fill(sdf::roundRect({10, 59, 118, 65}, 0), gold);
    sheen(cv, lid, lid.box, 0.3f);
  }
  Shape plate = sdf::roundRect({53, 54, 75, 80}, 4);
  cv.fill(sdf::offset(plate, 2), hex(0x6a420c));
  cv.fill(plate, linear({0, 54}, hex(0xfff0a8), {0, 80}, hex(0xd39a2a)));
  cv.fill(sdf::unite(sdf::circle({64, 64}, 3.6f), sdf::polygon({{62, 65}, {66, 65}, {67.5f, 74}, {60.5f, 74}})), hex(0x3b2506));
}

void star(Canvas& cv) {
  const Vec2 c{64, 68};
  // The offset of 4 rounds the points of the star as well as enlarging it.
  Shape s = sdf::offset(sdf::star(c, 55, 23, 5), 4);
  cv.fill(sdf::place(s, {0, 4}, 1), hex(0, 0.3f), 6);
  cv.fill(sdf::offset(s, 3), hex(0xa8610a));
  cv.fill(s, linear({0, 10}, hex(0xfff08a), {0, 120}, hex(0xf29a0c)));
  // Bevel: the left half of each arm is lit.
  Canvas::Clip clip(cv, s);
  // Angle -pi / 2 points up, and each step turns by a fifth of a circle. The lit triangle lies
  // between the tip and the valley pi / 5 before it: for i = 0 the tip is at -90 degrees and the
  // valley at -126, up and to the left. Radius 62 goes beyond the tips, at about 55 + 4, and the
  // clip trims the excess.
  for (int i = 0; i < 5; ++i) {
    float a = -kPi / 2 + i * 2 * kPi / 5;
    Vec2 tip = c + Vec2{std::cos(a), std::sin(a)} * 62;
    Vec2 valley = c + Vec2{std::cos(a - kPi / 5), std::sin(a - kPi / 5)} * 30;
    cv.fill(sdf::polygon({c, valley, tip}), hex(0xffffff, 0.22f));
  }
  cv.fill(sdf::ellipse({52, 42}, 14, 7), hex(0xffffff, 0.5f), 6);
}

// ---- White toolbar glyphs ----

Shape arcArrow(Vec2 c, float r, float a0, float a1, float th, float head) {
  Shape body = sdf::arc(c, r, std::min(a0, a1), std::max(a0, a1), th);
  float sign = a1 > a0 ? 1.f : -1.f;
  Vec2 radial{std::cos(a1), std::sin(a1)};
  // The tangent at the end of the arc, turned to the direction of travel. For the undo glyph a1 is
  // -pi / 2, so radial is (0, -1), sign is -1 and dir is (-1, 0): the head points left.
  Vec2 dir = Vec2{-radial.y, radial.x} * sign;
  Vec2 p = c + radial * r;
  Shape tip = sdf::offset(
      sdf::polygon({p + dir * head, p + radial * head * 0.95f - dir * 1.5f, p - radial * head * 0.95f - dir * 1.5f}), 1.5f);
  return sdf::unite(body, tip);
}

Shape gear() {
  const Vec2 c{48, 48};
  std::vector<Shape> parts{sdf::circle(c, 25)};
  // Each tooth is built upright around the origin, then turned by i * 45 degrees and moved to c.
  // It starts at radius 18, well inside the disc of 25, so no gap opens at its root.
  for (int i = 0; i < 8; ++i) parts.push_back(sdf::place(sdf::roundRect({-6.5f, -36, 6.5f, -18}, 3), c, 1, i * kPi / 4));
  return sdf::subtract(sdf::unite(parts), sdf::circle(c, 11));
}

Shape trophy() {
  // The ellipse is centred on the rim at y 14 and only its lower half is kept, which gives a flat
  // top and a rounded bowl.
  Shape cup = sdf::intersect(sdf::ellipse({48, 14}, 24, 44), below(14));
  Shape handles = sdf::unite(sdf::arc({25, 30}, 12, kPi / 2, 3 * kPi / 2, 3.5f), sdf::arc({71, 30}, 12, -kPi / 2, kPi / 2, 3.5f));
  return sdf::unite({sdf::offset(cup, 2), handles, sdf::roundRect({43, 54, 53, 72}, 2), sdf::roundRect({31, 70, 65, 79}, 3),
                     sdf::roundRect({26, 78, 70, 87}, 3)});
}

Shape home() {
  Shape roof = sdf::offset(sdf::polygon({{48, 12}, {88, 49}, {8, 49}}), 2);
  Shape body = sdf::roundRect({20, 40, 76, 86}, 4);
  Shape chimney = sdf::roundRect({64, 16, 75, 40}, 2);
  // The door reaches to 90, past the foot of the house at 86, so its lower rounded corners fall
  // outside and the opening has a straight base.
  return sdf::subtract(sdf::unite({roof, body, chimney}), sdf::roundRect({40, 58, 56, 90}, 3));
}

// The shoulders are the top of a large ellipse cut flat at 86. They begin at 90 - 38 = 52 and the
// head ends at 48, which leaves a gap of 4 between them.
Shape profile() { return sdf::unite(sdf::circle({48, 31}, 17), sdf::intersect(sdf::ellipse({48, 90}, 36, 38), above(86))); }

}  // namespace

// Runs each drawing function on a canvas of its own, so no paint or clip carries over, and saves
// the result under the name paired with it. The star is then drawn once more for its grey variant.
void drawIcons(Out& out) {
  // clang-format off
  const std::pair<void (*)(Canvas&), const char*> icons[] = {
      {cash, "cash"}, {goldBars, "gold"}, {error, "error"}, {coin, "coin"},
      {lockMask, "lock_mask"}, {chest, "chest"}, {star, "star"}};
  // clang-format on
  for (auto [draw, name] : icons) {
    Canvas cv(128, 128);
    draw(cv);
    out.png(cv, std::string("Sprites/Icons/") + name + ".png");
  }
  Canvas cv(128, 128);
  star(cv);
  cv.mapPixels([](Color c) {
    // Squeezes the grey range so that black becomes a dark grey and white a light one, with
    // slightly more blue. A grey of 0.5 turns into 0.55, 0.55, 0.57; alpha is kept, so the outline
    // does not change.
    Color g = grey(c);
    return Color{0.25f + g.r * 0.6f, 0.25f + g.g * 0.6f, 0.27f + g.b * 0.6f, c.a};
  });
  out.png(cv, "Sprites/Icons/star_grey.png");
}

void drawUiIcons(Out& out) {
  const std::pair<Shape, const char*> glyphs[] = {
      {sdf::unite(sdf::roundRect({26, 20, 41, 76}, 4), sdf::roundRect({55, 20, 70, 76}, 4)), "icon_pause"},
      {arcArrow({52, 52}, 24, kPi * 0.62f, -kPi / 2, 4.5f, 14), "icon_undo"},
      {arcArrow({48, 50}, 27, -kPi / 3, kPi * 4 / 3, 4.5f, 14), "icon_restart"},
      {home(), "icon_home"},
      {gear(), "icon_settings"},
      {profile(), "icon_profile"},
      {trophy(), "icon_trophy"},
  };
  // A glyph is one combined shape filled once, so overlapping parts leave no seams and subtracted
  // parts stay unpainted.
  for (const auto& [shape, name] : glyphs) {
    Canvas cv(96, 96);
    cv.fill(shape, hex(0xffffff));
    out.png(cv, std::string("Sprites/UI/") + name + ".png");
  }
}

}  // namespace ag
