#pragma once
#include <string>

namespace vaults {

// A sound loaded by resource path. The backend opens the file when the clip is first played.
struct AudioClip {
    std::string name;  // file name without extension
    std::string path;  // file on disk; empty for a clip that exists only by name (headless)
    float length = 0;  // seconds
};

}  // namespace vaults
