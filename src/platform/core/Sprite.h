#pragma once
#include <string>

namespace vaults {

// An image loaded by resource path. Its name is the file name without extension.
struct Sprite {
    std::string name;
    std::string path;  // file on disk; empty for a sprite that exists only by name (headless)
    int width = 0;
    int height = 0;
};

}  // namespace vaults
