#pragma once
#include <cstddef>
#include <string>
#include <string_view>

namespace vaults {

// Text from outside (a message, a name, a server's error) made fit for one log line: control
// characters (C0, DEL, C1), bidirectional controls, line separators and the byte-order mark are
// written as \u{...}, bytes that are no UTF-8 as \x.., a backslash as \\; long texts are cut.
// A terminal showing the log can then be neither reset nor reordered by what it shows.
class LogText {
public:
    static constexpr std::size_t kDefaultMax = 300;  // bytes of the input

    static std::string Escape(std::string_view text, std::size_t maxBytes = kDefaultMax);
    // The characters Escape writes as \u{...}.
    static bool IsControl(char32_t c);
};

}  // namespace vaults
