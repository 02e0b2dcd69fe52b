/*
 * Sums up match results for each player policy and draws the sums as one HTML page with inline SVG
 * charts. Add folds a result into its policy's counters, histograms and one cash line per stake of
 * the ladder; Html later reads those sums and joins one PolicySection per policy, and Write puts
 * the page on disk. The cash lines are running sums, so a policy's results must come in match
 * order. The charts are built on Plot, whose margins and data bounds must be set before anything
 * is drawn through X and Y, because pixels are worked out at the moment of the call.
 */
#include "app/SimulationReport.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "platform/core/Console.h"
#include "platform/storage/TextFile.h"
#include "rules/core/Scoring.h"

namespace vaults {

namespace {

// Shared by the charts, so that a win, a loss and a tie look the same in the rates and in the
// margins. They go into attributes unescaped and must stay plain colour values.
constexpr const char* kWinColour = "#2e9e5b";
constexpr const char* kLossColour = "#d2453c";
constexpr const char* kTieColour = "#8a8f98";
constexpr const char* kBarColour = "#3d6fb6";

// snprintf cuts a number too long for the buffer instead of running past it. The decimal mark
// follows the C locale, and the SVG coordinates made here need it to be a point.
std::string Num(double v, int decimals = 1) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.*f", decimals, v);
    return buf;
}

std::string Int(long long v) {
    std::string digits = std::to_string(v < 0 ? -v : v), out;
    for (std::size_t i = 0; i < digits.size(); ++i) {
        // A comma goes in wherever the digits still to come are a multiple of three: 1234567 gets
        // one before the 2 (six left) and the 5 (three left), giving 1,234,567. The test on i
        // keeps 123456 from starting with one.
        if (i > 0 && (digits.size() - i) % 3 == 0) out += ',';
        out += digits[i];
    }
    return (v < 0 ? "-" : "") + out;
}

// Single quotes pass through unchanged, so an attribute that holds escaped text must be written in
// double quotes.
std::string Escape(const std::string& s) {
    std::string out;
    for (char c : s) {
        if (c == '<')
            out += "&lt;";
        else if (c == '>')
            out += "&gt;";
        else if (c == '&')
            out += "&amp;";
        else if (c == '"')
            out += "&quot;";
        else
            out += c;
    }
    return out;
}

// An SVG canvas with a plot area and its axes' labels; x and y map data to pixels.
struct Plot {
    Plot(double width, double height) : w(width), h(height) {}
    // The left margin holds the tick labels; the bottom one holds the labels 16 pixels under the
    // axis and the axis title near the edge.
    double w, h, left = 56, right = 12, top = 14, bottom = 34;
    double x0 = 0, x1 = 1, y0 = 0, y1 = 1;
    std::string body;

