#pragma once
#include <filesystem>
#include <string>
#include <vector>

namespace vaults {

// Reads the #include lines of a source tree and tells every one that breaks its floors: a
// folder includes only folders on lower floors (a lower floor of a folder, like profile/record,
// is a folder of its own), outside services are included only by the folder that wraps them,
// and only the platform and the application include a backend.
class LayerCheck {
public:
    // Bottom floor first; folders on one floor may not include each other.
    using Floors = std::vector<std::vector<std::string>>;

    enum class Kind { UnknownFolder, Backend, OutsideService, Cycle, Upward, UnknownFile };

    struct Finding {
        Kind kind;
        std::string file;  // relative to the tree, "rules/Game.cpp"
        int line = 0;
        std::string text;  // the include line as written
        std::string why;
    };

    explicit LayerCheck(Floors floors) : floors_(std::move(floors)) {}

    std::vector<Finding> Check(const std::filesystem::path& root) const;

    // The components of one folder (a header and its source, named by their stem), bottom first:
    // each includes only the components below it, so none runs back up and none is in a cycle.
    static std::vector<Finding> CheckOrder(const std::filesystem::path& root, const std::string& folder,
                                           const std::vector<std::string>& order);

    // One line per finding: "src/rules/Game.cpp:13: #include "table/Manager.h"  (why)".
    static std::string Describe(const std::vector<Finding>& findings, const std::string& prefix);

private:
    int FloorOf(const std::string& folder) const;

    Floors floors_;
};

}  // namespace vaults
