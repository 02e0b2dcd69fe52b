#pragma once
#include <functional>
#include <string>
#include <string_view>

namespace vaults {

class Engine;
class LocalAdService;

// How a shown video ended.
enum class ShowResult { Failed, Skipped, Finished };

std::string_view ToString(ShowResult result);

// What a placement offers right now. Only a show-ad content can be shown.
struct PlacementContent {
    enum class Kind { None, ShowAd };
    std::string placement;
    Kind kind = Kind::None;

    bool IsShowAd() const { return kind == Kind::ShowAd; }
};

// The game's way to the advertising service: initialise, ask for readiness and content,
// show. Results come back on the main loop, never from inside Show.
class AdClient {
public:
    using ShowCallback = std::function<void(ShowResult)>;

    explicit AdClient(Engine& engine);

    void Initialize(std::string_view gameId, bool testMode);
    bool IsReady(std::string_view placement) const;
    PlacementContent GetPlacementContent(std::string_view placement) const;
    void Show(const PlacementContent& content, ShowCallback onFinish);
    void Show(const PlacementContent& content);

private:
    LocalAdService& service_;
};

}  // namespace vaults
