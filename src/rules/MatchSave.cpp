/*
 * Turns a match between two moves into short keyed lines of text and back. Encode writes the lines
 * in one fixed order and Signed closes them with a checksum line. Decode checks size, header and
 * checksum first, then has Reader take the same lines in the same order, and CheckPiles judges the
 * piles as a whole. The first fault ends the load with its reason, so a caller gets a complete
 * save or none. A field added or moved in Encode needs the same change in Decode.
 */
#include "rules/MatchSave.h"

#include <array>
#include <charconv>
#include <initializer_list>
#include <limits>

namespace vaults {

namespace {

constexpr std::string_view kMagic = "VAULTS MATCH ";
constexpr std::string_view kSumKey = "sum ";

// FNV-1a, 64 bits: enough to tell a torn or edited file from a save, with no library.
std::uint64_t Checksum(std::string_view bytes) {
    std::uint64_t h = 14695981039346656037ull;
    // Bytes are read as unsigned char, as a negative char would spread its sign into the high bits
    // and give another sum. The product wraps modulo 2^64, which is defined for unsigned numbers.
    for (unsigned char c : bytes) {
        h ^= c;
        h *= 1099511628211ull;
    }
    return h;
}

// Fills from the last digit backwards, four bits a step, so 255 gives fourteen zeros and then ff.
// Decode compares this text rather than the number, so case and width are part of the file format.
std::string Hex(std::uint64_t v) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string out(16, '0');
    for (int i = 15; i >= 0; --i, v >>= 4) out[static_cast<std::size_t>(i)] = kDigits[v & 0xF];
    return out;
}

// Joins the pieces of a message by appending (the operator+ chains trip a false warning of GCC 12).
std::string Join(std::initializer_list<std::string_view> parts) {
    std::string out;
    for (std::string_view p : parts) out += p;
    return out;
}

// An empty pile leaves the key alone on its line, with no trailing space, since Words refuses one.
// The cards 3 and 17 under "deck" give "deck 3 17".
void Line(std::string& out, std::string_view key, const std::vector<int>& cards) {
    out += key;
    for (int c : cards) {
        out += ' ';
        out += std::to_string(c);
    }
    out += '\n';
}

// The value may hold several words parted by single spaces, as the restarts do, but must not be
// empty: the space after the key would then end the line and fail in Words.
void Line(std::string& out, std::string_view key, std::string_view value) {
    out += key;
    out += ' ';
    out += value;
    out += '\n';
}

// Reads the lines in their fixed order; the first fault names itself and stops the rest.
class Reader {
public:
    // Only a view is kept, and the words handed out point into the same bytes, so the caller's
    // buffer must outlive them all.
    explicit Reader(std::string_view body) : rest_(body) {}

    const std::string& error() const { return error_; }
    bool ok() const { return error_.empty(); }
    bool done() const { return rest_.empty(); }

    // The words after key on the next line, which must start with key.
    std::vector<std::string_view> Words(std::string_view key) {
        std::vector<std::string_view> words;
        // After a fault nothing more is consumed and the list comes back empty, so callers test
        // ok() before they index it.
        if (!ok()) return words;
        const auto end = rest_.find('\n');
        if (end == std::string_view::npos) return Fail(Join({"the line \"", key, "\" is cut short"})), words;
        std::string_view line = rest_.substr(0, end);
        rest_.remove_prefix(end + 1);
        // The key must end at a space or at the line's end. Without that test "player" would
        // accept the line "playerVault 3", whose next byte is a V.
        if (line.substr(0, key.size()) != key || (line.size() > key.size() && line[key.size()] != ' '))
            return Fail(Join({"expected the line \"", key, "\""})), words;
        line.remove_prefix(key.size());
        while (!line.empty()) {
            // Exactly one space must stand before each word: a doubled or trailing one is a fault.
            // A fault here can leave earlier words in the list, so ok() and not the size tells
            // success.
            if (line[0] != ' ' || line.size() == 1 || line[1] == ' ') return Fail(Join({"stray spaces on \"", key, "\""})), words;
            line.remove_prefix(1);
            const auto space = line.find(' ');
            words.push_back(line.substr(0, space));
            // The next space stays at the front for the following round to check; after the last
            // word the line is empty and the loop ends.
            line.remove_prefix(space == std::string_view::npos ? line.size() : space);
        }
        return words;
    }

    std::string_view Word(std::string_view key) {
        const auto words = Words(key);
        if (ok() && words.size() != 1) Fail(Join({"\"", key, "\" needs one value"}));
        return ok() ? words[0] : std::string_view();
    }

    template <class T>
    T Number(std::string_view key, T lo, T hi) {
        return Parse<T>(key, Word(key), lo, hi);
    }

