/*
 * Turns one class name and one member's lists of strings into JSON text and back. Read checks the
 * shape level by level and gives up at the first mismatch, so a caller gets a whole Record or
 * nothing.
 */
#include "platform/storage/RecordSerializer.h"

#include <nlohmann/json.hpp>

namespace vaults {

using nlohmann::json;

std::string RecordSerializer::Write(const std::string& className, const std::string& memberName,
                                    const std::vector<std::vector<std::string>>& lists) {
    // The doubled braces round memberName make a one-entry object; with a single pair it would
    // become a two-element array, which Read refuses.
    json doc = {{"class", className}, {"members", {{memberName, lists}}}};
    // Replace invalid UTF-8 rather than throw: a save must never take the game down.
    return doc.dump(-1, ' ', false, json::error_handler_t::replace);
}

std::optional<RecordSerializer::Record> RecordSerializer::Read(std::string_view bytes) {
    try {
        // With exceptions off, bad JSON comes back as a discarded value, which is not an object,
        // so the next check covers it too.
        const json doc = json::parse(bytes, nullptr, /*allow_exceptions=*/false);
        if (!doc.is_object()) return std::nullopt;

        const auto cls = doc.find("class");
        const auto members = doc.find("members");
        if (cls == doc.end() || !cls->is_string() || cls->get_ref<const std::string&>().empty()) return std::nullopt;
        if (members == doc.end() || !members->is_object() || members->size() != 1) return std::nullopt;

        const auto member = members->begin();
        if (member.key().empty() || !member.value().is_array()) return std::nullopt;

        Record record{cls->get<std::string>(), member.key(), {}};
        record.lists.reserve(member.value().size());
        for (const json& list : member.value()) {
            if (!list.is_array()) return std::nullopt;
            auto& out = record.lists.emplace_back();
            out.reserve(list.size());
            for (const json& item : list) {
                // One bare number, say 0 instead of "0", rejects the whole record.
                if (!item.is_string()) return std::nullopt;
                out.push_back(item.get<std::string>());
            }
        }
        return record;
    } catch (...) {
        // Out of memory on a huge file, or anything else: treat it as unreadable.
        return std::nullopt;
    }
}

}  // namespace vaults
