// "/score.dat": the record decoder, the keeper that feeds a match into the history and the
// menu table that lists it.
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "platform/ui/Label.h"
#include "scores/LoadScores.h"
#include "scores/ScoreData.h"
#include "scores/ScoreKeeper.h"

using namespace vaults;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static fuzz::SceneHarness harness(fuzz::Record::InMemory, [](Scene& s) {
        s.CreateObject("ScoreKeeper").AddComponent<ScoreKeeper>();
        auto& table = s.CreateObject("BestScores").AddComponent<LoadScores>();
        for (int i = 0; i < 5; ++i) table.Scores.push_back(&s.CreateObject("BestScore" + std::to_string(i)).AddComponent<Label>());
    });
    const std::string_view bytes = fuzz::Bytes(data, size);

    // What decodes must encode to bytes that decode to the same history.
    if (const auto decoded = ScoreData::Deserialize(bytes)) {
        const auto again = ScoreData::Deserialize(decoded->Serialize());
        VAULTS_FUZZ_CHECK(again && again->Scores == decoded->Scores);
    }

    fuzz::ClearDataFolder();
    fuzz::WriteDataFile("/score.dat", bytes);
    auto loaded = harness.Load();
    ScoreKeeper::Synchronize({"120", "40"});
    // Whatever the file held, the keeper leaves a history that reads back.
    const auto after = ScoreKeeper::ReadHistory(fuzz::DataFolder() + "/score.dat", harness.console());
    if (!(after && !after->Scores.empty() && after->Scores.size() <= 5)) {
        for (const auto& line : harness.console().Lines()) std::fprintf(stderr, "  %s\n", line.text.c_str());
        fuzz::Fail("the history does not read back after a match");
    }
    return 0;
}
