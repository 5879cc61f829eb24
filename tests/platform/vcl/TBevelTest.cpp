// Bevels: the lines each shape and style draws.
#include "TBevel.h"
#include "ExtCtrlsTestSupport.h"

#include <vector>

namespace
{

using vcltest::Rgb;

// Adds nothing to the surface fixture; it only gives these tests their own name.
class BevelTest : public vcltest::SurfaceFixture
{
};

// One row of the table: a shape and style to set, and the pixels that must then show.
struct BevelCase
{
    TBevelShape shape;
    TBevelStyle style;
    // Pixels at offsets in the 40 x 30 bevel: 'S' shadow, 'H' highlight, 'W' the background.
    std::vector<std::tuple<int, int, char>> pixels;
};

TEST_F(BevelTest, EachShapeDrawsItsLinesInTheStyleColours)
{
    // Lowered has shadow at the top and left and highlight at the bottom and right; raised swaps
    // them. The frame and the single lines are two pixels thick, one of each colour, and the
    // spacer draws nothing.
    const std::vector<BevelCase> table = {
        {bsBox,
         bsLowered,
         {{0, 0, 'S'}, {20, 0, 'S'}, {0, 15, 'S'}, {39, 15, 'H'}, {20, 29, 'H'}, {20, 15, 'W'}}},
        {bsBox, bsRaised, {{20, 0, 'H'}, {0, 15, 'H'}, {39, 15, 'S'}, {20, 29, 'S'}, {1, 1, 'W'}}},
        {bsFrame,
         bsLowered,
         {{20, 0, 'S'},
          {20, 1, 'H'},
          {20, 28, 'S'},
          {20, 29, 'H'},
          {0, 15, 'S'},
          {1, 15, 'H'},
          {20, 15, 'W'}}},
        {bsTopLine, bsLowered, {{20, 0, 'S'}, {20, 1, 'H'}, {20, 2, 'W'}, {20, 29, 'W'}, {0, 15, 'W'}}},
        {bsBottomLine, bsRaised, {{20, 28, 'H'}, {20, 29, 'S'}, {20, 27, 'W'}, {20, 0, 'W'}}},
        {bsLeftLine, bsLowered, {{0, 15, 'S'}, {1, 15, 'H'}, {2, 15, 'W'}, {39, 15, 'W'}}},
        {bsRightLine, bsLowered, {{38, 15, 'S'}, {39, 15, 'H'}, {37, 15, 'W'}, {0, 15, 'W'}}},
        {bsSpacer, bsLowered, {{0, 0, 'W'}, {39, 29, 'W'}, {20, 15, 'W'}}},
    };
    // One bevel serves all rows, so each row also shows that the lines of the shape before it are
    // gone.
    TBevel* bevel = Add<TBevel>(Bounds(50, 40, 40, 30));
    for (const BevelCase& c : table)
    {
        SCOPED_TRACE(testing::Message() << "shape " << c.shape << " style " << c.style);
        bevel->SetShape(c.shape);
        bevel->SetStyle(c.style);
        // Taken anew for each row, after both properties are set.
        const raster::OwnedSurface shot = Shot();
        for (const auto& [x, y, kind] : c.pixels)
        {
            const uint32_t want = kind == 'S'   ? Rgb(clBtnShadow)
                                  : kind == 'H' ? Rgb(clBtnHighlight)
                                                : Rgb(kBack);
            EXPECT_EQ(PixelAt(shot, 50 + x, 40 + y), want) << "at " << x << ", " << y << " want " << kind;
        }
        // Nothing outside the bevel's rectangle.
        EXPECT_EQ(PixelAt(shot, 49, 55), Rgb(kBack));
        // The bevel covers x 50 to 89 and y 40 to 69, so column 90 and row 70 are the first ones
        // outside.
        EXPECT_EQ(PixelAt(shot, 90, 55), Rgb(kBack));
        EXPECT_EQ(PixelAt(shot, 70, 70), Rgb(kBack));
    }
}

} // namespace
