/*
 * Returns the sprite's name by reference, falling back to a static empty string that outlives the
 * call.
 */
#include "platform/ui/Image.h"

namespace vaults {

const std::string& Image::spriteName() const {
    static const std::string none;
    return sprite ? sprite->name : none;
}

}  // namespace vaults
