#pragma once
#include <vector>

#include "platform/core/Component.h"

namespace vaults {

class Image;
class Label;

// The settings window's deck choice: a tap shows the other deck on the sample faces at once; the
// choice is stored with the volumes when the player saves.
class FourColourOption : public ComponentBase<FourColourOption> {
public:
    Label* stateText = nullptr;    // "ON" or "OFF"
    std::vector<Image*> samples;   // small faces drawn from the chosen deck
    std::vector<int> sampleCards;  // the card index each sample shows

    void Awake() override;

    void Toggle();
    // Writes the shown choice to the record; the caller's transaction makes it one event with the rest.
    void Store() const;

private:
    void Show();

    bool shown_ = false;
};

}  // namespace vaults
