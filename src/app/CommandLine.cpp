/*
 * Turns the program's arguments into one CommandLine value and holds the help text. Parse settles
 * the mode from the first argument, then walks the rest from left to right, and the mode decides
 * which options are known: --headless after simulate is an unknown argument. The first error ends
 * the walk and stays in `error`, so a caller must look there before using the other fields, which
 * may be half filled. The one rule that spans two options is checked after the walk.
 */
#include "app/CommandLine.h"

#include <charconv>

#include "platform/core/Culture.h"
#include "profile/BetWindowHandler.h"

namespace vaults {

namespace {

// The whole text has to be a number that fits T. from_chars stops at the first character it cannot
// use, so for "12x" it succeeds with ptr at the x, and the comparison with end turns that down,
// though out already holds 12. It skips no leading space and accepts no plus sign. A minus is read
// for signed types only: "-5" parses as an int but not as the unsigned seed.
template <class T>
bool ParseNumber(const std::string& text, T& out) {
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, out);
    return !text.empty() && ec == std::errc() && ptr == end;
}

}  // namespace

// The pieces are joined into one literal, so the pointer stays valid for the whole run. Nothing
// ties the text to Parse: an option added there needs its line here by hand.
const char* CommandLine::Usage() {
    return "Usage:\n"
           "  vaults [--scene NAME] [--data DIR] [--headless] [--script FILE] [--realtime] [--seed S] [--clock TIME] [--window WxH] [--verbose]\n"
           "         [--window-pos X,Y] [--frame-stats FILE]\n"
           "  vaults simulate --matches N [--seed S] [--player dealer|random] [--transcript FILE] [--data DIR] [--verbose]\n"
           "                  [--jobs N] [--stake AMOUNT] [--report FILE.html] [--one-stream]\n"
           "  vaults --help\n"
           "\n"
           "Options:\n"
           "  --scene NAME       start at this scene (\"00 Splash\", \"01 Start\", \"02 Match\", \"03 End\")\n"
           "  --data DIR         keep the player's data in DIR (default: VAULTS_DATA, else the per-user folder)\n"
           "  --headless         run without a window\n"
           "  --script FILE      play a script of taps, waits, screenshots and checks, then exit\n"
           "  --realtime         a headless script's frames follow the wall clock (for games that talk to others)\n"
           "  --seed S           make shuffles and draws reproducible (scripted runs)\n"
           "  --clock TIME       start the wall clock at TIME, e.g. \"1/31/2027 9:30:00 AM\" (scripted runs)\n"
           "  --verbose          print every console line here too (it always goes to vaults.log in the data folder)\n"
           "  --window WxH       open the window W by H pixels, e.g. 1280x720 (a wide one lays the table out in landscape)\n"
           "  --window-pos X,Y   open the window with its top left corner at X,Y on the desktop, e.g. 0,0\n"
           "  --frame-stats FILE write each scene's frame times (p50, p99, max), frames drawn and skipped, at exit\n"
           "  --help             show this text\n"
           "\n"
           "simulate plays whole matches through the real match scene, fast-forwarded:\n"
           "  --matches N        number of matches (default 1)\n"
           "  --seed S           make every shuffle, first turn and random choice reproducible\n"
           "  --player P         the player's side: dealer (the dealer's rule, mirrored) or random\n"
           "  --transcript FILE  write every deal, draw, move and end as JSON Lines\n"
           "  --jobs N           play on N cores; the transcript and the record are the same for every N\n"
           "  --stake AMOUNT     stake this much of the record's cash on every match (2000, 10000, 50000, 250000 or 1250000)\n"
           "  --one-stream       draw every match from one stream, as a game launched with --seed S plays its matches\n"
           "  --report FILE      write a page of charts: each player's results, margins, cash at every stake, undo spending\n";
}

