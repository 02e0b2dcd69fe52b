/*
 * Turns a picture into at most maxColours packed colours and one byte index per pixel. Pixels are
 * first collapsed into a sorted list of distinct colours with counts, so the costly steps run per
 * colour and not per pixel. A picture with few enough colours keeps them exactly; otherwise median
 * cut finds starting centres, refine shifts them, and the rounded result is matched once more.
 * Each bin's slot carries its assignment from step to step. The bins must be back in colour order
 * before the pixels are looked up.
 */
#include "palette.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <stdexcept>

namespace ag {
namespace {

// One distinct colour of the picture and how many pixels have it.
struct Bin {
  uint32_t rgba;
  uint32_t count;
  uint32_t slot = 0;  // its palette entry
};

using Point = std::array<float, 4>;

// k counts bytes from the low end, so 0 is red and 3 is alpha: channel(0x80402010, 1) is 0x20, or
// 32.
float channel(uint32_t v, int k) { return float((v >> (8 * k)) & 255u); }

Point point(uint32_t v) { return {channel(v, 0), channel(v, 1), channel(v, 2), channel(v, 3)}; }

float distance2(const Point& a, const Point& b) {
  float d = 0;
  for (int k = 0; k < 4; ++k) d += (a[k] - b[k]) * (a[k] - b[k]);
  return d;
}

// A run of bins that median cut treats as one colour until it is split.
struct Box {
  size_t begin, end;
  double sse = 0;  // the pixels' squared distance from the box's mean
  int axis = 0;    // the channel along which they spread most
  Point mean{};
};

// Gets the spread from running sums in one pass, as sq - sum * sum / weight. Two pixels of 10 and
// 20 give 500 - 900 / 2 = 50, which is 25 + 25 around their mean of 15. The range must not be
// empty, since weight is a divisor.
Box measure(const std::vector<Bin>& bins, size_t begin, size_t end) {
  Box box{begin, end};
  double sum[4] = {}, sq[4] = {}, weight = 0;
  for (size_t i = begin; i < end; ++i) {
    const double w = bins[i].count;
    weight += w;
    for (int k = 0; k < 4; ++k) {
      const double c = channel(bins[i].rgba, k);
      sum[k] += w * c;
      sq[k] += w * c * c;
    }
  }
  double widest = -1;
  for (int k = 0; k < 4; ++k) {
    box.mean[k] = float(sum[k] / weight);
    // Rounding can push this difference slightly below zero, which must not lower the box's error.
    const double spread = std::max(0.0, sq[k] - sum[k] * sum[k] / weight);
    box.sse += spread;
    if (spread > widest) widest = spread, box.axis = k;
  }
  return box;
}

// Median cut: the box holding the most error is halved by weight along its widest channel.
std::vector<Point> medianCut(std::vector<Bin>& bins, size_t colours) {
  std::vector<Box> boxes{measure(bins, 0, bins.size())};
  while (boxes.size() < colours) {
    auto worst = std::max_element(boxes.begin(), boxes.end(), [](const Box& a, const Box& b) { return a.sse < b.sse; });
    // A box of one colour cannot be halved, and zero error leaves nothing to gain, so fewer
    // centres than asked for may come back.
    if (worst->sse <= 0 || worst->end - worst->begin < 2) break;
    // Copied because the left half overwrites *worst while box.end is still needed for the right
    // half.
    const Box box = *worst;
    const int k = box.axis;
    // Only this box's range is reordered, so the ranges of the other boxes stay valid.
    std::sort(bins.begin() + box.begin, bins.begin() + box.end,
              [k](const Bin& a, const Bin& b) { return channel(a.rgba, k) < channel(b.rgba, k); });
    double total = 0, run = 0;
    for (size_t i = box.begin; i < box.end; ++i) total += bins[i].count;
    size_t cut = box.begin + 1;
    // Stopping before the last bin leaves the right half at least one colour. Counts 5, 1, 1, 1
    // cut after the first bin (5 >= 4); counts 1, 1, 1, 9 never reach 6 and cut after the third.
    for (size_t i = box.begin; i < box.end - 1; ++i) {
      run += bins[i].count;
      cut = i + 1;
      if (run >= total / 2) break;
    }
    *worst = measure(bins, box.begin, cut);
    boxes.push_back(measure(bins, cut, box.end));
  }
  std::vector<Point> centres;
  for (const Box& b : boxes) centres.push_back(b.mean);
  return centres;
}

// The nearest centre, starting from a guess whose distance bounds the search.
uint32_t nearest(const Point& p, const std::vector<Point>& centres, uint32_t guess) {
  uint32_t best = guess;
  float bestD = distance2(p, centres[guess]);
  for (uint32_t j = 0; j < centres.size() && bestD > 0; ++j) {
    float d = 0;
    // A partial sum that already reaches bestD cannot win, so the remaining channels are skipped.
    // Ties keep the guess.
    for (int k = 0; k < 4 && d < bestD; ++k) d += (p[k] - centres[j][k]) * (p[k] - centres[j][k]);
    if (d < bestD) bestD = d, best = j;
  }
  return best;
}

// Lloyd's refinement of the median cut: each centre moves to the mean of the colours nearest it.
void refine(std::vector<Bin>& bins, std::vector<Point>& centres) {
  constexpr int kRounds = 12;
  for (int round = 0; round < kRounds; ++round) {
    // Four weighted channel sums, then the total weight. A centre that attracts no colour has
    // weight 0 and stays where it is.
    std::vector<std::array<double, 5>> acc(centres.size(), std::array<double, 5>{});
    size_t moved = 0;
    for (Bin& b : bins) {
      const Point p = point(b.rgba);
      const uint32_t j = nearest(p, centres, b.slot);
      if (j != b.slot) ++moved, b.slot = j;
      for (int k = 0; k < 4; ++k) acc[j][k] += double(b.count) * p[k];
      acc[j][4] += b.count;
    }
    for (size_t j = 0; j < centres.size(); ++j)
      if (acc[j][4] > 0)
        for (int k = 0; k < 4; ++k) centres[j][k] = float(acc[j][k] / acc[j][4]);
    // The first round sees the same centres the slots were assigned from, so it moves no colour;
    // without round > 0 the loop would end there.
    if (round > 0 && moved == 0) break;
  }
}

uint32_t pack(const Point& c) {
  uint32_t v = 0;
  for (int k = 0; k < 4; ++k) v |= uint32_t(std::lround(std::clamp(c[k], 0.f, 255.f))) << (8 * k);
  return v;
}

}  // namespace

Indexed reducePalette(const Pixels& px, int maxColours) {
  if (maxColours < 2 || maxColours > 256) throw std::invalid_argument("a palette holds 2 to 256 colours");
  const size_t n = size_t(px.w) * px.h;
  if (px.rgba.size() != n * 4 || n == 0) throw std::invalid_argument("pixels do not match the picture's size");
  std::vector<uint32_t> values(n);
  for (size_t i = 0; i < n; ++i) {
    const uint8_t* p = &px.rgba[i * 4];
    // Alpha is widened to unsigned first, because 255 << 24 does not fit a signed int.
    values[i] = p[0] | p[1] << 8 | p[2] << 16 | uint32_t(p[3]) << 24;
  }

  std::vector<uint32_t> sorted = values;
  std::sort(sorted.begin(), sorted.end());
  std::vector<Bin> bins;
  for (uint32_t v : sorted) {
    if (bins.empty() || bins.back().rgba != v) bins.push_back({v, 0});
    ++bins.back().count;
  }

  Indexed out;
  double sse = 0;
  // Here a slot is simply the bin's position, and sse stays 0, which yields an infinite PSNR
  // below.
  if (bins.size() <= size_t(maxColours)) {
    for (size_t i = 0; i < bins.size(); ++i) out.palette.push_back(bins[i].rgba), bins[i].slot = uint32_t(i);
  } else {
    std::vector<Point> centres = medianCut(bins, size_t(maxColours));
    for (Bin& b : bins) b.slot = nearest(point(b.rgba), centres, 0);
    refine(bins, centres);
    // The palette is what the file holds: entries rounded to bytes, each colour sent to its nearest.
    std::vector<Point> rounded;
    for (const Point& c : centres) rounded.push_back(point(pack(c)));
    // An entry that no colour picks after rounding is dropped and renumber closes the gap: with
    // used at 1, 0, 1 the third entry becomes number 1.
    std::vector<uint32_t> used(rounded.size(), 0), renumber(rounded.size(), 0);
    for (Bin& b : bins) {
      const Point p = point(b.rgba);
      b.slot = nearest(p, rounded, b.slot);
      sse += double(b.count) * distance2(p, rounded[b.slot]);
      used[b.slot] = 1;
    }
    for (size_t j = 0; j < rounded.size(); ++j)
      if (used[j]) renumber[j] = uint32_t(out.palette.size()), out.palette.push_back(pack(rounded[j]));
    for (Bin& b : bins) b.slot = renumber[b.slot];
    // Median cut left the bins ordered by channel within boxes, but the binary search below needs
    // them ordered by packed value. Every pixel's value has a bin, so that search always hits.
    std::sort(bins.begin(), bins.end(), [](const Bin& a, const Bin& b) { return a.rgba < b.rgba; });
  }
  out.index.resize(n);
  for (size_t i = 0; i < n; ++i) {
    auto it = std::lower_bound(bins.begin(), bins.end(), values[i], [](const Bin& b, uint32_t v) { return b.rgba < v; });
    out.index[i] = uint8_t(it->slot);
  }
  // The mean is taken per channel, hence n * 4. A mean squared error of 4 gives 10 * log10(65025 /
  // 4), about 42.1 dB.
  const double mse = sse / double(n * 4);
  out.psnr = mse == 0 ? std::numeric_limits<double>::infinity() : 10 * std::log10(255.0 * 255.0 / mse);
  return out;
}

}  // namespace ag
