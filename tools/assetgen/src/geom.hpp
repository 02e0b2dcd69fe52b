// Small 2D maths and signed-distance primitives shared by every drawing.
// Distances are negative inside a shape; coverage comes from the distance,
// which gives analytic anti-aliasing at any scale.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <vector>

namespace ag {

constexpr float kPi = 3.14159265358979f;

struct Vec2 {
  float x = 0, y = 0;
  Vec2 operator+(Vec2 o) const { return {x + o.x, y + o.y}; }
  Vec2 operator-(Vec2 o) const { return {x - o.x, y - o.y}; }
  Vec2 operator*(float s) const { return {x * s, y * s}; }
  Vec2 operator/(float s) const { return {x / s, y / s}; }
  Vec2 operator-() const { return {-x, -y}; }
};
inline float dot(Vec2 a, Vec2 b) { return a.x * b.x + a.y * b.y; }
inline float cross(Vec2 a, Vec2 b) { return a.x * b.y - a.y * b.x; }
inline float length(Vec2 a) { return std::sqrt(dot(a, a)); }
inline Vec2 rotate(Vec2 p, float ang) {
  float c = std::cos(ang), s = std::sin(ang);
  return {c * p.x - s * p.y, s * p.x + c * p.y};
}
inline Vec2 lerp(Vec2 a, Vec2 b, float t) { return a + (b - a) * t; }
inline float clamp01(float v) { return std::clamp(v, 0.f, 1.f); }
inline float smoothstep(float e0, float e1, float x) {
  float t = clamp01((x - e0) / (e1 - e0));
  return t * t * (3 - 2 * t);
}

struct Rect {
  float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  static Rect around(Vec2 c, float rx, float ry) { return {c.x - rx, c.y - ry, c.x + rx, c.y + ry}; }
  Rect inflate(float m) const { return {x0 - m, y0 - m, x1 + m, y1 + m}; }
  Rect unite(const Rect& o) const { return {std::min(x0, o.x0), std::min(y0, o.y0), std::max(x1, o.x1), std::max(y1, o.y1)}; }
  Vec2 center() const { return {(x0 + x1) / 2, (y0 + y1) / 2}; }
  float w() const { return x1 - x0; }
  float h() const { return y1 - y0; }
};

// Straight (non-premultiplied) colour, components 0..1.
struct Color {
  float r = 0, g = 0, b = 0, a = 1;
  Color withAlpha(float na) const { return {r, g, b, na}; }
  Color scaled(float k) const { return {r * k, g * k, b * k, a}; }
};
inline Color hex(uint32_t rgb, float a = 1) {
  return {((rgb >> 16) & 255) / 255.f, ((rgb >> 8) & 255) / 255.f, (rgb & 255) / 255.f, a};
}
inline Color mix(Color a, Color b, float t) {
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}
inline Color grey(Color c) {
  float l = 0.3f * c.r + 0.59f * c.g + 0.11f * c.b;
  return {l, l, l, c.a};
}

// Deterministic hash noise so every build draws the same pixels.
inline uint32_t hash3(uint32_t x, uint32_t y, uint32_t seed) {
  uint32_t h = x * 374761393u + y * 668265263u + seed * 2246822519u;
  h = (h ^ (h >> 13)) * 1274126177u;
  return h ^ (h >> 16);
}
inline float hashf(int x, int y, uint32_t seed) { return (hash3(uint32_t(x), uint32_t(y), seed) & 0xffffff) / float(0xffffff); }
// Smooth value noise in 0..1.
inline float valueNoise(float x, float y, uint32_t seed) {
  int ix = int(std::floor(x)), iy = int(std::floor(y));
  float fx = x - ix, fy = y - iy;
  fx = fx * fx * (3 - 2 * fx);
  fy = fy * fy * (3 - 2 * fy);
  float a = hashf(ix, iy, seed), b = hashf(ix + 1, iy, seed);
  float c = hashf(ix, iy + 1, seed), d = hashf(ix + 1, iy + 1, seed);
  return a + (b - a) * fx + (c - a) * fy + (a - b - c + d) * fx * fy;
}

// A shape: signed distance in local units plus a conservative local bounding box.
struct Shape {
  std::function<float(Vec2)> d;
  Rect box;
};

namespace sdf {

inline Shape circle(Vec2 c, float r) {
  return {[=](Vec2 p) { return length(p - c) - r; }, Rect::around(c, r, r)};
}
// Ellipse distance, approximated; exact enough at the edge for coverage.
inline Shape ellipse(Vec2 c, float rx, float ry) {
  return {[=](Vec2 p) {
            Vec2 q = p - c;
            float k0 = length(Vec2{q.x / rx, q.y / ry});
            float k1 = length(Vec2{q.x / (rx * rx), q.y / (ry * ry)});
            if (k1 < 1e-6f) return -std::min(rx, ry);
            return k0 * (k0 - 1) / k1;
          },
          Rect::around(c, rx, ry)};
}
inline Shape roundRect(Rect r, float rad) {
  Vec2 c = r.center();
  float hx = r.w() / 2, hy = r.h() / 2;
  rad = std::min({rad, hx, hy});
  return {[=](Vec2 p) {
            float qx = std::abs(p.x - c.x) - hx + rad, qy = std::abs(p.y - c.y) - hy + rad;
            float ox = std::max(qx, 0.f), oy = std::max(qy, 0.f);
            return std::sqrt(ox * ox + oy * oy) + std::min(std::max(qx, qy), 0.f) - rad;
          },
          r};
}
// Segment with round caps.
inline Shape capsule(Vec2 a, Vec2 b, float r) {
  return {[=](Vec2 p) {
            Vec2 pa = p - a, ba = b - a;
            float h = clamp01(dot(pa, ba) / std::max(dot(ba, ba), 1e-9f));
            return length(pa - ba * h) - r;
          },
          Rect{std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)}.inflate(r)};
}
// Arc of a ring: centre, radius, angles in radians (y down, clockwise visually), half thickness.
inline Shape arc(Vec2 c, float radius, float a0, float a1, float th) {
  float mid = (a0 + a1) / 2, half = std::abs(a1 - a0) / 2;
  Vec2 sc{std::sin(half), std::cos(half)};
  return {[=](Vec2 p) {
            // Rotate so the arc's middle points along +y, then fold about the y axis.
            Vec2 q = rotate(p - c, kPi / 2 - mid);
            q.x = std::abs(q.x);
            float d = (sc.y * q.x > sc.x * q.y) ? length(q - sc * radius) : std::abs(length(q) - radius);
            return d - th;
          },
          Rect::around(c, radius + th, radius + th)};
}
inline Shape polygon(std::vector<Vec2> v) {
  Rect box{1e9f, 1e9f, -1e9f, -1e9f};
  for (Vec2 p : v) box = box.unite({p.x, p.y, p.x, p.y});
  return {[v = std::move(v)](Vec2 p) {
            float d = dot(p - v[0], p - v[0]);
            float s = 1;
            for (size_t i = 0, j = v.size() - 1; i < v.size(); j = i, i++) {
              Vec2 e = v[j] - v[i], w = p - v[i];
              Vec2 b = w - e * clamp01(dot(w, e) / dot(e, e));
              d = std::min(d, dot(b, b));
              // clang-format off
              bool c1 = p.y >= v[i].y, c2 = p.y < v[j].y, c3 = e.x * w.y > e.y * w.x;
              // clang-format on
              if ((c1 && c2 && c3) || (!c1 && !c2 && !c3)) s = -s;
            }
            return s * std::sqrt(d);
          },
          box};
}
// Regular star with n points.
inline Shape star(Vec2 c, float rOuter, float rInner, int n, float rot = -kPi / 2) {
  std::vector<Vec2> v;
  for (int i = 0; i < 2 * n; ++i) {
    float a = rot + i * kPi / n;
    float r = (i % 2) ? rInner : rOuter;
    v.push_back(c + Vec2{std::cos(a), std::sin(a)} * r);
  }
  return polygon(std::move(v));
}

inline Shape unite(Shape a, Shape b) {
  Rect box = a.box.unite(b.box);
  return {[a = std::move(a.d), b = std::move(b.d)](Vec2 p) { return std::min(a(p), b(p)); }, box};
}
inline Shape unite(std::vector<Shape> parts) {
  Shape s = parts.front();
  for (size_t i = 1; i < parts.size(); ++i) s = unite(s, parts[i]);
  return s;
}
inline Shape intersect(Shape a, Shape b) {
  Rect box = a.box;
  return {[a = std::move(a.d), b = std::move(b.d)](Vec2 p) { return std::max(a(p), b(p)); }, box};
}
inline Shape subtract(Shape a, Shape b) {
  Rect box = a.box;
  return {[a = std::move(a.d), b = std::move(b.d)](Vec2 p) { return std::max(a(p), -b(p)); }, box};
}
// Grow (positive) or shrink the shape by r; also rounds corners when growing.
inline Shape offset(Shape a, float r) {
  Rect box = a.box.inflate(std::max(r, 0.f));
  return {[a = std::move(a.d), r](Vec2 p) { return a(p) - r; }, box};
}
// Outline of width w centred on the shape's edge.
inline Shape stroke(Shape a, float w) {
  Rect box = a.box.inflate(w);
  return {[a = std::move(a.d), w](Vec2 p) { return std::abs(a(p)) - w / 2; }, box};
}
// Move, rotate and scale a shape: local point p of the result maps to (p - at) / scale rotated back.
inline Shape place(Shape a, Vec2 at, float scale, float ang = 0) {
  Rect b = a.box;
  Vec2 corners[4] = {{b.x0, b.y0}, {b.x1, b.y0}, {b.x0, b.y1}, {b.x1, b.y1}};
  Rect box{1e9f, 1e9f, -1e9f, -1e9f};
  for (Vec2 c : corners) {
    Vec2 q = at + rotate(c, ang) * scale;
    box = box.unite({q.x, q.y, q.x, q.y});
  }
  return {[a = std::move(a.d), at, scale, ang](Vec2 p) { return a(rotate((p - at) / scale, -ang)) * scale; }, box};
}
inline Shape mirrorX(Shape a, float axis) {
  Rect b = a.box;
  Rect box{2 * axis - b.x1, b.y0, 2 * axis - b.x0, b.y1};
  return {[a = std::move(a.d), axis](Vec2 p) { return a({2 * axis - p.x, p.y}); }, box};
}

}  // namespace sdf

// Flattened cubic Bezier path helper for polygon outlines.
struct Path {
  std::vector<Vec2> pts;
  Path& move(Vec2 p) {
    pts.push_back(p);
    return *this;
  }
  Path& line(Vec2 p) {
    pts.push_back(p);
    return *this;
  }
  Path& quad(Vec2 c, Vec2 p, int n = 12) {
    Vec2 a = pts.back();
    for (int i = 1; i <= n; ++i) {
      float t = float(i) / n, u = 1 - t;
      pts.push_back(a * (u * u) + c * (2 * u * t) + p * (t * t));
    }
    return *this;
  }
  Path& cubic(Vec2 c1, Vec2 c2, Vec2 p, int n = 16) {
    Vec2 a = pts.back();
    for (int i = 1; i <= n; ++i) {
      float t = float(i) / n, u = 1 - t;
      pts.push_back(a * (u * u * u) + c1 * (3 * u * u * t) + c2 * (3 * u * t * t) + p * (t * t * t));
    }
    return *this;
  }
  Shape shape() const { return sdf::polygon(pts); }
};

}  // namespace ag
