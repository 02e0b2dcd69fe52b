/*
 * Turns three parallel lists of ranking data into a text file with one "avatar-name-score" line
 * per rank and an update line at the end. Sanitize pairs the lists by position and drops entries
 * the file cannot hold, Compose pads the rest with empty places, and Write replaces the file
 * within a transaction. Compose checks nothing itself, so its rows should have been through
 * Sanitize.
 */
#include "ranking/GlobalFile.h"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "platform/core/Console.h"
#include "platform/storage/PlayerPrefs.h"
#include "platform/storage/TextFile.h"
#include "ranking/RankingRules.h"

namespace vaults {

namespace {

// A received text fit for a log line: quoted and escaped, cut when long.
std::string Quoted(const std::string& text) {
    std::string shown = text.substr(0, 40);
    // The cut counts bytes and can split a UTF-8 character; the replace handler substitutes the
    // broken piece where the default would throw.
    std::string out = nlohmann::json(shown).dump(-1, ' ', true, nlohmann::json::error_handler_t::replace);
    if (text.size() > shown.size()) out += "...";
    return out;
}

// Returns the first problem found, or an empty text for a good entry.
std::string Problem(const std::string& avatar, const std::string& name, const std::string& score) {
    if (const auto p = RankingRules::CheckName(name); p != RankingRules::NameProblem::None) {
        std::string why = "the name ";
        why += Quoted(name);
        why += ' ';
        why += RankingRules::Describe(p);
        return why;
    }
    if (!RankingRules::IsAvatarIndex(avatar)) return "the avatar " + Quoted(avatar) + " is not 0 to 9";
    if (!RankingRules::IsDecimalInteger(score)) return "the score " + Quoted(score) + " is not a whole number";
    // The dash separates the fields, so -5 would give a line such as "3-Ann--5".
    if (score.front() == '-') return "the score " + Quoted(score) + " is negative, which the file cannot hold";
    return {};
}

}  // namespace

// The rank stands in the avatar's field: place 3 is written as "3--".
GlobalFile::Row GlobalFile::EmptyPlace(int rank) { return Row{std::to_string(rank), {}, {}}; }

std::vector<GlobalFile::Row> GlobalFile::Sanitize(const std::vector<std::string>& avatars, const std::vector<std::string>& names,
                                                  const std::vector<std::string>& scores, Console& console) {
    const std::size_t common = std::min({avatars.size(), names.size(), scores.size()});
    const std::size_t longest = std::max({avatars.size(), names.size(), scores.size()});
    if (common != longest) {
        std::string line = "Ranking: the lists differ in length (";
        line += std::to_string(names.size()) + " names, " + std::to_string(scores.size()) + " scores, ";
        line += std::to_string(avatars.size()) + " avatars); only the first " + std::to_string(common) + " entries are used";
        console.Warning(line);
    }
    std::vector<Row> rows;
    std::size_t overflow = 0;
    for (std::size_t i = 0; i < common; ++i) {
        if (const std::string why = Problem(avatars[i], names[i], scores[i]); !why.empty()) {
            console.Warning("Ranking: entry " + std::to_string(i) + " dropped: " + why);
            continue;
        }
        // Tested after the entry's own check, so a bad entry takes no place and is not counted as
        // overflow: twelve good and one bad give ten rows and an overflow of 2.
        if (rows.size() == static_cast<std::size_t>(kRanks)) {
            ++overflow;
            continue;
        }
        rows.push_back(Row{avatars[i], names[i], scores[i]});
    }
    if (overflow > 0) console.Warning("Ranking: more than ten entries; the last " + std::to_string(overflow) + " dropped");
    return rows;
}

std::string GlobalFile::Compose(const std::vector<Row>& rows, std::string_view updateLine) {
    std::string text;
    for (int r = 0; r < kRanks; ++r) {
        const Row row = r < static_cast<int>(rows.size()) ? rows[static_cast<std::size_t>(r)] : EmptyPlace(r);
        text += row.avatar;
        text += '-';
        text += row.name;
        text += '-';
        text += row.score;
        text += '\n';
    }
    text += updateLine;
    return text;
}

bool GlobalFile::Write(const std::string& dataFolder, const std::vector<Row>& rows, std::string_view updateLine, Console& console) {
    auto event = PlayerPrefs::BeginTransaction();
    // Commit runs only if the replacement succeeded, and true needs both.
    return TextFile::Replace(event, dataFolder + std::string(kFileName), Compose(rows, updateLine), console) && event.Commit();
}

}  // namespace vaults
