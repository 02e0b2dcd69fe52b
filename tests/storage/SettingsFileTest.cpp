/*
 * Checks where SettingsFile takes its JSON from and what it reports when that goes wrong. One test
 * walks a single folder through successive states, from no file to a good file, an explicit file,
 * a missing explicit file and broken JSON. The list of problems is shared by the steps, so it is
 * cleared before a step that counts its entries afresh.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "platform/storage/SettingsFile.h"

namespace vaults {
namespace {

struct SettingsFileTest : ::testing::Test {
    std::filesystem::path dir = std::filesystem::temp_directory_path() / ("vaults-settings-" + std::to_string(::getpid()));
    std::string explicitPath;
    // Captures this, so a later change to explicitPath takes effect on the next lookup. An empty
    // explicitPath counts as an unset variable.
    SettingsFile::EnvLookup env = [this](const char* name) -> const char* {
        return std::string(name) == "VAULTS_SETTINGS" && !explicitPath.empty() ? explicitPath.c_str() : nullptr;
    };
    void SetUp() override { std::filesystem::create_directories(dir); }
    void TearDown() override { std::filesystem::remove_all(dir); }
    void Write(const std::string& name, const std::string& text) { std::ofstream(dir / name) << text; }
};

TEST_F(SettingsFileTest, WhereTheSettingsComeFromAndWhatIsWrongWithThem) {
    std::vector<std::string> problems;
    EXPECT_FALSE(SettingsFile::Read(dir.string(), problems, env));  // no file: fine, nothing said
    EXPECT_TRUE(problems.empty());

    Write("settings.json", R"({"ads": {"gameId": "1234567"}, "notifications": 3})");
    auto doc = SettingsFile::Read(dir.string(), problems, env);
    ASSERT_TRUE(doc);
    ASSERT_NE(SettingsFile::Section(*doc, "ads", problems), nullptr);
    EXPECT_EQ(SettingsFile::Section(*doc, "messaging", problems), nullptr);
    EXPECT_TRUE(problems.empty());
    // An absent section is silent, but one of the wrong type, here the number 3, also leaves a
    // message.
    EXPECT_EQ(SettingsFile::Section(*doc, "notifications", problems), nullptr);
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_EQ(problems[0], "Settings: \"notifications\" is not an object; ignored");

    problems.clear();
    Write("other.json", R"({"ads": {"gameId": "7654321"}})");
    explicitPath = (dir / "other.json").string();  // an explicit file wins over the data folder's
    doc = SettingsFile::Read(dir.string(), problems, env);
    ASSERT_TRUE(doc);
    EXPECT_EQ((*doc)["ads"]["gameId"], "7654321");

    // A good settings.json still lies in the folder, so this failure shows that a missing explicit
    // file does not fall back to it.
    explicitPath = (dir / "missing.json").string();  // and must exist
    EXPECT_FALSE(SettingsFile::Read(dir.string(), problems, env));
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_EQ(problems[0], "Settings: cannot read " + explicitPath);

    problems.clear();
    explicitPath.clear();
    Write("settings.json", "[1, 2");
    EXPECT_FALSE(SettingsFile::Read(dir.string(), problems, env));
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_NE(problems[0].find("is not a JSON object"), std::string::npos);
}

}  // namespace
}  // namespace vaults
