// Where a scroll bar's request takes a control: each code, and the codes that move nothing.
#include "controls/scrollcode.h"

#include <gtest/gtest.h>

using win32::controls::ScrollSteps;
using win32::controls::ScrollTarget;

// Checks the position each listed scroll code gives from a current position of 20; the five step
// values all differ, so a result taken from the wrong field shows up.
TEST(ScrollTarget, EachCodeFromTheSteps)
{
    const ScrollSteps steps{3, 10, 77, 55, 400};
    struct Case
    {
        WORD code;
        int want;
    };
    const Case cases[] = {
        {SB_LINEUP, 17},     {SB_LINEDOWN, 23},      {SB_PAGEUP, 10}, {SB_PAGEDOWN, 30},
        {SB_THUMBTRACK, 77}, {SB_THUMBPOSITION, 55}, {SB_TOP, 0},     {SB_BOTTOM, 400},
    };
    for (const Case& c : cases)
    {
        const auto to = ScrollTarget(c.code, 20, steps);
        ASSERT_TRUE(to.has_value()) << c.code;
        EXPECT_EQ(*to, c.want) << c.code;
    }
}

TEST(ScrollTarget, EndScrollAndUnknownCodesMoveNothing)
{
    // An empty optional, not the old position 20, is how a caller learns there is nothing to move.
    EXPECT_FALSE(ScrollTarget(SB_ENDSCROLL, 20, {}).has_value());
    EXPECT_FALSE(ScrollTarget(0x7FFF, 20, {}).has_value());
}