CommandLine CommandLine::Parse(const std::vector<std::string>& args) {
    CommandLine cl;
    std::size_t i = 0;
    // The arguments come without the program's name, since the subcommand is looked for at index
    // 0. Further on, the word is an option's value or an unknown argument.
    if (!args.empty() && args[0] == "simulate") {
        cl.mode = Mode::Simulate;
        i = 1;
    }
    // Moves i onto the value, and the loop's own ++i then steps past it. The next argument is
    // taken as it stands, even with a leading dash, which is what lets --window-pos take "-5,0".
    auto value = [&](const std::string& flag) -> std::optional<std::string> {
        if (i + 1 >= args.size()) {
            cl.error = flag + " needs a value";
            return std::nullopt;
        }
        return args[++i];
    };
    for (; i < args.size() && cl.error.empty(); ++i) {
        const std::string& a = args[i];
        if (a == "--help" || a == "-h") {
            // Returns at once, so arguments after the help flag are not looked at, wrong ones
            // included. An error before it has already ended the loop.
            cl.mode = Mode::Help;
            return cl;
        }
        if (a == "--verbose") {
            cl.verbose = true;
        } else if (a == "--data") {
            if (auto v = value(a)) cl.dataDir = *v;
        } else if (cl.mode == Mode::Play && a == "--scene") {
            if (auto v = value(a)) cl.scene = *v;
        } else if (cl.mode == Mode::Play && a == "--headless") {
            cl.headless = true;
        } else if (cl.mode == Mode::Play && a == "--realtime") {
            cl.realtime = true;
        } else if (cl.mode == Mode::Play && a == "--clock") {
            if (auto v = value(a)) {
                cl.clock = *v;
                // Only the check is wanted here: the parsed time is dropped and the text itself
                // stays in clock.
                if (!Culture::ParseGeneral(cl.clock))
                    cl.error = "--clock needs a date and time like \"1/31/2027 9:30:00 AM\", not \"" + *v + "\"";
            }
        } else if (cl.mode == Mode::Play && a == "--window") {
            if (auto v = value(a)) {
                const auto x = v->find('x');
                // The npos test has to come first, because npos + 1 wraps to 0 and the second
                // substr would return the whole text. The split is at the first x, so "1280x720x2"
                // leaves "720x2", which ParseNumber refuses.
                if (x == std::string::npos || !ParseNumber(v->substr(0, x), cl.windowWidth) ||
                    !ParseNumber(v->substr(x + 1), cl.windowHeight) || cl.windowWidth < 1 || cl.windowHeight < 1)
                    cl.error = "--window needs a size like 1280x720, not \"" + *v + "\"";
            }
        } else if (cl.mode == Mode::Play && a == "--window-pos") {
            if (auto v = value(a)) {
                const auto comma = v->find(',');
                int x = 0, y = 0;
                // Both parts go into locals first, so windowPos is set only when the whole place
                // is good. Zero and negative places are valid, so an empty optional, not a number,
                // stands for "not given".
                if (comma == std::string::npos || !ParseNumber(v->substr(0, comma), x) || !ParseNumber(v->substr(comma + 1), y))
                    cl.error = "--window-pos needs a place like 0,0, not \"" + *v + "\"";
                else
                    cl.windowPos = std::make_pair(x, y);
            }
        } else if (cl.mode == Mode::Play && a == "--frame-stats") {
            if (auto v = value(a)) cl.frameStats = *v;
        } else if (cl.mode == Mode::Play && a == "--script") {
            if (auto v = value(a)) cl.scriptPath = *v;
        } else if (cl.mode == Mode::Simulate && a == "--matches") {
            // With no value, v is empty and the test ends there, which keeps the message that
            // value() has just set.
            if (auto v = value(a); v && (!ParseNumber(*v, cl.matches) || cl.matches < 1))
                cl.error = "--matches needs a whole number of at least 1, not \"" + *v + "\"";
        } else if (a == "--seed") {
            std::uint64_t s = 0;
            if (auto v = value(a)) {
                // The seed stays an optional, so --seed 0 is a real seed and differs from giving
                // none.
                if (ParseNumber(*v, s))
                    cl.seed = s;
                else
                    cl.error = "--seed needs a whole number, not \"" + *v + "\"";
            }
        } else if (cl.mode == Mode::Simulate && a == "--player") {
            if (auto v = value(a)) {
                cl.player = *v;
                if (cl.player != "dealer" && cl.player != "random") cl.error = "--player is dealer or random, not \"" + *v + "\"";
            }
        } else if (cl.mode == Mode::Simulate && a == "--transcript") {
            if (auto v = value(a)) cl.transcript = *v;
        } else if (cl.mode == Mode::Simulate && a == "--jobs") {
            if (auto v = value(a); v && (!ParseNumber(*v, cl.jobs) || cl.jobs < 1 || cl.jobs > 256))
                cl.error = "--jobs needs a whole number from 1 to 256, not \"" + *v + "\"";
        } else if (cl.mode == Mode::Simulate && a == "--stake") {
            if (auto v = value(a); v && (!ParseNumber(*v, cl.stake) || !BetWindowHandler::OnLadder(cl.stake))) {
                std::string ladder;
                // The list in the message comes from the ladder itself, so it follows any change
                // to the stakes.
                for (int n : BetWindowHandler::Ladder()) ladder += (ladder.empty() ? "" : ", ") + std::to_string(n);
                cl.error = "--stake needs one of the bet ladder's stakes (" + ladder + "), not \"" + *v + "\"";
            }
        } else if (cl.mode == Mode::Simulate && a == "--one-stream") {
            cl.oneStream = true;
        } else if (cl.mode == Mode::Simulate && a == "--report") {
            if (auto v = value(a)) cl.report = *v;
        } else {
            cl.error = "unknown argument \"" + a + "\"";
        }
    }
    // Checked after the loop because --jobs and --one-stream may come in either order. The test of
    // error keeps an earlier message from being overwritten.
    if (cl.error.empty() && cl.oneStream && cl.jobs > 1)
        cl.error = "--one-stream plays the matches one after another, so it takes one job, not " + std::to_string(cl.jobs);
    return cl;
}

}  // namespace vaults
