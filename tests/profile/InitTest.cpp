/*
 * Checks what Init does to the player record and the data files at launch, where each Open stands
 * for one launch. The state of "/score.dat" decides the path. If it is absent, the whole first run
 * happens and overwrites the record. If it is there, even damaged, the record is kept and only
 * missing keys are filled in. The tests therefore arrange files and keys first, call Open, and
 * then read back the record, the files and the console, often with a second Open to see what a
 * later launch leaves alone.
 */
#include "profile/AvatarSelector.h"
#include "profile/Init.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <regex>
#include <set>

#include "ProfileFixture.h"
#include "profile/record/PlayerPrefsManager.h"
#include "profile/RewardClock.h"
#include "ranking/ScoreboardFile.h"
#include "scores/ScoreData.h"
#include "scores/ScoreKeeper.h"

namespace vaults {
namespace {

using P = PlayerPrefsManager;

// The scene holds nothing but Init, so changes seen after Open come from it. Store and files carry
// over from one Open to the next within a test.
struct InitTest : testing::ProfileFixture {
    InitTest() {
        build = [](Scene& s) { s.CreateObject("Init").AddComponent<Init>(); };
    }
    // Ten lines from "0-Not Found-0" to "9-Not Found-0", then "Never" with no line break after it.
    // The comparison is exact, so the missing final break matters.
    static std::string FirstRunGlobal() {
        std::string g;
        for (int i = 0; i < 10; ++i) g += std::to_string(i) + "-Not Found-0\n";
        return g + "Never";
    }
    // Fixed defaults are compared by value. The player name and the dealer are drawn at random, so
    // they are checked by form, range and agreement with each other.
    void ExpectFreshRecord() {
        EXPECT_FLOAT_EQ(P::GetMasterVolume(), 1.0f);
        EXPECT_FLOAT_EQ(P::GetSfxVolume(), 1.0f);
        EXPECT_EQ(P::GetPosted(), 0);
        EXPECT_EQ(P::GetCounter(), 0);
        EXPECT_EQ(P::GetPlayerLevel(), 1);
        EXPECT_EQ(P::GetAvatar(), 0);
        EXPECT_EQ(P::GetGamesWon(), 0);
        EXPECT_EQ(P::GetGamesLost(), 0);
        EXPECT_EQ(P::GetGamesPlayed(), 0);
        EXPECT_EQ(P::GetSuccessRate(), 100);
        EXPECT_EQ(P::GetMoney(), 5000);
        EXPECT_EQ(P::GetGold(), 80);
        EXPECT_EQ(P::GetHighestScore(), "0");
        EXPECT_EQ(P::GetAdFlag(), 0);
        // player0 to player9998, no leading zeros
        EXPECT_TRUE(std::regex_match(P::GetName(), std::regex("player(0|[1-9][0-9]{0,3})"))) << P::GetName();
        // The pattern alone would let 9999 through; the number after the six letters of "player"
        // has to stay below it.
        EXPECT_LT(std::stoi(P::GetName().substr(6)), 9999);
        const int d = P::GetDealerAvatar();
        // These stop the helper before an index out of range reaches kDealerNames. A failed ASSERT
        // returns from this function only, and the calling test goes on.
        ASSERT_GE(d, 0);
        ASSERT_LT(d, 5);
        EXPECT_EQ(P::GetDealerName(), Init::kDealerNames[d]);
    }
};

TEST_F(InitTest, FirstLaunchWritesFilesAndRecord) {
    SetClock(2021, 3, 7, 9, 30);
    Open();
    const auto score = ScoreData::Deserialize(Read("/score.dat"));
    ASSERT_TRUE(score.has_value());
    EXPECT_EQ(score->Scores, std::vector<ScoreData::Entry>(5, ScoreData::Entry{"0", "0"}));
    EXPECT_EQ(Read("/global.dat"), FirstRunGlobal());
    ExpectFreshRecord();
    // The first moment is 10:00 on the day of installation, not the day after. From 9:30 that
    // leaves half an hour, the 1800 seconds checked below.
    EXPECT_EQ(P::GetNextRewardDate(), "3/7/2021 10:00:00 AM");
    EXPECT_TRUE(run.console().Contains("DATE : 3/7/2021 10:00:00 AM"));
    EXPECT_TRUE(run.console().Contains("File Created at " + DataFile("/score.dat")));
    // Keys the first run leaves alone stay absent.
    for (auto key : {P::WIN_STREAK_KEY, P::LONGEST_WIN_STREAK_KEY, P::LAST_SCORE_KEY, P::CURR_BET_KEY})
        EXPECT_FALSE(PlayerPrefs::HasKey(key)) << key;
    // The chest opens at 10:00 the same day.
    EXPECT_DOUBLE_EQ(RewardClock::Until(P::GetNextRewardDate(), run.engine().clock().Now()).seconds, 1800);
}

TEST_F(InitTest, FirstLaunchInTheAfternoonFindsTheChestOpen) {
    SetClock(2021, 3, 7, 14, 0);
    Open();
    EXPECT_EQ(P::GetNextRewardDate(), "3/7/2021 10:00:00 AM");
    // At 14:00 the moment is four hours past and the remaining time is negative, so a new player
    // can collect at once.
    EXPECT_LT(RewardClock::Until(P::GetNextRewardDate(), run.engine().clock().Now()).seconds, 0);
}

TEST_F(InitTest, SecondLaunchOnlyResetsTheAdLadder) {
    Open();
    const std::string score = Read("/score.dat");
    // A text that Init would never write, so any rewrite of the ranking would show.
    ASSERT_TRUE(TextFile::ReplaceNow(DataFile("/global.dat"), "ranking of later", run.console()));
    P::SetMoney(1234);
    P::SetName("ace");
    P::SetAdFlag(3);
    run.console().Clear();
    Open();
    EXPECT_EQ(P::GetAdFlag(), 0);
    EXPECT_EQ(P::GetMoney(), 1234);
    EXPECT_EQ(P::GetName(), "ace");
    EXPECT_EQ(Read("/score.dat"), score);
    EXPECT_EQ(Read("/global.dat"), "ranking of later");
    // The absent log line shows that the file was not created again; equal contents alone could
    // not tell that.
    EXPECT_FALSE(run.console().Contains("File Created at " + DataFile("/score.dat")));
}

TEST_F(InitTest, MissingScoreHistoryRunsTheWholeFirstRunAgain) {
    Open();
    P::SetMoney(99);
    P::SetGold(1);
    P::SetGamesWon(5);
    P::SetGamesPlayed(9);
    P::SetSuccessRate(55);
    P::SetHighestScore("140");
    P::SetAvatar(4);
    ASSERT_TRUE(TextFile::ReplaceNow(DataFile("/global.dat"), "ranking of later", run.console()));
    // The only thing taken away. Everything else is intact and differs from the defaults, so the
    // reset that follows is caused by this missing file alone.
    std::filesystem::remove(DataFile("/score.dat"));
    Open();
    ExpectFreshRecord();
    EXPECT_EQ(Read("/global.dat"), FirstRunGlobal());
    EXPECT_TRUE(ScoreData::Deserialize(Read("/score.dat")).has_value());
}

// A damaged "prefs.db" beside a good history: not a first launch. What was salvaged stays,
// the rest of the first run's keys get their first-run values, the best comes from the history.
TEST_F(InitTest, ADamagedStoreGetsFirstRunValuesForWhatItLost) {
    SetClock(2021, 3, 7, 14, 0);
    // The best is the largest difference within a row: 250 - 130 = 120 beats 190 - 100 = 90 and 0.
    // That is where the expected highest score of "120" comes from.
    const std::string history = ScoreData({{"250", "130"}, {"190", "100"}, {"0", "0"}}).Serialize();
    // `survivors` runs after the store is open and before Init, so the keys it sets stand for the
    // rows that were salvaged.
    struct Case {
        const char* what;
        std::string prefsBytes;  // empty: the store is kept and only some keys are set
        std::function<void()> survivors;
    };
    // The second case has the opening text of an SQLite file but ends long before its header
    // would, so it looks like a database and still cannot be read as one.
    const std::vector<Case> cases = {
        {"garbage", std::string(5000, 'g'), [] {}},
        {"a truncated file", "SQLite format 3", [] {}},
        {"some rows survive", "",
         [] {
             P::SetMoney(777);
             P::SetName("ann");
             P::SetDealerName("Rex");
             P::SetPosted(1);
             P::SetWinStreak(3);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Starts each case with an empty store, so values mended in the previous case cannot pass
        // for survivors. The last case stays in memory.
        store.OpenInMemory();
        ASSERT_TRUE(TextFile::ReplaceNow(DataFile("/score.dat"), history, run.console()));
        if (!c.prefsBytes.empty()) {
            ASSERT_TRUE(TextFile::ReplaceNow(DataFile("/prefs.db"), c.prefsBytes, run.console()));
            for (const char* name : {ScoreKeeper::kFileName, AvatarSelector::kFileName}) store.RegisterDataFile(name);
            store.RegisterDataFile(ScoreboardFile::kFileName);
            // Opening must succeed even on damaged bytes; the lost values are then for Init to
            // fill in.
            ASSERT_TRUE(store.Open(DataFile("/prefs.db"), run.console()));
        }
        c.survivors();
        // Drops what opening the store has logged, so that the counts below cover Init's own
        // lines.
        run.console().Clear();
        Open();
        const bool some = c.prefsBytes.empty();
        EXPECT_EQ(P::GetMoney(), some ? 777 : 5000);
        EXPECT_EQ(P::GetGold(), 80);
        EXPECT_EQ(P::GetGamesPlayed(), 0);
        EXPECT_EQ(P::GetSuccessRate(), 100);
        EXPECT_EQ(P::GetPlayerLevel(), 1);
        EXPECT_FLOAT_EQ(P::GetMasterVolume(), 1.0f);
        EXPECT_EQ(P::GetHighestScore(), "120");
        EXPECT_EQ(P::GetPosted(), some ? 1 : 0);
        EXPECT_EQ(P::GetNextRewardDate(), "3/7/2021 10:00:00 AM");
        if (some) {
            EXPECT_EQ(P::GetName(), "ann");
            // The surviving name "Rex" settles the missing avatar at 4. Drawing a new dealer
            // instead could give a face that does not fit the name.
            EXPECT_EQ(P::GetDealerAvatar(), 4);
            EXPECT_EQ(P::GetWinStreak(), 3);
        } else {
            EXPECT_TRUE(std::regex_match(P::GetName(), std::regex("player[0-9]+"))) << P::GetName();
            EXPECT_EQ(P::GetDealerName(), Init::kDealerNames[P::GetDealerAvatar()]);
        }
        // These keys are absent after a healthy first run too, so their absence is not damage and
        // nothing may be stored for them.
        for (auto key : {P::LONGEST_WIN_STREAK_KEY, P::LAST_SCORE_KEY, P::CURR_BET_KEY}) EXPECT_FALSE(PlayerPrefs::HasKey(key)) << key;
        EXPECT_EQ(std::count_if(run.console().Lines().begin(), run.console().Lines().end(),
                                [](const auto& l) { return l.text.find("Player record was damaged") != std::string::npos; }),
                  1);
        EXPECT_EQ(Read("/score.dat"), history);
        EXPECT_FALSE(run.console().Contains("File Created at " + DataFile("/score.dat")));

        // Mended once: the next launch finds a whole record and writes nothing.
        P::SetMoney(4321);
        run.console().Clear();
        Open();
        EXPECT_EQ(P::GetMoney(), 4321);
        // The streamed text is evaluated only when the check fails, and then there is a first
        // line, so front() is not called on an empty list.
        EXPECT_EQ(run.console().Lines().size(), 0u) << run.console().Lines().front().text;
    }
}

// A "/score.dat" that is there but leads nowhere is damage: the record stays whole, the history
// starts afresh in its place, and one line says so.
TEST_F(InitTest, AScoreHistoryThatCannotBeReachedKeepsTheRecord) {
    struct Case {
        const char* what;
        std::function<void(const std::string&)> make;
    };
    // Link targets are relative to the folder of the link, so the first points into a folder that
    // does not exist and the second at itself. A plain existence check follows links and would
    // report the dangling one as absent, which would look like a first launch and wipe the record.
    const std::vector<Case> cases = {
        {"a dangling link", [](const std::string& p) { std::filesystem::create_symlink("missing/score.dat", p); }},
        {"a link loop", [](const std::string& p) { std::filesystem::create_symlink("score.dat", p); }},
        {"a folder", [](const std::string& p) { std::filesystem::create_directory(p); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        store.OpenInMemory();
        // Clears the previous case completely, so the Open that follows is a true first launch and
        // creates the record that must survive.
        std::filesystem::remove_all(DataFile("/score.dat"));
        Open();
        P::SetMoney(1234);
        P::SetGold(7);
        P::SetGamesPlayed(9);
        P::SetName("ace");
        std::filesystem::remove(DataFile("/score.dat"));
        c.make(DataFile("/score.dat"));
        run.console().Clear();
        Open();
        EXPECT_EQ(P::GetMoney(), 1234);
        EXPECT_EQ(P::GetGold(), 7);
        EXPECT_EQ(P::GetGamesPlayed(), 9);
        EXPECT_EQ(P::GetName(), "ace");
        const auto history = ScoreData::Deserialize(Read("/score.dat"));
        ASSERT_TRUE(history.has_value());
        EXPECT_EQ(history->Scores, ScoreData::FirstRun().Scores);
        ASSERT_EQ(run.console().Lines().size(), 1u);
        // rfind with position 0 can match only at the start, so this tests that the line begins
        // with the text.
        EXPECT_EQ(run.console().Lines().front().text.rfind("Score history " + DataFile("/score.dat") + " cannot be read", 0), 0u);
    }
}

// With the history damaged too, the best is unknown: a 0 is stored but never offered for
// publishing over a real best.
TEST_F(InitTest, ALostBestWithADamagedHistoryIsNotPublishedAsZero) {
    // The file is there, so this is not a first launch, yet neither the store nor the history can
    // supply a best score.
    ASSERT_TRUE(TextFile::ReplaceNow(DataFile("/score.dat"), "damaged", run.console()));
    Open();
    EXPECT_EQ(P::GetHighestScore(), "0");
    // A first run stores 0 here. The 1 marks the score as already posted, which keeps the made-up
    // 0 from being offered.
    EXPECT_EQ(P::GetPosted(), 1);
    EXPECT_EQ(P::GetMoney(), 5000);
    const auto history = ScoreData::Deserialize(Read("/score.dat"));
    ASSERT_TRUE(history.has_value());
    EXPECT_EQ(history->Scores, ScoreData::FirstRun().Scores);
}

TEST_F(InitTest, DealerAvatarIsTheIndexOfTheDealerName) {
    std::set<std::string> dealers;
    // Forty fixed seeds make the draws repeatable, and they are enough for all five names to turn
    // up in the set.
    for (std::uint64_t seed = 1; seed <= 40; ++seed) {
        store.DeleteAll();
        // Without this only the first round would be a first launch; the later ones would merely
        // mend the emptied record.
        std::filesystem::remove(DataFile("/score.dat"));
        run.engine().random().Seed(seed);
        Open();
        const int d = P::GetDealerAvatar();
        ASSERT_TRUE(d >= 0 && d < 5) << d;
        EXPECT_EQ(P::GetDealerName(), Init::kDealerNames[d]);
        dealers.insert(P::GetDealerName());
    }
    EXPECT_EQ(dealers.size(), 5u);
}

// Files that cannot be written leave no half-done install: the record is there, and the next
// launch tries the first run again because "/score.dat" is still missing.
TEST_F(InitTest, UnwritableDataFolderIsRetriedAtTheNextLaunch) {
    // The parent folder does not exist either, so creating the files fails while the record, which
    // is kept elsewhere, can still be written.
    run.engine().SetPersistentDataPath((dataDir / "missing" / "folder").string());
    Open();
    EXPECT_TRUE(run.console().HasErrors());
    EXPECT_EQ(P::GetMoney(), 5000);
    // A mark that the next launch has to overwrite: going back to 5000 shows that the whole first
    // run was repeated and not just the files written.
    P::SetMoney(10);
    run.engine().SetPersistentDataPath(dataDir.string());
    Open();
    EXPECT_EQ(P::GetMoney(), 5000);
    EXPECT_EQ(Read("/global.dat"), FirstRunGlobal());
    EXPECT_TRUE(TextFile::Exists(DataFile("/score.dat")));
}

}  // namespace
}  // namespace vaults
