#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vaults {

class Console;

// The player's small text files: UTF-8 without BOM, "\n" line ends. Writes either
// land whole or leave the old file as it was.
class TextFile {
public:
    // Writes a temporary file beside the target, syncs it and renames it over the target.
    static bool AtomicWrite(const std::string& path, std::string_view content, Console& console);

    // nullopt when the file cannot be read. Lines lose "\n" and a trailing "\r"; a last
    // line without a line end still counts; a leading UTF-8 BOM is skipped.
    static std::optional<std::vector<std::string>> ReadAllLines(const std::string& path);

    // The bytes as they are on disk.
    static std::optional<std::string> ReadAll(const std::string& path);

    // Adds one line and its "\n"; a torn last line from an earlier crash is ended first.
    static bool AppendLine(const std::string& path, std::string_view line, Console& console);

    static bool Exists(const std::string& path);

    // Renames a damaged file to path + ".damaged-YYYYMMDD-HHMMSS" (or "-N" after it when
    // taken) so the player's data is kept for a look later, and logs where it went.
    static bool MoveAside(const std::string& path, Console& console, std::string* newPath = nullptr);
};

}  // namespace vaults
