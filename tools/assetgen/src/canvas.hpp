// RGBA float canvas with anti-aliased shape filling, gradients and glyph masks.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "geom.hpp"

namespace ag {

using Paint = std::function<Color(Vec2)>;

inline Paint solid(Color c) {
  return [c](Vec2) { return c; };
}
// Two-stop linear gradient from p0 to p1.
inline Paint linear(Vec2 p0, Color c0, Vec2 p1, Color c1) {
  Vec2 d = p1 - p0;
  float inv = 1 / std::max(dot(d, d), 1e-9f);
  return [=](Vec2 p) { return mix(c0, c1, clamp01(dot(p - p0, d) * inv)); };
}
// Evenly spaced multi-stop linear gradient.
inline Paint linearStops(Vec2 p0, Vec2 p1, std::vector<Color> stops) {
  Vec2 d = p1 - p0;
  float inv = 1 / std::max(dot(d, d), 1e-9f);
  return [=](Vec2 p) {
    float t = clamp01(dot(p - p0, d) * inv) * (stops.size() - 1);
    size_t i = std::min(size_t(t), stops.size() - 2);
    return mix(stops[i], stops[i + 1], t - i);
  };
}
inline Paint radial(Vec2 c, float r, Color inner, Color outer) {
  return [=](Vec2 p) { return mix(inner, outer, clamp01(length(p - c) / r)); };
}

// Affine map from local drawing units to pixels.
struct Affine {
  float a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;
  Vec2 apply(Vec2 p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
  Affine then(const Affine& o) const {  // first this, then o
    return {o.a * a + o.c * b, o.b * a + o.d * b,          o.a * c + o.c * d,
            o.b * c + o.d * d, o.a * tx + o.c * ty + o.tx, o.b * tx + o.d * ty + o.ty};
  }
  Affine inverse() const {
    float det = a * d - b * c;
    return {d / det, -b / det, -c / det, a / det, (c * ty - d * tx) / det, (b * tx - a * ty) / det};
  }
  float scale() const { return std::sqrt(std::abs(a * d - b * c)); }
  static Affine translate(Vec2 t) { return {1, 0, 0, 1, t.x, t.y}; }
  static Affine scaling(float s) { return {s, 0, 0, s, 0, 0}; }
  static Affine rotation(float ang, Vec2 pivot) {
    float cs = std::cos(ang), sn = std::sin(ang);
    Affine r{cs, sn, -sn, cs, 0, 0};
    return translate(-pivot).then(r).then(translate(pivot));
  }
};

// Single-channel coverage image, used for glyphs.
struct Mask {
  int w = 0, h = 0;
  std::vector<float> a;
  float at(int x, int y) const {
    if (x < 0 || y < 0 || x >= w || y >= h) return 0;
    return a[size_t(y) * w + x];
  }
  float sample(float u, float v) const {  // bilinear, u/v in pixels
    u -= 0.5f;
    v -= 0.5f;
    int x = int(std::floor(u)), y = int(std::floor(v));
    float fx = u - x, fy = v - y;
    return (at(x, y) * (1 - fx) + at(x + 1, y) * fx) * (1 - fy) + (at(x, y + 1) * (1 - fx) + at(x + 1, y + 1) * fx) * fy;
  }
};

class Canvas {
 public:
  Canvas(int w, int h);
  int width() const { return w_; }
  int height() const { return h_; }

  // softness widens the edge ramp (in pixels); 1 is a crisp anti-aliased edge.
  void fill(const Shape& s, const Paint& p, float softness = 1.f);
  void fill(const Shape& s, Color c, float softness = 1.f) { fill(s, solid(c), softness); }
  // Fill with a dark outline of width w drawn outside the fill colour.
  void fillOutlined(const Shape& s, const Paint& p, Color line, float w);
  // Draw mask into the local rectangle dst.
  void drawMask(const Mask& m, Rect dst, const Paint& p);

  // Every pixel, straight alpha.
  Color get(int x, int y) const;
  void set(int x, int y, Color c);
  void mapPixels(const std::function<Color(Color)>& f);

  void savePng(const std::filesystem::path& file) const;

  // Scoped local transform, composed with the current one.
  class Transform {
   public:
    Transform(Canvas& c, const Affine& local) : c_(c), saved_(c.xf_) { c.xf_ = local.then(c.xf_); }
    ~Transform() { c_.xf_ = saved_; }
    Transform(const Transform&) = delete;
    Transform& operator=(const Transform&) = delete;

   private:
    Canvas& c_;
    Affine saved_;
  };
  // Scoped clip, a shape in pixel units intersected with the current clip.
  class Clip {
   public:
    Clip(Canvas& c, Shape pixelShape);
    ~Clip() { c_.clip_ = std::move(saved_); }
    Clip(const Clip&) = delete;
    Clip& operator=(const Clip&) = delete;

   private:
    Canvas& c_;
    std::optional<Shape> saved_;
  };

 private:
  void blend(int x, int y, Color c, float cov);
  bool pixelBox(Rect local, float margin, int& x0, int& y0, int& x1, int& y1) const;

  int w_, h_;
  std::vector<float> px_;  // premultiplied RGBA
  Affine xf_;
  std::optional<Shape> clip_;
};

}  // namespace ag
