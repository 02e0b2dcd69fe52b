#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/storage/PreferencesStore.h"

namespace vaults {

class Console;

// The player's small text files: UTF-8 without BOM, "\n" line ends. Writes either
// land whole or leave the old file as it was. A write names how it lands: as part of an
// event of the preferences store (a data file it registered, replaced with the event's
// other changes; reads see it before it is on disk), or now.
class TextFile {
public:
    // Replaces a data file of event's store as part of event. A path the store keeps no events
    // for (it holds no file, or the name is not one of its data files) is replaced now.
    [[nodiscard]] static bool Replace(PreferencesStore::Transaction& event, const std::string& path, std::string_view content,
                                      Console& console);
    // Removes a data file as part of event; any other file at once.
    [[nodiscard]] static bool Remove(PreferencesStore::Transaction& event, const std::string& path, Console& console);
    // A data file replaced whole with the line added, as part of event; any other file as AppendLine.
    [[nodiscard]] static bool AppendLine(PreferencesStore::Transaction& event, const std::string& path, std::string_view line,
                                         Console& console);

    // Writes a temporary file beside the target, syncs it, renames it over the target and
    // syncs the folder, at once and outside any event. A folder in the way is kept aside.
    [[nodiscard]] static bool ReplaceNow(const std::string& path, std::string_view content, Console& console);

    // nullopt when the file cannot be read. Lines lose "\n" and a trailing "\r"; a last
    // line without a line end still counts; a leading UTF-8 BOM is skipped.
    static std::optional<std::vector<std::string>> ReadAllLines(const std::string& path, Console* console = nullptr);
    // The lines of a text held in memory, split as ReadAllLines splits a file.
    static std::vector<std::string> SplitLines(std::string_view text);

    // The bytes as they are on disk. Anything but a regular file (a FIFO, a device, a
    // folder) is refused without blocking; with a console, the refusal is logged.
    static std::optional<std::string> ReadAll(const std::string& path, Console* console = nullptr);

    // Adds one line and its "\n" and syncs, at once; a torn last line from an earlier crash is ended first.
    [[nodiscard]] static bool AppendLine(const std::string& path, std::string_view line, Console& console);

    // True when the path names anything at all, a dangling or looping symbolic link included: a
    // file that is there but cannot be read is damage, never a first launch.
    static bool Exists(const std::string& path);

    // Why ReadAll would refuse the path ("a dangling symbolic link", "a folder", ...); empty when
    // it is a regular file that opens. Never blocks.
    static std::string WhyUnreadable(const std::string& path);

    // Renames a damaged file to path + ".damaged-YYYYMMDD-HHMMSS" (or "-N" after it when
    // taken) so the player's data is kept for a look later, and logs where it went.
    static bool MoveAside(const std::string& path, Console& console, std::string* newPath = nullptr);

    // Puts content in place of a damaged file (or folder, FIFO, ...) and keeps the damaged one
    // under the MoveAside name, in one atomic exchange where the file system allows it, so the
    // path never goes missing in between.
    [[nodiscard]] static bool ReplaceDamaged(const std::string& path, std::string_view content, Console& console,
                                             std::string* asidePath = nullptr);

    // The name MoveAside would give a damaged file now: path + ".damaged-YYYYMMDD-HHMMSS[-N]".
    static std::string FreeAsideName(const std::string& path);
};

}  // namespace vaults
