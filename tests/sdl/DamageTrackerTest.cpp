#include <gtest/gtest.h>

#include "platform/backend/sdl/DamageTracker.h"

namespace vaults {
namespace {

constexpr DamageRect kTable{0, 0, 1080, 1920};

float Area(const std::vector<DamageRect>& rects) {
    float a = 0;
    for (const auto& r : rects) a += r.area();
    return a;
}

// Three items shown: a felt under everything, a card and a label.
struct DamageTrackerTest : ::testing::Test {
    DamageTracker tracker{kTable};
    std::vector<std::uint64_t> hashes{1, 2, 3};
    std::vector<DamageRect> boxes{kTable, {100, 100, 250, 310}, {500, 1500, 700, 1560}};
    void SetUp() override { tracker.Shown(hashes, boxes); }
};

TEST_F(DamageTrackerTest, AChangedItemDamagesItsOldAndNewBoxOnly) {
    auto moved = boxes;
    moved[1] = {110, 100, 260, 310};
    auto h = hashes;
    h[1] = 22;
    const auto d = tracker.Compare(h, moved);
    ASSERT_FALSE(d.full);
    ASSERT_EQ(d.rects.size(), 1u);  // the two boxes overlap: one box
    EXPECT_EQ(d.rects[0], (DamageRect{100, 100, 260, 310}));

    // Nothing changed: nothing to repaint.
    EXPECT_TRUE(tracker.Compare(hashes, boxes).rects.empty());
}

TEST_F(DamageTrackerTest, InsertedAndRemovedItemsDamageTheirBoxes) {
    // A badge appears after the card: the card and label keep their places.
    const auto d = tracker.Compare({1, 2, 9, 3}, {kTable, boxes[1], {800, 50, 900, 150}, boxes[2]});
    ASSERT_FALSE(d.full);
    ASSERT_EQ(d.rects.size(), 1u);
    EXPECT_EQ(d.rects[0], (DamageRect{800, 50, 900, 150}));

    // The card goes: its box is repainted.
    const auto gone = tracker.Compare({1, 3}, {kTable, boxes[2]});
    ASSERT_EQ(gone.rects.size(), 1u);
    EXPECT_EQ(gone.rects[0], boxes[1]);
}

TEST_F(DamageTrackerTest, ALargeChangeIsRepaintedWhole) {
    // The felt changes colour: the whole table.
    EXPECT_TRUE(tracker.Compare({7, 2, 3}, boxes).full);
    DamageTracker fresh{kTable};
    EXPECT_TRUE(fresh.Compare(hashes, boxes).full);  // nothing shown yet
    tracker.Forget();
    EXPECT_TRUE(tracker.Compare(hashes, boxes).full);
}

TEST(DamageTrackerAdd, BoxesStayDisjointAndFew) {
    std::vector<DamageRect> rects;
    for (int i = 0; i < 20; ++i) {
        const float x = static_cast<float>(i % 5) * 200, y = static_cast<float>(i / 5) * 400;
        DamageTracker::Add(rects, {x, y, x + 50, y + 50});
    }
    EXPECT_LE(rects.size(), DamageTracker::kMaxRects);
    for (std::size_t i = 0; i < rects.size(); ++i)
        for (std::size_t j = i + 1; j < rects.size(); ++j) EXPECT_FALSE(rects[i].Intersects(rects[j]));
    // Every box added is still covered.
    for (int i = 0; i < 20; ++i) {
        const float x = static_cast<float>(i % 5) * 200 + 25, y = static_cast<float>(i / 5) * 400 + 25;
        bool covered = false;
        for (const auto& r : rects) covered = covered || (r.x0 <= x && x <= r.x1 && r.y0 <= y && y <= r.y1);
        EXPECT_TRUE(covered) << i;
    }
    // Overlaps join: a chain of touching boxes becomes one.
    std::vector<DamageRect> chain;
    DamageTracker::Add(chain, {0, 0, 100, 100});
    DamageTracker::Add(chain, {200, 0, 300, 100});
    DamageTracker::Add(chain, {90, 0, 210, 50});
    ASSERT_EQ(chain.size(), 1u);
    EXPECT_EQ(Area(chain), 300.0f * 100);
}

}  // namespace
}  // namespace vaults
