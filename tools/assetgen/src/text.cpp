/*
 * Renders strings through SDL_ttf into coverage masks trimmed to the ink, and draws them scaled to
 * a requested height. A Fonts object opens its faces when constructed and registers itself in
 * g_fonts, where drawText finds it, so one must be alive whenever text is drawn. Masks are made at
 * one fixed point size and cached by face and string, so repeated text is rendered once.
 */
#include "text.hpp"

#include <SDL_ttf.h>

#include <stdexcept>

namespace ag {
namespace {
Fonts* g_fonts = nullptr;  // non-owning; main owns the instance
constexpr int kRenderPt = 192;
}  // namespace

void Fonts::Closer::operator()(_TTF_Font* f) const { TTF_CloseFont(f); }

Fonts::Fonts(const std::filesystem::path& dir) {
  const std::pair<Face, const char*> files[] = {
      {Face::Sans, "DejaVuSans.ttf"}, {Face::SansBold, "DejaVuSans-Bold.ttf"}, {Face::SerifBold, "DejaVuSerif-Bold.ttf"}};
  for (auto [face, name] : files) {
    auto path = dir / name;
    if (face == Face::SerifBold && !std::filesystem::exists(path)) path = dir / "DejaVuSans-Bold.ttf";
    TTF_Font* f = TTF_OpenFont(path.string().c_str(), kRenderPt);
    if (!f) throw std::runtime_error("cannot open font " + path.string() + ": " + TTF_GetError());
    fonts_[face].reset(f);
  }
  // Set last, so a constructor that throws does not leave g_fonts pointing at a half-built object.
  g_fonts = this;
}

Fonts::~Fonts() { g_fonts = nullptr; }

Fonts& Fonts::get() {
  if (!g_fonts) throw std::logic_error("fonts not loaded");
  return *g_fonts;
}

const Mask& Fonts::mask(Face face, const std::string& utf8) {
  // Held through lookup, rendering and insertion, so two threads neither use a font at once nor
  // render the same key twice.
  std::lock_guard lock(mu_);
  auto key = std::make_pair(face, utf8);
  if (auto it = cache_.find(key); it != cache_.end()) return *it->second;

  SDL_Surface* raw = TTF_RenderUTF8_Blended(fonts_.at(face).get(), utf8.c_str(), SDL_Color{255, 255, 255, 255});
  if (!raw) throw std::runtime_error(std::string("render text: ") + TTF_GetError());
  std::unique_ptr<SDL_Surface, decltype(&SDL_FreeSurface)> conv(SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_RGBA32, 0),
                                                                SDL_FreeSurface);
  SDL_FreeSurface(raw);
  if (!conv) throw std::runtime_error(std::string("convert text: ") + SDL_GetError());

  // RGBA32 fixes the byte order on every platform, with alpha at offset 3. Rows are stepped by
  // pitch because they may be padded.
  auto alpha = [&](int x, int y) { return static_cast<const uint8_t*>(conv->pixels)[size_t(y) * conv->pitch + x * 4 + 3]; };
  // The box starts inside out and stays so when no pixel exceeds the threshold; the mask then
  // keeps its default size and is cached like any other.
  int x0 = conv->w, y0 = conv->h, x1 = -1, y1 = -1;
  for (int y = 0; y < conv->h; ++y)
    for (int x = 0; x < conv->w; ++x)
      if (alpha(x, y) > 8) {
        x0 = std::min(x0, x), x1 = std::max(x1, x);
        y0 = std::min(y0, y), y1 = std::max(y1, y);
      }
  auto m = std::make_unique<Mask>();
  if (x1 >= x0) {
    m->w = x1 - x0 + 1;
    m->h = y1 - y0 + 1;
    m->a.resize(size_t(m->w) * m->h);
    for (int y = 0; y < m->h; ++y)
      for (int x = 0; x < m->w; ++x) m->a[size_t(y) * m->w + x] = alpha(x0 + x, y0 + y) / 255.f;
  }
  // The mask sits behind a unique_ptr, so later insertions do not move it and the reference holds
  // after the lock is released.
  return *cache_.emplace(key, std::move(m)).first->second;
}

void drawText(Canvas& cv, Face face, const std::string& utf8, Vec2 c, float h, const Paint& p, float maxW) {
  const Mask& m = Fonts::get().mask(face, utf8);
  // Blank text has no ink, and its height would be a divisor below.
  if (m.w == 0) return;
  float w = h * m.w / m.h;
  // Only the width is limited: a 400 by 100 mask at h = 1 is 4 wide, and maxW = 3 narrows its box
  // to 3 by 1.
  if (maxW > 0 && w > maxW) w = maxW;
  cv.drawMask(m, Rect::around(c, w / 2, h / 2), p);
}

}  // namespace ag