    // Equal bounds divide by 1 instead of 0. With the default margins, a width of 520 leaves 452
    // pixels for data, so over bounds 0 to 3 the value 1.5 lands at 56 + 226 = 282.
    double X(double v) const { return left + (v - x0) / (x1 - x0 == 0 ? 1 : x1 - x0) * (w - left - right); }
    // SVG's y grows downwards, so the value is taken off the baseline: at height 240 with bounds 0
    // to 100, 25 lands at 206 - 48 = 158.
    double Y(double v) const { return h - bottom - (v - y0) / (y1 - y0 == 0 ? 1 : y1 - y0) * (h - top - bottom); }
    // Only t is escaped; extra is pasted into the tag as it is and must begin with a space.
    void Text(double x, double y, const std::string& t, const char* anchor = "middle", const char* extra = "") {
        body += "<text x=\"" + Num(x) + "\" y=\"" + Num(y) + "\" text-anchor=\"" + anchor + "\"" + extra + ">" + Escape(t) + "</text>";
    }
    // Negative sizes become 0, as SVG does not allow them. The title element is what browsers show
    // as a tooltip over the bar.
    void Rect(double x, double y, double rw, double rh, const char* fill, const std::string& title) {
        body += "<rect x=\"" + Num(x) + "\" y=\"" + Num(y) + "\" width=\"" + Num(std::max(0.0, rw)) + "\" height=\"" +
                Num(std::max(0.0, rh)) + "\" fill=\"" + fill + "\"><title>" + Escape(title) + "</title></rect>";
    }
    void Line(double ax, double ay, double bx, double by, const char* stroke, double width = 1) {
        body += "<line x1=\"" + Num(ax) + "\" y1=\"" + Num(ay) + "\" x2=\"" + Num(bx) + "\" y2=\"" + Num(by) + "\" stroke=\"" + stroke +
                "\" stroke-width=\"" + Num(width) + "\"/>";
    }
    void Axes(const std::string& xLabel, const std::string& yLabel) {
        Line(left, h - bottom, w - right, h - bottom, "#444");
        Line(left, top, left, h - bottom, "#444");
        Text((left + w - right) / 2, h - 4, xLabel, "middle", " class=\"axis\"");
        // The translation comes first, so the label turns about its own anchor, halfway up the
        // plot area, and not about the canvas corner.
        body += "<text class=\"axis\" transform=\"translate(12," + Num((top + h - bottom) / 2) + ") rotate(-90)\" text-anchor=\"middle\">" +
                Escape(yLabel) + "</text>";
    }
    // Splits the range into n steps, which makes n + 1 ticks: bounds 0 to 100 with n = 5 give 0,
    // 20 and so on to 100. n must be above 0. Call it before drawing the data, since SVG paints in
    // order and the grid lines would otherwise cross the bars.
    void YTicks(int n, int decimals, const std::string& suffix = "") {
        for (int i = 0; i <= n; ++i) {
            const double v = y0 + (y1 - y0) * i / n;
            Line(left - 4, Y(v), left, Y(v), "#444");
            Line(left, Y(v), w - right, Y(v), "#e4e6ea");
            Text(left - 6, Y(v) + 4, Num(v, decimals) + suffix, "end");
        }
    }
    std::string Svg(const std::string& label) const {
        // The body goes in unescaped because it is markup already; its texts were escaped when
        // they were added.
        return "<svg xmlns=\"http://www.w3.org/2000/svg\" role=\"img\" aria-label=\"" + Escape(label) + "\" width=\"" + Num(w, 0) +
               "\" height=\"" + Num(h, 0) + "\" viewBox=\"0 0 " + Num(w, 0) + " " + Num(h, 0) + "\">" + body + "</svg>";
    }
};

// Short amounts for axis ticks: 2K, 1.3M.
std::string Short(double v) {
    // The unit is chosen by size without the sign, so a cash line below zero is shortened too:
    // -2500000 gives -2.5M.
    const double a = std::fabs(v);
    if (a >= 1e9) return Num(v / 1e9, 1) + "B";
    if (a >= 1e6) return Num(v / 1e6, 1) + "M";
    if (a >= 1e3) return Num(v / 1e3, 0) + "K";
    return Num(v, 0);
}

}  // namespace

SimulationReport::Interval SimulationReport::Wilson(int k, int n) {
    // With no trials there is no rate to estimate, and the formula would divide by zero.
    if (n <= 0) return {0, 0};
    // z is the normal quantile that leaves 2.5 % in each tail. For 5 of 10 the interval comes out
    // as about 0.237 to 0.763; for 0 of 10 it still reaches up to about 0.278, where a plain p ±
    // z·error would shrink to nothing.
    const double z = 1.959963984540054, p = static_cast<double>(k) / n, z2 = z * z;
    const double centre = (p + z2 / (2.0 * n)) / (1 + z2 / n);
    // Starting the product with 4.0 keeps it in double; n * n as int would overflow above n =
    // 46340.
    const double half = z * std::sqrt(p * (1 - p) / n + z2 / (4.0 * n * n)) / (1 + z2 / n);
    // Rounding can push a bound slightly past 0 or 1 when k is 0 or n.
    return {std::max(0.0, centre - half), std::min(1.0, centre + half)};
}

