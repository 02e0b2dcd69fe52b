// Glyph masks from the DejaVu fonts, trimmed to their ink so sizes are exact.
#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "canvas.hpp"

struct _TTF_Font;

namespace ag {

enum class Face { Sans, SansBold, SerifBold };

// Opens the fonts for the life of the generator; one instance, created in main.
class Fonts {
 public:
  explicit Fonts(const std::filesystem::path& dir);
  ~Fonts();
  Fonts(const Fonts&) = delete;
  Fonts& operator=(const Fonts&) = delete;

  static Fonts& get();
  // Ink-trimmed coverage of the text; safe from any thread.
  const Mask& mask(Face face, const std::string& utf8);

 private:
  struct Closer {
    void operator()(_TTF_Font* f) const;
  };
  std::map<Face, std::unique_ptr<_TTF_Font, Closer>> fonts_;
  std::map<std::pair<Face, std::string>, std::unique_ptr<Mask>> cache_;
  std::mutex mu_;
};

// Draws text so its ink is h tall and centred on c; squeezed horizontally to maxW if wider.
void drawText(Canvas& cv, Face face, const std::string& utf8, Vec2 c, float h, const Paint& p, float maxW = 0);

}  // namespace ag
