// Helpers of the end-to-end runs:
//   vaults-e2e script TRANSCRIPT SCRIPT SHOTDIR   the player's taps of a simulated match, as a window script
//   vaults-e2e shots A.png B.png ...              each shot is a real picture, and no two are alike
//   vaults-e2e bars SHOT.png W H                  the shot is the whole W × H window and its letterbox bars are felt
//   vaults-e2e inks CLASSIC.png FOUR.png          the same moment with both decks: only the club and diamond
//                                                 ink differs, black turned green and red turned blue
//   vaults-e2e same A.png B.png PERCENT           the two shots differ in at most PERCENT of their pixels
//   vaults-e2e table A.png B.png PERCENT [W H]    the tables letterboxed in two windows of any size look alike:
//                                                 at most PERCENT of their cells differ (B of a W × H window
//                                                 the screen's edge cuts off)
//   vaults-e2e xwd GRAB.xwd OUT.png               an X window dump (xwd) as a PNG
#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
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

// Where the table lies in a w × h window, centred at its shape: 1080 × 1920 in a window taller
// than wide, 1920 × 1080 in a wider one.
struct TableRect {
    int x0, y0, x1, y1;
    long area() const { return static_cast<long>(x1 - x0) * (y1 - y0); }
};
TableRect TableIn(int w, int h) {
    const bool wide = w > h;
    const double tw = wide ? 1920 : 1080, th = wide ? 1080 : 1920;
    const double k = std::min(w / tw, h / th);
    const int x0 = static_cast<int>((w - tw * k) / 2), y0 = static_cast<int>((h - th * k) / 2);
    return {x0, y0, w - x0, h - y0};
}

int Shots(int count, char** paths) {
    std::vector<std::vector<Uint32>> pixels;
    std::vector<std::pair<int, int>> sizes;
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
        sizes.emplace_back(s->w, s->h);
        SDL_FreeSurface(s);
        if (colours.size() < 64) {
            std::fprintf(stderr, "%s: looks blank (%zu colours)\n", paths[i], colours.size());
            ++failures;
        }
        pixels.push_back(std::move(px));
    }
    for (int a = 0; a < count; ++a)
        for (int b = a + 1; b < count; ++b) {
            if (sizes[a] != sizes[b]) continue;
            // Counted on the table alone: the bars of a wide window are the same felt in every
            // shot and would dilute a difference there to a third of what it is.
            const auto [w, h] = sizes[a];
            const TableRect t = TableIn(w, h);
            long differ = 0;
            for (int y = t.y0; y < t.y1; ++y)
                for (int x = t.x0; x < t.x1; ++x) {
                    const std::size_t i = static_cast<std::size_t>(y) * static_cast<std::size_t>(w) + static_cast<std::size_t>(x);
                    differ += pixels[a][i] != pixels[b][i];
                }
            if (differ < t.area() / 100) {
                std::fprintf(stderr, "%s and %s are nearly the same picture\n", paths[a], paths[b]);
                ++failures;
            }
        }
    return failures ? 1 : 0;
}

// The table keeps its shape, centred: 1080 × 1920 in a window taller than wide, 1920 × 1080 in a
// wider one; whatever is left over must be felt green.
int Bars(const char* path, int w, int h) {
    SDL_Surface* raw = IMG_Load(path);
    if (!raw) {
        std::fprintf(stderr, "%s: cannot be read (%s)\n", path, IMG_GetError());
        return 1;
    }
    SDL_Surface* s = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_RGBA8888, 0);
    SDL_FreeSurface(raw);
    if (s->w != w || s->h != h) {
        std::fprintf(stderr, "%s: %dx%d, not the window's %dx%d\n", path, s->w, s->h, w, h);
        SDL_FreeSurface(s);
        return 1;
    }
    const auto [x0, y0, x1, y1] = TableIn(w, h);
    long bar = 0, felt = 0;
    for (int y = 0; y < h; y += 3)
        for (int x = 0; x < w; x += 3) {
            if (x >= x0 - 2 && x < x1 + 2 && y >= y0 - 2 && y < y1 + 2) continue;
            const Uint32 p = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(s->pixels) + y * s->pitch)[x];
            const int r = (p >> 24) & 255, g = (p >> 16) & 255, b = (p >> 8) & 255;
            ++bar;
            felt += g > r && g > b && g >= 12;  // green, even under the pause window's dim panel
        }
    SDL_FreeSurface(s);
    if (felt < bar) {
        std::fprintf(stderr, "%s: %ld of %ld letterbox pixels are not felt\n", path, bar - felt, bar);
        return 1;
    }
    std::printf("%s: table at %d,%d-%d,%d; %ld bar pixels sampled, all felt\n", path, x0, y0, x1, y1, bar);
    return 0;
}

