#include "ranking/GlobalFileWriter.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>

#include "platform/core/Console.h"
#include "platform/storage/PlayerPrefs.h"
#include "platform/storage/PreferencesStore.h"
#include "platform/storage/TextFile.h"
#include "ranking/ScoreboardFile.h"
#include "storage/TestSupport.h"

namespace vaults {
namespace {

using namespace std::chrono_literals;
using Clock = GlobalFileWriter::Clock;

// A data folder with its store, and a writer on a clock the test moves.
struct GlobalFileWriterTest : ::testing::Test {
    test::TempDir dir;
    Console console;
    PreferencesStore store;
    std::unique_ptr<PlayerPrefs::Install> install;
    Clock::time_point now{};
    std::unique_ptr<GlobalFileWriter> writer;
    std::string path = dir.File("global.dat");

    void Open(DataWriter::Mode mode) {
        store.SetWriteMode(mode);
        store.RegisterDataFile(ScoreboardFile::kFileName);
        ASSERT_TRUE(store.Open(dir.File("prefs.db"), console));
        install = std::make_unique<PlayerPrefs::Install>(store);
        writer = std::make_unique<GlobalFileWriter>(console, [this] { return now; });
    }
    void TearDown() override {
        writer.reset();
        store.Close();
    }
    static std::string Ranking(int n) { return "1-r" + std::to_string(n) + "-1\n"; }
};

// Rankings faster than the interval are coalesced, slower ones are each written; the newest is
// at hand at once and is what the disk ends with.
TEST_F(GlobalFileWriterTest, RankingsAreCoalescedToOneWriteAnIntervalNewestKept) {
    Open(DataWriter::Mode::Synchronous);
    struct Case {
        Clock::duration step;
        int rankings;
    };
    for (const Case c : {Case{1ms, 1000}, Case{40ms, 50}, Case{300ms, 10}}) {
        writer = std::make_unique<GlobalFileWriter>(console, [this] { return now; });
        const Clock::time_point start = now;
        for (int i = 0; i < c.rankings; ++i) {
            writer->Submit(path, Ranking(i));
            ASSERT_EQ(writer->Newest(path), Ranking(i));
            now += c.step;
            writer->Pump();  // the next frame
        }
        const auto intervals = static_cast<std::size_t>((now - start) / GlobalFileWriter::kInterval);
        if (c.step >= GlobalFileWriter::kInterval)
            EXPECT_EQ(writer->writes(), static_cast<std::size_t>(c.rankings));
        else
            EXPECT_LE(writer->writes(), intervals + 1) << c.rankings;
        writer->Flush();
        EXPECT_EQ(TextFile::ReadAll(path), Ranking(c.rankings - 1));
        EXPECT_FALSE(writer->waiting());
    }
    EXPECT_FALSE(console.HasErrors());
}

// While the last write has not landed, a newer ranking waits however long ago that write was.
TEST_F(GlobalFileWriterTest, ANewerRankingWaitsForTheWriteStillOnItsWay) {
    Open(DataWriter::Mode::Synchronous);
    auto event = store.BeginTransaction();  // holds the first write back from the disk
    writer->Submit(path, Ranking(1));
    now += 1s;
    writer->Submit(path, Ranking(2));
    writer->Pump();
    EXPECT_TRUE(writer->waiting());
    EXPECT_EQ(writer->writes(), 1u);
    EXPECT_TRUE(event.Commit());
    writer->Pump();
    EXPECT_FALSE(writer->waiting());
    EXPECT_EQ(test::ReadBytes(path), Ranking(2));
}

// The ranking still waiting when the game closes is handed over, not dropped.
TEST_F(GlobalFileWriterTest, TheWaitingRankingIsWrittenWhenTheWriterEnds) {
    Open(DataWriter::Mode::Threaded);
    writer->Submit(path, Ranking(1));
    writer->Submit(path, Ranking(2));  // within the interval: waits
    EXPECT_TRUE(writer->waiting());
    writer.reset();
    store.Flush();
    EXPECT_EQ(test::ReadBytes(path), Ranking(2));
}

// Threaded, as the game runs: the frame loop submits rankings and changes the record while the
// writer's worker saves; only the main loop ever touches the store.
TEST_F(GlobalFileWriterTest, ThreadedTheFrameLoopOnlyQueues) {
    Open(DataWriter::Mode::Threaded);
    for (int i = 0; i < 2000; ++i) {
        writer->Submit(path, Ranking(i));
        {
            auto event = store.BeginTransaction();
            store.SetInt("money_in_acc", i);
        }
        now += 2ms;
        writer->Pump();
        ASSERT_EQ(TextFile::ReadAll(path).has_value(), writer->writes() > 0);
    }
    EXPECT_LE(writer->writes(), static_cast<std::size_t>(2000 * 2ms / GlobalFileWriter::kInterval) + 1);
    writer->Flush();
    EXPECT_EQ(test::ReadBytes(path), Ranking(1999));
    EXPECT_FALSE(console.HasErrors());
}

}  // namespace
}  // namespace vaults
