/*
 * Keeps the deck choice in shown_, apart from the record: Toggle only flips and redraws it, and
 * until Store runs the next Awake brings the old choice back.
 */
#include "profile/FourColourOption.h"

#include "platform/core/Engine.h"
#include "platform/ui/Image.h"
#include "platform/ui/Label.h"
#include "profile/CardFaces.h"
#include "profile/record/PlayerPrefsManager.h"

namespace vaults {

void FourColourOption::Awake() {
    shown_ = PlayerPrefsManager::GetFourColourDeck();
    Show();
}

void FourColourOption::Toggle() {
    shown_ = !shown_;
    Show();
}

void FourColourOption::Store() const { PlayerPrefsManager::SetFourColourDeck(shown_); }

void FourColourOption::Show() {
    if (stateText) stateText->text = shown_ ? "ON" : "OFF";
    Resources& res = engine().resources();
    // The shorter list sets the end, so a sample without a card index keeps its sprite.
    for (std::size_t i = 0; i < samples.size() && i < sampleCards.size(); ++i)
        if (samples[i]) samples[i]->sprite = res.Load(CardFaces::Face(shown_, sampleCards[i]));
}

}  // namespace vaults
