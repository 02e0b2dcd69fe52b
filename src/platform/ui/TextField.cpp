#include "platform/ui/TextField.h"

#include "platform/core/Engine.h"
#include "platform/ui/Label.h"

namespace vaults {

bool TextField::focused() const { return engine().selectedObject() == &gameObject(); }

void TextField::Insert(std::string_view utf8) {
    if (!label) return;
    for (char c : utf8)
        if (c == '\n' || c == '\r') return;  // one line only
    if (label->text.size() + utf8.size() > maxBytes) return;
    label->text += utf8;
}

void TextField::Backspace() {
    if (!label || label->text.empty()) return;
    // Drop the whole last character, not just its last byte.
    std::size_t end = label->text.size() - 1;
    while (end > 0 && (static_cast<unsigned char>(label->text[end]) & 0xC0) == 0x80) --end;
    label->text.erase(end);
}

}  // namespace vaults
