#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "ranking/ScoreboardFile.h"

namespace vaults {

class Console;

// Writes "/global.dat" (read by ScoreboardFile) from a received ranking: ten rank lines
// "avatar-name-score", best first, then the update line. Only entries that keep the line format
// are written; the ranks a short ranking leaves open are empty places ("3--": no name, no score).
class GlobalFile {
public:
    static constexpr std::string_view kFileName = ScoreboardFile::kFileName;
    static constexpr int kRanks = ScoreboardFile::kRanks;

    struct Row {
        std::string avatar;
        std::string name;
        std::string score;
        bool operator==(const Row&) const = default;
    };

    // Rank i that the received ranking does not fill: avatar i, no name, no score. Unlike the
    // first run's "Not Found", it says the ranking came and has nobody there.
    static Row EmptyPlace(int rank);

    // The entries fit for the file, in the order received, at most ten. Every entry dropped is
    // logged with the reason: arrays of different lengths, more than ten entries, a name that
    // breaks the name rules, an avatar outside 0 to 9, a score that is not a whole number, or a
    // negative one (its "-" would split the line).
    static std::vector<Row> Sanitize(const std::vector<std::string>& avatars, const std::vector<std::string>& names,
                                     const std::vector<std::string>& scores, Console& console);

    // The file's text: exactly ten rank lines, each ended by "\n", then the update line alone.
    static std::string Compose(const std::vector<Row>& rows, std::string_view updateLine);

    // Replaces the file in dataFolder at once: a reader sees the old ranking or the new one.
    [[nodiscard]] static bool Write(const std::string& dataFolder, const std::vector<Row>& rows, std::string_view updateLine,
                                    Console& console);
};

}  // namespace vaults
