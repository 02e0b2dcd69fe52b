/*
 * Fills the match header from the player record. Names and pictures are read once, in Start, so a
 * later change to them does not show, while the win counts are read again on every update. Widgets
 * left null are skipped.
 */
#include "profile/UpdateStats.h"

#include "platform/core/Engine.h"
#include "platform/ui/Image.h"
#include "platform/ui/Label.h"
#include "profile/record/PlayerPrefsManager.h"
#include "profile/ProfileText.h"

namespace vaults {

using P = PlayerPrefsManager;

namespace {

std::string WonOf(int won, int played) {
    std::string out = "Won ";
    out += std::to_string(won);
    out += " of ";
    out += std::to_string(played);
    return out;
}

}  // namespace

void UpdateStats::Start() {
    SetPicture(p_avatar, p_av_sprites, P::GetAvatar(), "avatar_index");
    SetPicture(d_avatar, d_av_sprites, P::GetDealerAvatar(), "dealer_avatar");
    if (p_name) p_name->text = GetNameFormat(P::GetName());
    if (d_name) d_name->text = GetNameFormat(P::GetDealerName());
    SetWins();
}

void UpdateStats::Update() { SetWins(); }

// With 12 played, 7 won and 5 lost, the player's label reads "Won 7 of 12" and the dealer's "Won 5
// of 12".
void UpdateStats::SetWins() {
    const int played = P::GetGamesPlayed();
    if (p_win) p_win->text = WonOf(P::GetGamesWon(), played);
    if (d_win) d_win->text = WonOf(P::GetGamesLost(), played);  // the dealer's wins are the player's losses
}

void UpdateStats::SetPicture(Image* image, const std::vector<const Sprite*>& sprites, int index, const char* what) {
    if (!image) return;
    // The record stores indexes unchecked, so the range is tested here before the cast; with five
    // sprites, both -1 and 5 end in the warning below.
    if (index >= 0 && index < static_cast<int>(sprites.size())) {
        image->sprite = sprites[static_cast<std::size_t>(index)];
        return;
    }
    std::string line = "Match header: ";
    line += what;
    line += ' ';
    line += std::to_string(index);
    line += " has no picture; the scene's picture stays";
    console().Warning(line);
}

std::string UpdateStats::GetNameFormat(std::string_view s) { return ProfileText::NameFormat(s); }

}  // namespace vaults
