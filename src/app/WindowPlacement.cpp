/*
 * Stores the window's size, place and full-screen flag as one small JSON object and reads it back
 * part by part, so that one bad value does not cost the others. Read loads the text and hands it
 * to Parse, while Write saves what Serialize gives. Whatever cannot be used is left unset, for the
 * caller to fill with its own default.
 */
#include "app/WindowPlacement.h"

#include <nlohmann/json.hpp>

#include "platform/core/Console.h"
#include "platform/storage/TextFile.h"

namespace vaults {

namespace {

std::optional<int> Int(const nlohmann::json& doc, const char* key, int lo, int hi) {
    const auto it = doc.find(key);
    if (it == doc.end() || !it->is_number_integer()) return std::nullopt;
    // Read as long long so that the range is checked before narrowing: 5000000000 is refused, not
    // cut down to an int.
    const auto v = it->get<long long>();
    if (v < lo || v > hi) return std::nullopt;
    return static_cast<int>(v);
}

}  // namespace

WindowPlacement WindowPlacement::Read(const std::string& dataFolder, Console& console) {
    const std::string path = dataFolder + "/" + kFileName;
    // No file is the normal state before the first exit, so it brings no warning.
    if (!TextFile::Exists(path)) return {};
    const auto text = TextFile::ReadAll(path, &console);
    if (!text) {
        console.Warning("The window's last place '" + path + "' cannot be read; the window opens at its first size");
        return {};
    }
    return Parse(*text, console);
}

WindowPlacement WindowPlacement::Parse(const std::string& text, Console& console) {
    WindowPlacement p;
    // The false turns exceptions off: broken text yields a discarded value, which is no object and
    // so fails the same test as a valid array would.
    const nlohmann::json doc = nlohmann::json::parse(text, nullptr, false);
    if (!doc.is_object()) {
        console.Warning(std::string(kFileName) + " is damaged; the window opens at its first size");
        return p;
    }
    const bool anySize = doc.contains("width") || doc.contains("height");
    // Width and height count only as a pair; 800 by 0 drops both with a single warning.
    const auto w = Int(doc, "width", 1, kMaxSide), h = Int(doc, "height", 1, kMaxSide);
    if (w && h)
        p.size = Size{*w, *h};
    else if (anySize)
        console.Warning(std::string(kFileName) + ": the size is damaged and not used");
    const bool anyPlace = doc.contains("x") || doc.contains("y");
    // Negative places are valid, as a display can lie left of or above the main one.
    const auto x = Int(doc, "x", -kMaxSide * 4, kMaxSide * 4), y = Int(doc, "y", -kMaxSide * 4, kMaxSide * 4);
    if (x && y)
        p.position = Point{*x, *y};
    else if (anyPlace)
        console.Warning(std::string(kFileName) + ": the place is damaged and not used");
    if (const auto it = doc.find("fullscreen"); it != doc.end()) {
        if (it->is_boolean())
            p.fullscreen = it->get<bool>();
        else
            console.Warning(std::string(kFileName) + ": the full-screen setting is damaged and not used");
    }
    return p;
}

std::string WindowPlacement::Serialize() const {
    nlohmann::json doc = nlohmann::json::object();
    // Unset parts are left out, and Parse takes a missing key without a warning.
    if (size) {
        doc["width"] = size->width;
        doc["height"] = size->height;
    }
    if (position) {
        doc["x"] = position->x;
        doc["y"] = position->y;
    }
    if (fullscreen) doc["fullscreen"] = *fullscreen;
    return doc.dump() + "\n";
}

bool WindowPlacement::Write(const std::string& dataFolder, Console& console) const {
    return TextFile::ReplaceNow(dataFolder + "/" + kFileName, Serialize(), console);
}

}  // namespace vaults
