#pragma once
#include "platform/core/Component.h"

namespace vaults {

// On a dim panel: hides it when the scene starts, so the menu starts undimmed. Leave the panel
// active in the scene; the window manager shows it again.
class AlphaPanel : public ComponentBase<AlphaPanel> {
public:
    void Start() override;
};

}  // namespace vaults
