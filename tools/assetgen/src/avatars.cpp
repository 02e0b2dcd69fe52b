// Round portrait badges: ten players (people and animals) and five dealers, 256 x 256.
#include "art.hpp"

namespace ag {
namespace {

// Centre of the 256 x 256 canvas; the portraits are laid out around the axis x = 128.
const Vec2 kC{128, 128};
const Color kLine = hex(0x2b1d1a);

// Half-plane as a distance function, negative inside, with y growing downwards. below(190) gives
// -10 at y = 200 (inside) and 10 at y = 180. The second member is its bounding box, with 1e4
// standing in for an endless side. Intersecting with it keeps the lower part of a shape.
Shape below(float y) {
  return {[y](Vec2 p) { return y - p.y; }, {-1e4f, y, 1e4f, 1e4f}};
}
// Counterpart of below: negative where y is smaller, so an intersection keeps the upper part.
Shape above(float y) {
  return {[y](Vec2 p) { return p.y - y; }, {-1e4f, -1e4f, 1e4f, y}};
}
// The ellipse is built at the origin and then placed, so the angle, in radians, turns it about its
// own centre.
Shape rotEllipse(Vec2 c, float rx, float ry, float ang) { return sdf::place(sdf::ellipse({0, 0}, rx, ry), c, 1, ang); }

void outlined(Canvas& cv, const Shape& s, const Paint& p, float w = 2.2f) { cv.fillOutlined(s, p, kLine, w); }
void outlined(Canvas& cv, const Shape& s, Color c, float w = 2.2f) { cv.fillOutlined(s, solid(c), kLine, w); }

// Background disc; the caller draws the portrait inside the returned clip shape.
Shape badgeBackground(Canvas& cv, Color bg, int pattern) {
  // Soft shadow, set 3 units lower than the badge so that it shows along the bottom edge.
  cv.fill(sdf::circle({128, 131}, 124), hex(0, 0.35f), 6);
  Shape inner = sdf::circle(kC, 116);
  // The light centre lies up and to the left of the middle, which gives the flat disc some volume.
  cv.fill(inner, radial({110, 90}, 150, mix(bg, hex(0xffffff), 0.35f), bg.scaled(0.7f)));
  // This clip ends with the function, so a caller has to set its own from the returned shape.
  Canvas::Clip clip(cv, inner);
  if (pattern == 1) {  // faint suit pips behind dealers
    // Odd rows shift by half a step of 44, and i + j moves the suit on along both axes. Row 1,
    // column 0 lands at (42, 64) with suit 1, a heart. The last pips run off the canvas and are
    // cut by the clip.
    for (int j = 0; j < 6; ++j)
      for (int i = 0; i < 6; ++i)
        cv.fill(pip((i + j) % 4, {20.f + i * 44 + (j % 2) * 22, 20.f + j * 44}, 18), hex(0xffffff, 0.08f));
  } else {  // soft rays
    // Twelve wedges, 30 degrees apart and 0.24 radians wide. They reach 200 units out, well past
    // the disc's radius of 116, so the clip gives them their round end.
    for (int i = 0; i < 12; ++i)
      cv.fill(sdf::polygon({kC, kC + rotate({0, -200}, i * kPi / 6 - 0.12f), kC + rotate({0, -200}, i * kPi / 6 + 0.12f)}),
              hex(0xffffff, 0.06f));
  }
  return inner;
}

// Draw it after the portrait's clip has ended: the ring runs at radius 120, outside the disc of
// 116. A slightly wider dark ring goes down first as its edge, and a thin light line comes last as
// the shine.
void badgeRim(Canvas& cv, Color rim) {
  Shape ring = sdf::stroke(sdf::circle(kC, 120), 9);
  cv.fill(sdf::offset(ring, 1.5f), hex(0x2a1a08, 0.8f));
  cv.fill(ring, linear({0, 4}, mix(rim, hex(0xffffff), 0.55f), {0, 252}, rim.scaled(0.6f)));
  cv.fill(sdf::stroke(sdf::circle(kC, 122.5f), 1.2f), hex(0xffffff, 0.5f));
}

enum class Hair { Short, Quiff, Long, Bob, Curly, Bun, Bald, Ponytail };

// The first four colours are filled by position in the lists below, so changing their order would
// silently recolour the portraits. The remaining members have defaults and are set by name where
// needed.
struct Person {
  Color bg, skin, hair, shirt;
  Hair style = Hair::Short;
  // Colours the cap and the bow; without either it has no effect.
  Color accent = hex(0xe04040);
  bool glasses = false, beard = false, mustache = false, earrings = false, cap = false, bow = false, freckles = false,
       openSmile = false, lashes = false;
  // Dealer uniform.
  bool dealer = false, visor = false;
  // Vest and tie are read just for dealers, and visorColor just when visor is set.
  Color vest = hex(0x202020), tie = hex(0xb01020), visorColor = hex(0x2a9a4a);
};

// Paints shoulders and clothes. The body runs down to y = 340, beyond the canvas, so its lower
// rounded corners never show. Dealers wear a white shirt under a vest and do not use the shirt
// colour.
void drawBody(Canvas& cv, const Person& p) {
  Shape body = sdf::roundRect({44, 192, 212, 340}, 64);
  if (!p.dealer) {
    outlined(cv, body, linear({0, 192}, p.shirt, {0, 250}, p.shirt.scaled(0.8f)));
    // Keeps the lower half of the ellipse, from y = 190 to 208, as bare skin in the neckline.
    outlined(cv, sdf::intersect(sdf::ellipse({128, 190}, 24, 18), below(190)), p.skin.scaled(0.9f), 2);
    cv.fill(sdf::arc({128, 186}, 26, 0.15f * kPi, 0.85f * kPi, 2.5f), p.shirt.scaled(0.7f));
    return;
  }
  outlined(cv, body, hex(0xf7f7f4));
  // Cutting a V out of the body shape uncovers the white shirt painted just before. Its point at y
  // = 262 lies below the disc's lower edge at 244, so the opening runs right through the visible
  // part.
  Shape vest = sdf::subtract(body, sdf::polygon({{100, 180}, {156, 180}, {128, 262}}));
  outlined(cv, vest, linear({0, 192}, p.vest, {0, 250}, p.vest.scaled(0.75f)), 1.8f);
  for (float y : {228.f, 244.f}) cv.fill(sdf::circle({128, y + 6}, 3), hex(0xd8b04a));
  // A dealer's neck is painted here, ahead of collar and tie, so that both lie over it. drawPerson
  // adds a neck for the others only.
  cv.fill(sdf::roundRect({116, 176, 140, 196}, 6), p.skin.scaled(0.9f));
  // Shirt collar points and the bow tie.
  outlined(cv, sdf::polygon({{110, 186}, {127, 198}, {114, 210}}), hex(0xffffff), 1.6f);
  outlined(cv, sdf::polygon({{146, 186}, {129, 198}, {142, 210}}), hex(0xffffff), 1.6f);
  Paint tie = linear({0, 192}, mix(p.tie, hex(0xffffff), 0.2f), {0, 214}, p.tie.scaled(0.75f));
  // The two wings meet in a point at (128, 203), which the knot drawn last covers. The offset of 2
  // rounds their sharp corners.
  outlined(cv, sdf::offset(sdf::polygon({{128, 203}, {106, 192}, {106, 214}}), 2), tie, 1.8f);
  outlined(cv, sdf::offset(sdf::polygon({{128, 203}, {150, 192}, {150, 214}}), 2), tie, 1.8f);
  outlined(cv, sdf::roundRect({121, 196, 135, 210}, 4), p.tie.scaled(0.85f), 1.8f);
}

// Hair around the face: a head-sized ellipse less an opening for the face. In the default shape
// the hair starts at y = 110 - 49 = 61 and the opening at 138 - 46 = 92, which leaves a hairline
// about 31 units deep in the middle.
Shape hairCap(const Person& p) {
  switch (p.style) {
    case Hair::Bob: return sdf::subtract(sdf::ellipse({128, 112}, 53, 53), sdf::roundRect({86, 100, 170, 220}, 22));
    case Hair::Long:
      // Two overlapping openings of different size leave a small point of hair between them, which
      // reads as a parting.
      return sdf::subtract(sdf::ellipse({128, 112}, 52, 52),
                           sdf::unite(sdf::ellipse({112, 142}, 34, 46), sdf::ellipse({150, 140}, 30, 48)));
    default: return sdf::subtract(sdf::ellipse({128, 110}, 51, 49), sdf::ellipse({130, 138}, 53, 46));
  }
}

// Hair that lies behind everything else. It is drawn before body and head, which then cover its
// middle; styles without such a mass draw nothing here.
void drawHairBack(Canvas& cv, const Person& p) {
  Color h = p.hair;
  switch (p.style) {
    case Hair::Long: outlined(cv, sdf::roundRect({70, 82, 186, 238}, 52), h); break;
    case Hair::Bob: outlined(cv, sdf::roundRect({72, 76, 184, 176}, 44), h); break;
    case Hair::Curly: {
      std::vector<Shape> puffs{sdf::circle({128, 108}, 58)};
      // Eleven puffs from 0.95 to 2.05 pi. As y grows downwards, these angles pass over the top of
      // the head: i = 5 gives 1.5 pi, the point (128, 58) straight above the centre.
      for (int i = 0; i <= 10; ++i) {
        float a = kPi * (0.95f + i * 1.1f / 10);
        puffs.push_back(sdf::circle(Vec2{128, 118} + Vec2{std::cos(a), std::sin(a)} * 60, 21));
      }
      outlined(cv, sdf::unite(puffs), h);
      break;
    }
    case Hair::Ponytail: outlined(cv, rotEllipse({184, 150}, 16, 40, -0.35f), h); break;
    default: break;
  }
}

// Hair over the forehead, drawn after the face. Bald, Curly and Quiff finish in their own branch
// and return; the others go on to the common cap below the switch.
void drawHairFront(Canvas& cv, const Person& p) {
  Color h = p.hair;
  Paint hp = linear({0, 60}, mix(h, hex(0xffffff), 0.15f), {0, 130}, h.scaled(0.85f));
  switch (p.style) {
    case Hair::Bald:
      // Two tufts at the sides in the hair colour, followed by a soft shine on the bare scalp.
      outlined(cv, sdf::ellipse({82, 112}, 8, 18), h);
      outlined(cv, sdf::ellipse({174, 112}, 8, 18), h);
      cv.fill(sdf::ellipse({110, 84}, 14, 7), hex(0xffffff, 0.35f), 6);
      return;
    case Hair::Curly: {  // curls along the hairline, merging into the mass behind
      std::vector<Shape> curls;
      for (int i = 0; i <= 6; ++i) {
        float a = kPi * (1.1f + i * 0.8f / 6);
        curls.push_back(sdf::circle(Vec2{128, 122} + Vec2{std::cos(a) * 46, std::sin(a) * 44}, 13));
      }
      // Filled without an outline, unlike most parts, because a line here would separate the curls
      // from the hair behind them.
      cv.fill(sdf::unite(curls), hp);
      for (int i = 0; i < 6; ++i) {
        float a = kPi * (1.16f + i * 0.7f / 5);
        cv.fill(sdf::arc(Vec2{128, 122} + Vec2{std::cos(a) * 44, std::sin(a) * 42}, 6, 0.2f * kPi, 1.1f * kPi, 1.2f),
                h.scaled(0.6f));
      }
      return;
    }
    case Hair::Quiff:
      // Joined before outlining, so that one line runs around both and no seam shows where the
      // quiff meets the cap.
      outlined(cv, sdf::unite(hairCap(p), rotEllipse({122, 70}, 40, 18, -0.2f)), hp);
      cv.fill(sdf::arc({130, 92}, 30, 1.15f * kPi, 1.6f * kPi, 1.4f), hex(0xffffff, 0.25f));
      return;
    default: break;
  }
  outlined(cv, hairCap(p), hp);
  if (p.style == Hair::Short || p.style == Hair::Ponytail)  // a swept fringe
    outlined(cv, sdf::intersect(rotEllipse({110, 82}, 30, 14, 0.35f), sdf::ellipse({128, 112}, 51, 49)), hp, 1.8f);
  if (p.style == Hair::Bun) outlined(cv, sdf::circle({128, 58}, 22), hp);
}

// Needs the head already painted beneath it and comes before the front hair, which may overlap the
// brows. The order inside counts too: the beard goes under the mouth and the moustache over it.
void drawFace(Canvas& cv, const Person& p) {
  Color lid = p.skin.scaled(0.72f);
  for (float x : {108.f, 148.f}) {
    cv.fill(sdf::ellipse({x, 128}, 6.5f, 8), hex(0x2a1e1e));
    // The glint sits to the right of the pupil in both eyes and is not mirrored, as if lit from
    // one side.
    cv.fill(sdf::circle({x + 2.2f, 125}, 2.3f), hex(0xffffff));
    Color brow = p.style == Hair::Bald ? p.hair : p.hair.scaled(0.75f);
    // Mirrors the slope of the brows so that the inner ends are the higher ones: the left brow
    // runs from (99, 114.5) to (117, 111.5), the right one from (139, 111.5) to (157, 114.5).
    float tilt = x < 128 ? 1.5f : -1.5f;
    cv.fill(sdf::capsule({x - 9, 113 + tilt}, {x + 9, 113 - tilt}, 2.6f), brow);
    if (p.lashes)
      cv.fill(sdf::capsule({x + (x < 128 ? -6.f : 6.f), 122}, {x + (x < 128 ? -10.f : 10.f), 119}, 1.3f), hex(0x2a1e1e));
  }
  cv.fill(sdf::arc({128, 138}, 6, 0.15f * kPi, 0.85f * kPi, 1.7f), lid);
  for (float x : {100.f, 156.f}) cv.fill(sdf::circle({x, 150}, 10), hex(0xff7a7a, 0.28f), 9);
  if (p.freckles)
    for (Vec2 f : {Vec2{96, 142}, Vec2{102, 147}, Vec2{92, 149}, Vec2{160, 142}, Vec2{154, 147}, Vec2{164, 149}})
      cv.fill(sdf::circle(f, 1.6f), p.skin.scaled(0.65f));
  if (p.beard) {
    // The small ellipse clears the skin around the mouth: it spans y = 143 to 161, and the closed
    // smile reaches down to 143 + 14 = 157.
    Shape cheeks = sdf::unite(sdf::ellipse({128, 122}, 43, 29), sdf::ellipse({128, 152}, 17, 9));
    Shape beard = sdf::subtract(sdf::intersect(sdf::ellipse({128, 132}, 50, 56), below(122)), cheeks);
    outlined(cv, beard, p.hair, 2);
  }
  if (p.openSmile) {
    Shape mouth = sdf::intersect(sdf::circle({128, 146}, 15), below(149));
    outlined(cv, mouth, hex(0x8a2a2a), 1.6f);
    // Cuts tongue and teeth to the mouth. The teeth are drawn from y = 144, but the mouth begins
    // at 149, so a strip 4 units high remains.
    Canvas::Clip clip(cv, mouth);
    cv.fill(sdf::circle({128, 166}, 10), hex(0xe86a6a));
    cv.fill(sdf::roundRect({112, 144, 144, 153}, 3), hex(0xffffff));
  } else {
    cv.fill(sdf::arc({128, 143}, 14, 0.2f * kPi, 0.8f * kPi, 2.4f), hex(0x8a3030));
  }
  if (p.mustache) {
    outlined(cv, rotEllipse({117, 147}, 13, 5, -0.25f), p.hair, 1.6f);
    outlined(cv, rotEllipse({139, 147}, 13, 5, 0.25f), p.hair, 1.6f);
  }
}

// Paints a whole badge from back to front, so each part relies on later ones to hide its edges:
// rear hair, body, neck, ears, head, face, front hair, then accessories. Pattern 1 puts suit pips
// in the background; other values give rays.
void drawPerson(Canvas& cv, const Person& p, int pattern) {
  Shape clipShape = badgeBackground(cv, p.bg, pattern);
  {
    // The inner block ends this clip before the rim is drawn; inside it, the rim would be cut
    // away.
    Canvas::Clip clip(cv, clipShape);
    drawHairBack(cv, p);
    drawBody(cv, p);
    // Uses the same darkened skin tone as the neckline in drawBody, so that neck and neckline
    // match.
    if (!p.dealer) cv.fill(sdf::roundRect({112, 160, 144, 196}, 10), p.skin.scaled(0.9f));
    if (p.style != Hair::Long)  // long hair covers the ears
      for (float x : {82.f, 174.f}) outlined(cv, sdf::ellipse({x, 128}, 9, 13), p.skin, 2);
    if (p.earrings)
      for (float x : {82.f, 174.f}) outlined(cv, sdf::circle({x, 146}, 4.5f), hex(0xf2c440), 1.4f);
    outlined(cv, sdf::ellipse({128, 122}, 46, 54),
             radial({116, 106}, 70, mix(p.skin, hex(0xffffff), 0.12f), p.skin.scaled(0.93f)));
    drawFace(cv, p);
    drawHairFront(cv, p);
    if (p.glasses) {
      for (float x : {108.f, 148.f}) {
        cv.fill(sdf::circle({x, 128}, 14), hex(0xffffff, 0.15f));
        cv.fill(sdf::stroke(sdf::circle({x, 128}, 14), 3.5f), hex(0x222428));
      }
      // The bridge spans exactly the gap between the lenses: 108 + 14 = 122 and 148 - 14 = 134.
      cv.fill(sdf::capsule({122, 126}, {134, 126}, 1.8f), hex(0x222428));
    }
    if (p.cap) {
      // Just the part of the ellipse above y = 94 is kept. The peak is set off to the right and
      // drawn first, so the dome covers its rear edge.
      Shape dome = sdf::intersect(sdf::ellipse({128, 100}, 54, 42), above(94));
      outlined(cv, sdf::ellipse({152, 94}, 46, 9), p.accent.scaled(0.8f));
      outlined(cv, dome, linear({0, 58}, mix(p.accent, hex(0xffffff), 0.25f), {0, 94}, p.accent));
      cv.fill(sdf::arc({128, 100}, 28, 1.15f * kPi, 1.85f * kPi, 1.5f), hex(0xffffff, 0.5f));
      outlined(cv, sdf::circle({128, 58}, 4.5f), p.accent, 1.5f);
    }
    if (p.bow) {
      outlined(cv, sdf::offset(sdf::polygon({{166, 76}, {148, 62}, {150, 90}}), 2), p.accent, 1.8f);
      outlined(cv, sdf::offset(sdf::polygon({{166, 76}, {184, 62}, {182, 90}}), 2), p.accent, 1.8f);
      outlined(cv, sdf::circle({166, 76}, 6), p.accent.scaled(0.85f), 1.8f);
    }
    if (p.visor) {
      outlined(cv, sdf::roundRect({78, 84, 178, 96}, 5), p.visorColor.scaled(0.7f), 1.8f);
      Shape brim = sdf::intersect(sdf::ellipse({128, 92}, 62, 22), below(92));
      // Slightly transparent, so that the hair and forehead show through the brim.
      outlined(cv, brim, p.visorColor.withAlpha(0.85f), 1.8f);
      cv.fill(sdf::intersect(sdf::stroke(sdf::ellipse({128, 93}, 52, 14), 2), below(97)), hex(0xffffff, 0.4f));
    }
  }
  // Dealers share one gold rim, while for players the gold is mixed with their background colour.
  badgeRim(cv, p.dealer ? hex(0xe8b640) : mix(p.bg, hex(0xf0c050), 0.6f));
}

// ---- Animals ----

void cat(Canvas& cv) {
  // The darker fur colour is for the stripes, the light one for the muzzle.
  const Color fur = hex(0xf0a040), dark = hex(0xc86e20), light = hex(0xfff4e4);
  Shape clip = badgeBackground(cv, hex(0x2aa8a0), 0);
  {
    Canvas::Clip c(cv, clip);
    outlined(cv, sdf::roundRect({50, 200, 206, 340}, 60), fur);
    // The left ear is modelled and, on the second pass, mirrored about x = 128, so the corner at
    // 78 moves to 178. Both ears come before the head, which covers their lower ends.
    for (int side = 0; side < 2; ++side) {
      Shape ear = sdf::offset(sdf::polygon({{70, 112}, {78, 46}, {120, 86}}), 4);
      Shape inner = sdf::polygon({{82, 100}, {86, 62}, {108, 86}});
      if (side) ear = sdf::mirrorX(ear, 128), inner = sdf::mirrorX(inner, 128);
      outlined(cv, ear, fur);
      cv.fill(inner, hex(0xf7a0a8));
    }
    Shape head = sdf::ellipse({128, 136}, 64, 54);
    outlined(cv, head, radial({112, 116}, 80, mix(fur, hex(0xffffff), 0.15f), fur));
    // Keeps the markings on the head. The side stripes begin right at its edge, 64 units from the
    // middle, where their round ends would otherwise stick out.
    Canvas::Clip hc(cv, head);
    // The lower ends close in by a fifth, so the outer stripes lean from 16 to 12.8 units off the
    // middle.
    for (float dx : {-16.f, 0.f, 16.f}) cv.fill(sdf::capsule({128 + dx, 84}, {128 + dx * 0.8f, 102}, 3.2f), dark);
    for (int side = 0; side < 2; ++side) {
      float s = side ? -1.f : 1.f;
      cv.fill(sdf::capsule({128 + s * 64, 138}, {128 + s * 46, 140}, 3), dark);
      cv.fill(sdf::capsule({128 + s * 64, 152}, {128 + s * 48, 150}, 3), dark);
    }
    cv.fill(sdf::ellipse({114, 160}, 18, 14), light);
    cv.fill(sdf::ellipse({142, 160}, 18, 14), light);
    for (float x : {104.f, 152.f}) {
      outlined(cv, sdf::ellipse({x, 128}, 12, 13), hex(0x9ad84a), 1.8f);
      cv.fill(sdf::ellipse({x, 128}, 3.5f, 10), hex(0x1a1a1a));
      cv.fill(sdf::circle({x + 4, 123}, 2.6f), hex(0xffffff));
    }
    outlined(cv, sdf::offset(sdf::polygon({{120, 146}, {136, 146}, {128, 155}}), 1.5f), hex(0xf47a8a), 1.4f);
    // Two arcs of radius 8, centred at 120 and 136, meet at x = 128 under the nose.
    cv.fill(sdf::arc({120, 157}, 8, 0.1f * kPi, 0.9f * kPi, 1.6f), kLine);
    cv.fill(sdf::arc({136, 157}, 8, 0.1f * kPi, 0.9f * kPi, 1.6f), kLine);
  }
  {
    // A second block with the badge's clip alone: the whiskers reach 78 units from the middle,
    // beyond the head, whose clip ended with the block above.
    Canvas::Clip c(cv, clip);
    for (int side = 0; side < 2; ++side) {
      float s = side ? -1.f : 1.f;
      // The whiskers start close together and fan out: between the outer two the gap grows from
      // 4.8 units at the muzzle to 25.6 at the tips.
      for (float dy : {-6.f, 2.f, 10.f})
        cv.fill(sdf::capsule({128 + s * 26, 160 + dy * 0.3f}, {128 + s * 78, 152 + dy * 1.6f}, 0.9f), hex(0x3a2a20, 0.8f));
    }
  }
  badgeRim(cv, hex(0xe8c860));
}

void fox(Canvas& cv) {
  const Color fur = hex(0xe8702a), light = hex(0xfff6ec), dark = hex(0x4a2a1c);
  Shape clip = badgeBackground(cv, hex(0x6a9a3a), 0);
  {
    Canvas::Clip c(cv, clip);
    outlined(cv, sdf::roundRect({54, 202, 202, 340}, 60), fur);
    // Light chest patch that begins at y = 196; the head is drawn later and laps over its upper
    // end.
    outlined(cv, sdf::intersect(sdf::ellipse({128, 236}, 36, 46), below(196)), light);
    for (int side = 0; side < 2; ++side) {
      Shape ear = sdf::offset(sdf::polygon({{66, 118}, {76, 36}, {122, 90}}), 3);
      Shape inner = sdf::polygon({{80, 104}, {84, 56}, {108, 88}});
      if (side) ear = sdf::mirrorX(ear, 128), inner = sdf::mirrorX(inner, 128);
      outlined(cv, ear, fur);
      cv.fill(inner, dark);
    }
    // An ellipse joined with a triangle gives the narrow snout. They are united first so that
    // outline and shading treat them as one head.
    Shape head = sdf::unite(sdf::ellipse({128, 124}, 58, 48), sdf::offset(sdf::polygon({{64, 140}, {192, 140}, {128, 196}}), 6));
    outlined(cv, head, radial({112, 110}, 90, mix(fur, hex(0xffffff), 0.15f), fur.scaled(0.92f)));
    Canvas::Clip hc(cv, head);
    // These ellipses reach beyond the head, and its clip trims them to a mask that follows the
    // jaw.
    Shape cheeks = sdf::unite(sdf::ellipse({94, 166}, 38, 26), sdf::ellipse({162, 166}, 38, 26));
    cv.fill(sdf::unite(cheeks, sdf::ellipse({128, 184}, 20, 20)), light);
    for (float x : {104.f, 152.f}) {
      cv.fill(rotEllipse({x, 130}, 8, 9, 0), hex(0x2a1a14));
      cv.fill(sdf::circle({x + 2.5f, 126}, 2.6f), hex(0xffffff));
    }
    outlined(cv, sdf::ellipse({128, 180}, 10, 7), hex(0x1e1414), 1);
    cv.fill(sdf::circle({125, 177}, 2.2f), hex(0xffffff, 0.6f));
  }
  badgeRim(cv, hex(0xe8c860));
}

void panda(Canvas& cv) {
  const Color black = hex(0x25262b), white = hex(0xfafaf6);
  Shape clip = badgeBackground(cv, hex(0xd0508a), 0);
  {
    Canvas::Clip c(cv, clip);
    outlined(cv, sdf::roundRect({48, 200, 208, 340}, 64), black);
    outlined(cv, sdf::intersect(sdf::ellipse({128, 246}, 40, 50), below(196)), white);
    // Drawn before the head, so that it hides the lower inner part of the ears.
    for (float x : {74.f, 182.f}) outlined(cv, sdf::circle({x, 80}, 22), black);
    outlined(cv, sdf::ellipse({128, 134}, 64, 56), radial({110, 110}, 90, hex(0xffffff), hex(0xe8e6e0)));
    for (int side = 0; side < 2; ++side) {
      float s = side ? -1.f : 1.f;
      // The sign s mirrors both position and tilt, so the patches lean in opposite directions. The
      // eyes sit 2 units nearer to the middle: 104 within the patch at 102 on the left.
      cv.fill(rotEllipse({128 - s * 26, 134}, 15, 20, s * 0.55f), black);
      cv.fill(sdf::circle({128 - s * 24, 131}, 6), white);
      cv.fill(sdf::circle({128 - s * 24, 131}, 3.5f), hex(0x111111));
    }
    outlined(cv, sdf::ellipse({128, 156}, 10, 7), black, 1);
    cv.fill(sdf::arc({120, 164}, 8, 0.1f * kPi, 0.9f * kPi, 1.8f), black);
    cv.fill(sdf::arc({136, 164}, 8, 0.1f * kPi, 0.9f * kPi, 1.8f), black);
    for (float x : {94.f, 162.f}) cv.fill(sdf::circle({x, 160}, 9), hex(0xff8aa0, 0.35f), 8);
  }
  badgeRim(cv, hex(0xe8c860));
}

// Skin tones from light to dark, picked by index for players and dealers alike; reordering them
// changes the portraits.
const Color kSkin[] = {hex(0xf8d8bc), hex(0xeec39a), hex(0xd49a6a), hex(0xa86e44), hex(0x7a4a2c)};

}  // namespace

// The position in the list becomes the number in the file name, with the animals at 3, 6 and 9.
// Inserting a portrait in the middle renumbers those after it.
void drawAvatars(Out& out) {
  std::vector<std::function<void(Canvas&)>> avatars;
  // The inner lambda holds its own copy of the person, because the parameter is gone by the time
  // the avatars are drawn in the loop below.
  auto person = [&](Person p) { avatars.push_back([p](Canvas& cv) { drawPerson(cv, p, 0); }); };
  Person a{hex(0x3a78d8), kSkin[1], hex(0x5a3418), hex(0xf2a43a)};
  a.style = Hair::Short;
  person(a);
  Person b{hex(0xe8709a), kSkin[0], hex(0xf0c860), hex(0x4aa0e0)};
  b.style = Hair::Long, b.lashes = true, b.openSmile = true;
  person(b);
  Person c{hex(0xe88a3a), kSkin[2], hex(0x3a2418), hex(0x2a6a4a)};
  c.style = Hair::Short, c.beard = true, c.glasses = true;
  person(c);
  avatars.push_back(cat);
  Person d{hex(0x8a5ad0), kSkin[4], hex(0x1e1412), hex(0xf0d040)};
  d.style = Hair::Curly, d.earrings = true, d.lashes = true, d.openSmile = true;
  person(d);
  Person e{hex(0x3aa860), kSkin[1], hex(0xc05a28), hex(0xffffff)};
  e.style = Hair::Short, e.cap = true, e.accent = hex(0xd83a3a), e.freckles = true, e.openSmile = true;
  person(e);
  avatars.push_back(fox);
  Person f{hex(0x5a7a9a), kSkin[0], hex(0xd8d8d8), hex(0x8a3a5a)};
  f.style = Hair::Bald, f.mustache = true, f.glasses = true;
  person(f);
  Person g{hex(0xd84a4a), kSkin[3], hex(0x2a1a14), hex(0x3a3a8a)};
  g.style = Hair::Bun, g.lashes = true, g.bow = false, g.earrings = true;
  person(g);
  avatars.push_back(panda);

  for (size_t i = 0; i < avatars.size(); ++i) {
    Canvas cv(256, 256);
    avatars[i](cv);
    out.png(cv, "Sprites/Avatars/avatar_" + std::to_string(i) + ".png");
  }
}

void drawDealers(Out& out) {
  std::vector<Person> dealers;
  // The shirt colour is left empty, since drawBody returns before reaching the dealer's uniform
  // only for people who wear a shirt of their own. The style stays at its default, Short.
  Person a{hex(0x1e7a44), kSkin[1], hex(0x2a1a12), {}};
  a.dealer = true, a.visor = true, a.vest = hex(0x8a1a22), a.tie = hex(0x1a1a1a);
  dealers.push_back(a);
  Person b{hex(0x8a1e3a), kSkin[0], hex(0xb0502a), {}};
  b.dealer = true, b.style = Hair::Ponytail, b.lashes = true, b.vest = hex(0x1e1e24), b.tie = hex(0xc0182a), b.earrings = true;
  dealers.push_back(b);
  Person c{hex(0x1e3a7a), kSkin[2], hex(0xe0e0e0), {}};
  c.dealer = true, c.visor = true, c.style = Hair::Bald, c.mustache = true, c.vest = hex(0x5a1e2a), c.tie = hex(0xd8a030),
  c.visorColor = hex(0x2a8ad0);
  dealers.push_back(c);
  Person d{hex(0x5a2a7a), kSkin[3], hex(0x1a1210), {}};
  d.dealer = true, d.style = Hair::Bob, d.lashes = true, d.openSmile = true, d.vest = hex(0x1e5a3a), d.tie = hex(0x1a1a1a);
  dealers.push_back(d);
  Person e{hex(0x1e6a7a), kSkin[4], hex(0x141010), {}};
  e.dealer = true, e.style = Hair::Quiff, e.beard = true, e.glasses = true, e.vest = hex(0x1e2a4a), e.tie = hex(0xd8a030);
  dealers.push_back(e);
  for (size_t i = 0; i < dealers.size(); ++i) {
    Canvas cv(256, 256);
    // Pattern 1 selects the suit pips behind the dealers; the players are drawn with 0.
    drawPerson(cv, dealers[i], 1);
    out.png(cv, "Sprites/DealerAvatars/dealer_" + std::to_string(i) + ".png");
  }
}

}  // namespace ag
