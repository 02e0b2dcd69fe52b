// One console line as a frame writes it, with the log file listening: a copy into the buffer,
// the disk touched once a batch is full. Goal: well under a microsecond a line, so a menu shake
// that logs every frame costs nothing a frame can feel.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "platform/core/Console.h"
#include "platform/core/LogFile.h"

namespace {

using vaults::Console;
using vaults::LogFile;

void BM_ConsoleLineToLogFile(benchmark::State& state) {
    std::string pattern = (std::filesystem::temp_directory_path() / "vaults-bench-log-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) {
        state.SkipWithError("no temporary folder");
        return;
    }
    {
        LogFile log;
        log.Open(pattern + "/" + LogFile::kName);
        Console console;
        console.SetCapacity(0);
        console.SetEcho(Console::Echo::Attention);
        console.SetListener([&log](const Console::Line& l) { log.Append(l); });
        for (auto _ : state) console.Log("Decrease Value: 0.8333333");
        state.SetItemsProcessed(state.iterations());
    }
    std::filesystem::remove_all(pattern);
}
BENCHMARK(BM_ConsoleLineToLogFile);

}  // namespace

BENCHMARK_MAIN();
