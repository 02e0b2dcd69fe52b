#pragma once
#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vaults {

// The lines of "/global.dat": ten rank lines "avatar-name-score", best first, then the update
// line ("Never" or the local date and time of the last ranking). Reading never trusts the file:
// whatever cannot be read is left empty and said why.
class ScoreboardFile {
public:
    static constexpr std::string_view kFileName = "/global.dat";
    static constexpr std::string_view kNever = "Never";
    static constexpr std::string_view kNotFound = "Not Found";
    static constexpr int kRanks = 10;

    struct Rank {
        int avatar = 0;
        std::string username;
        std::string score;
        // A rank the last ranking left open: no name and no score (every ranked score has digits).
        bool emptyPlace() const { return username.empty() && score.empty(); }
    };

    struct Contents {
        std::array<std::optional<Rank>, kRanks> ranks;  // empty where the line cannot be read
        std::optional<std::string> updateLine;          // empty when the file has none
        std::vector<std::string> problems;              // one console line per fault found
    };

    // A rank line split at every "-": avatar index (within [0, avatarCount)), name, score.
    // Fields past the third are ignored. On failure, why says what is wrong with it.
    static std::optional<Rank> ParseRank(std::string_view line, int avatarCount, std::string* why = nullptr);

    // Lines 1 to 10 are ranks and line 11 the update line. A shorter file (a ranking of fewer
    // than ten entries) keeps its update line last, so a last line that is no rank is taken as it.
    static Contents Parse(const std::vector<std::string>& lines, int avatarCount);
};

}  // namespace vaults
