#include <array>

#include "art.hpp"

namespace ag {
namespace {

// Point where a line from p touches the circle (c, r), on the side with the larger x * side.
Vec2 tangentPoint(Vec2 p, Vec2 c, float r, float side) {
  Vec2 v = c - p;
  float L = length(v), alpha = std::asin(r / L), l = std::sqrt(L * L - r * r);
  Vec2 u1 = rotate(v / L, alpha), u2 = rotate(v / L, -alpha);
  Vec2 t1 = p + u1 * l, t2 = p + u2 * l;
  return (t1.x * side > t2.x * side) ? t1 : t2;
}

// Two lobes joined to a point: the heart, or the spade's blade when pointing up.
Shape lobes(Vec2 tip, float cx, float cy, float r) {
  Vec2 cl{-cx, cy}, cr{cx, cy};
  Shape body = sdf::polygon({tip, tangentPoint(tip, cr, r, 1), cr, cl, tangentPoint(tip, cl, r, -1)});
  return sdf::unite({sdf::circle(cl, r), sdf::circle(cr, r), body});
}

Shape stem(float top, float bottom, float halfTop, float halfBottom) {
  Path p;
  p.move({-halfTop, top})
      .quad({-halfTop, bottom - 0.06f}, {-halfBottom, bottom})
      .line({halfBottom, bottom})
      .quad({halfTop, bottom - 0.06f}, {halfTop, top});
  return p.shape();
}

std::array<Shape, 4> makeSuits() {
  Shape spade = sdf::unite(lobes({0, -0.5f}, 0.225f, 0.1f, 0.235f), stem(0.12f, 0.5f, 0.035f, 0.19f));
  Shape heart = sdf::place(lobes({0, 0.5f}, 0.235f, -0.19f, 0.255f), {0, 0.0f}, 1.f);
  Shape club =
      sdf::unite({sdf::circle({0, -0.27f}, 0.215f), sdf::circle({-0.245f, 0.09f}, 0.215f), sdf::circle({0.245f, 0.09f}, 0.215f),
                  sdf::circle({0, 0.02f}, 0.13f), stem(0.1f, 0.5f, 0.035f, 0.19f)});
  Path d;
  d.move({0, -0.5f}).quad({0.15f, -0.22f}, {0.37f, 0}).quad({0.15f, 0.22f}, {0, 0.5f});
  d.quad({-0.15f, 0.22f}, {-0.37f, 0}).quad({-0.15f, -0.22f}, {0, -0.5f});
  d.pts.pop_back();  // closing point duplicates the first
  return {spade, heart, club, d.shape()};
}

}  // namespace

const Shape& suitUnit(int suit) {
  static const std::array<Shape, 4> suits = makeSuits();
  return suits.at(size_t(suit));
}

Shape pip(int suit, Vec2 c, float h, bool flipped) { return sdf::place(suitUnit(suit), c, h, flipped ? kPi : 0); }

bool isRed(int suit) { return suit == 1 || suit == 3; }

}  // namespace ag
