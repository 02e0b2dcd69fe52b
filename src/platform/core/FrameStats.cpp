/*
 * Stores frame durations under scene names and turns them into counts, percentiles and a
 * tab-separated table. Recording only appends samples; each request for a summary works through
 * the full sample lists again. Write saves the text from Describe and reports the outcome on the
 * console.
 */
#include "platform/core/FrameStats.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>

#include "platform/core/Console.h"

namespace vaults {

void FrameStats::Record(const std::string& scene, double seconds, bool presented) {
    auto [it, added] = scenes_.try_emplace(scene);
    // The new entry is already counted, so the first scene gets 1 and the second 2. The map
    // iterates by name, so arrival order is kept only here.
    if (added) it->second.order = scenes_.size();
    it->second.ms.push_back(static_cast<float>(seconds * 1000));
    if (presented) ++it->second.presented;
}

double FrameStats::Percentile(std::vector<float> samples, double q) {
    if (samples.empty()) return 0;
    // Ten samples with q 0.99 give ceil(9.9) = 10, index 9; q 0.5 gives rank 5, index 4. The clamp
    // keeps q 0 from wrapping below index zero.
    const auto rank = static_cast<std::size_t>(std::ceil(q * static_cast<double>(samples.size())));
    const std::size_t k = std::clamp<std::size_t>(rank, 1, samples.size()) - 1;
    std::nth_element(samples.begin(), samples.begin() + static_cast<std::ptrdiff_t>(k), samples.end());
    return samples[k];
}

FrameStats::Summary FrameStats::Summarise(const Scene& s) {
    Summary out;
    out.frames = s.ms.size();
    out.presented = s.presented;
    out.skipped = out.frames - out.presented;
    out.p50 = Percentile(s.ms, 0.5);
    out.p99 = Percentile(s.ms, 0.99);
    out.max = s.ms.empty() ? 0 : *std::max_element(s.ms.begin(), s.ms.end());
    return out;
}

std::vector<std::pair<std::string, FrameStats::Summary>> FrameStats::Summaries() const {
    std::vector<std::pair<const std::string*, const Scene*>> ordered;
    for (const auto& [name, s] : scenes_) ordered.emplace_back(&name, &s);
    std::sort(ordered.begin(), ordered.end(), [](const auto& a, const auto& b) { return a.second->order < b.second->order; });
    std::vector<std::pair<std::string, Summary>> out;
    for (const auto& [name, s] : ordered) out.emplace_back(*name, Summarise(*s));
    return out;
}

std::string FrameStats::Describe() const {
    std::string out = "scene\tframes\tpresented\tskipped\tp50_ms\tp99_ms\tmax_ms\n";
    auto line = [&out](const std::string& name, const Summary& s) {
        char buf[160];
        std::snprintf(buf, sizeof buf, "\t%zu\t%zu\t%zu\t%.2f\t%.2f\t%.2f\n", s.frames, s.presented, s.skipped, s.p50, s.p99, s.max);
        out += name;
        out += buf;
    };
    Scene all;
    for (const auto& [name, s] : Summaries()) line(name, s);
    // Scene percentiles can't be combined into one for the run, so the raw samples are pooled and
    // ranked again.
    for (const auto& [name, s] : scenes_) {
        all.ms.insert(all.ms.end(), s.ms.begin(), s.ms.end());
        all.presented += s.presented;
    }
    line("all", Summarise(all));
    return out;
}

bool FrameStats::Write(const std::string& path, Console& console) const {
    std::ofstream out(path, std::ios::trunc);
    out << Describe();
    // Closing flushes, so a write that fails only at that point still shows in the test below, as
    // does a failed open.
    out.close();
    if (!out) {
        console.Error("Frame statistics could not be written to '" + path + "'");
        return false;
    }
    console.Log("Frame statistics written to " + path);
    return true;
}

}  // namespace vaults
