#pragma once
#include <string>

namespace vaults {

// The message the game publishes: the announcement sets only `test`, the high score the other
// three. Members left unset are written as empty texts.
class MyClass {
public:
    std::string username;
    std::string score;
    std::string avatar;
    std::string test;

    // One compact JSON object with the four members in this order, each a string.
    std::string ToJson() const;
};

}  // namespace vaults
