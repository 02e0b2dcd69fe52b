#include "profile/ProfileText.h"

#include <charconv>
#include <cmath>

#include "platform/core/UnicodeText.h"

namespace vaults {

namespace {

// Shortest decimal form with a point, no exponent and no trailing zeros.
std::string NumberText(double v) {
    char buf[64];
    const auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed);
    return std::string(buf, r.ptr);
}

// One decimal place; nearbyint rounds halves to even in the default rounding mode.
double RoundOneDecimal(double v) { return std::nearbyint(v * 10) / 10; }

std::string Scaled(double x, double unit, const char* suffix) {
    std::string out = NumberText(RoundOneDecimal(x / unit));
    out += suffix;
    return out;
}

}  // namespace

std::string ProfileText::ConvertToReadable(int n) {
    const double x = n;
    if (x >= 1e3 && x < 1e6) return Scaled(x, 1e3, "K");
    if (x >= 1e6 && x < 1e9) return Scaled(x, 1e6, "M");
    if (x >= 1e9 && x < 1e12) return Scaled(x, 1e9, "B");
    return NumberText(x);
}

std::string ProfileText::NameFormat(std::string_view name) {
    if (name.empty()) return {};
    // Only the first character is looked at: a name of megabytes costs one copy, no decoding.
    std::size_t rest = 0;
    const char32_t first = UnicodeText::DecodeAt(name, rest);
    if (!UnicodeText::IsLetter(first)) return {};
    std::string out;
    out.reserve(name.size() + 4);
    UnicodeText::Append(out, UnicodeText::ToUpper(first));
    out.append(name.substr(rest));  // the rest keeps its bytes as typed
    return out;
}

}  // namespace vaults
