/*
 * Locates the assets by testing a short, ordered list of folders for manifest.txt. ExecutableDir
 * supplies the folder that Candidates builds its relative entries from, and Find returns the first
 * match.
 */
#include "platform/storage/AssetsFolder.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace vaults {

namespace fs = std::filesystem;

std::vector<std::string> AssetsFolder::Candidates(const std::string& executableDir) {
    std::vector<std::string> out;
    if (const char* env = std::getenv("VAULTS_ASSETS"); env && *env) out.emplace_back(env);
    const fs::path exe = executableDir.empty() ? fs::path(".") : fs::path(executableDir);
    out.push_back((exe / "assets").lexically_normal().string());
    // Debian's games layout: games/vaults beside share/games/vaults.
    out.push_back((exe / ".." / "share" / "games" / "vaults").lexically_normal().string());
    return out;
}

std::string AssetsFolder::Find(const std::string& executableDir) {
    // With an error code, a missing or unreadable candidate counts as no match instead of
    // throwing.
    std::error_code ec;
    for (const auto& dir : Candidates(executableDir))
        if (fs::is_regular_file(fs::path(dir) / "manifest.txt", ec)) return dir;
    return {};
}

std::string AssetsFolder::ExecutableDir(const char* argv0) {
    std::error_code ec;
    // The kernel's link names the real binary, even when the game was started through a symbolic
    // link or from PATH.
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (ec || exe.empty()) {
        if (!argv0 || !*argv0) return ".";
        exe = fs::absolute(argv0, ec);
        if (ec) return ".";
        exe = fs::weakly_canonical(exe, ec);
    }
    const fs::path dir = exe.parent_path();
    return dir.empty() ? "." : dir.string();
}

}  // namespace vaults
