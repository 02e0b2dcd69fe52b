#pragma once
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vaults {

// A message body decoded from JSON the way the game reads it: objects as key-value maps, arrays
// of strings as arrays of strings. Other arrays keep their items; numbers and booleans keep
// their JSON text. Text that is not JSON, or nested deeper than kMaxDepth, decodes to None.
class MessagePayload {
public:
    enum class Kind { None, String, Number, Boolean, StringArray, Array, Map };
    static constexpr int kMaxDepth = 32;

    static MessagePayload Decode(std::string_view text);

    Kind kind() const { return kind_; }
    bool IsMap() const { return kind_ == Kind::Map; }
    bool IsStringArray() const { return kind_ == Kind::StringArray; }

    // String: the text; Number and Boolean: their JSON text.
    const std::string& text() const { return text_; }
    const std::vector<std::string>& strings() const { return strings_; }
    const std::vector<MessagePayload>& items() const { return items_; }
    const std::vector<std::pair<std::string, MessagePayload>>& members() const { return members_; }
    // A member of a map; nullptr when absent or when this is not a map.
    const MessagePayload* Find(std::string_view key) const;

private:
    template <class Json>
    static MessagePayload FromJson(const Json& j);

    Kind kind_ = Kind::None;
    std::string text_;
    std::vector<std::string> strings_;
    std::vector<MessagePayload> items_;
    std::vector<std::pair<std::string, MessagePayload>> members_;
};

}  // namespace vaults
