/*
 * Finds the boxes that differ between two frames' item lists, so that only those need painting
 * again. Compare matches the new items with the list last handed to Shown and feeds each changed
 * box, cut to the table, through Add, which keeps the result disjoint and short. Until Shown has
 * been called there is nothing to match, and Compare asks for a full repaint.
 */
#include "platform/backend/sdl/DamageTracker.h"

#include <algorithm>
#include <limits>

namespace vaults {

DamageRect DamageRect::Union(const DamageRect& o) const {
    // An empty box must stay out of the min and max: a default one at 0,0 would stretch the result
    // to the origin.
    if (empty()) return o;
    if (o.empty()) return *this;
    return {std::min(x0, o.x0), std::min(y0, o.y0), std::max(x1, o.x1), std::max(y1, o.y1)};
}

DamageRect DamageRect::Intersect(const DamageRect& o) const {
    return {std::max(x0, o.x0), std::max(y0, o.y0), std::min(x1, o.x1), std::min(y1, o.y1)};
}

void DamageTracker::Add(std::vector<DamageRect>& rects, DamageRect r) {
    if (r.empty()) return;
    // Overlapping boxes become one, which may then overlap others.
    for (bool merged = true; merged;) {
        merged = false;
        for (auto it = rects.begin(); it != rects.end(); ++it)
            if (it->Intersects(r)) {
                // The grown box may now reach boxes already passed, so the scan starts over; the
                // break also leaves behind the iterator that erase made invalid.
                r = r.Union(*it);
                rects.erase(it);
                merged = true;
                break;
            }
    }
    rects.push_back(r);
    while (rects.size() > kMaxRects) {
        // Too many: join the pair that grows the least, then settle overlaps again.
        std::size_t bi = 0, bj = 1;
        float best = std::numeric_limits<float>::max();
        for (std::size_t i = 0; i < rects.size(); ++i)
            for (std::size_t j = i + 1; j < rects.size(); ++j) {
                const float growth = rects[i].Union(rects[j]).area() - rects[i].area() - rects[j].area();
                if (growth < best) best = growth, bi = i, bj = j;
            }
        const DamageRect joined = rects[bi].Union(rects[bj]);
        // The later index goes first, so bi still points at its box.
        rects.erase(rects.begin() + static_cast<std::ptrdiff_t>(bj));
        rects.erase(rects.begin() + static_cast<std::ptrdiff_t>(bi));
        Add(rects, joined);
    }
}

DamageTracker::Damage DamageTracker::Compare(const std::vector<std::uint64_t>& hashes, const std::vector<DamageRect>& bounds) const {
    Damage d;
    if (!shown_) {
        d.full = true;
        return d;
    }
    const std::size_t n0 = hashes_.size(), n1 = hashes.size();
    std::size_t prefix = 0;
    while (prefix < n0 && prefix < n1 && hashes_[prefix] == hashes[prefix]) ++prefix;
    d.unchanged = prefix;
    // The suffix stops where the prefix ended, so no item counts twice: from A A to A the prefix
    // takes one, the suffix none, and the second old A is left as removed.
    std::size_t suffix = 0;
    while (suffix < n0 - prefix && suffix < n1 - prefix && hashes_[n0 - 1 - suffix] == hashes[n1 - 1 - suffix]) ++suffix;
    const std::size_t end0 = n0 - suffix, end1 = n1 - suffix;
    auto add = [&](const DamageRect& r) { Add(d.rects, r.Intersect(table_)); };
    // Walk both lists in step; where they part, a short look ahead tells an inserted or removed
    // item (a label appearing) from a changed one, so one new item does not damage all after it.
    auto find = [](const std::vector<std::uint64_t>& in, std::size_t from, std::size_t end, std::uint64_t h) {
        for (std::size_t k = from; k < end && k < from + kLookAhead; ++k)
            if (in[k] == h) return k;
        return end;
    };
    std::size_t i = prefix, j = prefix;
    while (i < end0 && j < end1) {
        if (hashes_[i] == hashes[j]) {
            if (!(bounds_[i] == bounds[j])) {
                add(bounds_[i]);
                add(bounds[j]);
            }
            ++i, ++j;
            continue;
        }
        const std::size_t inNew = find(hashes, j + 1, end1, hashes_[i]);
        const std::size_t inOld = find(hashes_, i + 1, end0, hashes[j]);
        // The nearer match wins and a tie counts as an insertion. From A B C to A X B D, B is
        // found one ahead, so X is inserted, B matches, and C to D is a change in place.
        if (inNew < end1 && (inOld == end0 || inNew - j <= inOld - i)) {
            for (; j < inNew; ++j) add(bounds[j]);  // inserted
        } else if (inOld < end0) {
            for (; i < inOld; ++i) add(bounds_[i]);  // removed
        } else {
            add(bounds_[i++]);  // changed in place
            add(bounds[j++]);
        }
    }
    for (; i < end0; ++i) add(bounds_[i]);
    for (; j < end1; ++j) add(bounds[j]);
    float area = 0;
    for (const DamageRect& r : d.rects) area += r.area();
    d.full = area > kFullShare * table_.area();
    return d;
}

void DamageTracker::Invalidate(const std::unordered_set<std::uint64_t>& hashes) {
    // Flipping the bits makes the hash fail to match while the item keeps its place and box, so
    // Compare damages that box.
    for (std::uint64_t& h : hashes_)
        if (hashes.count(h)) h = ~h;
}

void DamageTracker::Shown(std::vector<std::uint64_t> hashes, std::vector<DamageRect> bounds) {
    hashes_ = std::move(hashes);
    bounds_ = std::move(bounds);
    shown_ = true;
}

}  // namespace vaults
