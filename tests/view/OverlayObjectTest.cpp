// What the view asks of an overlay object: it draws into a block and remembers where it drew.
#include "OverlayObject.h"
#include "BlockContext.h"

#include <gtest/gtest.h>

namespace
{

class Frame : public OverlayObject
{
  public:
    GRect GetWindowRect() const override { return rect; }
    void Draw(const BlockContext& context) override { drawnAt = context.blockOrigin; }
    GRect rect{5, 6, 25, 16};
    GPoint drawnAt{-1, -1};
};

TEST(OverlayObject, DrawingInABlockRemembersTheRectangleOfThatTime)
{
    Frame frame;
    EXPECT_EQ(frame.GetView(), nullptr);
    EXPECT_TRUE(frame.IsVisible());
    BlockContext context;
    context.blockOrigin = GPoint(64, 0);
    frame.DrawInBlock(context);
    EXPECT_EQ(frame.drawnAt, GPoint(64, 0));
    EXPECT_EQ(frame.GetLastDrawnRect(), GRect(5, 6, 25, 16));
    // Moved but not drawn yet: the last drawn place is what must be repainted.
    frame.rect = GRect(50, 60, 70, 80);
    EXPECT_EQ(frame.GetLastDrawnRect(), GRect(5, 6, 25, 16));
}

} // namespace
