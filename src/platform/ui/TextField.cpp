/*
 * Decides which field gets the typing and edits its label's text directly. Typing looks it up
 * afresh on each call: the selected field first, then one with holdsTyping, the active scene
 * before the persistent one. Update compares that answer with this field and switches the caret
 * and the backend's text input to match.
 */
#include "platform/ui/TextField.h"

#include <string>

#include "platform/backend/Backend.h"
#include "platform/core/Engine.h"
#include "platform/ui/Label.h"

namespace vaults {

TextField* TextField::Typing(Engine& engine) {
    SceneObject* selected = engine.selectedObject();
    if (auto* field = selected ? selected->GetComponent<TextField>() : nullptr; field && field->isActiveAndEnabled()) return field;
    for (Scene* scene : {engine.activeScene(), &engine.persistentScene()})
        if (scene)
            for (TextField* field : scene->FindObjectsOfType<TextField>())
                if (field->holdsTyping && field->isActiveAndEnabled()) return field;
    return nullptr;
}

bool TextField::focused() const { return Typing(engine()) == this; }

void TextField::Update() { Show(focused()); }

// Ends the caret and the text input at once, without waiting for another Update.
void TextField::OnDisable() { Show(false); }

void TextField::Show(bool typing) {
    if (label) {
        label->caret = typing;
        if (!typing) label->composing.clear();
    }
    // Update comes here every frame, so the backend is told only when the state changes.
    if (typing == typing_) return;
    typing_ = typing;
    engine().backend().SetTextInput(typing);
}

void TextField::Compose(std::string_view utf8) {
    if (label) label->composing = std::string(utf8.substr(0, maxBytes));
}

void TextField::Insert(std::string_view utf8) {
    if (!label) return;
    for (char c : utf8)
        if (c == '\n' || c == '\r') return;  // one line only
    label->composing.clear();                // what was composed arrives as this text
    // Text that does not fit is refused whole, so no character is cut in two: at 63 of 64 bytes, a
    // two-byte letter is dropped.
    if (label->text.size() + utf8.size() > maxBytes) return;
    label->text += utf8;
}

// In UTF-8 the bytes after a character's first look like 10xxxxxx, which the mask finds. For "aé",
// three bytes, end steps from 2 back to 1 and "a" is left.
void TextField::Backspace() {
    if (!label || label->text.empty()) return;
    // Drop the whole last character, not just its last byte.
    std::size_t end = label->text.size() - 1;
    while (end > 0 && (static_cast<unsigned char>(label->text[end]) & 0xC0) == 0x80) --end;
    label->text.erase(end);
}

}  // namespace vaults
