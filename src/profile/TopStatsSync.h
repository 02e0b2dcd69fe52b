#pragma once
#include <string>

#include "platform/core/Component.h"

namespace vaults {

class Label;

// A bar with the cash and gold balances, refreshed every frame.
class TopStatsSync : public ComponentBase<TopStatsSync> {
public:
    Label* coins = nullptr;  // cash
    Label* gems = nullptr;   // gold

    void Update() override;
    static std::string ConvertToReadable(int n);
};

}  // namespace vaults