// every_ is matches / kMaxPoints rounded up: 1000 matches give 1399 / 400 = 3, a point at every
// third match. It is at least 1 even for no matches, since Add takes a remainder by it.
SimulationReport::SimulationReport(std::vector<int> ladder, int matches, int cash)
    : ladder_(std::move(ladder)), matches_(matches), startCash_(cash), every_(std::max(1, (matches + kMaxPoints - 1) / kMaxPoints)) {}

// Finds the policy's sums or starts them on first use, so the page shows policies in the order
// they first came in. The reference holds only until another policy is added, as the vector may
// then move its elements.
SimulationReport::Policy& SimulationReport::Of(MatchSimulator::PlayerStrategy policy) {
    for (Policy& p : policies_)
        if (p.which == policy) return p;
    Policy p;
    p.which = policy;
    for (std::size_t i = 0; i < ladder_.size(); ++i) {
        CashLine line;
        line.cash = startCash_;
        // The starting point at match 0 means no line is ever without points, which PolicySection
        // relies on when it calls front().
        line.points.emplace_back(0, startCash_);
        p.cash.push_back(std::move(line));
    }
    policies_.push_back(std::move(p));
    return policies_.back();
}

void SimulationReport::Add(MatchSimulator::PlayerStrategy policy, const MatchSimulator::MatchResult& r) {
    Policy& p = Of(policy);
    // A stuck match is counted and nothing more: it has no outcome, so it stays out of the rates,
    // margins, cash and undo figures, all of which are taken over played.
    if (!r.finished) {
        ++p.stuck;
        return;
    }
    ++p.played;
    const rules::Outcome outcome = rules::Decide(r.playerScore, r.dealerScore);
    if (outcome == rules::Outcome::Win) ++p.wins;
    if (outcome == rules::Outcome::Lose) ++p.losses;
    if (outcome == rules::Outcome::Tie) ++p.ties;
    const int margin = r.playerScore - r.dealerScore;
    p.marginSum += margin;
    // Bars are centred on multiples of kMarginBin, and adding half a bar before dividing picks the
    // nearest centre. Margin 9 gives 399 / 20 = 19, the bar around 0; margin 10 gives 400 / 20 =
    // 20, the bar around 20. The clamp puts anything beyond the ends into the outermost bars.
    const int bin = std::clamp((margin + 380 + kMarginBin / 2) / kMarginBin, 0, static_cast<int>(p.margins.size()) - 1);
    ++p.margins[static_cast<std::size_t>(bin)];
    // The cash of a player staking the same amount on every match: the win pays twice the stake,
    // the tie hands it back. The line goes on below the stake (as if topped up) and marks where
    // the cash first could not have paid it.
    for (std::size_t i = 0; i < ladder_.size(); ++i) {
        CashLine& line = p.cash[i];
        // Held as long long so that the winnings are multiplied in 64 bits.
        const long long stake = ladder_[i];
        // Tested before the result is booked, because the stake is due before the match is played.
        // Match numbers start at 1, which leaves 0 free to mean "not yet"; the cash is kept beside
        // it because the line moves on.
        if (line.brokeAt == 0 && line.cash < stake) {
            line.brokeAt = r.match;
            line.brokeCash = line.cash;
        }
        // The stake itself is part of what a win pays, so the gain is one stake less than the
        // payout.
        line.cash += outcome == rules::Outcome::Win ? (rules::kWinPays - 1) * stake : outcome == rules::Outcome::Lose ? -stake : 0;
        // The last match gets a point even off the spacing, so that the line reaches the right
        // edge of its chart.
        if (r.match % every_ == 0 || r.match == matches_) line.points.emplace_back(r.match, line.cash);
    }
    p.undoGold += r.undoGold;
    if (r.undoGold > 0) ++p.undoMatches;
    p.undoMax = std::max(p.undoMax, r.undoGold);
    int ub = 0;
    // The edges run 0, 2, 6, 14, 30, 62, 126, and each one exceeded moves the match one bin up. 5
    // gold passes 0 and 2 but not 6 and lands in bin 2, for 3 to 6; above 126 the count stops at
    // 7, the last bin. The labels in PolicySection repeat these edges and must change with them.
    for (int edge = 0; ub < 7 && r.undoGold > edge; edge = 2 * edge + 2) ++ub;
    ++p.undoBins[static_cast<std::size_t>(ub)];
}

