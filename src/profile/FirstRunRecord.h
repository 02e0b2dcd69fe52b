#pragma once
#include <array>
#include <string_view>

namespace vaults {

class Init;

// The player record a first launch writes, key by key in the order it writes them. The first
// run writes every entry; the repair of a damaged record walks the same entries and writes
// only the ones that were lost.
class FirstRunRecord {
public:
    // How the repair settles a lost key.
    enum class Repair {
        Own,         // the first-run value
        Dealer,      // the dealer's name: it and the dealer's avatar decide each other
        WithDealer,  // the dealer's avatar: settled with the name
        Best,        // the best score: from the score history, as a 0 could be published over a real best
        WithBest,    // "posted": settled after the best it speaks of
    };

    struct Entry {
        std::string_view key;
        void (*write)(Init& init);  // stores the first-run value; may draw from init's random numbers
        Repair repair = Repair::Own;
    };

    static const std::array<Entry, 17>& Entries();
    static const Entry& Of(std::string_view key);

    // Every entry in order: the first run's record.
    static void Write(Init& init);
};

}  // namespace vaults
