/*
 * Works out where the player's files go and checks that the folder can be used. Resolve only
 * chooses a path and touches no disk; Create makes the folder, and Ensure goes on to write a probe
 * file in it. Failures are reported through Unusable, which logs the reason and returns false.
 */
#include "platform/storage/DataFolder.h"

#include <fcntl.h>
#include <pwd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "platform/core/Console.h"

namespace vaults {

namespace {

std::string Env(const char* name) {
    const char* value = std::getenv(name);
    return value ? std::string(value) : std::string();
}

// Stops at one character so that the root survives: "/data//" becomes "/data", while "/" stays
// "/".
std::string WithoutTrailingSlashes(std::string path) {
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    return path;
}

std::string HomeFolder() {
    std::string home = Env("HOME");
    if (!home.empty()) return home;
    // No $HOME (a service, a bare test runner): the account's home still exists.
    if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_dir && *pw->pw_dir) return pw->pw_dir;
    return ".";
}

}  // namespace

std::string DataFolder::DefaultPath() {
    // An empty XDG_DATA_HOME counts as unset, as the XDG rules say; otherwise we
    // would write to /Vaults at the root.
    std::string base = Env("XDG_DATA_HOME");
    if (base.empty()) base = WithoutTrailingSlashes(HomeFolder()) + "/.local/share";
    base = WithoutTrailingSlashes(base);
    // A base of "/" would give "//Vaults/Vaults"; emptied, it gives "/Vaults/Vaults".
    if (base == "/") base.clear();
    return base + "/Vaults/Vaults";
}

std::string DataFolder::Resolve(const std::string& flagDir) {
    if (!flagDir.empty()) return WithoutTrailingSlashes(flagDir);
    if (std::string env = Env("VAULTS_DATA"); !env.empty()) return WithoutTrailingSlashes(env);
    return DefaultPath();
}

namespace {

bool Unusable(const std::string& dir, const std::string& reason, Console& console) {
    console.Error("Data folder '" + dir + "' cannot be used: " + reason);
    return false;
}

}  // namespace

bool DataFolder::Create(const std::string& dir, Console& console) {
    if (dir.empty()) return Unusable(dir, "no folder given", console);
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    if (ec) return Unusable(dir, "cannot create it (" + ec.message() + ")", console);
    if (!std::filesystem::is_directory(dir, ec)) return Unusable(dir, "it is not a folder", console);
    return true;
}

bool DataFolder::Ensure(const std::string& dir, Console& console) {
    auto fail = [&](const std::string& reason) { return Unusable(dir, reason, console); };
    if (!Create(dir, console)) return false;

    // The process id keeps the probes of two running copies apart. A kill before the unlink leaves
    // the probe behind, and DataWriter::RemoveStaleTemporaries recognises it by this name.
    const std::string probe = dir + "/.write-probe-" + std::to_string(getpid());
    const int fd = ::open(probe.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) return fail(std::string("it is not writable (") + std::strerror(errno) + ")");
    ::close(fd);
    ::unlink(probe.c_str());
    return true;
}

}  // namespace vaults
