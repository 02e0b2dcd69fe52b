/*
 * Turns outside text into something that fits on one log line. Escape cuts the input to a byte
 * limit, walks it with a strict UTF-8 decoder and picks a form for each character: a doubled
 * backslash, an escaped code point or its own bytes. A byte the decoder rejects is written in hex
 * and the walk resumes one byte later, so the loop moves on even through binary input.
 */
#include "platform/net/LogText.h"

#include <cstdio>

namespace vaults {

namespace {

// The character at text[i] and its length in bytes; length 0 for a byte that starts none.
std::pair<char32_t, std::size_t> DecodeAt(std::string_view text, std::size_t i) {
    const auto b = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
    const unsigned char lead = b(i);
    if (lead < 0x80) return {lead, 1};
    std::size_t n = 0;
    char32_t c = 0;
    if ((lead & 0xE0) == 0xC0) {
        n = 2;
        c = lead & 0x1F;
    } else if ((lead & 0xF0) == 0xE0) {
        n = 3;
        c = lead & 0x0F;
    } else if ((lead & 0xF8) == 0xF0) {
        n = 4;
        c = lead & 0x07;
    } else {
        return {0, 0};
    }
    // A sequence that runs past the end counts as malformed, so a character split by Escape's byte
    // limit comes out as \x.. bytes.
    if (i + n > text.size()) return {0, 0};
    for (std::size_t k = 1; k < n; ++k) {
        if ((b(i + k) & 0xC0) != 0x80) return {0, 0};
        c = (c << 6) | (b(i + k) & 0x3F);
    }
    static constexpr char32_t kMinOf[] = {0, 0, 0x80, 0x800, 0x10000};
    // The bit patterns alone would admit overlong forms: C0 AF assembles to 0x2F, below the
    // two-byte minimum of 0x80, and is rejected here. Surrogates and values past 0x10FFFF are
    // rejected too.
    if (c < kMinOf[n] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return {0, 0};
    return {c, n};
}

}  // namespace

bool LogText::IsControl(char32_t c) {
    return c < 0x20 || (c >= 0x7F && c <= 0x9F) || (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069) || c == 0x2028 ||
           c == 0x2029 || c == 0xFEFF;
}

std::string LogText::Escape(std::string_view text, std::size_t maxBytes) {
    const std::string_view shown = text.substr(0, maxBytes);
    std::string out;
    out.reserve(shown.size());
    char buf[16];
    for (std::size_t i = 0; i < shown.size();) {
        const auto [c, n] = DecodeAt(shown, i);
        if (n == 0) {
            std::snprintf(buf, sizeof buf, "\\x%02x", static_cast<unsigned char>(shown[i]));
            out += buf;
            ++i;
            continue;
        }
        if (c == U'\\') {
            out += "\\\\";
        } else if (IsControl(c)) {
            std::snprintf(buf, sizeof buf, "\\u{%x}", static_cast<unsigned>(c));
            out += buf;
        } else {
            out.append(shown.substr(i, n));
        }
        i += n;
    }
    if (text.size() > shown.size()) out += "...";
    return out;
}

}  // namespace vaults
