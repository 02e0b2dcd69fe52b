// A script of player actions for the headless and desktop runs, read from its file.
#include <string>

#include "FuzzSupport.h"
#include "platform/ui/ScriptRunner.h"

using namespace vaults;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static Console console;
    console.SetCapacity(100);
    const std::string path = fuzz::WriteDataFile("/run.script", fuzz::Bytes(data, size));
    if (const auto script = ScriptRunner::Parse(path, console)) {
        for (const auto& step : script->steps()) {
            VAULTS_FUZZ_CHECK(step.line >= 1);
            if (step.kind == ScriptRunner::Step::Kind::Wait) VAULTS_FUZZ_CHECK(step.seconds >= 0);
            if (step.kind == ScriptRunner::Step::Kind::Frames) VAULTS_FUZZ_CHECK(step.count >= 0);
        }
    }
    console.Clear();
    return 0;
}
