#pragma once
#include <optional>
#include <string>

namespace vaults {

class Console;

// Where the desktop window stood when the game last closed: its size out of full screen, its
// place and whether it was full screen. A setting of this machine, not the player's data: kept in
// "window.json" in the data folder, written at exit, and a damaged value is passed over.
struct WindowPlacement {
    static constexpr const char* kFileName = "window.json";
    static constexpr int kMaxSide = 16384;  // no display is wider; more is damage

    struct Size {
        int width = 0, height = 0;
    };
    struct Point {
        int x = 0, y = 0;
    };
    std::optional<Size> size;
    std::optional<Point> position;
    std::optional<bool> fullscreen;

    // What the file holds; nothing of what is missing or damaged, each damage told in one line.
    static WindowPlacement Read(const std::string& dataFolder, Console& console);
    static WindowPlacement Parse(const std::string& text, Console& console);
    std::string Serialize() const;
    // Replaces the file whole; false, with a line, when it cannot be written.
    [[nodiscard]] bool Write(const std::string& dataFolder, Console& console) const;
};

}  // namespace vaults
