#pragma once
#include <optional>
#include <string>
#include <vector>

namespace vaults {

// The score history as stored: entries of [player's points, dealer's points], best margin first.
class ScoreData {
public:
    using Entry = std::vector<std::string>;

    ScoreData() = default;
    explicit ScoreData(std::vector<Entry> scores) : Scores(std::move(scores)) {}

    void InsertAt(int index, Entry newScore);
    void RemoveAt(int index);

    // Player's points minus dealer's points, each read as a 16-bit number.
    static std::optional<int> Margin(const Entry& entry);
    static ScoreData FirstRun();

    // The object-graph encoding of the record, and back; nothing when the bytes are not a ScoreData.
    std::string Serialize() const;
    static std::optional<ScoreData> Deserialize(std::string_view bytes);

    std::vector<Entry> Scores;
};

}  // namespace vaults
