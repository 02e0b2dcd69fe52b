#pragma once
#include "platform/core/Component.h"

namespace vaults {

// On the splash: a match the game was killed in leads straight back to its table instead of the
// main menu; a save that cannot be read is set aside and its stake returned.
class MatchResume : public ComponentBase<MatchResume> {
public:
    void Start() override;

    static constexpr const char* kMatchScene = "02 Match";
};

}  // namespace vaults
