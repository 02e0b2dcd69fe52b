// Card faces, back and the empty-slot outline, all 150 x 210.
#include <array>

#include "art.hpp"
#include "text.hpp"

namespace ag {
namespace {

constexpr int kW = 150, kH = 210;
constexpr float kRadius = 11;
// Centre of the half turns that make a card double-ended: a turn about it takes (x, y) to (150 -
// x, 210 - y).
const Vec2 kMid{kW / 2.f, kH / 2.f};

const Color kInk = hex(0x2a2224);
const Color kGold = hex(0xe2b13c), kBlue = hex(0x2a4a9c), kCrimson = hex(0xb8142c);

// The ink of one suit: its colour and the lighter tone at the top of a pip.
struct SuitInk {
  Color base, top;
};

// By suit: spades, hearts, clubs, diamonds.
using Inks = std::array<SuitInk, 4>;
// These two must stay above the deck tables, which copy them during initialisation in order of
// definition.
const SuitInk kBlackInk{hex(0x16181d), hex(0x3a3d45)}, kRedInk{hex(0xc8102e), hex(0xe0283f)};
const Inks kClassicInks{kBlackInk, kRedInk, kBlackInk, kRedInk};
// Green clubs and blue diamonds, dark enough to read as ink on the white face.
const Inks kFourColourInks{kBlackInk, kRedInk, SuitInk{hex(0x0b7a32), hex(0x22a04c)}, SuitInk{hex(0x1646c0), hex(0x3a6ae0)}};

// The face being drawn: its rank, suit and the deck's inks.
struct FaceSpec {
  // Both count from zero: rank 0 is the Two, 9 to 11 are the courts and 12 is the Ace; suit
  // indexes inks directly, so it must be 0 to 3.
  int rank, suit;
  // Held by reference, so the table must outlive the spec; drawCardFaces passes one of the
  // constants above.
  const Inks& inks;
  Color color() const { return inks[size_t(suit)].base; }
};

// Slightly lit from the top so pips read as printed ink rather than flat fills.
Paint suitPaint(const FaceSpec& f, Vec2 c, float h) {
  const SuitInk& ink = f.inks[size_t(f.suit)];
  return linear({c.x, c.y - h / 2}, ink.top, {c.x, c.y + h / 2}, ink.base);
}

void drawPip(Canvas& cv, const FaceSpec& f, Vec2 c, float h, bool flipped) {
  cv.fill(pip(f.suit, c, h, flipped), suitPaint(f, c, h));
}

// The box is finite but far larger than a card. sdf::intersect keeps only its first argument's
// box, so pass a half plane second to keep the tight bounds of the other shape.
Shape halfPlaneAbove(float y) {
  return {[y](Vec2 p) { return p.y - y; }, {-1e4f, -1e4f, 1e4f, y}};
}
Shape halfPlaneBelow(float y) {
  return {[y](Vec2 p) { return y - p.y; }, {-1e4f, y, 1e4f, 1e4f}};
}

void drawBlank(Canvas& cv) {
  // The grey shape shows only as a rim, since the white one sits 1.2 further in. Its radius
  // shrinks by the same 1.2 so the rim keeps its width round the corners.
  cv.fill(sdf::roundRect({0.5f, 0.5f, kW - 0.5f, kH - 0.5f}, kRadius), hex(0x9b968e));
  cv.fill(sdf::roundRect({1.7f, 1.7f, kW - 1.7f, kH - 1.7f}, kRadius - 1.2f),
          linear({0, 0}, hex(0xffffff), {0, float(kH)}, hex(0xf3efe6)));
}

const char* const kRankText[13] = {"2", "3", "4", "5", "6", "7", "8", "9", "10", "J", "Q", "K", "A"};

void drawIndex(Canvas& cv, const FaceSpec& f) {
  const int rank = f.rank;
  Paint ink = solid(f.color());
  for (int corner = 0; corner < 2; ++corner) {
    // The second pass draws the same coordinates under a half turn, so a pip at (16, 42) lands
    // upside down at (134, 168).
    Canvas::Transform t(cv, corner ? Affine::rotation(kPi, kMid) : Affine{});
    float h = rank == 10 ? 23.f : 21.f;  // the Q's tail adds ink below the baseline
    // Rank 8 is "10", the one label with two characters, and it alone passes a nonzero last
    // argument.
    drawText(cv, Face::SerifBold, kRankText[rank], {16, rank == 10 ? 20.f : 19.f}, h, ink, rank == 8 ? 24.f : 0);
    drawPip(cv, f, {16, 42}, 15, false);
  }
}

// Pip centres for Two..Ten in the classic layout: two columns of up to four rows
// plus centre pips. Pips below the middle are drawn upside down.
std::vector<Vec2> pipLayout(int rank) {
  const float L = 48, C = 75, R = 102;
  // The outer rows mirror each other about mid. The four-row layouts split the 130 units between
  // them in three, giving r1 = 83.3 and r2 = 126.7.
  const float r0 = 40, r3 = 170, r1 = r0 + (r3 - r0) / 3, r2 = r0 + 2 * (r3 - r0) / 3, mid = 105;
  // Halfway between the top and middle rows, 72.5, and its mirror image, 137.5.
  const float upper = (r0 + mid) / 2, lower = 2 * mid - upper;
  // Ranks count from zero, so rank + 2 is the number of pips. Anything outside Two to Ten falls
  // through to an empty list.
  switch (rank + 2) {
    case 2: return {{C, r0}, {C, r3}};
    case 3: return {{C, r0}, {C, mid}, {C, r3}};
    case 4: return {{L, r0}, {R, r0}, {L, r3}, {R, r3}};
    case 5: return {{L, r0}, {R, r0}, {C, mid}, {L, r3}, {R, r3}};
    case 6: return {{L, r0}, {R, r0}, {L, mid}, {R, mid}, {L, r3}, {R, r3}};
    case 7: return {{L, r0}, {R, r0}, {C, upper}, {L, mid}, {R, mid}, {L, r3}, {R, r3}};
    case 8: return {{L, r0}, {R, r0}, {C, upper}, {L, mid}, {R, mid}, {C, lower}, {L, r3}, {R, r3}};
    case 9: return {{L, r0}, {R, r0}, {L, r1}, {R, r1}, {C, mid}, {L, r2}, {R, r2}, {L, r3}, {R, r3}};
    case 10: {
      // The Ten's centre pips sit midway between the outer row pairs, at about 61.7 and 148.3.
      float u = (r0 + r1) / 2, w = (r2 + r3) / 2;
      return {{L, r0}, {R, r0}, {C, u}, {L, r1}, {R, r1}, {L, r2}, {R, r2}, {C, w}, {L, r3}, {R, r3}};
    }
  }
  return {};
}

// ---- Court cards: a double-ended half figure in a framed panel. ----

const Rect kPanel{29, 27, 121, 183};

struct Court {
  int rank;  // 9 J, 10 Q, 11 K
  const FaceSpec& face;
  Color robe, trim, hair;
};

void outlined(Canvas& cv, const Shape& s, Color c, float w = 1.1f) { cv.fillOutlined(s, solid(c), kInk, w); }
void outlined(Canvas& cv, const Shape& s, const Paint& p, float w = 1.1f) { cv.fillOutlined(s, p, kInk, w); }

void drawHeadwear(Canvas& cv, const Court& k) {
  if (k.rank == 11) {  // crown with three points and jewels
    Shape crown = sdf::polygon({{62, 50}, {62, 37}, {68.5f, 43}, {75, 32}, {81.5f, 43}, {88, 37}, {88, 50}});
    outlined(cv, crown, linear({0, 32}, hex(0xfbe08a), {0, 50}, hex(0xc8902a)));
    outlined(cv, sdf::roundRect({61, 46, 89, 51}, 1.5f), hex(0xd9a233), 0.9f);
    for (Vec2 j : {Vec2{62, 37}, Vec2{75, 32}, Vec2{88, 37}}) outlined(cv, sdf::circle(j, 2.2f), hex(0xf5e6b0), 0.8f);
    // The red channel tells the trims apart: crimson and gold exceed 0.5 and get a blue jewel,
    // while blue trim gets a crimson one.
    outlined(cv, sdf::circle({75, 48.5f}, 1.8f), k.trim.r > 0.5f ? kBlue : kCrimson, 0.7f);
  } else if (k.rank == 10) {  // coronet with round tips over a veil
    outlined(cv, sdf::polygon({{64, 49}, {66, 41}, {70.5f, 45}, {75, 38}, {79.5f, 45}, {84, 41}, {86, 49}}),
             linear({0, 38}, hex(0xfbe08a), {0, 49}, hex(0xc8902a)), 0.9f);
    for (Vec2 j : {Vec2{66, 40}, Vec2{75, 37}, Vec2{84, 40}}) outlined(cv, sdf::circle(j, 1.9f), hex(0xfff3c8), 0.7f);
    outlined(cv, sdf::circle({75, 46}, 1.6f), kCrimson, 0.6f);
  } else {  // jack's beret with a feather
    // Drawn before the beret, which then hides the feather's lower end.
    outlined(cv, sdf::place(sdf::ellipse({0, 0}, 7, 1.6f), {88, 38}, 1.f, -0.7f), hex(0xf6f1e4), 0.8f);
    outlined(cv, sdf::ellipse({74, 47}, 16, 6), k.trim);
    outlined(cv, sdf::roundRect({62, 47, 87, 52}, 2), k.robe, 0.9f);
  }
}

void drawHeldItem(Canvas& cv, const Court& k) {
  if (k.rank == 11) {  // sword
    outlined(cv, sdf::polygon({{101, 40}, {104, 36}, {107, 40}, {106.5f, 106}, {101.5f, 106}}),
             linear({101, 0}, hex(0xf2f4f7), {107, 0}, hex(0x9aa3ad)), 0.9f);
    outlined(cv, sdf::roundRect({95, 72, 113, 76}, 2), kGold, 0.9f);
    outlined(cv, sdf::circle({104, 74}, 2.3f), kCrimson, 0.7f);
  } else if (k.rank == 10) {  // flower on a stem
    cv.fill(sdf::capsule({50, 104}, {50, 72}, 1.1f), hex(0x2f7a3a));
    outlined(cv, sdf::place(sdf::ellipse({0, 0}, 5, 2.2f), {46, 88}, 1.f, 0.6f), hex(0x3f9a4a), 0.7f);
    for (int i = 0; i < 5; ++i) {
      Vec2 c = Vec2{50, 68} + rotate({0, -4.2f}, i * 2 * kPi / 5);
      // Only gold trim passes both tests, as crimson has too little green and blue too little red.
      // Its flower turns crimson so that it does not match the trim.
      outlined(cv, sdf::circle(c, 3.2f), k.trim.r > 0.6f && k.trim.g > 0.5f ? kCrimson : hex(0xf0c040), 0.7f);
    }
    outlined(cv, sdf::circle({50, 68}, 2.2f), hex(0xfff0b0), 0.6f);
  } else {  // halberd
    outlined(cv, sdf::roundRect({47.5f, 34, 51.5f, 106}, 1.5f), hex(0x8a5a2b), 0.9f);
    outlined(cv, sdf::polygon({{49.5f, 26}, {53, 35}, {46, 35}}), hex(0xd8dde3), 0.8f);
    Path axe;
    axe.move({51.5f, 37}).quad({60, 40}, {58, 49}).quad({55, 45}, {51.5f, 47});
    // The path is left open because the polygon joins its last point to the first, which forms the
    // straight edge along the shaft.
    outlined(cv, axe.shape(), linear({50, 0}, hex(0xeef1f4), {59, 0}, hex(0x9aa3ad)), 0.8f);
  }
}

// Paints one half back to front in upright card coordinates, so the order of calls decides what
// overlaps what. Parts may run past the card's middle at y = 105, as the robe does down to 140;
// drawCourt clips them there, so no lower edge shows at the join.
void drawFigureHalf(Canvas& cv, const Court& k) {
  const Color skin = hex(0xf6d7b8);
  // Hair behind the head.
  if (k.rank == 10) outlined(cv, sdf::roundRect({59, 48, 91, 92}, 14), k.hair);
  if (k.rank == 11) outlined(cv, sdf::ellipse({75, 62}, 15, 14), k.hair);
  if (k.rank == 9) outlined(cv, sdf::ellipse({75, 60}, 14.5f, 13.5f), k.hair);

  // Robe, shoulders and central band.
  Shape robe = sdf::roundRect({43, 80, 107, 140}, 15);
  Color robeColor = k.robe;
  outlined(cv, robe, Paint([robeColor](Vec2 p) {
             // Runs from 0 at the centre line to 1 at the robe's sides. Squaring keeps the middle
             // flat: halfway out, at x = 91, only a quarter of the darkening applies.
             float side = std::abs(p.x - 75) / 32;
             return mix(robeColor, robeColor.scaled(0.72f), side * side);
           }));
  Shape band = sdf::intersect(sdf::roundRect({68, 80, 82, 140}, 2), robe);
  outlined(cv, band, k.trim, 0.9f);
  for (float y : {88.f, 95.f, 102.f}) outlined(cv, sdf::circle({75, y}, 1.6f), kGold, 0.6f);
  // Trim stripes on the shoulders.
  for (float x : {52.f, 98.f}) cv.fill(sdf::intersect(sdf::capsule({x, 84}, {x, 110}, 2.2f), robe), k.trim.withAlpha(0.9f));
  for (float y = 86; y < 106; y += 5) {
    cv.fill(sdf::circle({52, y}, 0.9f), kGold);
    cv.fill(sdf::circle({98, y}, 0.9f), kGold);
  }

  // Neck, ruff collar and head.
  cv.fill(sdf::roundRect({71, 68, 79, 80}, 2), skin.scaled(0.9f));
  for (int i = 0; i < 7; ++i) outlined(cv, sdf::circle({63 + i * 4.f, 80}, 3.1f), hex(0xfaf8f2), 0.8f);
  outlined(cv, sdf::ellipse({75, 60}, 10.5f, 12.5f), skin);

  // Hair in front.
  if (k.rank == 9) {
    // The cut-out ellipse sits 2 units right of centre, which leaves a lopsided fringe.
    outlined(cv, sdf::subtract(sdf::ellipse({75, 56}, 11, 9), sdf::ellipse({77, 64}, 12, 8)), k.hair, 0.8f);
    outlined(cv, sdf::ellipse({64.5f, 66}, 3, 6), k.hair, 0.8f);
    outlined(cv, sdf::ellipse({85.5f, 66}, 3, 6), k.hair, 0.8f);
  } else if (k.rank == 10) {
    outlined(cv, sdf::subtract(sdf::ellipse({75, 54}, 11.5f, 8), sdf::ellipse({75, 61}, 11, 7)), k.hair, 0.8f);
  } else {
    // Keeps the part of the ellipse below y = 63 as a beard. It covers the mouth and cheek area,
    // which is why those are drawn for the other ranks only.
    outlined(cv, sdf::intersect(sdf::ellipse({75, 66}, 11, 12), halfPlaneBelow(63)), k.hair, 0.9f);
    outlined(cv, sdf::place(sdf::ellipse({0, 0}, 4.5f, 1.6f), {71, 65}, 1, 0.3f), k.hair.scaled(0.85f), 0.6f);
    outlined(cv, sdf::place(sdf::ellipse({0, 0}, 4.5f, 1.6f), {79, 65}, 1, -0.3f), k.hair.scaled(0.85f), 0.6f);
  }

  // Face.
  for (float x : {71.f, 79.f}) {
    cv.fill(sdf::ellipse({x, 59}, 1.4f, 1.7f), kInk);
    cv.fill(sdf::capsule({x - 2.2f, 55.6f}, {x + 2.2f, 55.6f}, 0.55f), k.hair.scaled(0.6f));
  }
  cv.fill(sdf::capsule({75, 60}, {74.2f, 64}, 0.5f), skin.scaled(0.7f));
  if (k.rank != 11) {
    cv.fill(sdf::ellipse({75, 67.3f}, 2.4f, 1.1f), hex(0xc24a4a));
    cv.fill(sdf::circle({68.5f, 64}, 2.2f), hex(0xf08a8a, 0.35f), 2.f);
    cv.fill(sdf::circle({81.5f, 64}, 2.2f), hex(0xf08a8a, 0.35f), 2.f);
  }
  drawHeadwear(cv, k);
  drawHeldItem(cv, k);
  // Each position lies on the item's shaft: the sword at x = 104 just below its guard, the flower
  // stem at 50 or the halberd at 49.5. It is drawn after the item so the hand appears to grip it.
  const Vec2 hand = k.rank == 11 ? Vec2{104, 84} : Vec2{49.5f, k.rank == 10 ? 92.f : 86.f};
  outlined(cv, sdf::ellipse(hand, 4.2f, 3.6f), skin, 0.9f);
  // A small pip in the panel's corner names the suit inside the picture too.
  drawPip(cv, k.face, {38.5f, 38}, 11, false);
}

void drawCourt(Canvas& cv, const FaceSpec& f) {
  const int rank = f.rank, suit = f.suit;
  Color sc = f.color();
  cv.fill(sdf::roundRect(kPanel, 4), hex(0xfbf5e3));
  const std::array<Color, 3> palette{kCrimson, kBlue, kGold};
  // Robe and trim take neighbouring palette entries, so they always differ. For suit 0 the Jack
  // gives 9 % 3 = 0 and 10 % 3 = 1, a crimson robe with blue trim.
  Court k{rank, f, palette[size_t((suit + rank) % 3)], palette[size_t((suit + rank + 1) % 3)],
          rank == 11 ? hex(0xe9e4d8) : (rank == 10 ? hex(0xd49a3a) : hex(0x6b3f1f))};
  Shape inner = sdf::roundRect(kPanel.inflate(-1.2f), 3);
  for (int half = 0; half < 2; ++half) {
    // The clip is in pixel units and ignores the turn, so each pass needs its own half plane. The
    // join at y = 105 falls between pixel rows: centres at 104.5 get full coverage from the upper
    // half and those at 105.5 none, so the halves neither overlap nor leave a gap.
    Canvas::Clip clip(cv, sdf::intersect(inner, half ? halfPlaneBelow(kMid.y) : halfPlaneAbove(kMid.y)));
    Canvas::Transform t(cv, half ? Affine::rotation(kPi, kMid) : Affine{});
    drawFigureHalf(cv, k);
  }
  // The divider and frames follow the loop, outside its clip, so they cover the join and the
  // figures' cut edges.
  cv.fill(sdf::capsule({kPanel.x0, kMid.y}, {kPanel.x1, kMid.y}, 0.7f), sc);
  cv.fill(sdf::stroke(sdf::roundRect(kPanel, 4), 1.4f), sc);
  cv.fill(sdf::stroke(sdf::roundRect(kPanel.inflate(-3), 2.5f), 0.6f), sc.withAlpha(0.7f));
}

void drawFace(Canvas& cv, const FaceSpec& f) {
  drawBlank(cv);
  if (f.rank >= 9 && f.rank <= 11) {
    drawCourt(cv, f);
  } else if (f.rank == 12) {
    Shape big = pip(f.suit, kMid, 66);
    // A thin ring that follows the pip's outline 6 units outside it.
    cv.fill(sdf::stroke(sdf::offset(big, 6), 1.1f), f.color().withAlpha(0.55f));
    cv.fill(big, suitPaint(f, kMid, 66));
  } else {
    // The extra 1 keeps middle-row pips, at exactly 105, upright; the next row down is at 126.7
    // and flips.
    for (Vec2 c : pipLayout(f.rank)) drawPip(cv, f, c, 27, c.y > kMid.y + 1);
  }
  drawIndex(cv, f);
}

}  // namespace

// Draws every rank for the suits from firstSuit to lastSuit, both included. Files are numbered
// suit by suit: rank 8 of suit 2 becomes card_34.png, from 8 + 13 * 2.
void drawCardFaces(Out& out, int firstSuit, int lastSuit, DeckInks deckInks) {
  const bool four = deckInks == DeckInks::FourColour;
  const Inks& inks = four ? kFourColourInks : kClassicInks;
  // The game reads a card's index from its face's name, so both decks use the same names.
  const std::string folder = four ? "Sprites/FourColourDeck/" : "Sprites/Deck/";
  for (int suit = firstSuit; suit <= lastSuit; ++suit)
    for (int rank = 0; rank < 13; ++rank) {
      // A new canvas for each face starts transparent, with no transform or clip carried over.
      Canvas cv(kW, kH);
      drawFace(cv, FaceSpec{rank, suit, inks});
      out.png(cv, folder + "card_" + std::to_string(rank + 13 * suit) + ".png");
    }
}

void drawCardBackAndSlot(Out& out) {
  {
    Canvas cv(kW, kH);
    drawBlank(cv);
    const Rect inner{8, 8, kW - 8.f, kH - 8.f};
    Shape field = sdf::roundRect(inner, 6);
    cv.fill(field, radial(kMid, 130, hex(0x2c4d9e), hex(0x142a5e)));
    {
      // Shrunk by half a pixel to keep the pattern off the field's soft edge. The field can serve
      // as a pixel shape because no transform is active, and the enclosing braces lift the clip
      // before the borders are drawn.
      Canvas::Clip clip(cv, sdf::offset(field, -0.5f));
      const float step = 11;
      // Turns the coordinates by 45 degrees and measures to the nearest multiple of step on each
      // axis. At u = 13 the nearest line is 11, so du is 2, and lines come out 1.1 wide. The
      // pattern has no end of its own, so inner serves as its box.
      Shape lattice{[step](Vec2 p) {
                      float u = (p.x + p.y) / std::sqrt(2.f), v = (p.x - p.y) / std::sqrt(2.f);
                      float du = std::abs(u - step * std::round(u / step));
                      float dv = std::abs(v - step * std::round(v / step));
                      return std::min(du, dv) - 0.55f;
                    },
                    inner};
      cv.fill(lattice, hex(0x6f8fd6, 0.55f));
      // Same grid, but measured to the nearest crossing, which puts a dot of radius 1.5 on each
      // one.
      Shape knots{[step](Vec2 p) {
                    float u = (p.x + p.y) / std::sqrt(2.f), v = (p.x - p.y) / std::sqrt(2.f);
                    Vec2 q{u - step * std::round(u / step), v - step * std::round(v / step)};
                    return length(q) - 1.5f;
                  },
                  inner};
      cv.fill(knots, hex(0xe2c36a, 0.8f));
    }
    cv.fill(sdf::stroke(sdf::roundRect(inner.inflate(-4), 4), 1.4f), hex(0xe2b13c));
    cv.fill(sdf::stroke(field, 1.2f), hex(0x0d1b3d));

    // Vault emblem: a studded dial with a three-spoke wheel.
    cv.fill(sdf::circle(kMid, 33), hex(0x000000, 0.35f), 6);
    cv.fill(sdf::circle(kMid, 29), radial(kMid - Vec2{8, 8}, 40, hex(0xf7dc8a), hex(0xb07d22)));
    cv.fill(sdf::circle(kMid, 24), radial(kMid, 24, hex(0x1d376f), hex(0x0f1f47)));
    // Twelve studs 30 degrees apart, at radius 26.5, midway across the gold ring left between the
    // circles of radius 24 and 29.
    for (int i = 0; i < 12; ++i) cv.fill(sdf::circle(kMid + rotate({0, -26.5f}, i * kPi / 6), 1.3f), hex(0x7a5512));
    for (int i = 0; i < 3; ++i) {
      // Spokes are 120 degrees apart, and the added 0.3 radians tilts the wheel off the vertical.
      Vec2 dir = rotate({0, -1}, i * 2 * kPi / 3 + 0.3f);
      cv.fill(sdf::capsule(kMid, kMid + dir * 17, 2.4f), hex(0xe9c35e));
      cv.fill(sdf::circle(kMid + dir * 18, 3.2f), hex(0xf3d67e));
    }
    // Drawn after the spokes so the hub hides where they meet.
    cv.fill(sdf::circle(kMid, 6.5f), radial(kMid - Vec2{2, 2}, 8, hex(0xfff0b8), hex(0xc28f2e)));
    cv.fill(sdf::circle(kMid, 2.2f), hex(0x1d376f));
    out.png(cv, "Sprites/card_back.png");
  }
  {
    Canvas cv(kW, kH);
    // The stroke is centred on this edge, so its width of 3 spans 1 to 4 pixels in from the border
    // and is not cut off by the canvas.
    Shape r = sdf::roundRect({2.5f, 2.5f, kW - 2.5f, kH - 2.5f}, kRadius);
    cv.fill(r, hex(0xffffff, 0.10f));
    cv.fill(sdf::stroke(r, 3), hex(0xffffff, 0.55f));
    out.png(cv, "Sprites/UI/slot.png");
  }
}

}  // namespace ag
