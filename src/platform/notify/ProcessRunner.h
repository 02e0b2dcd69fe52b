#pragma once
#include <chrono>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

namespace vaults {

// Starts helper programs with an argument vector, never through a shell.
class ProcessRunner {
public:
    // Runs argv[0] (looked up on PATH) with exactly these arguments, its input and output on
    // /dev/null, and waits at most `timeout`, or until `stop` is set. The exit code, or -1 when
    // it could not start, died from a signal, took too long or was stopped (it is killed then).
    // It waits, so never on the main loop.
    static int Run(const std::vector<std::string>& argv, std::chrono::milliseconds timeout = std::chrono::seconds(5),
                   std::stop_token stop = {});
    // The full path of an executable found on PATH, or empty.
    static std::string Find(std::string_view program);
};

}  // namespace vaults
