// Table felt, window panels, buttons and the engine's helper images.
#include <algorithm>

#include "art.hpp"

namespace ag {
namespace {

struct Gloss {
  Color top, bottom, lip, line;
};
const Gloss kGreen{hex(0x8be35f), hex(0x2f9e2c), hex(0x1b6a1d), hex(0x145214)};
const Gloss kRed{hex(0xff8a74), hex(0xd2282b), hex(0x8c1318), hex(0x6e0d12)};
const Gloss kBlue{hex(0x7dc8ff), hex(0x2270d8), hex(0x123f8c), hex(0x0c2f6c)};

// A raised, glossy pill: shadow, darker lip below, gradient body and a soft highlight.
void drawGlossy(Canvas& cv, Rect body, float radius, const Gloss& g) {
  const float lip = body.h() * 0.07f;
  cv.fill(sdf::roundRect({body.x0 + 2, body.y0 + lip + 3, body.x1 - 2, body.y1 + lip + 3}, radius), hex(0, 0.35f), 5);
  cv.fill(sdf::roundRect({body.x0, body.y0 + lip, body.x1, body.y1 + lip}, radius), g.lip);
  Shape face = sdf::roundRect(body, radius);
  cv.fill(face, g.line);
  Shape inner = sdf::offset(face, -2.5f);
  cv.fill(inner, linear({0, body.y0}, g.top, {0, body.y1}, g.bottom));
  // Soft glow along the lower inside edge reads as thickness.
  {
    Canvas::Clip clip(cv, inner);
    cv.fill(sdf::stroke(inner, body.h() * 0.12f), linear({0, body.y0}, hex(0xffffff, 0), {0, body.y1}, hex(0xffffff, 0.22f)),
            body.h() * 0.08f);
  }
  float inset = std::max(body.h() * 0.1f, 5.f);
  Rect hl{body.x0 + inset, body.y0 + inset * 0.55f, body.x1 - inset, body.y0 + body.h() * 0.5f};
  cv.fill(sdf::roundRect(hl, std::max(radius - inset, 2.f)),
          linear({0, hl.y0}, hex(0xffffff, 0.55f), {0, hl.y1}, hex(0xffffff, 0.06f)));
}

void drawPanel(Canvas& cv, float radius) {
  const float W = cv.width(), H = cv.height(), m = 10;
  Rect body{m, m * 0.6f, W - m, H - m * 1.4f};
  cv.fill(sdf::roundRect({body.x0 + 2, body.y0 + 8, body.x1 - 2, body.y1 + 6}, radius), hex(0, 0.45f), 12);
  Shape rim = sdf::roundRect(body, radius);
  cv.fill(rim, hex(0x6b4510));
  cv.fill(sdf::offset(rim, -2),
          linearStops({0, body.y0}, {0, body.y1}, {hex(0xfbe7a2), hex(0xdcaa45), hex(0xb27a22), hex(0xd9a943), hex(0x9c6818)}));
  const float rimW = std::clamp(W * 0.016f, 9.f, 16.f);
  Shape inner = sdf::offset(rim, -rimW);
  cv.fill(sdf::offset(inner, 1.5f), hex(0x5a3a0c));
  cv.fill(inner, radial({W / 2, H * 0.3f}, std::max(W, H) * 0.8f, hex(0x244a8c), hex(0x0a1838)));
  {
    Canvas::Clip clip(cv, inner);
    // Faint diamond weave and an inner shadow under the rim.
    const float step = 28;
    Shape weave{[step](Vec2 p) {
                  float u = (p.x + p.y) / std::sqrt(2.f), v = (p.x - p.y) / std::sqrt(2.f);
                  return std::min(std::abs(u - step * std::round(u / step)), std::abs(v - step * std::round(v / step))) - 0.6f;
                },
                inner.box};
    cv.fill(weave, hex(0xffffff, 0.035f));
    cv.fill(sdf::stroke(inner, 10), hex(0, 0.35f), 14);
  }
  cv.fill(sdf::stroke(sdf::offset(inner, -rimW * 0.8f), 2), hex(0xe2b859, 0.45f));
  // Bright edge along the top of the rim.
  cv.fill(sdf::stroke(sdf::offset(rim, -3.5f), 1.5f),
          linear({0, body.y0}, hex(0xffffff, 0.7f), {0, body.y0 + 60}, hex(0xffffff, 0)));
}

}  // namespace

void drawPanelsAndButtons(Out& out) {
  {
    Canvas cv(900, 1100);
    drawPanel(cv, 52);
    out.png(cv, "Sprites/UI/panel.png");
  }
  {
    Canvas cv(600, 400);
    drawPanel(cv, 40);
    out.png(cv, "Sprites/UI/panel_small.png");
  }
  const std::pair<const Gloss*, const char*> buttons[] = {
      {&kGreen, "Sprites/UI/button.png"}, {&kRed, "Sprites/UI/button_red.png"}, {&kBlue, "Sprites/UI/button_blue.png"}};
  for (auto [g, name] : buttons) {
    Canvas cv(400, 130);
    drawGlossy(cv, {6, 4, 394, 114}, 46, *g);
    out.png(cv, name);
  }
  {
    Canvas cv(140, 140);
    drawGlossy(cv, {8, 4, 132, 128}, 62, kGreen);
    out.png(cv, "Sprites/UI/button_round.png");
  }
  {
    Canvas cv(200, 200);
    cv.fill(sdf::circle({100, 100}, 95), hex(0xffffff), 5);
    out.png(cv, "Sprites/UI/circle.png");
  }
  {
    // A soft halo that fades to nothing at its edge, for lit controls and hinted cards.
    Canvas cv(200, 200);
    cv.fill(sdf::circle({100, 100}, 62), hex(0xffffff), 70);
    out.png(cv, "Sprites/UI/glow.png");
  }
  {
    Canvas cv(8, 8);
    cv.fill(sdf::roundRect({-4, -4, 12, 12}, 0), hex(0));
    out.png(cv, "Sprites/UI/dim.png");
  }
  {
    Canvas cv(4, 4);
    out.png(cv, "Sprites/trans.png");
  }
}

void drawTable(Out& out) {
  // Drawn at the table's full 1080x1920 and kept as the mean of every 8x8 block: the renderer's
  // linear scaling brings it back at any window size, and the fibre grain it loses is too faint to see.
  constexpr int W = 1080, H = 1920, kBlock = 8;
  Canvas cv(W / kBlock, H / kBlock);
  const Color centre = hex(0x2b8a4c), edge = hex(0x0c3b20);
  for (int by = 0; by < H / kBlock; ++by) {
    for (int bx = 0; bx < W / kBlock; ++bx) {
      float r = 0, g = 0, b = 0;
      for (int y = by * kBlock; y < (by + 1) * kBlock; ++y) {
        for (int x = bx * kBlock; x < (bx + 1) * kBlock; ++x) {
          float dx = (x - W / 2.f) / (W * 0.62f), dy = (y - H * 0.45f) / (H * 0.62f);
          float v = smoothstep(0.25f, 1.15f, std::sqrt(dx * dx + dy * dy));
          Color c = mix(centre, edge, v);
          // Broad mottling plus fine fibre grain, both faint.
          float mottle = valueNoise(x / 90.f, y / 90.f, 7) * 0.6f + valueNoise(x / 23.f, y / 23.f, 11) * 0.4f;
          float grain = hashf(x, y, 3) + hashf(x / 2, y, 5) * 0.5f;
          float k = 1 + (mottle - 0.5f) * 0.07f + (grain - 0.75f) * 0.06f;
          r += std::clamp(c.r * k, 0.f, 1.f), g += std::clamp(c.g * k, 0.f, 1.f), b += std::clamp(c.b * k, 0.f, 1.f);
        }
      }
      constexpr float n = kBlock * kBlock;
      cv.set(bx, by, {r / n, g / n, b / n, 1});
    }
  }
  out.png(cv, "Sprites/table_felt.png");
}

}  // namespace ag
