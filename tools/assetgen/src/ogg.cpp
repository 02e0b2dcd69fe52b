// Mono Ogg Vorbis output, at quality 4: the size of a tenth of the PCM, nothing a player hears.
#include <vorbis/vorbisenc.h>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <stdexcept>

#include "art.hpp"

namespace ag {
namespace {
constexpr float kQuality = 0.4f;  // libvorbis's scale: 0.4 is the command-line encoders' "-q 4"

void writePage(std::ofstream& f, const ogg_page& page) {
  // libogg keeps a page's header and body in separate buffers, and both must be written in this
  // order before the next page is fetched.
  f.write(reinterpret_cast<const char*>(page.header), page.header_len);
  f.write(reinterpret_cast<const char*>(page.body), page.body_len);
}
}  // namespace

// Encodes samples in chunks: the Vorbis analysis turns them into blocks, the blocks become
// packets, and the Ogg stream packs those into pages that go to the file.
void Out::ogg(const std::vector<float>& samples, int rate, const std::string& rel) {
  auto path = root / rel;
  std::filesystem::create_directories(path.parent_path());
  std::ofstream f(path, std::ios::binary);
  vorbis_info info;
  vorbis_info_init(&info);
  if (vorbis_encode_init_vbr(&info, 1, rate, kQuality) != 0) throw std::runtime_error("vorbis cannot encode " + rel);
  vorbis_comment comment;
  vorbis_comment_init(&comment);
  vorbis_dsp_state dsp;
  vorbis_analysis_init(&dsp, &info);
  vorbis_block block;
  vorbis_block_init(&dsp, &block);
  ogg_stream_state stream;
  // A serial number from the name (FNV-1a) keeps the output the same from build to build.
  std::uint32_t serial = 2166136261u;
  for (unsigned char ch : rel) serial = (serial ^ ch) * 16777619u;
  // The mask clears the top bit, so the conversion to int never yields a negative number.
  ogg_stream_init(&stream, int(serial & 0x7fffffff));
  ogg_packet id, comm, code;
  vorbis_analysis_headerout(&dsp, &comment, &id, &comm, &code);
  // A Vorbis stream has to open with these three packets in this order. The flush after them ends
  // the page, so that audio data starts on a fresh one.
  ogg_stream_packetin(&stream, &id);
  ogg_stream_packetin(&stream, &comm);
  ogg_stream_packetin(&stream, &code);
  ogg_page page;
  while (ogg_stream_flush(&stream, &page)) writePage(f, page);

  constexpr std::size_t kChunk = 4096;
  // The loop has no end test because it needs one extra pass with n = 0 to close the stream. 10000
  // samples go in as 4096, 4096, 1808 and 0; empty input goes straight to the closing pass.
  for (std::size_t at = 0;; at += kChunk) {
    const std::size_t n = at < samples.size() ? std::min(kChunk, samples.size() - at) : 0;
    if (n > 0) {
      float** buffer = vorbis_analysis_buffer(&dsp, int(n));
      for (std::size_t i = 0; i < n; ++i) buffer[0][i] = std::clamp(samples[at + i], -1.f, 1.f);
    }
    vorbis_analysis_wrote(&dsp, int(n));  // zero marks the end
    // A chunk may complete no block or several, so everything that is ready is drained before more
    // samples go in.
    while (vorbis_analysis_blockout(&dsp, &block) == 1) {
      vorbis_analysis(&block, nullptr);
      vorbis_bitrate_addblock(&block);
      ogg_packet packet;
      while (vorbis_bitrate_flushpacket(&dsp, &packet)) {
        ogg_stream_packetin(&stream, &packet);
        while (ogg_stream_pageout(&stream, &page)) writePage(f, page);
      }
    }
    // Leaving only here, after the drain, lets the closing pass still write the final blocks.
    if (n == 0) break;
  }
  while (ogg_stream_flush(&stream, &page)) writePage(f, page);
  // Cleared in reverse order of set-up, because the encoder state refers to info until it is
  // cleared itself.
  ogg_stream_clear(&stream);
  vorbis_block_clear(&block);
  vorbis_dsp_clear(&dsp);
  vorbis_comment_clear(&comment);
  vorbis_info_clear(&info);
  if (!f) throw std::runtime_error("cannot write " + path.string());
  files.push_back(rel);
}

}  // namespace ag
