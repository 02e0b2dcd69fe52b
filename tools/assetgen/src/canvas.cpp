/*
 * Rasterises signed-distance shapes and coverage masks into a premultiplied float RGBA buffer. A
 * draw sends its local bounds through the current transform to get a clamped pixel box, then takes
 * each pixel centre in that box back to local units for distance and paint. The clip is tested in
 * pixel units instead, so the transform does not move it. Reading, writing and PNG export convert
 * between premultiplied storage and straight alpha.
 */
#include "canvas.hpp"

#include "png.hpp"

namespace ag {

Canvas::Canvas(int w, int h) : w_(w), h_(h), px_(size_t(w) * h * 4, 0.f) {}

bool Canvas::pixelBox(Rect b, float margin, int& x0, int& y0, int& x1, int& y1) const {
  Vec2 corners[4] = {{b.x0, b.y0}, {b.x1, b.y0}, {b.x0, b.y1}, {b.x1, b.y1}};
  Rect r{1e9f, 1e9f, -1e9f, -1e9f};
  for (Vec2 c : corners) {
    Vec2 q = xf_.apply(c);
    r = r.unite({q.x, q.y, q.x, q.y});
  }
  // One pixel beyond the caller's margin keeps partly covered pixels at the rim inside the box.
  r = r.inflate(margin + 1);
  x0 = std::max(0, int(std::floor(r.x0)));
  y0 = std::max(0, int(std::floor(r.y0)));
  x1 = std::min(w_, int(std::ceil(r.x1)));
  y1 = std::min(h_, int(std::ceil(r.y1)));
  return x0 < x1 && y0 < y1;
}

void Canvas::blend(int x, int y, Color c, float cov) {
  float a = clamp01(c.a * cov);
  if (a <= 0) return;
  float* p = &px_[(size_t(y) * w_ + x) * 4];
  float k = 1 - a;
  p[0] = c.r * a + p[0] * k;
  p[1] = c.g * a + p[1] * k;
  p[2] = c.b * a + p[2] * k;
  p[3] = a + p[3] * k;
}

void Canvas::fill(const Shape& s, const Paint& paint, float softness) {
  int x0, y0, x1, y1;
  if (!pixelBox(s.box, softness, x0, y0, x1, y1)) return;
  Affine inv = xf_.inverse();
  float scale = xf_.scale();
  for (int y = y0; y < y1; ++y) {
    for (int x = x0; x < x1; ++x) {
      Vec2 pix{x + 0.5f, y + 0.5f};
      Vec2 l = inv.apply(pix);
      float d = s.d(l) * scale;
      // A pixel centre on the edge gets half coverage. Softness 1 ramps from 1 at d = -0.5 to 0 at
      // d = 0.5; softness 6 reaches 3 pixels either side.
      float cov = clamp01(0.5f - d / softness);
      if (cov <= 0) continue;
      if (clip_) cov *= clamp01(0.5f - clip_->d(pix));
      if (cov <= 0) continue;
      blend(x, y, paint(l), cov);
    }
  }
}

void Canvas::fillOutlined(const Shape& s, const Paint& p, Color line, float w) {
  // The grown shape goes first and s then covers its middle, leaving a band w local units wide.
  fill(sdf::offset(s, w), line);
  fill(s, p);
}

void Canvas::drawMask(const Mask& m, Rect dst, const Paint& paint) {
  int x0, y0, x1, y1;
  if (m.w == 0 || !pixelBox(dst, 1, x0, y0, x1, y1)) return;
  Affine inv = xf_.inverse();
  float sx = m.w / dst.w(), sy = m.h / dst.h();
  constexpr int kSub = 4;  // supersample so downscaled glyphs stay smooth
  for (int y = y0; y < y1; ++y) {
    for (int x = x0; x < x1; ++x) {
      float cov = 0;
      for (int j = 0; j < kSub; ++j)
        for (int i = 0; i < kSub; ++i) {
          Vec2 l = inv.apply({x + (i + 0.5f) / kSub, y + (j + 0.5f) / kSub});
          cov += m.sample((l.x - dst.x0) * sx, (l.y - dst.y0) * sy);
        }
      cov /= kSub * kSub;
      Vec2 pix{x + 0.5f, y + 0.5f};
      if (clip_) cov *= clamp01(0.5f - clip_->d(pix));
      if (cov > 0) blend(x, y, paint(inv.apply(pix)), cov);
    }
  }
}

Color Canvas::get(int x, int y) const {
  const float* p = &px_[(size_t(y) * w_ + x) * 4];
  // A fully transparent pixel has no colour to recover, and dividing by its alpha would give NaN.
  if (p[3] <= 0) return {0, 0, 0, 0};
  return {p[0] / p[3], p[1] / p[3], p[2] / p[3], p[3]};
}

void Canvas::set(int x, int y, Color c) {
  float* p = &px_[(size_t(y) * w_ + x) * 4];
  p[0] = c.r * c.a;
  p[1] = c.g * c.a;
  p[2] = c.b * c.a;
  p[3] = c.a;
}

void Canvas::mapPixels(const std::function<Color(Color)>& f) {
  for (int y = 0; y < h_; ++y)
    for (int x = 0; x < w_; ++x) set(x, y, f(get(x, y)));
}

Canvas::Clip::Clip(Canvas& c, Shape pixelShape) : c_(c), saved_(c.clip_) {
  // Nested clips can only narrow the area. The destructor restores saved_, so clips must end in
  // reverse order of creation.
  c.clip_ = saved_ ? sdf::intersect(*saved_, std::move(pixelShape)) : std::move(pixelShape);
}

void Canvas::savePng(const std::filesystem::path& file) const {
  Pixels px{w_, h_, std::vector<uint8_t>(size_t(w_) * h_ * 4)};
  auto to8 = [](float v) { return uint8_t(std::lround(clamp01(v) * 255.f)); };
  for (int y = 0; y < h_; ++y) {
    for (int x = 0; x < w_; ++x) {
      Color c = get(x, y);
      uint8_t* p = &px.rgba[(size_t(y) * w_ + x) * 4];
      p[0] = to8(c.r);
      p[1] = to8(c.g);
      p[2] = to8(c.b);
      p[3] = to8(c.a);
    }
  }
  writePng(px, file);
}

}  // namespace ag
