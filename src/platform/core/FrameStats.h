#pragma once
#include <cstddef>
#include <map>
#include <string>
#include <vector>

namespace vaults {

class Console;

// Frame times by scene: what each frame cost the main loop (step and present, not the sleep
// after it), and whether it was drawn or found unchanged and skipped.
class FrameStats {
public:
    struct Summary {
        std::size_t frames = 0, presented = 0, skipped = 0;
        double p50 = 0, p99 = 0, max = 0;  // milliseconds
    };

    void Record(const std::string& scene, double seconds, bool presented);
    // Scenes in the order they first ran.
    std::vector<std::pair<std::string, Summary>> Summaries() const;
    // A header line, then one tab-separated line per scene and one for the whole run.
    std::string Describe() const;
    [[nodiscard]] bool Write(const std::string& path, Console& console) const;

    // The value below which the share q of the samples lies (nearest rank).
    static double Percentile(std::vector<float> samples, double q);

private:
    struct Scene {
        std::vector<float> ms;
        std::size_t presented = 0;
        std::size_t order = 0;
    };
    static Summary Summarise(const Scene& s);

    std::map<std::string, Scene> scenes_;
};

}  // namespace vaults
