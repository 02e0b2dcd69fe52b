/*
 * Builds the promotion's objects once and then poses them from the elapsed time alone. Create
 * makes the root and calls Build, which fills the object and label pointers; Present uses them
 * unchecked, so it needs a video that came from Create. Present carries no animation state from
 * one call to the next, so a new picture can start halfway through after a scene change. Time and
 * the end of the playback belong to LocalAdService: the Skip button calls it, and OnDestroy tells
 * it that the picture is gone.
 */
#include "platform/ads/AdVideo.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/ads/LocalAdService.h"
#include "platform/core/Engine.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Label.h"
#include "platform/ui/SceneKit.h"

namespace vaults {

namespace {

constexpr float kWidth = 1080, kHeight = 1920;
constexpr Color kGold = Color::FromBytes(255, 214, 92);

// 0..1 over [start, start + length], eased out.
float Phase(double elapsed, double start, double length) {
    // The clamp holds the result at 0 before the start and at 1 after the end. Halfway, t = 0.5
    // gives 1 - 0.25 = 0.75, so a movement starts fast and slows down.
    const float t = static_cast<float>(std::clamp((elapsed - start) / length, 0.0, 1.0));
    return 1 - (1 - t) * (1 - t);
}

// A picture keeps its sprite's shape unless told otherwise; a plain rectangle has none to keep.
Image& Picture(SceneKit& kit, SceneObject& parent, const std::string& name, Vec3 pos, float w, float h, const char* sprite,
               Color color = Color::White()) {
    Image& image = kit.ImageAt(name, &parent, pos, w, h, sprite ? kit.Art(sprite) : nullptr, color);
    image.preserveAspect = sprite != nullptr;
    return image;
}

TextStyle Bold(float size, Color color = Color::White()) { return {.size = size, .color = color, .bold = true}; }

}  // namespace

AdVideo& AdVideo::Create(Scene& scene, LocalAdService& service) {
    SceneObject& root = scene.CreateObject("AdOverlay");
    root.transform().SetPosition({kWidth / 2, kHeight / 2, 0});
    root.transform().SetSize(kWidth * 2, kHeight * 2);  // past any letterboxing
    root.AddComponent<Image>().color = Color::FromBytes(6, 28, 20);
    root.AddComponent<Button>();  // no handler: taps stop here
    AdVideo& video = root.AddComponent<AdVideo>();
    video.service_ = &service;
    video.Build();
    return video;
}

void AdVideo::Build() {
    SceneObject& root = gameObject();
    SceneKit kit(root.scene());
    Picture(kit, root, "AdBackdrop", {kWidth / 2, kHeight / 2, 0}, kWidth, kHeight, "Sprites/table_felt", Color{0.6f, 0.6f, 0.6f, 1});
    title_ = &kit.LabelAt("AdTitle", &root, {kWidth / 2, 420, 0}, 1000, 240, "VAULTS", Bold(190, kGold));
    const char* faces[] = {"Sprites/Deck/card_12", "Sprites/Deck/card_25", "Sprites/Deck/card_38", "Sprites/Deck/card_51"};
    // Parked at y = 2220, past the table's 1920 by more than half a card's height of 320, so the
    // cards are out of view until Present moves them.
    for (std::size_t i = 0; i < cards_.size(); ++i)
        cards_[i] = &Picture(kit, root, "AdCard" + std::to_string(i), {0, kHeight + 300, 0}, 220, 320, faces[i]).gameObject();
    tagline_ = &kit.LabelAt("AdTagline", &root, {kWidth / 2, 1340, 0}, 1000, 100, "Capture the board. Raid the vault.", Bold(50));
    offer_ = &kit.LabelAt("AdOffer", &root, {kWidth / 2 + 50, 1470, 0}, 800, 90, "Free rewards every day!", {.size = 52, .color = kGold});
    coin_ = &Picture(kit, root, "AdCoin", {190, 1470, 0}, 100, 100, "Sprites/Icons/coin").gameObject();
    Image& play = Picture(kit, root, "AdPlayNow", {kWidth / 2, 1660, 0}, 520, 150, "Sprites/UI/button");
    // Picture keeps a sprite's shape; here the art has to fill the whole 520 by 150 button
    // instead.
    play.preserveAspect = false;
    playNow_ = &play.gameObject();
    // A child of the button, so that Present shows and hides the two together through playNow_.
    kit.LabelAt("AdPlayNowText", playNow_, {kWidth / 2, 1660, 0}, 520, 150, "PLAY NOW", Bold(60));
    progress_ = &Picture(kit, root, "AdProgress", {0, kHeight - 10, 0}, 0, 14, nullptr, kGold);
    countdown_ = &kit.LabelAt("AdCountdown", &root, {kWidth - 80, 80, 0}, 120, 90, "", Bold(56));

    Image& mark = Picture(kit, root, "AdTestMark", {150, 80, 0}, 240, 80, nullptr, Color::FromBytes(231, 60, 75, 230));
    testMark_ = &mark.gameObject();
    kit.LabelAt("AdTestMarkText", testMark_, {150, 80, 0}, 240, 80, "Test ad", Bold(44));

    Image& skip = Picture(kit, root, "AdSkipButton", {kWidth - 170, 200, 0}, 260, 100, "Sprites/UI/button");
    skip.preserveAspect = false;
    skip_ = &skip.gameObject();
    AdVideo* self = this;
    skip_->AddComponent<Button>().AddListener([self] {
        // service_ is read at the tap, not when the listener is made, so after Detach a tap does
        // nothing.
        if (self->service_) self->service_->Skip();
    });
    kit.LabelAt("AdSkipText", skip_, {kWidth - 170, 200, 0}, 260, 100, "Skip", Bold(48));
}

void AdVideo::Present(double elapsed, bool testMode) {
    const double length = LocalAdService::kVideoSeconds;

    const float pop = Phase(elapsed, 0.0, 0.6);
    title_->gameObject().transform().SetLocalScale({0.3f + 0.7f * pop, 0.3f + 0.7f * pop, 1});
    title_->color.a = pop;

    // The four aces fly in one after the other and fan out.
    for (std::size_t i = 0; i < cards_.size(); ++i) {
        // Starts are 0.25 s apart: card 0 moves from 0.4 to 1.0 s, card 3 from 1.15 to 1.75 s.
        const float t = Phase(elapsed, 0.4 + 0.25 * static_cast<double>(i), 0.6);
        const float x = 300 + 160 * static_cast<float>(i);
        cards_[i]->transform().SetPosition({x, (kHeight + 300) + (960 - (kHeight + 300)) * t, 0});
        // Measured from the middle index 1.5, so the final angles are -18, -6, 6 and 18; the
        // factor t lets the fan open as the cards arrive.
        cards_[i]->transform().SetRotation((static_cast<float>(i) - 1.5f) * 12 * t);
    }

    tagline_->color.a = Phase(elapsed, 1.6, 0.6);
    offer_->color.a = Phase(elapsed, 2.6, 0.6);
    Image* coin = coin_->GetComponent<Image>();
    coin->color.a = offer_->color.a;
    const float pulse = 1 + 0.12f * static_cast<float>(std::sin(elapsed * 7.0));
    coin_->transform().SetLocalScale({pulse, pulse, 1});
    playNow_->SetActive(elapsed >= 3.4);

    const float done = static_cast<float>(std::clamp(elapsed / length, 0.0, 1.0));
    progress_->gameObject().transform().SetSize(kWidth * done, 14);
    // The bar is placed by its centre, which therefore moves along by half the width to hold one
    // end at x = 0. At 2.5 of 5 seconds the width is 540 and the centre 270.
    progress_->gameObject().transform().SetPosition({kWidth * done / 2, kHeight - 10, 0});
    // Rounded up: with 4.2 seconds left it shows 5, and 0 appears only once the time is over.
    countdown_->text = std::to_string(static_cast<int>(std::ceil(std::max(0.0, length - elapsed))));

    testMark_->SetActive(testMode);
    // The same limit as in LocalAdService::Skip, so the button appears just when a tap starts to
    // count.
    skip_->SetActive(elapsed >= LocalAdService::kSkipAfterSeconds);

    // Stay above whatever the scene added since (a fade, a popup).
    const auto roots = scene().Roots();
    // The last root is the one on top. When this one is already last, the order is left alone.
    if (!roots.empty() && roots.back() != &gameObject()) gameObject().SetAsLastSibling();
}

void AdVideo::OnDestroy() {
    // Lets the service drop its pointer to this picture. After Detach there is no service left to
    // tell.
    if (service_) service_->OnVideoDestroyed(this);
}

}  // namespace vaults