// Builds four blocks, each with its own Plot: rates, margins, cash and undo spending. Every
// average and rate checks played first, so a policy whose matches all got stuck shows zeros.
std::string SimulationReport::PolicySection(const Policy& p) const {
    const std::string name = MatchSimulator::PolicyName(p.which);
    std::string out = "<section><h2>Player policy: " + Escape(name) + "</h2>";
    out += "<p class=\"note\">" + Int(p.played) + " matches played" + (p.stuck ? ", " + Int(p.stuck) + " given up as stuck" : "") +
           "; mean margin " + Num(p.played ? static_cast<double>(p.marginSum) / p.played : 0, 2) + " points.</p>";

    // Rates with their intervals.
    {
        Plot plot(520, 240);
        plot.x0 = 0;
        // Each result has one unit of the axis and its bar fills the middle 0.6 of it: the tie's
        // runs from 2.2 to 2.8.
        plot.x1 = 3;
        plot.y0 = 0;
        plot.y1 = 100;
        plot.YTicks(5, 0, "%");
        struct Bar {
            const char* label;
            int count;
            const char* colour;
        };
        const Bar bars[] = {{"Win", p.wins, kWinColour}, {"Loss", p.losses, kLossColour}, {"Tie", p.ties, kTieColour}};
        std::string table = "<table><tr><th>Result</th><th>Matches</th><th>Rate</th><th>95 % Wilson interval</th></tr>";
        for (int i = 0; i < 3; ++i) {
            const double rate = p.played ? 100.0 * bars[i].count / p.played : 0;
            const Interval ci = Wilson(bars[i].count, p.played);
            const double x = plot.X(i + 0.2), bw = plot.X(i + 0.8) - x;
            // An SVG rectangle hangs from its top edge, so y is the value's pixel and the height
            // is the distance down to the baseline.
            plot.Rect(x, plot.Y(rate), bw, plot.Y(0) - plot.Y(rate), bars[i].colour,
                      std::string(bars[i].label) + ": " + Num(rate, 2) + " %");
            const double cx = plot.X(i + 0.5);
            plot.Line(cx, plot.Y(100 * ci.low), cx, plot.Y(100 * ci.high), "#111", 2);
            plot.Line(cx - 8, plot.Y(100 * ci.low), cx + 8, plot.Y(100 * ci.low), "#111", 2);
            plot.Line(cx - 8, plot.Y(100 * ci.high), cx + 8, plot.Y(100 * ci.high), "#111", 2);
            plot.Text(cx, plot.h - plot.bottom + 16, bars[i].label);
            // Placed above the interval's upper end instead of the bar's, so the whisker does not
            // run through the number.
            plot.Text(cx, plot.Y(100 * ci.high) - 6, Num(rate, 1) + " %", "middle", " class=\"value\"");
            table += "<tr><td>" + std::string(bars[i].label) + "</td><td>" + Int(bars[i].count) + "</td><td>" + Num(rate, 2) +
                     " %</td><td>" + Num(100 * ci.low, 2) + " % to " + Num(100 * ci.high, 2) + " %</td></tr>";
        }
        table += "</table>";
        out += "<div class=\"chart\"><h3>Results, with 95 % Wilson intervals</h3>" + plot.Svg(name + " results") + table + "</div>";
    }

    // Margins.
    {
        Plot plot(520, 240);
        // Half a bar is added at both ends, since the outermost bars are centred on -380 and 380.
        plot.x0 = -380 - kMarginBin / 2.0;
        plot.x1 = 380 + kMarginBin / 2.0;
        plot.y0 = 0;
        // At least 1, so that a histogram without matches still has a real scale.
        const int most = std::max(1, *std::max_element(p.margins.begin(), p.margins.end()));
        plot.y1 = most;
        plot.YTicks(4, 0);
        for (std::size_t b = 0; b < p.margins.size(); ++b) {
            const double centre = -380 + static_cast<double>(b) * kMarginBin;
            // The pixel taken off the width leaves a gap between neighbouring bars.
            const double x = plot.X(centre - kMarginBin / 2.0), bw = plot.X(centre + kMarginBin / 2.0) - x - 1;
            const char* colour = centre > 0 ? kWinColour : centre < 0 ? kLossColour : kTieColour;
            plot.Rect(x, plot.Y(p.margins[b]), bw, plot.Y(0) - plot.Y(p.margins[b]), colour,
                      "margin " + Num(centre, 0) + ": " + Int(p.margins[b]) + " matches");
        }
        for (int v = -300; v <= 300; v += 100) plot.Text(plot.X(v), plot.h - plot.bottom + 16, std::to_string(v));
        plot.Axes("player's score minus dealer's (points)", "matches");
        out += "<div class=\"chart\"><h3>Margins</h3>" + plot.Svg(name + " margins") + "</div>";
    }

    // Cash at each stake of the ladder.
    {
        out += "<div class=\"chart wide\"><h3>Cash after each match, staking the same on every match (from " + Int(startCash_) +
               ")</h3><div class=\"multiples\">";
        for (std::size_t i = 0; i < ladder_.size(); ++i) {
            // The cash lines were made in the ladder's order, so i picks the same stake in both.
            const CashLine& line = p.cash[i];
            Plot plot(300, 190);
            plot.left = 48;
            plot.x0 = 0;
            plot.x1 = std::max(1, matches_);
            long long lo = line.points.front().second, hi = lo;
            for (const auto& [m, c] : line.points) {
                lo = std::min(lo, c);
                hi = std::max(hi, c);
            }
            // Zero is always inside the range, so a chart shows how close the cash came to it; a
            // line that drops below zero extends the range downwards.
            plot.y0 = static_cast<double>(std::min(0LL, lo));
            // Keeps the range from being empty when the cash stays at 0 throughout.
            plot.y1 = static_cast<double>(std::max(hi, lo + 1));
            for (int t = 0; t <= 4; ++t) {
                const double v = plot.y0 + (plot.y1 - plot.y0) * t / 4;
                plot.Line(plot.left, plot.Y(v), plot.w - plot.right, plot.Y(v), "#e4e6ea");
                plot.Text(plot.left - 4, plot.Y(v) + 4, Short(v), "end");
            }
            plot.Line(plot.X(0), plot.Y(ladder_[i]), plot.X(plot.x1), plot.Y(ladder_[i]), "#f0a0a0");
            std::string points;
            for (const auto& [m, c] : line.points) points += Num(plot.X(m)) + "," + Num(plot.Y(static_cast<double>(c))) + " ";
            plot.body +=
                "<polyline fill=\"none\" stroke=\"" + std::string(kBarColour) + "\" stroke-width=\"2\" points=\"" + points + "\"/>";
            // The cash that could not pay match brokeAt is what the match before it left, hence
            // the - 1: short for match 12 puts the dot at 11. It uses the exact amount, so it can
            // lie off the line where points are several matches apart.
            if (line.brokeAt > 0)
                plot.body += "<circle cx=\"" + Num(plot.X(line.brokeAt - 1)) + "\" cy=\"" +
                             Num(plot.Y(static_cast<double>(line.brokeCash))) + "\" r=\"4\" fill=\"" + kLossColour + "\"/>";
            plot.Text(plot.X(0), plot.h - plot.bottom + 16, "0", "start");
            plot.Text(plot.X(plot.x1), plot.h - plot.bottom + 16, Int(matches_), "end");
            plot.Axes("match", "");
            std::string caption = "stake " + Int(ladder_[i]) + ": ends at " + Int(line.cash);
            if (line.brokeAt > 0) caption += "; short for match " + Int(line.brokeAt);
            out += "<figure>" + plot.Svg(name + " cash at stake " + std::to_string(ladder_[i])) + "<figcaption>" + Escape(caption) +
                   "</figcaption></figure>";
        }
        out +=
            "</div><p class=\"note\">The red line is the stake: below it the cash cannot pay the next match, and the red dot marks "
            "the first time it could not. The line goes on as if the cash were topped up.</p></div>";
    }

    // Undo spending.
    {
        // These name the bins that Add fills, in the same order.
        static const char* kBins[] = {"0", "1-2", "3-6", "7-14", "15-30", "31-62", "63-126", "127+"};
        Plot plot(520, 240);
        plot.x0 = 0;
        plot.x1 = 8;
        plot.y0 = 0;
        plot.y1 = std::max(1, *std::max_element(p.undoBins.begin(), p.undoBins.end()));
        plot.YTicks(4, 0);
        for (int b = 0; b < 8; ++b) {
            const double x = plot.X(b + 0.1), bw = plot.X(b + 0.9) - x;
            plot.Rect(x, plot.Y(p.undoBins[static_cast<std::size_t>(b)]), bw, plot.Y(0) - plot.Y(p.undoBins[static_cast<std::size_t>(b)]),
                      kBarColour, std::string(kBins[b]) + " gold: " + Int(p.undoBins[static_cast<std::size_t>(b)]) + " matches");
            plot.Text(plot.X(b + 0.5), plot.h - plot.bottom + 16, kBins[b]);
        }
        plot.Axes("gold spent on undos in a match", "matches");
        out += "<div class=\"chart\"><h3>Undo spending</h3>" + plot.Svg(name + " undo spending") + "<p class=\"note\">" + Int(p.undoGold) +
               " gold in all, " + Num(p.played ? static_cast<double>(p.undoGold) / p.played : 0, 2) + " a match; undos bought in " +
               Int(p.undoMatches) + " matches; at most " + Int(p.undoMax) + " in one." +
               (p.undoMatches == 0 ? " This policy never takes a draw back." : "") + "</p></div>";
    }
    return out + "</section>";
}

