#pragma once
#include <string>
#include <string_view>

namespace vaults {

// How the profile, the menu header and the top bar write the record's amounts and names.
class ProfileText {
public:
    // 1250 -> "1.2K", 2500000 -> "2.5M": one decimal, halves to the even neighbour.
    static std::string ConvertToReadable(int n);
    // The name with its first letter in upper case; empty unless it starts with a letter.
    static std::string NameFormat(std::string_view name);
};

}  // namespace vaults
