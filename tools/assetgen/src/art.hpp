// Every drawing and sound job of the generator.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "canvas.hpp"

namespace ag {

// Where one job writes; collects the relative paths for the manifest.
struct Out {
  std::filesystem::path root;
  std::vector<std::string> files;
  void png(const Canvas& c, const std::string& rel);
  void ogg(const std::vector<float>& samples, int rate, const std::string& rel);
  void copy(const std::filesystem::path& from, const std::string& rel);
};

// Suits: 0 spades, 1 hearts, 2 clubs, 3 diamonds. The unit shape is one unit tall, centred.
const Shape& suitUnit(int suit);
Shape pip(int suit, Vec2 c, float h, bool flipped = false);
bool isRed(int suit);

// Classic: black spades and clubs, red hearts and diamonds. Four-colour: green clubs, blue diamonds.
enum class DeckInks { Classic, FourColour };
void drawCardFaces(Out& out, int firstSuit, int lastSuit, DeckInks inks);
void drawCardBackAndSlot(Out& out);
void drawAvatars(Out& out);
void drawDealers(Out& out);
void drawIcons(Out& out);
void drawUiIcons(Out& out);
void drawPanelsAndButtons(Out& out);
void drawTable(Out& out);
// The desktop's application icon, one file per hicolor size, named after the application id.
inline constexpr const char* kAppId = VAULTS_APP_ID;  // set by the build, one name for all
void drawAppIcons(Out& out);
void synthEffects(Out& out);
void synthMusic(Out& out, int first, int last);

}  // namespace ag
