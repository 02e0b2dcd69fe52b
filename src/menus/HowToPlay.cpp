#include "menus/HowToPlay.h"

#include <algorithm>
#include <string>

#include "platform/core/SceneObject.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Label.h"

namespace vaults {

namespace {

// A button with nowhere to go is faded and takes no taps.
void SetLive(Button* b, bool live) {
    if (!b) return;
    b->interactable = live;
    if (Image* img = b->image()) img->color.a = live ? 1.0f : 0.35f;
}

}  // namespace

void HowToPlay::Next() { ShowPage(page_ + 1); }

void HowToPlay::Previous() { ShowPage(page_ - 1); }

void HowToPlay::ShowPage(int index) {
    if (pages.empty()) return;
    // The ends hold: a press past the last page keeps it.
    page_ = std::clamp(index, 0, static_cast<int>(pages.size()) - 1);
    for (std::size_t i = 0; i < pages.size(); ++i)
        if (pages[i]) pages[i]->SetActive(static_cast<int>(i) == page_);
    if (pageIndicator) pageIndicator->text = std::to_string(page_ + 1) + " / " + std::to_string(pages.size());
    SetLive(prevBtn, page_ > 0);
    SetLive(nextBtn, page_ + 1 < static_cast<int>(pages.size()));
}

}  // namespace vaults
