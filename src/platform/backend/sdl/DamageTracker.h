#pragma once
#include <cstdint>
#include <unordered_set>
#include <vector>

namespace vaults {

// An axis-aligned box on the table, in logical units.
struct DamageRect {
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0;

    bool empty() const { return x1 <= x0 || y1 <= y0; }
    float area() const { return empty() ? 0 : (x1 - x0) * (y1 - y0); }
    bool Intersects(const DamageRect& o) const { return x0 < o.x1 && o.x0 < x1 && y0 < o.y1 && o.y0 < y1; }
    DamageRect Union(const DamageRect& o) const;
    DamageRect Intersect(const DamageRect& o) const;
    bool operator==(const DamageRect&) const = default;
};

// Which parts of the table a frame must repaint, from the items of the frame shown last and of
// this one (each item a hash and the box it covers). Items are matched in list order: a changed
// item damages its old and its new box; inserted or removed items damage their boxes.
class DamageTracker {
public:
    explicit DamageTracker(DamageRect table) : table_(table) {}

    // The boxes to repaint, few and disjoint; `full` when repainting all of it is as cheap.
    struct Damage {
        bool full = false;
        std::vector<DamageRect> rects;
        std::size_t unchanged = 0;  // leading items the same as last frame's
    };
    Damage Compare(const std::vector<std::uint64_t>& hashes, const std::vector<DamageRect>& bounds) const;
    // What is on screen now.
    void Shown(std::vector<std::uint64_t> hashes, std::vector<DamageRect> bounds);
    void Forget() { shown_ = false; }
    // The shown items with these hashes count as changed next time (their pictures arrived).
    void Invalidate(const std::unordered_set<std::uint64_t>& hashes);
    bool hasShown() const { return shown_; }

    static constexpr std::size_t kMaxRects = 6;
    static constexpr std::size_t kLookAhead = 16;
    static constexpr float kFullShare = 0.6f;  // past this share of the table, one full repaint is cheaper

    // Adds a box, merging it into the list so the boxes stay disjoint and at most kMaxRects.
    static void Add(std::vector<DamageRect>& rects, DamageRect r);

private:
    DamageRect table_;
    bool shown_ = false;
    std::vector<std::uint64_t> hashes_;
    std::vector<DamageRect> bounds_;
};

}  // namespace vaults