std::string SimulationReport::Html(const std::string& title) const {
    std::string out =
        "<!DOCTYPE html>\n<html lang=\"en\"><head><meta charset=\"utf-8\"><title>" + Escape(title) +
        "</title><style>"
        "body{font-family:'DejaVu Sans',Verdana,sans-serif;margin:24px;color:#1d2330;background:#f7f8fa}"
        "h1{font-size:22px;margin:0 0 4px}h2{font-size:18px;margin:28px 0 8px;border-bottom:2px solid #d5d9e0}"
        "h3{font-size:14px;margin:0 0 6px}section{display:flex;flex-wrap:wrap;gap:16px}section h2,section>p{flex-basis:100%}"
        ".chart{background:#fff;border:1px solid #d5d9e0;border-radius:6px;padding:10px}.wide{flex-basis:100%}"
        ".multiples{display:flex;flex-wrap:wrap;gap:8px}figure{margin:0}figcaption{font-size:12px;text-align:center}"
        "svg text{font-size:11px;fill:#333}svg text.axis{font-size:12px;fill:#555}svg text.value{font-weight:bold}"
        "table{border-collapse:collapse;font-size:12px;margin-top:6px}td,th{border:1px solid #d5d9e0;padding:3px 8px;text-align:right}"
        ".note{font-size:12px;color:#555;margin:6px 0 0}"
        "</style></head><body><h1>" +
        Escape(title) + "</h1>";
    // Without a single Add the page is just its heading.
    for (const Policy& p : policies_) out += PolicySection(p);
    return out + "</body></html>\n";
}

bool SimulationReport::Write(const std::string& path, const std::string& title, Console& console) const {
    return TextFile::ReplaceNow(path, Html(title), console);
}

}  // namespace vaults
