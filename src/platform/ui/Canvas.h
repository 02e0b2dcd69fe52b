#pragma once
#include "platform/core/Component.h"

namespace vaults {

// Marks the root of a scene's interface; everything under it is drawn in hierarchy order.
class Canvas : public ComponentBase<Canvas> {};

}  // namespace vaults
