// What the view asks of an overlay object: it starts hidden, draws into a block and remembers the
// bounds of that time, and finds the active picture window when it has no window of its own.
#include "OverlayObject.h"
#include "OverlayView.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{

class Frame : public OverlayObject
{
  public:
    GRect GetBounds() const override { return rect; }
    void Draw(const OverlayDrawContext& context) override { drawnAt = context.origin; }
    GRect rect{5, 6, 25, 16};
    GPoint drawnAt{-1, -1};
};

class RecordingView : public OverlayView
{
  public:
    double GetZoom() const override { return 1.0; }
    GPoint PictureToWindow(const GPoint& p) const override { return p; }
    GPoint PictureToWindow(double x, double y) const override { return GPoint(int(x), int(y)); }
    GRect PictureRectToWindow(const GRect& r, bool) const override { return r; }
    void InvalidateWindowRect(const GRect& window) override { invalidated.push_back(window); }
    std::vector<GRect> invalidated;
};

RecordingView* s_active = nullptr;
OverlayView* ActiveView()
{
    return s_active;
}

TEST(OverlayObject, DrawingInABlockRemembersTheBoundsOfThatTime)
{
    Frame frame;
    EXPECT_EQ(frame.GetView(), nullptr);
    EXPECT_FALSE(frame.IsVisible());
    EXPECT_TRUE(frame.GetLastBounds().IsEmpty());
    OverlayDrawContext context;
    context.origin = GPoint(64, 0);
    frame.Render(context);
    EXPECT_EQ(frame.drawnAt, GPoint(64, 0));
    EXPECT_EQ(frame.GetLastBounds(), GRect(5, 6, 25, 16));
    // Moved but not drawn yet: the last drawn place is what must be repainted.
    frame.rect = GRect(50, 60, 70, 80);
    EXPECT_EQ(frame.GetLastBounds(), GRect(5, 6, 25, 16));
}

TEST(OverlayObject, WithoutAWindowOfItsOwnItUsesTheActiveOne)
{
    RecordingView active, own;
    s_active = &active;
    OverlayObject::SetActiveViewHook(&ActiveView);
    Frame frame;
    EXPECT_EQ(frame.GetView(), &active);
    frame.SetVisible(true);
    ASSERT_EQ(active.invalidated.size(), 1u);
    EXPECT_EQ(active.invalidated[0], GRect(5, 6, 25, 16));
    frame.SetView(&own);
    EXPECT_EQ(frame.GetView(), &own);
    frame.rect = GRect(10, 6, 30, 16);
    frame.Update(true);
    // Never drawn nor updated before: only the new bounds.
    ASSERT_EQ(own.invalidated.size(), 1u);
    EXPECT_EQ(own.invalidated[0], GRect(10, 6, 30, 16));
    frame.rect = GRect(12, 6, 32, 20);
    frame.Update(true);
    ASSERT_EQ(own.invalidated.size(), 2u);
    EXPECT_EQ(own.invalidated[1], GRect(10, 6, 32, 20));
    frame.SetView(nullptr);
    s_active = nullptr;
    EXPECT_EQ(frame.GetView(), nullptr);
    frame.SetVisible(false);
    EXPECT_FALSE(frame.IsVisible()) << "stored without a window";
    OverlayObject::SetActiveViewHook(nullptr);
}

} // namespace
