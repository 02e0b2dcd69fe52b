#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace vaults {

// The few character classes the name rules and the name display need, for every script.
class UnicodeText {
public:
    // Stands for a byte that does not start a well-formed UTF-8 character.
    static constexpr char32_t kInvalid = 0x110000;

    // The first `limit` characters at most: a rule that looks at a few characters of a name
    // need not decode megabytes of it.
    static std::vector<char32_t> Decode(std::string_view utf8, std::size_t limit = std::string_view::npos);
    // The character at byte `at`, which moves past it; kInvalid (one byte) for a malformed one.
    static char32_t DecodeAt(std::string_view utf8, std::size_t& at);
    static void Append(std::string& utf8, char32_t c);
    // Length as the phone's text fields count it: characters past U+FFFF count twice.
    static std::size_t Utf16Length(const std::vector<char32_t>& text);

    static bool IsLetter(char32_t c);
    static bool IsPunctuation(char32_t c);
    // Space, line and paragraph separators, and tab, line feed, vertical tab, form feed,
    // carriage return and next line.
    static bool IsWhiteSpace(char32_t c);
    // The simple upper-case mapping; characters without one come back unchanged.
    static char32_t ToUpper(char32_t c);
};

}  // namespace vaults
