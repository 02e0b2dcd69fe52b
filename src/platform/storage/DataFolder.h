#pragma once
#include <string>

namespace vaults {

class Console;

// Where the player's files live. Paths never end in '/', so files are named by
// appending a file's name ("/x.dat").
class DataFolder {
public:
    // $XDG_DATA_HOME/Vaults/Vaults, else $HOME/.local/share/Vaults/Vaults: the folder the
    // SDL build has always used, computed here so storage does not depend on SDL.
    static std::string DefaultPath();

    // The --data flag wins, then $VAULTS_DATA, then the default.
    static std::string Resolve(const std::string& flagDir);

    // Creates the folder when missing; false, with one error naming the folder and the reason,
    // when it cannot be made or is not a folder.
    [[nodiscard]] static bool Create(const std::string& dir, Console& console);

    // Create, then proves the folder writable with a probe file. On failure logs one error
    // naming the folder and the reason.
    [[nodiscard]] static bool Ensure(const std::string& dir, Console& console);
};

}  // namespace vaults
