#pragma once
#include <cstddef>
#include <optional>
#include <string_view>
#include <vector>

namespace vaults {

// What a ranking entry may hold, shared by the game and the ranking service: player names by
// the name editor's rules (which also keep "-" and line breaks out of "/global.dat"), avatar
// indices of the avatar table, and scores.
class RankingRules {
public:
    static constexpr int kMaxNameLength = 12;  // UTF-16 code units
    static constexpr int kMinScore = -380;
    static constexpr int kMaxScore = 380;

    enum class NameProblem { None, TooLong, Space, SpecialCharacter, ControlCharacter };

    // The name editor's rules on UTF-8: length first, then the first white-space or punctuation
    // character but "_". On top of them, no control character: C0 and C1 controls (with DEL),
    // bidirectional controls (U+202A to U+202E, U+2066 to U+2069) and U+FEFF, which could reset a
    // terminal or reorder a line; joiners and variation selectors stay allowed. The empty name
    // is valid.
    static NameProblem CheckName(std::string_view name);
    // The name editor's rules alone: TooLong, Space, SpecialCharacter or None.
    static NameProblem CheckEditorName(std::string_view name);
    static bool IsValidName(std::string_view name) { return CheckName(name) == NameProblem::None; }
    // For log lines; never echoes the name.
    static std::string_view Describe(NameProblem problem);

    // "0" to "9".
    static bool IsAvatarIndex(std::string_view text);
    // An optional "-" and one or more decimal digits.
    static bool IsDecimalInteger(std::string_view text);
    // A score the service keeps: canonical decimal text from kMinScore to kMaxScore.
    static std::optional<int> ServiceScore(std::string_view text);
    static bool IsControl(char32_t c);

private:
    struct Verdict {
        NameProblem problem = NameProblem::None;
        std::size_t at = 0;  // the first character refused, or the count checked
    };
    static Verdict EditorRule(const std::vector<char32_t>& chars);
    static std::vector<char32_t> DecodeName(std::string_view name);
};

}  // namespace vaults
