/*
 * Edits the score history and converts it between lists of numeric strings and its stored record.
 * Reading accepts a record only when its class and member names match and Margin can read each
 * entry, so what comes back from Deserialize consists of pairs of 16-bit numbers.
 */
#include "scores/ScoreData.h"

#include <charconv>
#include <cstdint>

#include "platform/storage/RecordSerializer.h"

namespace vaults {

namespace {
constexpr const char* kClass = "ScoreData";
constexpr const char* kMember = "Scores";

// The whole text must be one number from -32768 to 32767: "12x", " 7" and "40000" all give
// nothing.
std::optional<std::int16_t> ParseInt16(const std::string& text) {
    std::int16_t value = 0;
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, value);
    if (ec != std::errc() || ptr != end || text.empty()) return std::nullopt;
    return value;
}
}  // namespace

void ScoreData::InsertAt(int index, Entry newScore) {
    // An index equal to the size is allowed here and appends; RemoveAt needs an existing entry.
    if (index < 0 || index > static_cast<int>(Scores.size())) return;
    Scores.insert(Scores.begin() + index, std::move(newScore));
}

void ScoreData::RemoveAt(int index) {
    if (index < 0 || index >= static_cast<int>(Scores.size())) return;
    Scores.erase(Scores.begin() + index);
}

std::optional<int> ScoreData::Margin(const Entry& entry) {
    if (entry.size() != 2) return std::nullopt;
    auto p = ParseInt16(entry[0]);
    auto d = ParseInt16(entry[1]);
    if (!p || !d) return std::nullopt;
    // The subtraction is done in int, so even 32767 minus -32768 gives 65535 without overflow.
    return *p - *d;
}

ScoreData ScoreData::FirstRun() { return ScoreData(std::vector<Entry>(5, Entry{"0", "0"})); }

std::string ScoreData::Serialize() const { return RecordSerializer::Write(kClass, kMember, Scores); }

std::optional<ScoreData> ScoreData::Deserialize(std::string_view bytes) {
    auto record = RecordSerializer::Read(bytes);
    if (!record || record->className != kClass || record->memberName != kMember) return std::nullopt;
    for (const auto& entry : record->lists)
        if (!Margin(entry)) return std::nullopt;
    return ScoreData(std::move(record->lists));
}

}  // namespace vaults