// The pixels of a picture as 0xRRGGBBAA, or empty when it cannot be read.
std::vector<Uint32> Pixels(const char* path, int& w, int& h) {
    SDL_Surface* raw = IMG_Load(path);
    if (!raw) {
        std::fprintf(stderr, "%s: cannot be read (%s)\n", path, IMG_GetError());
        return {};
    }
    SDL_Surface* s = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_RGBA8888, 0);
    SDL_FreeSurface(raw);
    w = s->w;
    h = s->h;
    std::vector<Uint32> px;
    for (int y = 0; y < s->h; ++y) {
        const Uint32* row = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(s->pixels) + y * s->pitch);
        px.insert(px.end(), row, row + s->w);
    }
    SDL_FreeSurface(s);
    return px;
}

int Same(const char* a, const char* b, double percent) {
    int wa = 0, ha = 0, wb = 0, hb = 0;
    const auto pa = Pixels(a, wa, ha), pb = Pixels(b, wb, hb);
    if (pa.empty() || pb.empty()) return 1;
    if (wa != wb || ha != hb) {
        std::fprintf(stderr, "%s is %dx%d, %s is %dx%d\n", a, wa, ha, b, wb, hb);
        return 1;
    }
    std::size_t differ = 0;
    for (std::size_t i = 0; i < pa.size(); ++i) differ += pa[i] != pb[i];
    const double share = 100.0 * static_cast<double>(differ) / static_cast<double>(pa.size());
    std::printf("%s and %s differ in %.2f%% of their pixels\n", a, b, share);
    return share <= percent ? 0 : 1;
}

// The table letterboxed in a shot, averaged down to kCellsX × kCellsY cells of 0xRRGGBB.
constexpr int kCellsX = 108, kCellsY = 192;
// A grab clipped by the screen's edge is of a window of windowW × windowH; cells past the grab are -1.
std::vector<int> TableCells(const char* path, int windowW = 0, int windowH = 0) {
    int w = 0, h = 0;
    const auto px = Pixels(path, w, h);
    if (px.empty()) return {};
    const int fw = windowW > 0 ? windowW : w, fh = windowH > 0 ? windowH : h;
    const double k = std::min(fw / 1080.0, fh / 1920.0);
    const double x0 = (fw - 1080 * k) / 2, y0 = (fh - 1920 * k) / 2, cell = 10 * k;
    std::vector<int> cells;
    for (int cy = 0; cy < kCellsY; ++cy)
        for (int cx = 0; cx < kCellsX; ++cx) {
            long sum[3] = {0, 0, 0}, n = 0;
            for (int y = static_cast<int>(y0 + cy * cell); y < static_cast<int>(y0 + (cy + 1) * cell) && y < h; ++y)
                for (int x = static_cast<int>(x0 + cx * cell); x < static_cast<int>(x0 + (cx + 1) * cell) && x < w; ++x) {
                    const Uint32 p = px[static_cast<std::size_t>(y) * w + x];
                    for (int c = 0; c < 3; ++c) sum[c] += (p >> (24 - 8 * c)) & 255;
                    ++n;
                }
            if (n == 0) {
                cells.push_back(-1);
                continue;
            }
            cells.push_back(static_cast<int>(sum[0] / n) << 16 | static_cast<int>(sum[1] / n) << 8 | static_cast<int>(sum[2] / n));
        }
    return cells;
}

