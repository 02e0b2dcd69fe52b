// "/global.dat": the scoreboard file's parser and the scoreboard screen that shows it.
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "platform/storage/TextFile.h"
#include "platform/ui/Image.h"
#include "platform/ui/Label.h"
#include "ranking/GlobalScorboard.h"
#include "ranking/ScoreboardFile.h"

using namespace vaults;

// Puts the input through two paths: the parser is called directly and its avatar indices checked,
// then the scene is loaded so the screen meets the same file. The harness and the sprites are set
// up once and serve every later input.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static fuzz::SceneHarness harness([](Scene& s) {
        auto& board = s.CreateObject("Scoreboard").AddComponent<GlobalScorboard>();
        // Runs at each load, not when the harness is built, so the sprites defined below are there
        // by the first one.
        const auto& pictures = s.engine().resources().LoadAll("Sprites/Avatars");
        board.sprites.assign(pictures.begin(), pictures.end());
        for (int i = 0; i < 10; ++i) {
            const std::string n = std::to_string(i);
            board.avatars.push_back(&s.CreateObject("ScoreAvatar" + n).AddComponent<Image>());
            board.username.push_back(&s.CreateObject("ScoreName" + n).AddComponent<Label>());
            board.comments.push_back(&s.CreateObject("ScoreComment" + n).AddComponent<Label>());
            board.scores.push_back(&s.CreateObject("ScoreValue" + n).AddComponent<Label>());
        }
        board.lastUpdateText = &s.CreateObject("LastUpdate").AddComponent<Label>();
    });
    // A static initialiser, so the ten sprites are defined once, after the harness whose engine
    // holds them and before the first load.
    static const bool sprites = [] {
        std::vector<std::string> names;
        for (int i = 0; i < 10; ++i) names.push_back("avatar_" + std::to_string(i));
        harness.engine().resources().DefineSprites("Sprites/Avatars", names, 8, 8);
        return true;
    }();
    (void)sprites;

    const std::string path = fuzz::WriteDataFile(ScoreboardFile::kFileName, fuzz::Bytes(data, size));
    if (const auto lines = TextFile::ReadAllLines(path)) {
        const auto file = ScoreboardFile::Parse(*lines, 10);
        // A rank may be empty, as damaged input can leave it; one that is present must have an
        // avatar from 0 to 9.
        for (const auto& rank : file.ranks)
            if (rank) VAULTS_FUZZ_CHECK(rank->avatar >= 0 && rank->avatar < 10);
    }
    auto loaded = harness.Load();
    return 0;
}
