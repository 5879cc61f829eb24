/*
 * Checks the two maps an operation reports its changes with: a rectangle per operation target and
 * an area with a pixel flag per layer index. Both create an empty entry on first access, so an
 * area can be united in without first asking whether the key exists. Iteration follows the key
 * order, not the order of insertion.
 */
#include "OperationTargetRects.h"
#include "LayersChanges.h"

#include <gtest/gtest.h>
#include <memory>
#include <vector>

TEST(OperationTargetRects, OneRectanglePerTargetInAscendingOrder)
{
    static_assert(sizeof(OperationTarget) == 1, "a target is a byte");
    EXPECT_EQ(int(otPicture), 0);
    EXPECT_EQ(int(otLayer), 1);
    EXPECT_EQ(int(otSelection), 2);
    EXPECT_EQ(int(otOverlay), 3);

    OperationTargetRects rects;
    // Adding an area: find or insert an empty rectangle, then unite.
    rects[otOverlay].Unite(ClipRect(1, 1, 2, 2));
    rects[otSelection].Unite(ClipRect(10, 10, 20, 20));
    rects[otLayer].Unite(ClipRect(5, 5, 6, 6));
    // Joins the selection entry from above: (10, 10, 20, 20) with (30, 5, 40, 15) gives the
    // enclosing (10, 5, 40, 20).
    rects[otSelection].Unite(ClipRect(30, 5, 40, 15));
    ASSERT_EQ(rects.size(), 3u);
    // A lookup with find does not insert; operator[] here would add an empty fourth entry.
    EXPECT_EQ(rects.find(otPicture), rects.end());
    EXPECT_EQ(rects[otSelection], GRect(10, 5, 40, 20));

    std::vector<OperationTarget> order;
    for (const auto& entry : rects)
        order.push_back(entry.first);
    EXPECT_EQ(order, (std::vector<OperationTarget>{otLayer, otSelection, otOverlay}));

    // Returned by value: the copy is the caller's.
    OperationTargetRects copy = rects;
    copy[otLayer].Reset();
    EXPECT_EQ(rects[otLayer], GRect(5, 5, 6, 6));
}

TEST(LayersChanges, RecordsByLayerIndex)
{
    LayersChanges changes;
    EXPECT_TRUE(changes.empty());
    changes[3] = LayerChanges(ClipRect(0, 0, 10, 10), false);
    changes[0].area.Unite(ClipRect(5, 5, 8, 8));
    changes[0].pixelsChanged = true;
    // Grows the area to (0, 0, 30, 30) and leaves the flag from the first record alone.
    changes[3].area.Unite(ClipRect(20, 20, 30, 30));

    ASSERT_EQ(changes.size(), 2u);
    auto it = changes.begin();
    EXPECT_EQ(it->first, 0);
    EXPECT_TRUE(it->second.pixelsChanged);
    EXPECT_EQ(it->second.area, GRect(5, 5, 8, 8));
    ++it;
    EXPECT_EQ(it->first, 3);
    EXPECT_FALSE(it->second.pixelsChanged);
    EXPECT_EQ(it->second.area, GRect(0, 0, 30, 30));

    const LayerChanges fresh;
    EXPECT_TRUE(fresh.area.IsEmpty());
    EXPECT_FALSE(fresh.pixelsChanged);

    // Deleting through the template type runs the map's own destructor.
    std::unique_ptr<GMap<int, LayerChanges>> owned(new LayersChanges(changes));
    EXPECT_EQ(owned->size(), 2u);
}
