#pragma once
#include <string>
#include <vector>

namespace vaults {

// Where the generated art and sound are: found from the running executable, so the build
// tree (build/vaults beside build/assets) and an install (games/vaults, share/games/vaults) both work
// wherever they are put. A folder counts when it holds the generator's "manifest.txt".
class AssetsFolder {
public:
    // The folders tried, in order: $VAULTS_ASSETS, then beside the executable, then the install tree.
    static std::vector<std::string> Candidates(const std::string& executableDir);
    // The first candidate that holds assets; empty when none does.
    static std::string Find(const std::string& executableDir);
    // The running executable's folder (from /proc/self/exe, else argv[0]); "." when unknown.
    static std::string ExecutableDir(const char* argv0);
};

}  // namespace vaults
