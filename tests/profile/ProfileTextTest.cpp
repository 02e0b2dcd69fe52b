/*
 * Checks the static text helpers without a scene, by tables of input and expected output. Three
 * screens must turn an amount into the same rounded text, while the bet window cuts off the
 * fraction and starts at thousands, so 2500000 gives "2M" there and "2.5M" elsewhere, and 999
 * gives "0K". The last table covers the form in which the profile shows a name.
 */
#include "profile/ProfileText.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "profile/AssetsHandler.h"
#include "profile/BetWindowHandler.h"
#include "profile/ProfileManager.h"
#include "profile/TopStatsSync.h"

namespace vaults {
namespace {

// The profile, the header and the top bar share one readable form: one decimal, halves to even.
TEST(ReadableAmountTest, ProfileHeaderAndTopBarAgree) {
    // clang-format off
    const std::vector<std::pair<int, std::string>> cases = {
        {0, "0"},          {999, "999"},        {1000, "1K"},          {1250, "1.2K"},       {1350, "1.4K"},
        {1949, "1.9K"},    {1999, "2K"},        {5000, "5K"},          {12345, "12.3K"},     {999949, "999.9K"},
        {999950, "1000K"}, {1000000, "1M"},     {2500000, "2.5M"},     {999999999, "1000M"}, {1000000000, "1B"},
        {INT_MAX, "2.1B"}, {-500, "-500"},      {-1000000, "-1000000"}, {INT_MIN, "-2147483648"},
    };
    // clang-format on
    for (const auto& [n, text] : cases) {
        // 1250 is 1.25 thousand and goes to the even 1.2, while 1350 is 1.35 and goes to 1.4. The
        // unit is chosen before rounding, so 999950 becomes "1000K" and not "1M". Negative amounts
        // stay plain digits, down to INT_MIN.
        EXPECT_EQ(ProfileManager::ConvertToReadable(n), text) << n;
        EXPECT_EQ(AssetsHandler::ConvertToReadable(n), text) << n;
        EXPECT_EQ(TopStatsSync::ConvertToReadable(n), text) << n;
    }
}

// The bet window truncates to whole thousands or millions.
TEST(ReadableAmountTest, BetWindowTruncates) {
    // clang-format off
    const std::vector<std::pair<int, std::string>> cases = {
        {2000, "2K"},  {4000, "4K"},       {999, "0K"},     {999999, "999K"},  {1000000, "1M"},
        {1250000, "1M"}, {2500000, "2M"}, {1999, "1K"},    {0, "0K"},
    };
    // clang-format on
    for (const auto& [n, text] : cases) EXPECT_EQ(BetWindowHandler::ConvertToReadable(n), text) << n;
}

// A digit, a symbol or invalid UTF-8 at the start gives an empty text. Letters without a single
// capital form, such as ß or 名, pass unchanged, and later letters keep their case.
TEST(NameFormatTest, FirstLetterUpperOrNothing) {
    // clang-format off
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"player1234", "Player1234"}, {"Ace", "Ace"},     {"_ace", ""},        {"", ""},
        {"1abc", ""},                 {"$ace", ""},       {"émile", "Émile"},  {"ωmega", "Ωmega"},
        {"ßen", "ßen"},               {"名前", "名前"},   {"aB_c", "AB_c"},    {"\xff" "abc", ""},
    };
    // clang-format on
    for (const auto& [name, shown] : cases) EXPECT_EQ(ProfileText::NameFormat(name), shown) << name;
}

}  // namespace
}  // namespace vaults
