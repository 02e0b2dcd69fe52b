/*
 * Reads the #include lines of a source tree and reports those that break its layering.
 * ReadIncludes turns each line into a record of the folder it reaches or, failing that, of the
 * outside header's name. Check judges the records between folders in two passes: the first finds
 * unplaced folders, outside services and backends and gathers the edges from folder to folder, the
 * second looks for cycles and upward includes among them. CheckOrder does the like for the files
 * within one folder, and Describe turns findings into text.
 */
#include "layering/LayerCheck.h"

#include <algorithm>
#include <fstream>
#include <map>
#include <regex>
#include <set>

namespace fs = std::filesystem;

namespace vaults {

namespace {

// The header is kept beside the target because CheckOrder needs the included file's name, which is
// lost once the target is cut down to its folder.
struct Include {
    std::string file, folder, text, target;  // target: the folder included, or the outside header
    int line = 0;
    bool outside = false;
    std::string header;  // as written between the quotes
};

// Outside headers and the one folder that may include each.
struct Service {
    std::regex header;
    const char* owner;
};

// Static, so the patterns are compiled once and not for each include that is checked.
const std::vector<Service>& Services() {
    static const std::vector<Service> services = {
        {std::regex(R"(^(SDL2/)?SDL(_[A-Za-z0-9_]+)?\.h$)"), "platform/backend/sdl"},
        {std::regex(R"(^png(conf)?\.h$)"), "platform/backend/sdl"},
        {std::regex(R"(^sqlite3(ext)?\.h$)"), "platform/storage"},
        {std::regex(R"(^hiredis/)"), "platform/net"},
        {std::regex(R"(^libnotify/)"), "platform/notify"},
    };
    return services;
}

bool IsSourceFile(const fs::path& p) {
    const auto ext = p.extension();
    return ext == ".h" || ext == ".hpp" || ext == ".cpp" || ext == ".c";
}

bool StartsWith(const std::string& s, const std::string& prefix) { return s.compare(0, prefix.size(), prefix) == 0; }

// The added slash lets the backend folder itself match as well as those under it, but not a
// neighbour that merely begins alike, such as "platform/backend/sdlx".
bool IsBackend(const std::string& folder) {
    return StartsWith(folder + "/", "platform/backend/headless/") || StartsWith(folder + "/", "platform/backend/sdl/");
}

std::vector<Include> ReadIncludes(const fs::path& root) {
    // Group 1 is the opening quote or bracket, group 2 the name between. Only blanks may stand
    // before the #, so an include behind // is not read.
    static const std::regex line_re(R"(^\s*#\s*include\s*([<"])([^>"]+)[>"])");
    std::vector<Include> out;
    std::vector<fs::path> files;
    for (const auto& e : fs::recursive_directory_iterator(root))
        if (e.is_regular_file() && IsSourceFile(e.path())) files.push_back(e.path());
    // Directory iteration has no fixed order; sorting keeps the findings in the same order from
    // run to run.
    std::sort(files.begin(), files.end());
    for (const auto& path : files) {
        // Generic form writes forward slashes on any platform, as the folder names in the rules
        // do.
        const std::string rel = fs::relative(path, root).generic_string();
        const std::string folder = fs::path(rel).parent_path().generic_string();
        std::ifstream in(path);
        std::string text;
        for (int n = 1; std::getline(in, text); ++n) {
            std::smatch m;
            if (!std::regex_search(text, m, line_re)) continue;
            Include inc{rel, folder, text, m[2].str(), n, false, m[2].str()};
            const bool quoted = m[1] == "\"";
            // A quoted name is looked up from the root first and then beside the including file; a
            // name in angle brackets is outside without a lookup.
            if (quoted && fs::exists(root / inc.target)) {
                inc.target = fs::path(inc.target).parent_path().generic_string();
            } else if (quoted && fs::exists(path.parent_path() / inc.target)) {
                // Taking the path relative to the root resolves any "..": "../core/A.h" included
                // from platform/ui gives platform/core.
                inc.target = fs::relative((path.parent_path() / inc.target).parent_path(), root).generic_string();
            } else {
                inc.outside = true;  // a system or outside header, kept by name
            }
            out.push_back(std::move(inc));
        }
    }
    return out;
}

}  // namespace

// The index in floors_ is the floor, 0 being the lowest; -1 means that the folder is not in the
// table.
int LayerCheck::FloorOf(const std::string& folder) const {
    for (std::size_t i = 0; i < floors_.size(); ++i)
        for (const auto& f : floors_[i])
            if (f == folder) return static_cast<int>(i);
    return -1;
}

