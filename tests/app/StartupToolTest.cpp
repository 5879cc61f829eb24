// The start tool: the stored id when the user can choose that tool, else the zoom tool.
#include "StartupTool.h"

#include "PlainToolMode.h"
#include "ToolModeSrv.h"

#include <gtest/gtest.h>

namespace
{

TEST(StartupTool, AStoredIdOfNoToolOrOfAToolTheUserCannotChooseSelectsTheZoomTool)
{
    ToolModeSrv tools;
    for (ToolModeId id : {2, 3, 10, 11, 13, 200})
        tools.AddMode(new testenv::PlainToolMode(id, ToolMode::GroupView));
    tools.AddMode(new testenv::PlainToolMode(4, ToolMode::GroupSelection));
    const struct
    {
        int stored;
        int chosen;
    } cases[] = {
        {3, 3},  {10, 10}, {11, 11}, {13, 13}, {4, 4}, // tools the user works with
        {2, 3},  {200, 3},                             // the pan tool and the white balance
        {14, 3}, {99, 3},                              // ids of no tool
        {0, 3},  {-1, 3},  {256, 3}, {266, 3},         // no tool id at all (not cut to a byte)
    };
    for (const auto& c : cases)
        EXPECT_EQ(int(ChooseStartupTool(c.stored, &tools)), c.chosen) << c.stored;
    EXPECT_EQ(int(ChooseStartupTool(10, nullptr)), 3) << "without tools";
}

} // namespace