int Table(const char* a, const char* b, double percent, int windowW, int windowH) {
    const auto ca = TableCells(a), cb = TableCells(b, windowW, windowH);
    if (ca.empty() || cb.empty()) return 1;
    std::size_t differ = 0, seen = 0;
    for (std::size_t i = 0; i < ca.size(); ++i) {
        if (ca[i] < 0 || cb[i] < 0) continue;
        ++seen;
        int d = 0;
        for (int shift = 0; shift < 24; shift += 8) d = std::max(d, std::abs(((ca[i] >> shift) & 255) - ((cb[i] >> shift) & 255)));
        differ += d > 40;  // more than the smoothing of another scale
    }
    if (seen < ca.size() * 3 / 4) {
        std::fprintf(stderr, "less than three quarters of the tables of %s and %s show\n", a, b);
        return 1;
    }
    const double share = 100.0 * static_cast<double>(differ) / static_cast<double>(seen);
    std::printf("the tables of %s and %s differ in %.2f%% of their cells\n", a, b, share);
    return share <= percent ? 0 : 1;
}

// An X window dump of a TrueColor window (what xwd writes of Xvfb's 24-bit screens) as a PNG.
int Xwd(const char* in, const char* out) {
    std::ifstream f(in, std::ios::binary);
    std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    auto card = [&](std::size_t i) -> Uint32 {
        const std::size_t o = i * 4;
        if (o + 4 > bytes.size()) return 0;
        return Uint32(bytes[o]) << 24 | Uint32(bytes[o + 1]) << 16 | Uint32(bytes[o + 2]) << 8 | bytes[o + 3];
    };
    const Uint32 header = card(0), format = card(2), width = card(4), height = card(5), byteOrder = card(7), bpp = card(11),
                 stride = card(12), redMask = card(14), greenMask = card(15), blueMask = card(16), colours = card(19);
    const std::size_t start = header + std::size_t(colours) * 12;
    if (bytes.size() < 100 || format != 2 || bpp != 32 || width == 0 || height == 0 ||
        start + std::size_t(stride) * height > bytes.size()) {
        std::fprintf(stderr, "%s: not a 32-bit ZPixmap window dump\n", in);
        return 1;
    }
    auto shiftOf = [](Uint32 mask) {
        int s = 0;
        while (mask && !(mask & 1)) mask >>= 1, ++s;
        return s;
    };
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, static_cast<int>(width), static_cast<int>(height), 32, SDL_PIXELFORMAT_ARGB8888);
    for (Uint32 y = 0; y < height; ++y)
        for (Uint32 x = 0; x < width; ++x) {
            const unsigned char* q = &bytes[start + std::size_t(y) * stride + std::size_t(x) * 4];
            const Uint32 p = byteOrder == 0 ? Uint32(q[0]) | Uint32(q[1]) << 8 | Uint32(q[2]) << 16 | Uint32(q[3]) << 24
                                            : Uint32(q[3]) | Uint32(q[2]) << 8 | Uint32(q[1]) << 16 | Uint32(q[0]) << 24;
            const Uint32 r = (p & redMask) >> shiftOf(redMask), g = (p & greenMask) >> shiftOf(greenMask),
                         b = (p & blueMask) >> shiftOf(blueMask);
            reinterpret_cast<Uint32*>(static_cast<Uint8*>(s->pixels) + y * s->pitch)[x] = 0xFF000000u | r << 16 | g << 8 | b;
        }
    const int rc = IMG_SavePNG(s, out);
    SDL_FreeSurface(s);
    if (rc != 0) std::fprintf(stderr, "%s: cannot be written (%s)\n", out, IMG_GetError());
    return rc == 0 ? 0 : 1;
}

enum class Ink { Black, Red, Green, Blue, Other };

// Ink as printed on a white face; smoothed edges lean towards white but keep their hue.
Ink InkOf(Uint32 p) {
    const int r = (p >> 24) & 255, g = (p >> 16) & 255, b = (p >> 8) & 255;
    if (std::max({r, g, b}) < 110 && std::max({r, g, b}) - std::min({r, g, b}) < 40) return Ink::Black;
    if (r > g + 60 && r > b + 50) return Ink::Red;
    if (g > r + 40 && g > b + 20) return Ink::Green;
    if (b > r + 50 && b > g + 25) return Ink::Blue;
    return Ink::Other;
}

