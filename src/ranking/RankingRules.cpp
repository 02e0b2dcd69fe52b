/*
 * Checks the texts of a ranking entry. A name is decoded to characters once, then EditorRule
 * reports the first refusal and its position; CheckEditorName uses only the problem, while
 * CheckName also uses the position to decide whether a control character came first. The number
 * checks compare plain ASCII digits, independent of any locale.
 */
#include "ranking/RankingRules.h"

#include <algorithm>
#include <charconv>

#include "platform/core/UnicodeText.h"

namespace vaults {

std::vector<char32_t> RankingRules::DecodeName(std::string_view name) {
    // One character past the limit is enough to tell a name too long.
    return UnicodeText::Decode(name, static_cast<std::size_t>(kMaxNameLength) + 1);
}

RankingRules::Verdict RankingRules::EditorRule(const std::vector<char32_t>& chars) {
    // Characters above U+FFFF take two units, so seven of them count as 14 and are too long.
    if (UnicodeText::Utf16Length(chars) > kMaxNameLength) return {NameProblem::TooLong, 0};
    for (std::size_t i = 0; i < chars.size(); ++i) {
        const char32_t c = chars[i];
        if (c == U'_') continue;
        if (c == U' ') return {NameProblem::Space, i};
        // A byte that is no character is refused like a special character.
        if (c == UnicodeText::kInvalid || UnicodeText::IsWhiteSpace(c) || UnicodeText::IsPunctuation(c))
            return {NameProblem::SpecialCharacter, i};
    }
    return {NameProblem::None, chars.size()};
}

RankingRules::NameProblem RankingRules::CheckEditorName(std::string_view name) { return EditorRule(DecodeName(name)).problem; }

RankingRules::NameProblem RankingRules::CheckName(std::string_view name) {
    const auto chars = DecodeName(name);
    // The position bounds the scan below. For "a b" followed by U+0001 the space at 1 is reported,
    // as the control character comes later; a tab is refused by both rules at the same place and
    // reported as a control character. With no refusal the position is the length, so the whole
    // name is scanned.
    const Verdict editor = EditorRule(chars);
    if (editor.problem == NameProblem::TooLong) return editor.problem;
    // Stricter than the editor: a control character up to the first one it refuses wins.
    for (std::size_t i = 0; i < chars.size() && i <= editor.at; ++i)
        if (IsControl(chars[i])) return NameProblem::ControlCharacter;
    return editor.problem;
}

std::string_view RankingRules::Describe(NameProblem problem) {
    switch (problem) {
        case NameProblem::None: return "valid";
        case NameProblem::TooLong: return "longer than 12 characters";
        case NameProblem::Space: return "contains a space";
        case NameProblem::SpecialCharacter: return "contains white space or punctuation other than _";
        case NameProblem::ControlCharacter: return "contains a control character";
    }
    return "invalid";
}

bool RankingRules::IsControl(char32_t c) {
    return c < 0x20 || (c >= 0x7F && c <= 0x9F) || (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069) || c == 0xFEFF;
}

bool RankingRules::IsAvatarIndex(std::string_view text) { return text.size() == 1 && text[0] >= '0' && text[0] <= '9'; }

bool RankingRules::IsDecimalInteger(std::string_view text) {
    // At most one minus is removed, so "-" alone is left empty and refused, and "--5" fails on the
    // second minus.
    if (!text.empty() && text.front() == '-') text.remove_prefix(1);
    return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

std::optional<int> RankingRules::ServiceScore(std::string_view text) {
    const std::string_view digits = !text.empty() && text.front() == '-' ? text.substr(1) : text;
    // Canonical only: no sign but a minus, no leading zeros, no "-0".
    if (digits.empty() || digits.size() > 3 || (digits.size() > 1 && digits.front() == '0') || text == "-0") return std::nullopt;
    // Catches what the shape test lets through, such as "+5" or "1a".
    if (!IsDecimalInteger(text)) return std::nullopt;
    int value = 0;
    // At most three digits are left, so the value lies within -999 to 999 and cannot overflow;
    // "381" parses and is then refused by the range.
    std::from_chars(text.data(), text.data() + text.size(), value);
    if (value < kMinScore || value > kMaxScore) return std::nullopt;
    return value;
}

}  // namespace vaults
