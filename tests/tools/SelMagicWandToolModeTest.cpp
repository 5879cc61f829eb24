// The magic wand on a window double: the exact fill beside ImageMagick's flood fill, four-connected,
// the hue's wrap-around in the HSB model, the new and add modes, objects, a click outside the
// picture and the right button.
#include "SelMagicWandToolMode.h"

#include "Object.h"
#include "OracleTools.h"
#include "PixMapARGB32.h"
#include "SelectionToolSupport.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

namespace
{

// Stands in for the wand's panel with fields that a test sets before it clicks. Tests that leave
// params alone depend on its defaults meaning an exact RGB match, since they tell apart colours
// one step from each other.
class FakeWandPanel : public MagicWandPanel
{
  public:
    ToolParamsDlg* GetDialog() override { return nullptr; }
    int GetCombineMode() const override { return mode; }
    MagicWandParams GetParams() const override { return params; }

    int mode = 0;
    MagicWandParams params;
};

// Packs three components of 0 to 255 as 0xRRGGBB without alpha: Rgb(200, 40, 40) is 0xC82828. A
// larger component would spill into its neighbour.
uint32_t Rgb(int r, int g, int b)
{
    return uint32_t(r) << 16 | uint32_t(g) << 8 | uint32_t(b);
}

class SelMagicWandToolModeTest : public seltest::SelectionToolFixture
{
  protected:
    void SetUp() override
    {
        SelectionToolFixture::SetUp();
        // The factory is static, so it is set before a test creates its tool and taken away again
        // in TearDown.
        SelMagicWandToolMode::SetPanelFactory([](SelMagicWandToolMode*) -> MagicWandPanel*
                                              { return new FakeWandPanel(); });
    }
    void TearDown() override
    {
        SelMagicWandToolMode::SetPanelFactory(nullptr);
        SelectionToolFixture::TearDown();
    }
    static FakeWandPanel& Panel(SelMagicWandToolMode& tool)
    {
        return *static_cast<FakeWandPanel*>(tool.GetPanel());
    }
    // Writes an opaque pixel of the background layer. GetPixel drops the alpha again, so what it
    // returns compares directly with Rgb. Neither checks the coordinates.
    void SetPixel(int x, int y, uint32_t rgb)
    {
        *m_picture->GetLayer(0)->GetPixels()->GetPixelPtr(x, y) = 0xFF000000u | rgb;
    }
    uint32_t GetPixel(int x, int y) const
    {
        return *m_picture->GetLayer(0)->GetPixels()->GetPixelPtr(x, y) & 0xFFFFFFu;
    }
    // Sends press and release without a move before them. The point may lie outside the picture,
    // which one test makes use of.
    void Click(SelMagicWandToolMode& tool, const GPoint& p)
    {
        tool.OnMouseDown(m_view.get(), p, p, ToolMode::LeftButton, ToolMode::ButtonLeft);
        tool.OnMouseUp(m_view.get(), p, p, 0, ToolMode::ButtonLeft);
    }
    // ImageMagick's flood fill at the point with fuzz 0, as a mask of the filled pixels.
    std::vector<unsigned char> MagickFloodFill(const GPoint& seed) const
    {
        const int w = m_picture->GetWidth(), h = m_picture->GetHeight();
        const std::string dir = testenv::MakeScratchDir("wand");
        {
            // The stream lives in its own block so that it is flushed and closed before convert
            // opens the file. A binary PPM is a short text header followed by three bytes per
            // pixel.
            std::ofstream out(dir + "in.ppm", std::ios::binary);
            out << "P6\n" << w << " " << h << "\n255\n";
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x)
                {
                    const uint32_t c = GetPixel(x, y);
                    // Each cast keeps the low byte only, so 0xC82828 goes out as C8, 28, 28: red,
                    // green, blue.
                    out.put(char(c >> 16)).put(char(c >> 8)).put(char(c));
                }
        }
        char target[32];
        const uint32_t c = GetPixel(seed.x, seed.y);
        // The colour to be replaced is the seed's own. The single quotes keep the shell from
        // reading the brackets; the longest text has 18 characters and fits the buffer with its
        // end mark.
        snprintf(target, sizeof target, "'rgb(%u,%u,%u)'", c >> 16, (c >> 8) & 255, c & 255);
        // Magenta is none of the picture's colours.
        const std::string command = "convert '" + dir +
                                    "in.ppm' -fuzz 0 -fill 'rgb(255,0,255)' -floodfill +" +
                                    std::to_string(seed.x) + "+" + std::to_string(seed.y) + " " + target +
                                    " -depth 8 rgb:'" + dir + "out.rgb' 2>&1";
        // Starts as a failure, so the run counts as good only once a status of 0 has been stored.
        int status = -1;
        const std::string out = testenv::RunCommand(command, &status);
        EXPECT_EQ(status, 0) << out;
        const std::string bytes = testenv::ReadFile(dir + "out.rgb");
        // An empty result tells the caller that there is nothing to compare with. A short file is
        // refused as well, because the loop below reads three bytes for each pixel.
        if (status != 0 || bytes.size() != size_t(w) * h * 3)
            return {};
        std::vector<unsigned char> mask(size_t(w) * h);
        // The casts matter where char is signed: there the byte 255 would read as -1 and no pixel
        // would match.
        for (size_t i = 0; i < mask.size(); ++i)
            mask[i] = uint8_t(bytes[3 * i]) == 255 && uint8_t(bytes[3 * i + 1]) == 0 &&
                      uint8_t(bytes[3 * i + 2]) == 255;
        return mask;
    }
};

