#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace vaults {

// What the command line asks for. Bad arguments give an error text and exit code 2.
struct CommandLine {
    enum class Mode { Play, Simulate, Help };

    Mode mode = Mode::Play;
    std::string scene;       // first scene; empty for the default
    std::string dataDir;     // empty: VAULTS_DATA or the per-user folder
    std::string scriptPath;  // --script
    bool headless = false;
    bool realtime = false;                         // --realtime
    bool verbose = false;                          // --verbose: every console line on the terminal, not only the log file
    std::string clock;                             // --clock: the wall clock starts at this en-US date and time
    int windowWidth = 0, windowHeight = 0;         // --window WxH; 0: the default size
    std::optional<std::pair<int, int>> windowPos;  // --window-pos X,Y; none: where the last launch left it
    std::string frameStats;                        // --frame-stats: per-scene frame times are written there at exit
    // simulate
    int matches = 1;
    std::optional<std::uint64_t> seed;
    std::string player = "dealer";
    std::string transcript;
    int jobs = 1;
    bool oneStream = false;  // --one-stream
    int stake = 0;           // 0: nothing staked
    std::string report;      // --report FILE.html

    std::string error;  // set when parsing failed

    static CommandLine Parse(const std::vector<std::string>& args);
    static const char* Usage();
};

}  // namespace vaults
