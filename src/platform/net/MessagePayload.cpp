/*
 * Decodes a JSON text into a tree of tagged values that owns its data. Decode scans the bracket
 * depth of the raw text before parsing it, then FromJson copies the parsed document recursively. A
 * text that fails either step gives the default None payload, and so does a JSON null.
 */
#include "platform/net/MessagePayload.h"

#include <nlohmann/json.hpp>

namespace vaults {

namespace {

// Counts bracket depth outside strings, so a hostile body cannot make decoding recurse deeply.
bool WithinDepth(std::string_view text, int maxDepth) {
    int depth = 0;
    bool inString = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (inString) {
            // The character after a backslash is skipped, so an escaped quote does not end the
            // string.
            if (c == '\\')
                ++i;
            else if (c == '"')
                inString = false;
            continue;
        }
        if (c == '"')
            inString = true;
        else if (c == '[' || c == '{') {
            if (++depth > maxDepth) return false;
        } else if (c == ']' || c == '}')
            --depth;
    }
    return true;
}

}  // namespace

template <class Json>
MessagePayload MessagePayload::FromJson(const Json& j) {
    MessagePayload p;
    if (j.is_string()) {
        p.kind_ = Kind::String;
        p.text_ = j.template get<std::string>();
    } else if (j.is_number()) {
        p.kind_ = Kind::Number;
        p.text_ = j.dump();
    } else if (j.is_boolean()) {
        p.kind_ = Kind::Boolean;
        p.text_ = j.dump();
    } else if (j.is_array()) {
        bool allStrings = true;
        // An empty array has no item to contradict this, so [] becomes a StringArray, while ["a",
        // 1] becomes an Array.
        for (const auto& item : j) allStrings = allStrings && item.is_string();
        if (allStrings) {
            p.kind_ = Kind::StringArray;
            for (const auto& item : j) p.strings_.push_back(item.template get<std::string>());
        } else {
            p.kind_ = Kind::Array;
            for (const auto& item : j) p.items_.push_back(FromJson(item));
        }
    } else if (j.is_object()) {
        p.kind_ = Kind::Map;
        for (auto it = j.begin(); it != j.end(); ++it) p.members_.emplace_back(it.key(), FromJson(it.value()));
    }
    return p;
}

MessagePayload MessagePayload::Decode(std::string_view text) {
    if (!WithinDepth(text, kMaxDepth)) return {};
    // The false argument turns a parse error into a discarded value instead of an exception.
    const auto j = nlohmann::ordered_json::parse(text, nullptr, false);
    if (j.is_discarded()) return {};
    return FromJson(j);
}

// Members are compared in turn; the result points into members_, so it must not outlive this
// payload.
const MessagePayload* MessagePayload::Find(std::string_view key) const {
    for (const auto& [k, v] : members_)
        if (k == key) return &v;
    return nullptr;
}

}  // namespace vaults