    // Takes plain decimal digits only, from lo to hi inclusive. After a fault the returned value
    // means nothing and may even be out of range, so it must not be used before ok() is tested.
    template <class T>
    T Parse(std::string_view key, std::string_view word, T lo, T hi) {
        T value{};
        if (!ok()) return value;
        const auto [ptr, ec] = std::from_chars(word.data(), word.data() + word.size(), value);
        // Signs and leading zeros are refused, so a number has one spelling: "0" passes, "07" and
        // "-0" do not. Trailing text such as "12x" is caught below, where ptr stops short of the
        // word's end.
        const bool digits = !word.empty() && word[0] != '-' && word[0] != '+' && (word.size() == 1 || word[0] != '0');
        if (!digits || ec != std::errc() || ptr != word.data() + word.size() || value < lo || value > hi)
            Fail(Join({"\"", key, "\" holds \"", word.substr(0, 24), "\""}));
        return value;
    }

    std::vector<int> Cards(std::string_view key) {
        std::vector<int> cards;
        for (std::string_view w : Words(key)) {
            // The range 0 to 51 is what lets CheckPiles index its array by card without a bounds
            // test.
            cards.push_back(Parse<int>(key, w, 0, 51));
            if (!ok()) break;
        }
        return cards;
    }

    void Fail(std::string why) {
        // The first reason is kept and later ones are dropped. An empty reason would leave the
        // reader ok, as the error text is also the flag.
        if (ok()) error_ = std::move(why);
    }

private:
    std::string_view rest_;
    std::string error_;
};

const char* SideName(GameStates s) { return s == GameStates::PlayerTurn ? "player" : "dealer"; }

// Every card once across the piles, and piles of the sizes a table between moves can have.
std::string CheckPiles(const MatchSave& s) {
    // A staked table returns here, before the count of 52 that its empty piles would fail.
    if (s.phase == MatchSave::Phase::Staked) {
        for (const auto* pile : {&s.deck, &s.playerHand, &s.dealerHand, &s.board, &s.playerVault, &s.dealerVault})
            if (!pile->empty()) return "cards on a table not dealt yet";
        if (s.closedMoves != 0) return "moves on a table not dealt yet";
        return {};
    }
    std::array<int, 52> seen{};
    std::size_t total = 0;
    for (const auto* pile : {&s.deck, &s.playerHand, &s.dealerHand, &s.board, &s.playerVault, &s.dealerVault}) {
        total += pile->size();
        for (int c : *pile)
            if (seen[static_cast<std::size_t>(c)]++ > 0) return Join({"card ", std::to_string(c), " lies in two places"});
    }
    // With doubles already ruled out, a total of 52 means that each index occurs exactly once; a
    // lost card shows up as 51.
    if (total != 52) return Join({"the piles hold ", std::to_string(total), " cards, not 52"});
    if (s.playerHand.size() > MatchSave::kHandLimit || s.dealerHand.size() > MatchSave::kHandLimit)
        return "a hand holds more than four cards between moves";
    if (s.board.size() > MatchSave::kBoardSlots) return "the board holds more cards than it has slots";
    if (s.phase == MatchSave::Phase::Dealt &&
        (s.closedMoves != 0 || s.playerHand.size() != 4 || s.dealerHand.size() != 4 || s.board.size() != 4))
        return "a fresh deal that is not four, four and four";
    return {};
}

}  // namespace

std::string MatchSave::Encode() const {
    std::string out;
    out += kMagic;
    out += std::to_string(kVersion);
    out += '\n';
    Line(out, "phase", phase == Phase::Staked ? "staked" : phase == Phase::Dealt ? "dealt" : "play");
    Line(out, "moves", std::to_string(closedMoves));
    // The "-" keeps one word on the line outside play, as Word demands. Decode then sets the turn
    // to the player.
    Line(out, "turn", phase == Phase::InPlay ? SideName(turn) : "-");
    Line(out, "deck", deck);
    Line(out, "player", playerHand);
    Line(out, "dealer", dealerHand);
    Line(out, "board", board);
    Line(out, "playerVault", playerVault);
    Line(out, "dealerVault", dealerVault);
    Line(out, "undo", std::to_string(undoPrice));
    Line(out, "restarts", std::to_string(playerRestartWins) + " " + std::to_string(dealerRestartWins));
    Line(out, "stake", std::to_string(stake));
    Line(out, "random", random ? std::to_string(random->seed) + " " + std::to_string(random->drawn) : "-");
    return Signed(out);
}

// The body must end with a newline, which the sum covers too: Decode finds the last line by
// searching for a newline followed by "sum ".
std::string MatchSave::Signed(std::string_view body) {
    std::string out(body);
    Line(out, "sum", Hex(Checksum(body)));
    return out;
}

