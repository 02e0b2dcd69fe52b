// Helpers of the end-to-end runs:
//   vaults-e2e script TRANSCRIPT SCRIPT SHOTDIR   the player's taps of a simulated match, as a window script
//   vaults-e2e shots A.png B.png ...              each shot is a real picture, and no two are alike
#include <SDL.h>
#include <SDL_image.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <vector>

namespace {

int Script(const char* transcript, const char* scriptPath, const std::string& shots) {
    std::ifstream in(transcript);
    std::ofstream out(scriptPath);
    if (!in || !out) {
        std::fprintf(stderr, "cannot open %s or %s\n", transcript, scriptPath);
        return 1;
    }
    std::vector<nlohmann::json> events;
    for (std::string line; std::getline(in, line);)
        if (!line.empty()) events.push_back(nlohmann::json::parse(line));
    // Per match: its moves and its result.
    std::map<int, int> moves;
    std::map<int, std::string> result;
    for (const auto& e : events) {
        if (e["event"] == "move") ++moves[e["match"].get<int>()];
        if (e["event"] == "end") result[e["match"].get<int>()] = e["message"];
    }
    const int matches = static_cast<int>(result.size());
    out << "# the deal: twelve cards fly out, then the first mover draws\n"
        << "wait 4.5\n"
        << "screenshot " << shots << "/deal.png\n";
    std::map<int, int> n;
    for (const auto& e : events) {
        if (e["event"] != "move") continue;
        const int match = e["match"].get<int>();
        const int k = ++n[match];
        if (e["mover"] == "player") {
            out << "wait-label TurnLabel 60 YOUR TURN\n"
                << "tap-card " << e["card"].get<int>() << "\n";
        }
        if (match == 1 && k == moves[match] / 2) out << "wait 1\nscreenshot " << shots << "/mid.png\n";
        if (k == moves[match]) {
            out << "# the last move lands, the result is written and the end screen fades in\n"
                << "wait 6\n"
                << "expect-label Result " << result[match] << "\n";
            if (match == 1) out << "screenshot " << shots << "/end.png\n";
            if (match < matches) out << "tap ReplayButton\nwait 1\nexpect-label deckLeftCount 40\nwait 3.5\n";
        }
    }
    out << "tap HomeButton\n"
        << "wait 2\n"
        << "expect-label BestTitle YOUR BEST MATCHES\n"
        << "screenshot " << shots << "/home.png\n"
        << "log " << shots << "/log.txt\n"
        << "quit\n";
    return 0;
}

int Shots(int count, char** paths) {
    std::vector<std::vector<Uint32>> pixels;
    int failures = 0;
    for (int i = 0; i < count; ++i) {
        SDL_Surface* raw = IMG_Load(paths[i]);
        if (!raw) {
            std::fprintf(stderr, "%s: cannot be read (%s)\n", paths[i], IMG_GetError());
            return 1;
        }
        SDL_Surface* s = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_RGBA8888, 0);
        SDL_FreeSurface(raw);
        std::vector<Uint32> px;
        std::set<Uint32> colours;
        for (int y = 0; y < s->h; ++y) {
            const Uint32* row = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(s->pixels) + y * s->pitch);
            for (int x = 0; x < s->w; ++x) {
                px.push_back(row[x]);
                if (colours.size() < 1000) colours.insert(row[x]);
            }
        }
        SDL_FreeSurface(s);
        if (colours.size() < 64) {
            std::fprintf(stderr, "%s: looks blank (%zu colours)\n", paths[i], colours.size());
            ++failures;
        }
        pixels.push_back(std::move(px));
    }
    for (int a = 0; a < count; ++a)
        for (int b = a + 1; b < count; ++b) {
            std::size_t differ = 0;
            const std::size_t n = std::min(pixels[a].size(), pixels[b].size());
            for (std::size_t i = 0; i < n; ++i) differ += pixels[a][i] != pixels[b][i];
            if (pixels[a].size() == pixels[b].size() && differ < n / 100) {
                std::fprintf(stderr, "%s and %s are nearly the same picture\n", paths[a], paths[b]);
                ++failures;
            }
        }
    return failures ? 1 : 0;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string cmd = argc > 1 ? argv[1] : "";
    if (cmd == "script" && argc == 5) return Script(argv[2], argv[3], argv[4]);
    if (cmd == "shots" && argc >= 3) return Shots(argc - 2, argv + 2);
    std::fprintf(stderr, "usage: vaults-e2e script TRANSCRIPT SCRIPT SHOTDIR | shots A.png B.png ...\n");
    return 2;
}
