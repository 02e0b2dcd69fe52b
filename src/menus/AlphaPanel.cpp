/*
 * Start switches off the whole object, not just one component.
 */
#include "menus/AlphaPanel.h"

#include "platform/core/SceneObject.h"

namespace vaults {

void AlphaPanel::Start() { gameObject().SetActive(false); }

}  // namespace vaults