int Inks(const char* classicPath, const char* fourPath) {
    int w = 0, h = 0, w2 = 0, h2 = 0;
    const std::vector<Uint32> classic = Pixels(classicPath, w, h), four = Pixels(fourPath, w2, h2);
    if (classic.empty() || four.empty()) return 1;
    if (w != w2 || h != h2) {
        std::fprintf(stderr, "%s is %dx%d and %s %dx%d\n", classicPath, w, h, fourPath, w2, h2);
        return 1;
    }
    long differ = 0, clubs = 0, diamonds = 0, swapped = 0, other = 0;
    for (std::size_t i = 0; i < classic.size(); ++i) {
        const Uint32 a = classic[i], b = four[i];
        int d = 0;
        for (int shift = 8; shift < 32; shift += 8)
            d += std::abs(static_cast<int>((a >> shift) & 255) - static_cast<int>((b >> shift) & 255));
        if (d < 60) continue;  // the same pixel, give or take the smoothing
        ++differ;
        const Ink from = InkOf(a), to = InkOf(b);
        if (from == Ink::Black && to == Ink::Green)
            ++clubs;
        else if (from == Ink::Red && to == Ink::Blue)
            ++diamonds;
        else if ((from == Ink::Black && to == Ink::Blue) || (from == Ink::Red && to == Ink::Green))
            ++swapped;
        else
            ++other;
    }
    std::printf("%ld pixels differ: %ld club ink black to green, %ld diamond ink red to blue, %ld swapped, %ld other\n", differ, clubs,
                diamonds, swapped, other);
    int failures = 0;
    if (clubs < 200 || diamonds < 200) {
        std::fprintf(stderr, "the table shows too little club or diamond ink in the four-colour deck\n");
        ++failures;
    }
    if (swapped > differ / 100) {
        std::fprintf(stderr, "clubs and diamonds have each other's colour\n");
        ++failures;
    }
    // Whatever else differs is the smoothing at the edge of a pip or a letter.
    if (other > differ / 5) {
        std::fprintf(stderr, "more than the club and diamond ink differs between the decks\n");
        ++failures;
    }
    return failures ? 1 : 0;
}

// Whether the shot holds at least `least` pixels of each colour (hex RRGGBB, comma-separated).
int Colours(const char* path, const std::string& list, long least) {
    int w = 0, h = 0;
    const std::vector<Uint32> px = Pixels(path, w, h);
    if (px.empty()) return 1;
    int failures = 0;
    for (std::size_t at = 0; at < list.size();) {
        const std::size_t comma = std::min(list.find(',', at), list.size());
        const unsigned long rgb = std::strtoul(list.substr(at, comma - at).c_str(), nullptr, 16);
        at = comma + 1;
        long n = 0;
        for (Uint32 p : px) {
            int d = 0;
            for (int k = 0; k < 3; ++k)
                d += std::abs(static_cast<int>((p >> (24 - 8 * k)) & 255) - static_cast<int>((rgb >> (16 - 8 * k)) & 255));
            if (d < 24) ++n;
        }
        std::printf("%06lx: %ld pixels\n", rgb, n);
        if (n < least) ++failures;
    }
    return failures ? 1 : 0;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string cmd = argc > 1 ? argv[1] : "";
    if (cmd == "script" && argc == 5) return Script(argv[2], argv[3], argv[4]);
    if (cmd == "shots" && argc >= 3) return Shots(argc - 2, argv + 2);
    if (cmd == "same" && argc == 5) return Same(argv[2], argv[3], std::atof(argv[4]));
    if (cmd == "bars" && argc == 5) return Bars(argv[2], std::atoi(argv[3]), std::atoi(argv[4]));
    if (cmd == "inks" && argc == 4) return Inks(argv[2], argv[3]);
    if (cmd == "colours" && argc == 5) return Colours(argv[2], argv[3], std::atol(argv[4]));
    if (cmd == "table" && (argc == 5 || argc == 7))
        return Table(argv[2], argv[3], std::atof(argv[4]), argc == 7 ? std::atoi(argv[5]) : 0, argc == 7 ? std::atoi(argv[6]) : 0);
    if (cmd == "xwd" && argc == 4) return Xwd(argv[2], argv[3]);
    std::fprintf(
        stderr,
        "usage: vaults-e2e script TRANSCRIPT SCRIPT SHOTDIR | shots A.png B.png ... | bars SHOT.png W H | inks CLASSIC.png FOUR.png | same A.png B.png PERCENT | colours SHOT.png RRGGBB,... LEAST | table A.png B.png PERCENT [W H] | xwd GRAB.xwd OUT.png\n");
    return 2;
}
