#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "ranking/RankingRules.h"

namespace vaults {
namespace {

using NP = RankingRules::NameProblem;

TEST(RankingRulesTest, NamesFollowTheNameEditorsRules) {
    // clang-format off
    const struct {
        std::string name;
        NP problem;
    } cases[] = {
        {"Ace_Of_Clubs", NP::None},
        {"", NP::None},
        {"Ace$Clubs", NP::None},
        {"J\xC3\xBCrgen", NP::None},                         // letters of any script
        {"Ace_Of_Clubs1", NP::TooLong},
        {"Ace Of Clubs1", NP::TooLong},                      // length is checked first
        {"\xF0\x9F\x82\xA1\xF0\x9F\x82\xA1\xF0\x9F\x82\xA1\xF0\x9F\x82\xA1\xF0\x9F\x82\xA1\xF0\x9F\x82\xA1" "a", NP::TooLong},  // 6 x 2 units + 1
        {"Ace Clubs", NP::Space},
        {"Ace-Clubs", NP::SpecialCharacter},
        {"Ace.Clubs", NP::SpecialCharacter},
        {"a\nb", NP::ControlCharacter},
        {"a\rb", NP::ControlCharacter},
        {std::string("a\0b", 3), NP::ControlCharacter},
        {"a\x07" "b", NP::ControlCharacter},
        {"\x1b" "c", NP::ControlCharacter},
        {"a\x7f", NP::ControlCharacter},
        {"a\xC2\x85", NP::ControlCharacter},          // next line, a C1 control
        {"a\xE2\x80\xAA" "b", NP::ControlCharacter},  // U+202A, the first bidirectional control
        {"a\xE2\x80\xAE" "b", NP::ControlCharacter},  // U+202E
        {"a\xE2\x81\xA6" "b", NP::ControlCharacter},  // U+2066
        {"a\xE2\x81\xA9" "b", NP::ControlCharacter},  // U+2069
        {"\xEF\xBB\xBF" "a", NP::ControlCharacter},   // byte-order mark
        {"\xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x92\xBB", NP::None},  // joined emoji
        {"\xE2\x9D\xA4\xEF\xB8\x8F", NP::None},                          // with a variation selector
        {"a\xE2\x80\xA8" "b", NP::SpecialCharacter},  // line separator
        {"a\xC2\xA0" "b", NP::SpecialCharacter},      // no-break space
        {"a\xE2\x80\x94" "b", NP::SpecialCharacter},  // em dash
        {"a\xFF" "b", NP::SpecialCharacter},          // not UTF-8
    };
    // clang-format on
    for (const auto& c : cases) EXPECT_EQ(RankingRules::CheckName(c.name), c.problem) << c.name;
}

// The name editor refuses the first space or special character; the service refuses control
// characters too, and tells a control character only when it comes no later than that refusal.
TEST(RankingRulesTest, TheServiceRuleIsTheEditorsRuleWithControlsOnTop) {
    // clang-format off
    const struct {
        std::string name;
        NP editor, service;
    } cases[] = {
        {"Ace_Of_Clubs", NP::None, NP::None},
        {"Ace_Of_Clubs1", NP::TooLong, NP::TooLong},
        {"a\x07", NP::None, NP::ControlCharacter},
        {"a\tb", NP::SpecialCharacter, NP::ControlCharacter},  // white space and a control at once
        {"a b\x01", NP::Space, NP::Space},
        {"a\x01 b", NP::Space, NP::ControlCharacter},
        {"a-b\x01", NP::SpecialCharacter, NP::SpecialCharacter},
    };
    // clang-format on
    for (const auto& c : cases) {
        EXPECT_EQ(RankingRules::CheckEditorName(c.name), c.editor) << c.name;
        EXPECT_EQ(RankingRules::CheckName(c.name), c.service) << c.name;
    }
}

TEST(RankingRulesTest, AvatarsAndScores) {
    for (const char* ok : {"0", "5", "9"}) EXPECT_TRUE(RankingRules::IsAvatarIndex(ok)) << ok;
    for (const char* bad : {"", "10", "-1", "07", " 1", "a"}) EXPECT_FALSE(RankingRules::IsAvatarIndex(bad)) << bad;

    for (const char* ok : {"0", "120", "-40", "007"}) EXPECT_TRUE(RankingRules::IsDecimalInteger(ok)) << ok;
    for (const char* bad : {"", "-", "1.5", "1e3", "+3", " 3", "3 ", "abc"}) EXPECT_FALSE(RankingRules::IsDecimalInteger(bad)) << bad;

    // clang-format off
    const struct {
        const char* text;
        std::optional<int> value;
    } scores[] = {{"0", 0}, {"380", 380}, {"-380", -380}, {"90", 90},       {"381", std::nullopt}, {"-381", std::nullopt},
                  {"007", std::nullopt}, {"-0", std::nullopt}, {"+5", std::nullopt}, {"1.0", std::nullopt}, {"", std::nullopt},
                  {"99999999999", std::nullopt}};
    for (const auto& s : scores) EXPECT_EQ(RankingRules::ServiceScore(s.text), s.value) << s.text;
    // clang-format on
}

}  // namespace
}  // namespace vaults
