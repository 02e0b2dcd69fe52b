#pragma once
#include <string>

namespace vaults {

class Init;

// A record that lost keys to damage is not a first launch: every key the first run writes
// that is missing gets its first-run value, every value that survived is kept, and a lost
// best score comes back from the score history. A whole record is left untouched.
class RecordRepair {
public:
    // Reads (and if need be mends) the history at historyPath; false if the writes failed.
    static bool Restore(Init& init, const std::string& historyPath);
};

}  // namespace vaults
