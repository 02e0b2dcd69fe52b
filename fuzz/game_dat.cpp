// "/game.dat": the match result log, read by the end-of-match screen when it opens.
#include <string>

#include "FuzzSupport.h"
#include "platform/ui/Image.h"
#include "platform/ui/Label.h"
#include "profile/record/PlayerPrefsManager.h"
#include "table/EndGame.h"

using namespace vaults;

// Writes the input as the log, then loads a scene with just the end-of-match screen and its
// widgets, so the file must be in place before the load. Nothing is asserted about the result: a
// run passes if loading and one frame finish without a fault.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static fuzz::SceneHarness harness(fuzz::Record::InMemory, [](Scene& s) {
        auto& end = s.CreateObject("EndGame").AddComponent<EndGame>();
        end.gameMsg = &s.CreateObject("GameMessage").AddComponent<Label>();
        end.p_score = &s.CreateObject("PlayerScore").AddComponent<Label>();
        end.d_score = &s.CreateObject("DealerScore").AddComponent<Label>();
        end.avatar = &s.CreateObject("Avatar").AddComponent<Image>();
        end.avatars.assign(10, nullptr);
        for (int i = 0; i < 3; ++i) end.stars.push_back(&s.CreateObject("Star" + std::to_string(i)).AddComponent<Image>());
    });
    fuzz::WriteDataFile("/game.dat", fuzz::Bytes(data, size));
    // Runs from -1 to 11 against ten avatar slots: size 0 stores -1, size 12 stores 11.
    PlayerPrefsManager::SetAvatar(static_cast<int>(size % 13) - 1);
    auto loaded = harness.Load();
    return 0;
}
