#pragma once
#include <optional>
#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/ui/Color.h"

namespace vaults {

class Image;
class Label;
struct Sprite;

// The scoreboard window: ten ranks of the online ranking from "/global.dat", each with a
// comment title drawn anew every time the menu loads, and how long ago the ranking came.
class GlobalScorboard : public ComponentBase<GlobalScorboard> {
public:
    std::vector<Image*> avatars;         // 10, best rank first
    std::vector<Label*> username;        // 10
    std::vector<Label*> comments;        // 10
    std::vector<Label*> scores;          // 10
    std::vector<const Sprite*> sprites;  // avatar pictures by avatar index
    Label* lastUpdateText = nullptr;

    static constexpr Color kWarningRed = Color::FromBytes(231, 60, 75, 255);
    static constexpr Color kConfirmGreen = Color::FromBytes(125, 203, 127, 255);
    static constexpr const char* kNoConnection = "No internet connection available";
    static constexpr int kTitlesPerRank = 5;

    void Start() override;

    void PopulateGrid();
    // The lines of "/global.dat"; nothing when there is no such file.
    std::optional<std::vector<std::string>> LoadLogFile();
    std::vector<std::string> LoadList(int identifier) const;
    std::string GetRandomComment(int identifier);
    int GetRandomNumber();
    // The update line's text; also colours lastUpdateText.
    std::string ParseDate(const std::string& dateStr);
    void UpdateLastUpdate(const std::string& str);
    void PlayClick();

private:
    void ShowRank(std::size_t row, const Sprite* avatar, const std::string& name, const std::string& score);
};

}  // namespace vaults
