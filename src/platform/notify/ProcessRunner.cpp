/*
 * Runs a helper program under a time limit and looks programs up on PATH. Run builds the argument
 * array, sends the child's standard streams to /dev/null, spawns it and then polls for its exit,
 * because waitpid itself has no timeout.
 */
#include "platform/notify/ProcessRunner.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <thread>

extern char** environ;

namespace vaults {

namespace {

// Releases the spawn file actions on every path out.
class FileActions {
public:
    FileActions() { ok_ = posix_spawn_file_actions_init(&actions_) == 0; }
    ~FileActions() {
        if (ok_) posix_spawn_file_actions_destroy(&actions_);
    }
    // A copy would destroy the same file actions twice.
    FileActions(const FileActions&) = delete;
    FileActions& operator=(const FileActions&) = delete;
    bool ok() const { return ok_; }
    posix_spawn_file_actions_t* get() { return &actions_; }

private:
    posix_spawn_file_actions_t actions_{};
    bool ok_ = false;
};

}  // namespace

int ProcessRunner::Run(const std::vector<std::string>& argv, std::chrono::milliseconds timeout, std::stop_token stop) {
    if (argv.empty() || argv[0].empty() || stop.stop_requested()) return -1;
    std::vector<std::string> args = argv;  // posix_spawn wants writable strings
    // These pointers lead into the strings of args, so args must not change until the spawn is
    // done. The array ends with a null pointer, as posix_spawnp requires.
    std::vector<char*> raw;
    raw.reserve(args.size() + 1);
    for (auto& a : args) raw.push_back(a.data());
    raw.push_back(nullptr);

    FileActions actions;
    if (!actions.ok()) return -1;
    for (int fd : {0, 1, 2})
        if (posix_spawn_file_actions_addopen(actions.get(), fd, "/dev/null", fd == 0 ? O_RDONLY : O_WRONLY, 0) != 0) return -1;

    pid_t pid = 0;
    if (posix_spawnp(&pid, raw[0], actions.get(), nullptr, raw.data(), environ) != 0) return -1;

    const auto deadline = std::chrono::steady_clock::now() + timeout;
    int status = 0;
    for (;;) {
        const pid_t r = ::waitpid(pid, &status, WNOHANG);
        if (r == pid) break;
        if (r < 0) return -1;
        // The exit is checked first, so a child that has finished by the deadline still reports
        // its code. After the kill, the blocking waitpid collects the child so that no zombie
        // stays behind.
        if (stop.stop_requested() || std::chrono::steady_clock::now() >= deadline) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, &status, 0);
            return -1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string ProcessRunner::Find(std::string_view program) {
    if (program.empty()) return {};
    if (program.find('/') != std::string_view::npos)
        return ::access(std::string(program).c_str(), X_OK) == 0 ? std::string(program) : std::string();
    const char* path = std::getenv("PATH");
    std::string_view dirs = path && *path ? path : "/usr/local/bin:/usr/bin:/bin";
    while (!dirs.empty()) {
        // Takes one entry per pass: "/opt/bin::/bin" tries /opt/bin, skips the empty entry, then
        // tries /bin. The last entry has no colon, which empties dirs and ends the loop.
        const auto colon = dirs.find(':');
        std::string dir(dirs.substr(0, colon));
        dirs = colon == std::string_view::npos ? std::string_view() : dirs.substr(colon + 1);
        if (dir.empty()) continue;
        std::string candidate = dir;
        candidate += '/';
        candidate += program;
        if (::access(candidate.c_str(), X_OK) == 0) return candidate;
    }
    return {};
}

}  // namespace vaults
