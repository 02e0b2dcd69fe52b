#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vaults {

// Saves a small record: a class name and one member holding lists of strings (the
// score history is class "ScoreData", member "Scores"). Stored as JSON:
//   {"class":"ScoreData","members":{"Scores":[["0","0"],...]}}
class RecordSerializer {
public:
    struct Record {
        std::string className;
        std::string memberName;
        std::vector<std::vector<std::string>> lists;
    };

    static std::string Write(const std::string& className, const std::string& memberName,
                             const std::vector<std::vector<std::string>>& lists);

    // nullopt for anything that is not exactly that shape; never throws.
    static std::optional<Record> Read(std::string_view bytes);
};

}  // namespace vaults
