#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Component.h"

namespace vaults {

class Image;
class Label;
struct Sprite;

// The match screen's header: both sides' names and avatars, and their wins, which follow the record.
class UpdateStats : public ComponentBase<UpdateStats> {
public:
    Label* p_name = nullptr;
    Label* d_name = nullptr;
    Label* p_win = nullptr;
    Label* d_win = nullptr;
    Image* p_avatar = nullptr;
    Image* d_avatar = nullptr;
    std::vector<const Sprite*> p_av_sprites;  // ten, by avatar index
    std::vector<const Sprite*> d_av_sprites;  // five, in the order of the dealer names

    void Start() override;
    void Update() override;

    static std::string GetNameFormat(std::string_view s);

private:
    void SetWins();
    void SetPicture(Image* image, const std::vector<const Sprite*>& sprites, int index, const char* what);
};

}  // namespace vaults
