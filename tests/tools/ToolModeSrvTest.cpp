// The tool service's lent tool and the defaults of a tool mode that the picture window relies on.
#include "ToolModeSrv.h"
#include "ToolMode.h"

#include <gtest/gtest.h>

namespace
{

class PlainMode : public ToolMode
{
  public:
    PlainMode(ToolModeId id, unsigned char group) : ToolMode(id, group) {}
};

TEST(ToolModeSrv, ALentToolIsCurrentOnlyWhenAskedWithTheOverride)
{
    ToolModeSrv tools;
    auto* mover = new PlainMode(1, 0);
    auto* pan = new PlainMode(2, 0);
    auto* lasso = new PlainMode(22, ToolMode::GroupSelection);
    ASSERT_TRUE(tools.AddMode(mover));
    ASSERT_TRUE(tools.AddMode(pan));
    ASSERT_TRUE(tools.AddMode(lasso));
    tools.SwitchMode(1);

    EXPECT_EQ(tools.GetCurrentMode(true), mover) << "nothing lent yet";
    tools.SetOverrideMode(2);
    EXPECT_EQ(tools.GetCurrentMode(true), pan);
    EXPECT_EQ(tools.GetCurrentMode(false), mover);
    EXPECT_EQ(tools.GetCurrentModeId(), 1) << "the core sees the tool itself";
    tools.ClearOverrideMode();
    EXPECT_EQ(tools.GetCurrentMode(true), mover);
    // An unknown id lends nothing.
    tools.SetOverrideMode(99);
    EXPECT_EQ(tools.GetCurrentMode(true), mover);
    // A lent tool replaced by a new mode of its id is no longer lent.
    tools.SetOverrideMode(2);
    ASSERT_TRUE(tools.AddMode(new PlainMode(2, 0)));
    EXPECT_EQ(tools.GetCurrentMode(true), mover);

    EXPECT_TRUE(tools.IsSelectionMode(22));
    EXPECT_FALSE(tools.IsSelectionMode(1));
    EXPECT_FALSE(tools.IsSelectionMode(99));
    EXPECT_EQ(tools.GetMode(22), lasso);
}

TEST(ToolMode, TheDefaultsLeaveEveryEventToTheWindow)
{
    PlainMode mode(7, 0);
    EXPECT_EQ(mode.GetToolModeId(), 7);
    EXPECT_FALSE(mode.UsesDragThreshold());
    EXPECT_FALSE(mode.CapturesMouse());
    EXPECT_FALSE(mode.IsActive());
    EXPECT_FALSE(mode.AllowsSpacePan());
    EXPECT_EQ(mode.GetBrush(), nullptr);
    // Keys are not taken, so the window's own handling goes on.
    EXPECT_FALSE(mode.OnKeyDown(nullptr, ToolKeyRecord{32, true, 0}));
    EXPECT_FALSE(mode.OnKeyUp(nullptr, ToolKeyRecord{32, false, 0}));
    EXPECT_TRUE(mode.GetOverlays().empty());
    // Being current is not an operation in progress.
    mode.Activate();
    EXPECT_TRUE(mode.IsCurrent());
    EXPECT_FALSE(mode.IsActive());
    mode.Deactivate();
    EXPECT_FALSE(mode.IsCurrent());
}

} // namespace