std::optional<MatchSave> MatchSave::Decode(std::string_view bytes, std::string* why) {
    auto fail = [&](std::string reason) -> std::optional<MatchSave> {
        if (why) *why = std::move(reason);
        return std::nullopt;
    };
    // Tested first, so the hashing and parsing below have a bounded amount of work.
    if (bytes.size() > kMaxBytes) return fail(Join({"larger than any save (", std::to_string(bytes.size()), " bytes)"}));
    if (bytes.substr(0, kMagic.size()) != kMagic) return fail("not a match save");
    // The checksum line is last and covers every byte before it.
    const auto sumAt = bytes.rfind("\nsum ");
    if (sumAt == std::string_view::npos) return fail("no checksum line (the file is cut short)");
    // The + 1 leaves the newline of the last field inside the body, just as Signed hashed it.
    const std::string_view body = bytes.substr(0, sumAt + 1);
    const std::string_view sumLine = bytes.substr(sumAt + 1);
    // The whole line is compared, its newline included, so bytes added after the checksum are
    // refused as well.
    if (sumLine != Join({kSumKey, Hex(Checksum(body)), "\n"})) return fail("the checksum does not match");

    Reader r(body);
    MatchSave s;
    // The key is the magic without its closing space, which leaves the version as the only word.
    // It is judged after the checksum, so an intact file of another version is reported as that
    // and not as damage.
    const auto head = r.Words("VAULTS MATCH");
    if (r.ok() && (head.size() != 1 || head[0] != std::to_string(kVersion)))
        return fail(Join({"a save of another version (\"", head.empty() ? std::string_view() : head[0].substr(0, 12), "\")"}));
    const std::string_view phase = r.Word("phase");
    if (r.ok() && phase != "staked" && phase != "dealt" && phase != "play") r.Fail("unknown phase");
    // A failed reader gives an empty phase, which lands on InPlay. The value is never returned,
    // because the test of r.ok() below drops s; the later fields rely on that too.
    s.phase = phase == "staked" ? Phase::Staked : phase == "dealt" ? Phase::Dealt : Phase::InPlay;
    s.closedMoves = r.Number<int>("moves", 0, 1000);
    const std::string_view turn = r.Word("turn");
    if (r.ok()) {
        if (s.phase != Phase::InPlay ? turn != "-" : turn != "player" && turn != "dealer") r.Fail("no side to move");
        s.turn = turn == "dealer" ? GameStates::DealerTurn : GameStates::PlayerTurn;
    }
    s.deck = r.Cards("deck");
    s.playerHand = r.Cards("player");
    s.dealerHand = r.Cards("dealer");
    s.board = r.Cards("board");
    s.playerVault = r.Cards("playerVault");
    s.dealerVault = r.Cards("dealerVault");
    // The range runs from 2 to 1073741824, the last price doubling reaches before the int limit. A
    // number inside it can still be wrong: 6 is refused below, since the prices go from 4 to 8.
    s.undoPrice = r.Number<int>("undo", rules::UndoPrice::kFirst, rules::UndoPrice::LastGrown());
    if (r.ok() && !rules::UndoPrice::Grown(s.undoPrice))
        r.Fail("an undo price that doubling from " + std::to_string(rules::UndoPrice::kFirst) + " never reaches");
    const auto restarts = r.Words("restarts");
    if (r.ok() && restarts.size() != 2) r.Fail("\"restarts\" needs two values");
    // Guards the two index accesses, as the list may be empty or short after a fault.
    if (r.ok()) {
        constexpr int kMax = std::numeric_limits<int>::max();
        s.playerRestartWins = r.Parse<int>("restarts", restarts[0], 0, kMax);
        s.dealerRestartWins = r.Parse<int>("restarts", restarts[1], 0, kMax);
    }
    s.stake = r.Number<int>("stake", 0, std::numeric_limits<int>::max());
    const auto random = r.Words("random");
    if (r.ok()) {
        if (random.size() == 2) {
            constexpr auto kMax = std::numeric_limits<std::uint64_t>::max();
            Random::Stream stream;
            stream.seed = r.Parse<std::uint64_t>("random", random[0], 0, kMax);
            stream.drawn = r.Parse<std::uint64_t>("random", random[1], 0, kMaxDrawn);
            s.random = stream;
        } else if (random.size() != 1 || random[0] != "-") {
            r.Fail("\"random\" is a seed and a count, or \"-\"");
        }
    }
    if (r.ok() && !r.done()) r.Fail("lines after the last field");
    // Must come before CheckPiles, which would use a card index outside 0 to 51 to reach past its
    // array.
    if (!r.ok()) return fail(r.error());
    if (std::string pileError = CheckPiles(s); !pileError.empty()) return fail(pileError);
    return s;
}

}  // namespace vaults
