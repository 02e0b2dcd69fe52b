/*
 * Pins down the text form that RecordSerializer writes and reads: a JSON object with a class name
 * and exactly one member, whose value is a list of lists of strings. Round trips and one literal
 * output fix the format, and a table of bad inputs fixes what Read has to turn down. Everything
 * happens on strings in memory, so no file is involved.
 */
#include "platform/storage/RecordSerializer.h"

#include <gtest/gtest.h>

namespace vaults {
namespace {

using Lists = std::vector<std::vector<std::string>>;

TEST(RecordSerializerTest, WhatIsWrittenReadsBackTheSame) {
    const std::vector<Lists> cases = {
        {},
        {{}},
        {{"0", "0"}, {"12500", "3"}, {"-40", "1"}},
        {{"quote \" backslash \\ slash /", "tab\tnewline\n"}, {"J\xC3\xBCrgen \xE2\x99\xA0"}},
    };
    for (const auto& lists : cases) {
        const auto record = RecordSerializer::Read(RecordSerializer::Write("ScoreData", "Scores", lists));
        ASSERT_TRUE(record.has_value());
        EXPECT_EQ(record->className, "ScoreData");
        EXPECT_EQ(record->memberName, "Scores");
        EXPECT_EQ(record->lists, lists);
    }
    // A round trip would still pass if writer and reader changed together, so this literal fixes
    // the bytes themselves.
    EXPECT_EQ(RecordSerializer::Write("ScoreData", "Scores", {{"0", "0"}}), R"({"class":"ScoreData","members":{"Scores":[["0","0"]]}})");
}

TEST(RecordSerializerTest, InvalidUtf8IsSavedReadablyInsteadOfThrowing) {
    const auto record = RecordSerializer::Read(RecordSerializer::Write("ScoreData", "Scores", {{"ok", "bad\xFF"}}));
    ASSERT_TRUE(record.has_value());
    // The byte 0xFF never occurs in UTF-8. What takes its place is left open here; the list and
    // its valid neighbour must survive.
    ASSERT_EQ(record->lists.size(), 1u);
    EXPECT_EQ(record->lists[0][0], "ok");
}

TEST(RecordSerializerTest, AnythingButTheRecordShapeIsRejected) {
    // Many entries miss the valid shape in a single spot, such as the number 1 where the string
    // "1" belongs.
    const std::vector<std::string> cases = {
        "",
        "not json",
        "\x00\x01\x02",
        "[]",
        "{}",
        "null",
        R"({"class":"ScoreData"})",
        R"({"members":{"Scores":[]}})",
        R"({"class":"","members":{"Scores":[]}})",
        R"({"class":7,"members":{"Scores":[]}})",
        R"({"class":"ScoreData","members":[]})",
        R"({"class":"ScoreData","members":{}})",
        R"({"class":"ScoreData","members":{"Scores":[],"Other":[]}})",
        R"({"class":"ScoreData","members":{"Scores":"0,0"}})",
        R"({"class":"ScoreData","members":{"Scores":[["0"],"1"]}})",
        R"({"class":"ScoreData","members":{"Scores":[["0",1]]}})",
        R"({"class":"ScoreData","members":{"Scores":[["0",null]]}})",
        R"({"class":"ScoreData","members":{"Scores":[[["0"]]]}})",
        R"({"class":"ScoreData","members":{"Scores":[["0","0"]]}} trailing)",
        R"({"class":"ScoreData","members":{"Scores":[["0","0")",  // cut short by a crash
    };
    for (const auto& bytes : cases) EXPECT_FALSE(RecordSerializer::Read(bytes).has_value()) << bytes;
}

}  // namespace
}  // namespace vaults