TEST_F(SelMagicWandToolModeTest, ExactRgbFillEqualsImageMagicksFloodFill)
{
    REQUIRE_TOOLS("convert");
    const int w = 90, h = 70;
    MakePicture(GPoint(w, h));
    // Three colours in blobs with gaps, diagonal contacts and near-misses of one step.
    const uint32_t colors[] = {Rgb(200, 40, 40), Rgb(40, 200, 40), Rgb(201, 40, 40)};
    // A fixed start and unsigned arithmetic that wraps give the same picture in every run.
    unsigned seed = 12345;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
        {
            seed = seed * 1103515245u + 12345u;
            // Cells of 7 by 5 pixels form a chequerboard. Even cells are all colour 0; in odd
            // cells about one pixel in five is colour 0 and the rest are colour 1 or 2. Pixel (45,
            // 33) is in cell 6, 6, whose sum 12 is even, so it gets colour 0. Colour 2 differs
            // from colour 0 by a single step of red.
            const int pick = ((x / 7 + y / 5) % 2 == 0 || (seed >> 16) % 5 == 0) ? 0 : 1 + (seed >> 20) % 2;
            SetPixel(x, y, colors[pick]);
        }
    SelMagicWandToolMode tool;
    for (const GPoint& p : {GPoint(0, 0), GPoint(45, 33), GPoint(89, 69), GPoint(10, 60)})
    {
        // The panel stays in mode 0, so each click replaces the selection of the one before and
        // can be compared with a single fill.
        Click(tool, p);
        const std::vector<unsigned char> expected = MagickFloodFill(p);
        ASSERT_FALSE(expected.empty());
        int taken = 0;
        for (unsigned char v : expected)
            taken += v;
        EXPECT_EQ(SelectedMask(), expected) << p.x << "," << p.y << " (" << taken << " pixels)";
        EXPECT_GT(taken, 0);
        EXPECT_EQ(SelectionBytes()[size_t(p.y) * w + p.x], 255);
    }
}

TEST_F(SelMagicWandToolModeTest, OfTwoSquaresTouchingAtACornerOneIsSelected)
{
    MakePicture(GPoint(20, 20));
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 20; ++x)
            SetPixel(x, y,
                     (x < 8 && y < 8) || (x >= 8 && x < 16 && y >= 8 && y < 16) ? Rgb(0, 0, 255)
                                                                                : Rgb(255, 0, 0));
    SelMagicWandToolMode tool;
    Click(tool, GPoint(3, 3));
    EXPECT_EQ(m_picture->GetSelection()->GetBoundingRect(), GRect(0, 0, 8, 8));
    const std::vector<unsigned char> selected = SelectedMask();
    // 64 is one square of 8 by 8. The other square meets it only diagonally, at (7, 7) and (8, 8),
    // and would make it 128.
    int count = 0;
    for (unsigned char v : selected)
        count += v;
    EXPECT_EQ(count, 64);
}

