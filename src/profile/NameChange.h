#pragma once
#include <string>
#include <string_view>

#include "platform/core/Component.h"
#include "platform/ui/Color.h"
#include "ranking/RankingRules.h"

namespace vaults {

class Image;
class Label;

// The name editor popup: saves a name that keeps the rules, or tells which rule it breaks.
class NameChange : public ComponentBase<NameChange> {
public:
    Label* text = nullptr;  // the name being typed
    Label* errorText = nullptr;
    Image* btnBorder = nullptr;  // the save button's border
    std::string error;           // the last rule message

    static constexpr std::size_t kMaxLength = RankingRules::kMaxNameLength;
    static constexpr Color kWarningRed = Color::FromBytes(231, 60, 75, 255);
    static constexpr const char* kTooLong = "length of name should not exceed 12";
    static constexpr const char* kSpace = "instead of space use underscore ( _ )";
    static constexpr const char* kSpecial = "no special characters are allowed except _";

    void OnSave();
    bool IsValid(std::string_view name);
    void PlayClick();
};

}  // namespace vaults
