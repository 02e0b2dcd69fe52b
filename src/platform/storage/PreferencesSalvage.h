#pragma once
#include <cstdint>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace vaults {

// Reads what can still be read from a damaged preferences file: the rows SQLite still returns,
// one stretch of rowids at a time, stepping over the pages that fail, then by key through the
// index for rows the scan missed; the same again from a copy in memory with the header mended, at
// each page size SQLite allows; and, when pages that lead to the rows are lost, the rows of every
// table leaf still whole. Never writes the file.
class PreferencesSalvage {
public:
    using Value = std::variant<std::int32_t, float, std::string>;

    struct Result {
        std::vector<std::pair<std::string, Value>> rows;  // in rowid order, each key once
        int failures = 0;                                 // reads that hit damage
        std::string refused;                              // why nothing was read at all (not ours, not a database), else empty
        bool foreign = false;                             // the tables of another program: nothing is taken from it
    };

    static Result Read(const std::string& dbPath, int applicationId);
};

}  // namespace vaults
