// 16-bit PCM mono WAV output.
#include <cmath>
#include <fstream>
#include <stdexcept>

#include "art.hpp"

namespace ag {
namespace {
// Shifts put the low byte first, so the output is little-endian on any host.
void put16(std::ofstream& f, uint16_t v) {
  const char b[2] = {char(v & 255), char(v >> 8)};
  f.write(b, 2);
}
void put32(std::ofstream& f, uint32_t v) {
  put16(f, uint16_t(v & 0xffff));
  put16(f, uint16_t(v >> 16));
}
}  // namespace

void Out::wav(const std::vector<float>& samples, int rate, const std::string& rel) {
  auto path = root / rel;
  std::filesystem::create_directories(path.parent_path());
  std::ofstream f(path, std::ios::binary);
  const uint32_t bytes = uint32_t(samples.size() * 2);
  f.write("RIFF", 4);
  // Counts what follows this field: 4 bytes of WAVE, 24 of fmt chunk, 8 of data header, then the
  // samples.
  put32(f, 36 + bytes);
  f.write("WAVEfmt ", 8);
  put32(f, 16);
  put16(f, 1);  // PCM
  put16(f, 1);  // mono
  put32(f, uint32_t(rate));
  put32(f, uint32_t(rate) * 2);
  put16(f, 2);
  put16(f, 16);
  f.write("data", 4);
  put32(f, bytes);
  // Clamping keeps the result within -32767 to 32767, so narrowing cannot wrap; 0.5 becomes 16384.
  for (float v : samples) put16(f, uint16_t(int16_t(std::lround(std::clamp(v, -1.f, 1.f) * 32767.f))));
  // A failed open persists through the writes and throws here, before rel is listed.
  if (!f) throw std::runtime_error("cannot write " + path.string());
  files.push_back(rel);
}

}  // namespace ag
