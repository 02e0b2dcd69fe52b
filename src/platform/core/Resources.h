#pragma once
#include <initializer_list>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/AudioClip.h"
#include "platform/core/Sprite.h"

namespace vaults {

class Console;

// Images and sounds by resource path ("Sprites/Deck", "Audio/click"), read from the assets
// folder. Loaded entries stay for the whole run, so references to them never dangle.
class Resources {
public:
    explicit Resources(Console& console) : console_(console) {}

    void SetRoot(std::string dir) { root_ = std::move(dir); }
    const std::string& root() const { return root_; }

    // Every image of a folder, in natural order: "card_2" before "card_10".
    const std::vector<const Sprite*>& LoadAll(const std::string& folder);
    // One image; a missing file gives a sprite known only by name, with a warning.
    const Sprite* Load(const std::string& path);
    const AudioClip* LoadClip(const std::string& path);

    // Declares a folder of images that exist only by name (tests, headless runs without art).
    void DefineSprites(const std::string& folder, const std::vector<std::string>& names, int width, int height);

    static bool NaturalLess(std::string_view a, std::string_view b);

private:
    Console& console_;
    std::string root_;
    std::vector<std::unique_ptr<Sprite>> sprites_;
    std::vector<std::unique_ptr<AudioClip>> clips_;
    std::map<std::string, std::vector<const Sprite*>, std::less<>> folders_;
    std::map<std::string, const Sprite*, std::less<>> single_;
    std::map<std::string, const AudioClip*, std::less<>> clipIndex_;

    // One resource by path, cached: the first of `extensions` on disk, measured by `found`; a
    // missing one is warned about as `kind` and set up by `missing`.
    template <class Item, class Found, class Missing>
    const Item* LoadOne(const std::string& path, std::initializer_list<const char*> extensions, const char* kind,
                        std::vector<std::unique_ptr<Item>>& store, std::map<std::string, const Item*, std::less<>>& index, Found found,
                        Missing missing);
};

}  // namespace vaults
