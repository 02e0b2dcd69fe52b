/*
 * Encodes a picture as PNG, with a palette when its PSNR reaches the caller's limit and in true
 * colour otherwise. Both routes pack the pixels into rows, then compress them filtered and
 * unfiltered with two zlib strategies each, and keep the smallest of the four streams. The whole
 * file is assembled in memory before it is written. Failures surface as exceptions.
 */
#include "png.hpp"

#include <zlib.h>

#include <cstdlib>
#include <fstream>
#include <limits>
#include <stdexcept>
#include <string>

namespace ag {
namespace {

using Bytes = std::vector<uint8_t>;

// Most significant byte first, the order PNG uses for its integers.
void put32(Bytes& b, uint32_t v) {
  for (int s = 24; s >= 0; s -= 8) b.push_back(uint8_t(v >> s));
}

void chunk(Bytes& file, const char* type, const Bytes& data) {
  put32(file, uint32_t(data.size()));
  // The checksum covers the type and the data but not the length, so it starts after the length
  // field.
  const size_t start = file.size();
  file.insert(file.end(), type, type + 4);
  file.insert(file.end(), data.begin(), data.end());
  put32(file, uint32_t(crc32(0, file.data() + start, uInt(file.size() - start))));
}

Bytes deflate(const Bytes& raw, int strategy) {
  z_stream z{};
  if (deflateInit2(&z, 9, Z_DEFLATED, 15, 9, strategy) != Z_OK) throw std::runtime_error("zlib: cannot start");
  // deflateBound gives room for the worst case, so a single Z_FINISH call can end the stream. It
  // needs the settings made by deflateInit2, so it must come after it.
  Bytes out(deflateBound(&z, uLong(raw.size())));
  z.next_in = const_cast<Bytef*>(raw.data());
  z.avail_in = uInt(raw.size());
  z.next_out = out.data();
  z.avail_out = uInt(out.size());
  // The :: selects zlib's function; without it the name would find the wrapper being defined here.
  const int rc = ::deflate(&z, Z_FINISH);
  out.resize(z.total_out);
  // Runs before the result is checked, so a failed compression releases zlib's state too.
  deflateEnd(&z);
  if (rc != Z_STREAM_END) throw std::runtime_error("zlib: cannot compress");
  return out;
}

// The smaller of zlib's two strategies that suit picture data.
Bytes smallestDeflate(const Bytes& raw) {
  Bytes a = deflate(raw, Z_DEFAULT_STRATEGY), b = deflate(raw, Z_FILTERED);
  return a.size() <= b.size() ? a : b;
}

// Picks whichever of left, up and upper left lies closest to a + b - c. For 10, 20, 10 the
// estimate is 20, so up wins. Ties go to a, then b; a decoder repeats the same choice, so this
// order must not change.
uint8_t paeth(int a, int b, int c) {
  const int p = a + b - c, pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
  return uint8_t(pa <= pb && pa <= pc ? a : pb <= pc ? b : c);
}

// Each row behind the filter that leaves the smallest residuals (the usual sum of magnitudes).
Bytes filterRows(const Bytes& rows, size_t stride, size_t bpp, bool adaptive) {
  const size_t h = rows.size() / stride;
  Bytes out;
  out.reserve(h * (stride + 1));
  Bytes zero(stride, 0), cand(stride);
  for (size_t y = 0; y < h; ++y) {
    const uint8_t* cur = &rows[y * stride];
    // The first row has no row above it, and PNG treats the missing one as zeros.
    const uint8_t* up = y ? &rows[(y - 1) * stride] : zero.data();
    if (!adaptive) {
      out.push_back(0);
      out.insert(out.end(), cur, cur + stride);
      continue;
    }
    Bytes best;
    uint64_t bestCost = std::numeric_limits<uint64_t>::max();
    uint8_t bestType = 0;
    for (uint8_t type = 0; type < 5; ++type) {
      uint64_t cost = 0;
      for (size_t x = 0; x < stride; ++x) {
        // Neighbours come from the unfiltered rows, one whole pixel back; those beyond the left
        // edge count as 0.
        const int a = x >= bpp ? cur[x - bpp] : 0, b = up[x], c = x >= bpp ? up[x - bpp] : 0;
        const int pred = type == 0 ? 0 : type == 1 ? a : type == 2 ? b : type == 3 ? (a + b) / 2 : paeth(a, b, c);
        // The difference wraps modulo 256, which the decoder undoes: 3 - 250 is stored as 9. For
        // the cost it is read as signed, so 255 counts as 1 and not as a large residual.
        cand[x] = uint8_t(cur[x] - pred);
        cost += std::abs(int(int8_t(cand[x])));
      }
      // On equal cost the lower filter number stays. The starting maximum makes type 0 fill best
      // first.
      if (cost < bestCost) bestCost = cost, bestType = type, best = cand;
    }
    out.push_back(bestType);
    out.insert(out.end(), best.begin(), best.end());
  }
  return out;
}

void save(const std::filesystem::path& file, int w, int h, uint8_t depth, uint8_t colourType, const Bytes& idat,
          const Bytes& plte = {}, const Bytes& trns = {}) {
  Bytes png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  Bytes ihdr;
  put32(ihdr, uint32_t(w));
  put32(ihdr, uint32_t(h));
  // The three zeros are the compression method, the filter method and no interlacing.
  ihdr.insert(ihdr.end(), {depth, colourType, 0, 0, 0});
  chunk(png, "IHDR", ihdr);
  // The order is fixed by PNG: the palette precedes its transparency, and both precede the image
  // data.
  if (!plte.empty()) chunk(png, "PLTE", plte);
  if (!trns.empty()) chunk(png, "tRNS", trns);
  chunk(png, "IDAT", idat);
  chunk(png, "IEND", {});
  std::filesystem::create_directories(file.parent_path());
  std::ofstream f(file, std::ios::binary | std::ios::trunc);
  f.write(reinterpret_cast<const char*>(png.data()), std::streamsize(png.size()));
  // A stream that failed to open also fails here, so one check covers both cases.
  if (!f) throw std::runtime_error("cannot write " + file.string());
}

bool opaque(const Pixels& px) {
  for (size_t i = 3; i < px.rgba.size(); i += 4)
    if (px.rgba[i] != 255) return false;
  return true;
}

double saveTrueColour(const Pixels& px, const std::filesystem::path& file) {
  // With no transparency anywhere the alpha byte is left out, saving a quarter of the raw data;
  // colour type 2 is RGB and 6 is RGBA.
  const bool rgb = opaque(px);
  const size_t bpp = rgb ? 3 : 4, stride = size_t(px.w) * bpp;
  Bytes rows;
  rows.reserve(stride * px.h);
  for (size_t i = 0; i < px.rgba.size(); i += 4) rows.insert(rows.end(), &px.rgba[i], &px.rgba[i] + bpp);
  Bytes a = smallestDeflate(filterRows(rows, stride, bpp, true)), b = smallestDeflate(filterRows(rows, stride, bpp, false));
  save(file, px.w, px.h, 8, rgb ? 2 : 6, a.size() <= b.size() ? a : b);
  return std::numeric_limits<double>::infinity();
}

void savePalette(const Pixels& px, Indexed pic, const std::filesystem::path& file) {
  // Translucent entries first, so the tRNS chunk stops at the last of them.
  const size_t n = pic.palette.size();
  // order lists old entry numbers in their new sequence, and renumber is its inverse. Alphas 255,
  // 128, 255 give order 1, 0, 2 and a tRNS of one byte; entries beyond its end count as opaque.
  std::vector<uint32_t> order;
  for (int pass = 0; pass < 2; ++pass)
    for (uint32_t j = 0; j < n; ++j)
      if ((pic.palette[j] >> 24 != 255) == (pass == 0)) order.push_back(j);
  std::vector<uint8_t> renumber(n);
  Bytes plte, trns;
  for (size_t i = 0; i < n; ++i) {
    const uint32_t c = pic.palette[order[i]];
    renumber[order[i]] = uint8_t(i);
    plte.insert(plte.end(), {uint8_t(c), uint8_t(c >> 8), uint8_t(c >> 16)});
    if (c >> 24 != 255) trns.push_back(uint8_t(c >> 24));
  }
  // The smallest depth that can number every entry. The stride rounds up to whole bytes: 9 pixels
  // at depth 4 take 5 bytes.
  const uint8_t depth = n <= 2 ? 1 : n <= 4 ? 2 : n <= 16 ? 4 : 8;
  const size_t perByte = 8 / depth, stride = (size_t(px.w) + perByte - 1) / perByte;
  Bytes rows(stride * px.h, 0);
  for (int y = 0; y < px.h; ++y)
    for (int x = 0; x < px.w; ++x) {
      const uint8_t v = renumber[pic.index[size_t(y) * px.w + x]];
      // The leftmost pixel goes into the highest bits: at depth 2, x = 1 is shifted by 4. ORing
      // relies on the rows starting at zero.
      rows[y * stride + x / perByte] |= uint8_t(v << (8 - depth * (1 + x % perByte)));
    }
  // Filters seldom help indices, but try them as well.
  Bytes a = smallestDeflate(filterRows(rows, stride, 1, false)), b = smallestDeflate(filterRows(rows, stride, 1, true));
  save(file, px.w, px.h, depth, 3, a.size() <= b.size() ? a : b, plte, trns);
}

}  // namespace

double writePng(const Pixels& px, const std::filesystem::path& file, double minDb) {
  Indexed pic = reducePalette(px);
  // A lossless palette has infinite PSNR, so no finite limit rejects it.
  if (pic.psnr < minDb) return saveTrueColour(px, file);
  const double db = pic.psnr;
  savePalette(px, std::move(pic), file);
  return db;
}

}  // namespace ag
