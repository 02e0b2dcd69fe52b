/*
 * Checks how the path of the data folder is chosen and how the folder is made ready for use. The
 * path tests drive the choice through environment variables, which SetEnv changes and TearDown
 * restores, so one test's values do not leak into the next. The Ensure tests work on real folders
 * under a temporary directory and judge by the result, what is left on disk and the console lines.
 */
#include "platform/storage/DataFolder.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>

#include "platform/core/Console.h"
#include "storage/TestSupport.h"

namespace vaults {
namespace {

// Sets environment variables for one test and puts the old values back.
class DataFolderTest : public ::testing::Test {
protected:
    // Only the first call for a name saves its value; in a loop, a later call would otherwise save
    // the test's own value as the one to restore. A nullopt unsets the variable, which is not the
    // same as setting it to "".
    void SetEnv(const char* name, std::optional<std::string> value) {
        if (!saved_.count(name)) {
            const char* old = std::getenv(name);
            // Copied at once, because a later setenv may invalidate the pointer from getenv.
            saved_[name] = old ? std::optional<std::string>(old) : std::nullopt;
        }
        if (value)
            ::setenv(name, value->c_str(), 1);
        else
            ::unsetenv(name);
    }
    // GoogleTest runs this even when an ASSERT ends the test body early.
    void TearDown() override {
        for (const auto& [name, value] : saved_) {
            if (value)
                ::setenv(name.c_str(), value->c_str(), 1);
            else
                ::unsetenv(name.c_str());
        }
    }

    test::TempDir dir;
    Console console;

private:
    std::map<std::string, std::optional<std::string>> saved_;
};

TEST_F(DataFolderTest, DefaultPathFollowsTheUserDataFolder) {
    struct Case {
        std::optional<std::string> xdg;
        std::string expected;
    };
    // An empty XDG_DATA_HOME counts as unset, so both fall back to HOME, and a trailing slash is
    // not doubled in the result.
    const std::vector<Case> cases = {
        {"/data/ann", "/data/ann/Vaults/Vaults"},
        {"/data/ann/", "/data/ann/Vaults/Vaults"},
        {std::nullopt, "/home/ann/.local/share/Vaults/Vaults"},
        {"", "/home/ann/.local/share/Vaults/Vaults"},
    };
    SetEnv("HOME", "/home/ann");
    for (const auto& c : cases) {
        SetEnv("XDG_DATA_HOME", c.xdg);
        EXPECT_EQ(DataFolder::DefaultPath(), c.expected) << "XDG_DATA_HOME=" << c.xdg.value_or("(unset)");
    }
}

TEST_F(DataFolderTest, ResolvePrefersTheFlagThenTheEnvironmentThenTheDefault) {
    struct Case {
        std::string flag;
        std::optional<std::string> env;
        std::string expected;
    };
    // Pins the default, so the last two cases give the same path on every machine.
    SetEnv("XDG_DATA_HOME", "/data/ann");
    // clang-format off
    const std::vector<Case> cases = {
        {"/flag", "/env", "/flag"},
        {"/flag/", std::nullopt, "/flag"},
        {"", "/env", "/env"},
        {"", "/env/", "/env"},
        {"", "", "/data/ann/Vaults/Vaults"},
        {"", std::nullopt, "/data/ann/Vaults/Vaults"},
    };
    // clang-format on
    for (const auto& c : cases) {
        SetEnv("VAULTS_DATA", c.env);
        EXPECT_EQ(DataFolder::Resolve(c.flag), c.expected) << "flag=" << c.flag;
    }
}

TEST_F(DataFolderTest, EnsureCreatesMissingFoldersAndLeavesNoProbe) {
    const std::string nested = dir.File("a/b/Vaults");
    ASSERT_TRUE(DataFolder::Ensure(nested, console));
    EXPECT_TRUE(std::filesystem::is_directory(nested));
    EXPECT_TRUE(std::filesystem::is_empty(nested));
    EXPECT_TRUE(DataFolder::Ensure(nested, console)) << "an existing folder is fine";
    EXPECT_TRUE(console.Lines().empty());
}

TEST_F(DataFolderTest, EnsureRejectsAFolderItCannotUseWithOneLineNamingIt) {
    test::WriteBytes(dir.File("file"), "x");
    // The second path cannot be created, since its parent is a plain file.
    for (const std::string& unusable : {dir.File("file"), dir.File("file/sub")}) {
        Console log;
        EXPECT_FALSE(DataFolder::Ensure(unusable, log)) << unusable;
        ASSERT_EQ(log.Lines().size(), 1u);
        EXPECT_EQ(log.Lines()[0].level, Console::Level::Error);
        EXPECT_NE(log.Lines()[0].text.find("'" + unusable + "'"), std::string::npos) << log.Lines()[0].text;
    }
}

TEST_F(DataFolderTest, EnsureRejectsAReadOnlyFolder) {
    const std::string readOnly = dir.File("ro");
    ASSERT_TRUE(std::filesystem::create_directory(readOnly));
    ::chmod(readOnly.c_str(), 0555);
    // Root, for one, may write despite mode 0555.
    if (::access(readOnly.c_str(), W_OK) == 0) GTEST_SKIP() << "folder permissions do not bind this user";
    EXPECT_FALSE(DataFolder::Ensure(readOnly, console));
    EXPECT_EQ(test::LinesMentioning(console, "not writable"), 1u);
}

}  // namespace
}  // namespace vaults
