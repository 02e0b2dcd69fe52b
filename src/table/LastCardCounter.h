#pragma once
#include <string>

#include "platform/core/Component.h"

namespace vaults {

class Game;
class Label;

// Says in words how deep each vault's top run is, and the run below it.
class LastCardCounter : public ComponentBase<LastCardCounter> {
public:
    Label* ptc_count = nullptr;
    Label* dtc_count = nullptr;
    Label* secTopPC = nullptr;
    Label* secTopDC = nullptr;
    Game* game = nullptr;

    void Awake() override;
    void Update() override;
    static std::string ToString(int c);
};

}  // namespace vaults
