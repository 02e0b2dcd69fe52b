// A message received on the ranking channel: decoded, sanitised and written to "/global.dat",
// which must then read back as the ranking that was kept.
#include <string>

#include "FuzzSupport.h"
#include "platform/net/MessagePayload.h"
#include "platform/net/PubSubTypes.h"
#include "platform/storage/TextFile.h"
#include "ranking/LoadRanking.h"
#include "ranking/ScoreboardFile.h"

using namespace vaults;

// Hands the event straight to the ranking handler and never loads a scene; the harness only lends
// its engine and console. The handler may turn a message down, but whatever file it does write
// must parse with no problems and every rank filled.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static fuzz::SceneHarness harness([](Scene&) {});
    const std::string_view text = fuzz::Bytes(data, size);
    harness.console().Clear();
    // Without this, a file kept from an earlier input would pass for this one's result.
    fuzz::ClearDataFolder();

    PubSubEvent event;
    event.status = PubSubStatus{false, "connected"};
    event.message = PubSubMessage{std::string(LoadRanking::kChannel), std::string(text), MessagePayload::Decode(text)};
    LoadRanking::OnEvent(harness.engine(), event);

    const std::string path = fuzz::DataFolder() + std::string(ScoreboardFile::kFileName);
    // No file means the message was not kept, which is a valid outcome.
    if (!TextFile::Exists(path)) return 0;
    const auto lines = TextFile::ReadAllLines(path);
    VAULTS_FUZZ_CHECK(lines && lines->size() == ScoreboardFile::kRanks + 1);
    const auto file = ScoreboardFile::Parse(*lines, 10);
    VAULTS_FUZZ_CHECK(file.problems.empty());
    for (const auto& rank : file.ranks) VAULTS_FUZZ_CHECK(rank.has_value());
    return 0;
}
