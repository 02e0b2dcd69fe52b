#pragma once
#include <string>
#include <vector>

#include "platform/core/Component.h"

namespace vaults {

class Image;
class Label;

// The reward message popup: shows the ladder's current message each time it opens.
class RewardMsg : public ComponentBase<RewardMsg> {
public:
    Label* headText = nullptr;
    Label* ammText = nullptr;
    Label* topText = nullptr;
    std::vector<Image*> images;  // one icon per kind: 0 cash, 1 gold, 2 error

    // The popup opens by switching its object on.
    void OnEnable() override;

    void SetAll();
    static std::string ConvertToReadable(const std::string& number);
    void PlayClick();
};

}  // namespace vaults