TEST_F(SelMagicWandToolModeTest, HuesEitherSideOfRedMatchAcrossTheWrap)
{
    // Hue about 0.94 degrees at the seed, about 359.06 beside it: 1.88 degrees apart across the wrap.
    struct Case
    {
        // A tolerance of 2 covers the 1.88 degrees and 1 does not. Compared without the wrap, the
        // hues would be about 358 degrees apart and even 2 would fail.
        int hueTolerance;
        bool matches;
    } cases[] = {{2, true}, {1, false}, {0, false}};
    for (const Case& c : cases)
    {
        MakePicture(GPoint(10, 4));
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 10; ++x)
                SetPixel(x, y, x < 5 ? Rgb(255, 4, 0) : Rgb(255, 0, 4));
        SelMagicWandToolMode tool;
        Panel(tool).params.hsb = true;
        // Only the hue's tolerance is set. Both colours have 255 as their largest and 0 as their
        // smallest component, so saturation and brightness are equal and cannot decide the match.
        Panel(tool).params.tolerance1 = c.hueTolerance;
        Click(tool, GPoint(1, 1));
        EXPECT_EQ(m_picture->GetSelection()->GetBoundingRect(), GRect(0, 0, c.matches ? 10 : 5, 4))
            << "tolerance " << c.hueTolerance;
    }
}

TEST_F(SelMagicWandToolModeTest, NewReplacesAndAddKeepsTheSelectionEachOneUndoStep)
{
    MakePicture(GPoint(30, 10));
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 30; ++x)
            SetPixel(x, y, x < 10 ? Rgb(10, 10, 10) : x < 20 ? Rgb(90, 90, 90) : Rgb(10, 10, 10));
    SelMagicWandToolMode tool;
    // The first and third bands have the same colour, but the grey one separates them, so only the
    // ten columns around the click are taken.
    Click(tool, GPoint(2, 2));
    EXPECT_EQ(m_picture->GetSelection()->GetBoundingRect(), GRect(0, 0, 10, 10));
    Click(tool, GPoint(25, 2)); // new: the first area goes
    EXPECT_EQ(m_picture->GetSelection()->GetBoundingRect(), GRect(20, 0, 30, 10));
    Panel(tool).mode = 1;
    Click(tool, GPoint(12, 2));
    EXPECT_EQ(m_picture->GetSelection()->GetBoundingRect(), GRect(10, 0, 30, 10));
    EXPECT_EQ(SelectionBytes()[5], 0);
    // A subtract the panel cannot offer still only adds.
    Panel(tool).mode = 2;
    Click(tool, GPoint(2, 2));
    EXPECT_EQ(m_picture->GetSelection()->GetBoundingRect(), GRect(0, 0, 30, 10));
    // Each of the two adding clicks is one step. Two undos therefore return to what the replacing
    // click at (25, 2) had selected.
    ASSERT_TRUE(m_picture->Undo());
    ASSERT_TRUE(m_picture->Undo());
    EXPECT_EQ(m_picture->GetSelection()->GetBoundingRect(), GRect(20, 0, 30, 10));
}

TEST_F(SelMagicWandToolModeTest, ObjectsOutsideClicksAndTheRightButtonLeaveTheSelection)
{
    BV::Picture& picture = MakePicture(GPoint(40, 40));
    picture.GetLayer(0)->GetPixels()->FillRect(GRect(0, 0, 40, 40), GColor(10, 20, 30, 255));
    auto* object = new BV::Object(GPoint(20, 20), GPoint(10, 10), &picture);
    object->GetPixels()->FillRect(GRect(0, 0, 10, 10), GColor(200, 100, 50, 255));
    ASSERT_TRUE(picture.InsertLayer(object, 1));
    // With the background current, the later check can show that the click on the object made it
    // the current layer.
    picture.SetCurrentLayer(0);
    SelMagicWandToolMode tool;
    Click(tool, GPoint(1, 1)); // the whole uniform background
    EXPECT_EQ(picture.GetSelection()->GetBoundingRect(), GRect(0, 0, 40, 40));
    const GString undo = picture.GetUndoName();
    const std::vector<unsigned char> before = SelectionBytes();
    Panel(tool).mode = 0;
    Click(tool, GPoint(25, 25)); // on the object
    EXPECT_EQ(picture.GetCurrentLayer(), object);
    // One point left of the picture and one just below its last row, 39: neither may change the
    // selection, even in the mode that replaces it.
    Click(tool, GPoint(-3, 5));
    Click(tool, GPoint(12, 40));
    tool.OnMouseDown(m_view.get(), GPoint(1, 1), GPoint(1, 1), ToolMode::RightButton, ToolMode::ButtonRight);
    tool.OnMouseUp(m_view.get(), GPoint(1, 1), GPoint(1, 1), 0, ToolMode::ButtonRight);
    // Exactly one menu, from the right button; none of the left clicks opened one.
    EXPECT_EQ(m_view->menus.size(), 1u);
    EXPECT_EQ(SelectionBytes(), before);
    EXPECT_EQ(picture.GetUndoName(), undo);
    EXPECT_EQ(tool.GetToolName(), GString("MagicWand"));
    EXPECT_FALSE(tool.IsDragging());
}

} // namespace