std::vector<LayerCheck::Finding> LayerCheck::Check(const fs::path& root) const {
    std::vector<Finding> findings;
    const auto includes = ReadIncludes(root);
    std::set<std::string> unknown;
    std::map<std::pair<std::string, std::string>, std::vector<const Include*>> edges;
    for (const auto& inc : includes) {
        // insert().second is true only the first time, so an unplaced folder is reported once, at
        // its first include, however many it has.
        if (FloorOf(inc.folder) < 0 && unknown.insert(inc.folder).second)
            findings.push_back({Kind::UnknownFolder, inc.file, inc.line, inc.text,
                                (inc.folder.empty() ? std::string("the top folder") : "folder " + inc.folder) +
                                    " has no floor; place it in the floor table"});
        if (inc.outside) {
            for (const auto& s : Services())
                if (std::regex_search(inc.target, s.header) && inc.folder != s.owner)
                    findings.push_back({Kind::OutsideService, inc.file, inc.line, inc.text,
                                        "an outside service header; only " + std::string(s.owner) + " includes it"});
            continue;
        }
        // Includes within one folder are no edge here; their order is CheckOrder's matter.
        if (inc.target == inc.folder) continue;
        if (IsBackend(inc.target) && !IsBackend(inc.folder) && !StartsWith(inc.folder, "app") &&
            !StartsWith(inc.folder + "/", "platform/backend/"))
            findings.push_back({Kind::Backend, inc.file, inc.line, inc.text, "a backend; only the backends and app/ include one"});
        // The pointers lead into includes, which must stay unchanged until the edges have been
        // reported.
        edges[{inc.folder, inc.target}].push_back(&inc);
    }
    for (const auto& [edge, lines] : edges) {
        const auto& [from, to] = edge;
        const int fromFloor = FloorOf(from), toFloor = FloorOf(to);
        // The opposite edge can be looked up only now that all edges are gathered. Both directions
        // are visited, so the lines of both folders are reported, as a cycle and not also as
        // upward. A longer loop of placed folders still shows, since its floors cannot fall at
        // every step.
        const auto back = edges.find({to, from});
        if (back != edges.end()) {
            for (const auto* inc : lines)
                findings.push_back({Kind::Cycle, inc->file, inc->line, inc->text, from + " and " + to + " include each other"});
            continue;
        }
        // The same floor counts as upward too: from floor 2 only 0 and 1 may be included. An
        // unplaced target has floor -1 and passes here.
        if (fromFloor >= 0 && toFloor >= fromFloor)
            for (const auto* inc : lines)
                findings.push_back({Kind::Upward, inc->file, inc->line, inc->text,
                                    from + " (floor " + std::to_string(fromFloor) + ") includes " + to + " (floor " +
                                        std::to_string(toFloor) + "), not below it"});
    }
    return findings;
}

std::vector<LayerCheck::Finding> LayerCheck::CheckOrder(const fs::path& root, const std::string& folder,
                                                        const std::vector<std::string>& order) {
    // The rank is the place in the order, counted from 0, or -1 for a stem that is not listed.
    auto rank = [&](const std::string& stem) {
        const auto it = std::find(order.begin(), order.end(), stem);
        return it == order.end() ? -1 : static_cast<int>(it - order.begin());
    };
    std::vector<Finding> findings;
    std::set<std::string> unknown;
    for (const auto& inc : ReadIncludes(root)) {
        if (inc.outside || inc.folder != folder || inc.target != folder) continue;
        const std::string from = fs::path(inc.file).stem().string();
        const std::string to = fs::path(inc.header).stem().string();
        // A header and its source share a stem and so a rank; a source including its own header is
        // no breach.
        if (from == to) continue;
        bool placed = true;
        for (const auto& stem : {from, to})
            if (rank(stem) < 0) {
                // Without both ranks there is nothing to compare, so the order check below is
                // skipped for this include, even if the stem was reported before.
                placed = false;
                if (unknown.insert(stem).second)
                    findings.push_back({Kind::UnknownFile, inc.file, inc.line, inc.text,
                                        folder + "/" + stem + " has no place in the folder's order; place it there"});
            }
        // With the order A, B, file B may include A (0 < 1), while A including B is reported (1 >=
        // 0).
        if (placed && rank(to) >= rank(from))
            findings.push_back(
                {Kind::Upward, inc.file, inc.line, inc.text,
                 from + " (" + std::to_string(rank(from)) + ") includes " + to + " (" + std::to_string(rank(to)) + "), not below it"});
    }
    return findings;
}

// One line per finding, or an empty string for none. The prefix goes straight before the path, so
// a folder given there needs its own trailing slash.
std::string LayerCheck::Describe(const std::vector<Finding>& findings, const std::string& prefix) {
    std::string out;
    for (const auto& f : findings) out += prefix + f.file + ":" + std::to_string(f.line) + ": " + f.text + "    (" + f.why + ")\n";
    return out;
}

}  // namespace vaults
