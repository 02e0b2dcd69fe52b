/*
 * Turns the text lines of the scoreboard file into up to ten ranks, an optional update line and a
 * list of messages about what was wrong. Parse first settles which lines are ranks and which is
 * the update line, then passes each rank line to ParseRank, which splits it and checks the avatar
 * index. SplitRank serves both steps, since in a short file it also tells a rank from an update
 * line. A malformed rank line costs one empty rank and one message, and the reading goes on.
 */
#include "ranking/ScoreboardFile.h"

#include <algorithm>
#include <charconv>

namespace vaults {

namespace {

// The first three "-" separated fields and whether there were that many.
bool SplitRank(std::string_view line, std::array<std::string_view, 3>& fields) {
    for (std::size_t f = 0; f < fields.size(); ++f) {
        const std::size_t dash = line.find('-');
        // Running out of dashes is a success just on the last field: "3-Ann-40" ends here with f
        // at 2, while "3-Ann" ends with f at 1 and fails.
        if (dash == std::string_view::npos) {
            fields[f] = line;
            return f == fields.size() - 1;
        }
        fields[f] = line.substr(0, dash);
        line.remove_prefix(dash + 1);
    }
    return true;
}

}  // namespace

std::optional<ScoreboardFile::Rank> ScoreboardFile::ParseRank(std::string_view line, int avatarCount, std::string* why) {
    auto fail = [why](std::string reason) -> std::optional<Rank> {
        if (why) *why = std::move(reason);
        return std::nullopt;
    };
    std::array<std::string_view, 3> fields;
    if (!SplitRank(line, fields)) return fail("it has fewer than the three fields avatar-name-score");
    int avatar = 0;
    const char* first = fields[0].data();
    const char* last = first + fields[0].size();
    const auto [end, ec] = std::from_chars(first, last, avatar);
    // from_chars stops at the first character that is no digit, so end != last turns away "3x"; a
    // number too large for int sets ec. "-1-Ann-40" fails here too, because its leading dash is a
    // separator and leaves the first field empty.
    if (fields[0].empty() || ec != std::errc() || end != last) {
        std::string reason = "its avatar index \"";
        reason += fields[0];
        reason += "\" is not a number";
        return fail(std::move(reason));
    }
    if (avatar < 0 || avatar >= avatarCount) {
        std::string reason = "its avatar index ";
        reason += std::to_string(avatar);
        reason += " is outside the avatar table of ";
        reason += std::to_string(avatarCount);
        reason += " pictures";
        return fail(std::move(reason));
    }
    return Rank{avatar, std::string(fields[1]), std::string(fields[2])};
}

ScoreboardFile::Contents ScoreboardFile::Parse(const std::vector<std::string>& lines, int avatarCount) {
    Contents c;
    const int count = static_cast<int>(lines.size());
    int rankLines = std::min(count, kRanks);
    if (count > kRanks) {
        c.updateLine = lines[kRanks];
    } else if (count > 0) {
        std::array<std::string_view, 3> fields;
        // With four lines of which the last is "Never", the split fails, the line becomes
        // updateLine and rankLines drops to 3, so the message below reports ranks 4 to 10 as
        // missing.
        if (!SplitRank(lines.back(), fields)) {
            c.updateLine = lines.back();
            rankLines = count - 1;
        }
    }
    if (count <= kRanks) {
        std::string p = "Scoreboard: \"/global.dat\" has ";
        p += std::to_string(count);
        p += count == 1 ? " line" : " lines";
        p += ", not 11";
        if (rankLines < kRanks) {
            p += "; ranks ";
            p += std::to_string(rankLines + 1);
            p += " to 10 show no ranking";
        }
        if (!c.updateLine) p += "; it has no update line";
        c.problems.push_back(std::move(p));
    }
    for (int r = 0; r < rankLines; ++r) {
        std::string why;
        // A failed line leaves its own slot empty, so the lines after it keep their rank numbers.
        c.ranks[static_cast<std::size_t>(r)] = ParseRank(lines[static_cast<std::size_t>(r)], avatarCount, &why);
        if (c.ranks[static_cast<std::size_t>(r)]) continue;
        std::string p = "Scoreboard: rank line ";
        p += std::to_string(r + 1);
        p += " of \"/global.dat\" cannot be read: ";
        p += why;
        p += "; it shows no ranking";
        c.problems.push_back(std::move(p));
    }
    return c;
}

}  // namespace vaults
