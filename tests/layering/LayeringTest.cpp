/*
 * Runs LayerCheck over the real source tree and over small throwaway trees in the temp directory.
 * The first two tests guard the project itself: a new include that breaks kGameFloors or
 * kTableOrder fails them, and the message lists each offending line. The remaining tests check the
 * checker: every case empties the fixture's root, writes its files there, runs Check or
 * CheckOrder, and compares kinds and "file:line"s with what the case expects. The last one fixes
 * the exact wording of a finding.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>
#include <unistd.h>

#include "layering/LayerCheck.h"

namespace fs = std::filesystem;
using vaults::LayerCheck;
using Kind = LayerCheck::Kind;

namespace {

// The game's floors, bottom first. A folder includes only folders on a floor below its own.
const LayerCheck::Floors kGameFloors = {
    {"platform/backend"},
    {"platform/core"},
    {"platform/audio", "platform/storage", "platform/ui"},
    {"platform/net", "platform/notify", "platform/ads"},
    {"platform/backend/headless", "platform/backend/sdl"},
    {"rules/core", "profile/record"},
    {"rules", "menus"},
    {"scores", "ranking", "services"},
    {"profile"},
    {"table"},
    {"scenes"},
    {"app"},
};

// A folder that kGameFloors doesn't name counts as a finding too, so a new source folder needs a
// place there before its includes pass.
TEST(Layering, SourceTreeKeepsItsFloors) {
    // The build supplies VAULTS_SOURCE_DIR. Findings are relative to src, so Describe gets "src/"
    // to put the folder back in front of each path.
    const auto findings = LayerCheck(kGameFloors).Check(fs::path(VAULTS_SOURCE_DIR) / "src");
    EXPECT_TRUE(findings.empty()) << findings.size() << " include lines break the floors:\n" << LayerCheck::Describe(findings, "src/");
}

// table/'s components, bottom first: the counters and sounds, what the controller asks of the
// animations, the save, the controller, the undo, the animations that call them when cards
// land, the end-of-match screen, the match end that writes the result log it reads, then the
// hint and the splash's way back to a match.
const std::vector<std::string> kTableOrder = {
    "GameSounds",    "DeckLeftCount",     "LastCardCounter",
    "TurnIndicator", "GameWindowManager", "TableAnimations",
    "MatchKeeper",   "Manager",           "Undo",
    "Animations",    "EndGame",           "MatchSettlement",
    "Hint",          "MatchResume",
};

// Components are named by their stem, so a header and its source share one entry. A new file in
// table/ has to be placed in kTableOrder, or its includes are reported as UnknownFile.
TEST(Layering, TableFilesIncludeOnlyTheFilesBelowThem) {
    const auto findings = LayerCheck::CheckOrder(fs::path(VAULTS_SOURCE_DIR) / "src", "table", kTableOrder);
    EXPECT_TRUE(findings.empty()) << findings.size() << " include lines of table/ run back up:\n" << LayerCheck::Describe(findings, "src/");
}

// A small tree: lines are "path: include line", one file per path.
class LayerTree : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id and the test's name together keep tests that run at the same time from
        // writing into each other's tree.
        root_ = fs::temp_directory_path() /
                ("layer-check-" + std::to_string(::getpid()) + "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Files left by an interrupted run with the same name would be checked as part of this
        // tree. Removing a path that doesn't exist is no error.
        fs::remove_all(root_);
        fs::create_directories(root_);
    }
    void TearDown() override { fs::remove_all(root_); }

    // Adds to whatever the root already holds, so a test that writes several trees must clear the
    // root between them.
    void Write(const std::map<std::string, std::string>& files) {
        for (const auto& [path, text] : files) {
            // An ofstream doesn't create missing folders. This also brings the root itself back
            // after a case has removed it.
            fs::create_directories((root_ / path).parent_path());
            // The temporary stream closes at the end of the statement, so the text is on disk
            // before a check reads it.
            std::ofstream(root_ / path) << text;
        }
    }

    fs::path root_;
};

// Counted from 0, menus and rules are floor 4 and profile is floor 5. The wording test below
// quotes these numbers, so a floor added under them changes its expected text.
const LayerCheck::Floors kSmallFloors = {
    {"platform/backend"}, {"platform/core"}, {"platform/storage", "platform/backend/sdl"}, {"profile/record"}, {"rules", "menus"},
    {"profile"},          {"app"},
};

// One tree and the findings it must give; an empty expected list means the tree must pass without
// a single finding.
struct Case {
    const char* name;
    std::map<std::string, std::string> files;
    std::vector<std::pair<Kind, std::string>> expected;  // kind and "file:line"
};

// The findings, in any order, as the case's kinds and "file:line"s.
void ExpectFindings(const Case& c, const std::vector<LayerCheck::Finding>& found) {
    std::vector<std::pair<Kind, std::string>> got;
    for (const auto& f : found) got.emplace_back(f.kind, f.file + ":" + std::to_string(f.line));
    // Both sides are sorted by kind, then by place, so neither the case nor the checker has to
    // keep an order. Repeated findings still count, since the lists must have equal length.
    std::sort(got.begin(), got.end());
    auto expected = c.expected;
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(got, expected) << c.name << ":\n" << LayerCheck::Describe(found, "");
}

TEST_F(LayerTree, FindsEveryBrokenInclude) {
    const std::string header = "#pragma once\n";
    // The clean tree holds the permitted exceptions: sqlite3.h in platform/storage, SDL and png in
    // platform/backend/sdl, and app including a backend. In the cycle case rules and menus share a
    // floor and include each other, so both lines are expected as Cycle, not Upward.
    const Case cases[] = {
        {"a clean tree",
         {{"platform/core/A.h", header},
          {"platform/storage/S.cpp", "#include <sqlite3.h>\n#include \"platform/core/A.h\"\n#include <vector>\n"},
          {"platform/backend/sdl/W.cpp", "#include <SDL.h>\n#include <png.h>\n"},
          {"profile/P.cpp", "#include \"profile/record/R.h\"\n#include \"P.h\"\n"},
          {"profile/P.h", header},
          {"profile/record/R.h", "#include \"platform/storage/S.h\"\n"},
          {"platform/storage/S.h", header},
          {"app/main.cpp", "#include \"platform/backend/sdl/W.h\"\n"},
          {"platform/backend/sdl/W.h", header}},
         {}},
        {"a game folder includes a backend",
         {{"platform/backend/sdl/W.h", header}, {"rules/G.cpp", "#include <map>\n  #include \"platform/backend/sdl/W.h\"\n"}},
         {{Kind::Backend, "rules/G.cpp:2"}}},
        {"outside service headers outside their wrapper",
         {{"rules/G.cpp", "#include <SDL_mixer.h>\n#include <sqlite3.h>\n#include <hiredis/hiredis.h>\n"},
          {"menus/M.h", "#include <libnotify/notify.h>\n#include <png.h>\n#include <SDL2/SDL.h>\n"}},
         {{Kind::OutsideService, "menus/M.h:1"},
          {Kind::OutsideService, "menus/M.h:2"},
          {Kind::OutsideService, "menus/M.h:3"},
          {Kind::OutsideService, "rules/G.cpp:1"},
          {Kind::OutsideService, "rules/G.cpp:2"},
          {Kind::OutsideService, "rules/G.cpp:3"}}},
        {"two folders include each other",
         {{"rules/G.h", "#include \"menus/M.h\"\n"}, {"menus/M.h", header}, {"menus/M.cpp", "\n#include \"rules/G.h\"\n"}},
         {{Kind::Cycle, "menus/M.cpp:2"}, {Kind::Cycle, "rules/G.h:1"}}},
        {"a folder includes one above its floor",
         {{"profile/P.h", header}, {"menus/M.cpp", "#include \"profile/P.h\"\n"}},
         {{Kind::Upward, "menus/M.cpp:1"}}},
        {"a lower floor of a folder includes the folder",
         {{"profile/P.h", header}, {"profile/record/R.cpp", "#include \"profile/P.h\"\n"}},
         {{Kind::Upward, "profile/record/R.cpp:1"}}},
        {"a folder no floor names",
         {{"platform/core/A.h", header}, {"extras/X.cpp", "#include \"platform/core/A.h\"\n"}},
         {{Kind::UnknownFolder, "extras/X.cpp:1"}}},
    };
    for (const auto& c : cases) {
        // Without this, menus/M.cpp from the upward case would still stand in the next case's tree
        // and be reported there again.
        fs::remove_all(root_);
        Write(c.files);
        const auto found = LayerCheck(kSmallFloors).Check(root_);
        ExpectFindings(c, found);
    }
}

TEST_F(LayerTree, FindsEveryFileIncludingOneAboveIt) {
    const std::vector<std::string> order = {"Low", "Mid", "High"};
    // A component may include its own header, a bare "Mid.h" means the same folder, and an include
    // of another folder, like rules/G.h, isn't judged here. For an unplaced file only its own
    // include line is expected, not the line in High.cpp that includes it.
    const Case cases[] = {
        {"includes only downwards",
         {{"table/Low.h", "#pragma once\n"},
          {"table/Mid.h", "#pragma once\n"},
          {"table/Mid.cpp", "#include \"table/Mid.h\"\n#include \"table/Low.h\"\n#include \"rules/G.h\"\n"},
          {"table/High.cpp", "#include \"Mid.h\"\n#include \"table/Low.h\"\n"}},
         {}},
        {"a lower file includes a higher one back",
         {{"table/Low.h", "#pragma once\n"},
          {"table/High.h", "#pragma once\n"},
          {"table/Mid.cpp", "#include \"table/Low.h\"\n"},
          {"table/Low.cpp", "#include \"table/Low.h\"\n#include \"table/High.h\"\n"}},
         {{Kind::Upward, "table/Low.cpp:2"}}},
        {"a file the order does not place",
         {{"table/Low.h", "#pragma once\n"},
          {"table/Extra.h", "#pragma once\n"},
          {"table/Extra.cpp", "#include \"table/Low.h\"\n"},
          {"table/High.cpp", "#include \"table/Extra.h\"\n"}},
         {{Kind::UnknownFile, "table/Extra.cpp:1"}}},
    };
    for (const auto& c : cases) {
        fs::remove_all(root_);
        Write(c.files);
        // The root is the whole tree, not table/ itself, so the findings read "table/Low.cpp:2".
        const auto found = LayerCheck::CheckOrder(root_, "table", order);
        ExpectFindings(c, found);
    }
}

TEST_F(LayerTree, TellsTheOffendingLineAndWhy) {
    Write({{"profile/P.h", "#pragma once\n"}, {"menus/M.cpp", "// music\n#include \"profile/P.h\"  // the record\n"}});
    const auto found = LayerCheck(kSmallFloors).Check(root_);
    EXPECT_EQ(LayerCheck::Describe(found, "src/"),
              "src/menus/M.cpp:2: #include \"profile/P.h\"  // the record    (menus (floor 4) includes profile (floor 5), "
              "not below it)\n");
}

}  // namespace
