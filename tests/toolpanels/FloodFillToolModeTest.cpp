// The flood-fill tool with its real panel: the exact fill beside ImageMagick's flood fill, objects
// filled on their own, clicks outside the picture, the selection as the area on the background,
// four-connected areas, the mix field as the fill's opacity and the one undo step.
#include "FloodFillToolMode.h"
#include "Core.h"
#include "EffectSrv.h"
#include "FloodFillToolModeDlg.h"
#include "GcComboBox.h"
#include "GcNumEdit.h"
#include "Layer.h"
#include "Object.h"
#include "OracleTools.h"
#include "PaintEffectTable.h"
#include "Picture.h"
#include "PixMapARGB32.h"
#include "PixelMemory.h"
#include "RStr.h"
#include "ScopedPaintColor.h"
#include "Selection.h"
#include "SessionSrv.h"
#include "TestEnv.h"
#include "ToolModeHost.h"
#include "ToolModeTestView.h"
#include "XEdit.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

using BV::Picture;

namespace
{

// Runs the flood-fill tool on real pictures: a test paints a picture, sets the tool's panel, sends
// mouse events through a view and compares the pixels with a snapshot taken before. The fixture
// first registers the effect and session services, the status text hook and the panel factory,
// which are global, and takes them back in TearDown. Since the test pictures avoid the drawing
// colour, a pixel that equals it afterwards counts as filled. For exact fills the expected mask
// comes from ImageMagick, run on the same pixels.
constexpr uint32_t kMagenta = 0xffff00ffu; // the drawing colour: none of the pictures' colours

// Records the layer menus it is asked for.
class MenuView : public tooltest::TestView
{
  public:
    using TestView::TestView;
    // Keeps the point and opens no menu, so a test can check where the menu was asked for.
    void ShowLayerMenu(const GPoint& point, bool) override { menus.push_back(point); }
    std::vector<GPoint> menus;
};

class FloodFillToolModeTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        testenv::UsePixelMemory();
        // Core is handed the addresses of fixture members, so TearDown has to take them back
        // before the fixture goes.
        Core::SetEffectSrv(&m_effects);
        Core::SetSessionSrv(&m_sessions);
        // The lambda captures this fixture; it must be unhooked before the fixture is destroyed.
        g_toolModeHost.statusText = [this](const GString& text) { m_status = text.GetData(); };
        // Gives a tool the real dialog as its panel. PanelOf relies on this when it casts.
        FloodFillToolMode::SetPanelFactory([](FloodFillToolMode* tool) -> FloodFillPanel*
                                           { return new FloodFillToolModeDlg(tool); });
    }
    void TearDown() override
    {
        FloodFillToolMode::SetPanelFactory(nullptr);
        // The view goes first because it was made with a raw pointer to the picture. Both go while
        // the services are still registered with Core.
        m_view.reset();
        m_picture.reset();
        g_toolModeHost.statusText = nullptr;
        Core::SetSessionSrv(nullptr);
        Core::SetEffectSrv(nullptr);
    }

    // Returns void because ASSERT_TRUE can only be used in such a function. A second call in the
    // same test replaces the picture, so each case starts with fresh pixels and no undo step from
    // the one before.
    void MakePicture(const GPoint& size, uint32_t color)
    {
        m_picture = std::make_unique<Picture>(size);
        Fill(*m_picture->GetLayer(0)->GetPixels(), GRect::FromSize(size), color);
        ASSERT_TRUE(m_picture->PushDefaultModalSession());
        m_view = std::make_unique<MenuView>(m_picture.get());
    }
    // Right and bottom are exclusive: GRect(5, 0, 6, 10) is a single column. The colour is written
    // straight into the pixels, alpha included, and nothing is clipped, so the rectangle must lie
    // within the map.
    static void Fill(PixMapARGB32& map, const GRect& rect, uint32_t color)
    {
        for (int y = rect.top; y < rect.bottom; ++y)
            for (int x = rect.left; x < rect.right; ++x)
                *map.GetPixelPtr(x, y) = color;
    }
    PixMapARGB32& Background() { return *m_picture->GetLayer(0)->GetPixels(); }
    // Sends press and release at the same point, so the tests do not depend on which of the two
    // does the filling.
    void Click(FloodFillToolMode& tool, const GPoint& p)
    {
        tool.OnMouseDown(m_view.get(), p, p, ToolMode::LeftButton, ToolMode::ButtonLeft);
        tool.OnMouseUp(m_view.get(), p, p, 0, ToolMode::ButtonLeft);
    }
    static FloodFillToolModeDlg& PanelOf(const FloodFillToolMode& tool)
    {
        return *dynamic_cast<FloodFillToolModeDlg*>(tool.GetParamsDialog());
    }
    // The panel on the RGB model with the three tolerances, as the user sets it.
    static void UseRgb(FloodFillToolMode& tool, int a, int b, int c)
    {
        FloodFillToolModeDlg& panel = PanelOf(tool);
        panel.GetColorModelCombo()->SetItemIndex(MagicWandToolModeDlg::ModelRGB, false);
        // Has to come before the tolerances are set: switching the model loads the values kept for
        // RGB into the edits and would overwrite them.
        panel.ApplyColorModel();
        panel.GetToleranceEdit(0)->SetValue(a);
        panel.GetToleranceEdit(1)->SetValue(b);
        panel.GetToleranceEdit(2)->SetValue(c);
    }
    // Pixels of the map that are the drawing colour, as 0 and 1.
    static std::vector<unsigned char> Filled(const PixMapARGB32& map)
    {
        // Row by row, so pixel (x, y) is at y * width + x, the same order as Pixels and the
        // ImageMagick mask.
        std::vector<unsigned char> mask;
        for (int y = 0; y < map.GetHeight(); ++y)
            for (int x = 0; x < map.GetWidth(); ++x)
                mask.push_back(*map.GetPixelPtr(x, y) == kMagenta);
        return mask;
    }
    static std::vector<uint32_t> Pixels(const PixMapARGB32& map)
    {
        std::vector<uint32_t> v;
        for (int y = 0; y < map.GetHeight(); ++y)
            for (int x = 0; x < map.GetWidth(); ++x)
                v.push_back(*map.GetPixelPtr(x, y));
        return v;
    }
    // ImageMagick's flood fill of the pixels at the seed with fuzz 0, as a mask of the filled pixels.
    static std::vector<unsigned char> MagickFloodFill(const std::vector<uint32_t>& pixels, int w, int h,
                                                      const GPoint& seed)
    {
        const std::string dir = testenv::MakeScratchDir("floodfill");
        // A binary PPM: a text header, then three bytes per pixel in the order red, green, blue.
        // Alpha is dropped, which loses nothing for opaque pictures.
        std::string ppm = "P6\n" + std::to_string(w) + " " + std::to_string(h) + "\n255\n";
        for (uint32_t c : pixels)
            ppm.append({char(c >> 16), char(c >> 8), char(c)});
        EXPECT_TRUE(testenv::WriteFile(dir + "in.ppm", ppm));
        // The fill replaces pixels that match a target colour, so the seed's own colour is passed
        // as the target.
        const uint32_t c = pixels[size_t(seed.y) * w + seed.x];
        char target[40];
        snprintf(target, sizeof target, "'rgb(%u,%u,%u)'", c >> 16 & 255, c >> 8 & 255, c & 255);
        int status = -1;
        const std::string out = testenv::RunCommand(
            "convert-im6.q16 '" + dir + "in.ppm' -fuzz 0 -fill 'rgb(255,0,255)' -floodfill +" +
                std::to_string(seed.x) + "+" + std::to_string(seed.y) + " " + target + " -depth 8 rgb:'" +
                dir + "out.rgb' 2>&1",
            &status);
        // A function that returns a value cannot use ASSERT. On failure it returns an empty mask
        // instead, which the caller checks for.
        EXPECT_EQ(status, 0) << out;
        // Raw RGB has no header, so the size must be exactly three bytes per pixel: 18900 for 90
        // by 70.
        const std::string bytes = testenv::ReadFile(dir + "out.rgb");
        if (status != 0 || bytes.size() != size_t(w) * h * 3)
            return {};
        std::vector<unsigned char> mask(size_t(w) * h);
        // The casts matter where char is signed: there a byte of 255 would read as -1 and match
        // nothing.
        for (size_t i = 0; i < mask.size(); ++i)
            mask[i] = uint8_t(bytes[3 * i]) == 255 && uint8_t(bytes[3 * i + 1]) == 0 &&
                      uint8_t(bytes[3 * i + 2]) == 255;
        return mask;
    }

    BV::SessionSrv m_sessions;
    EffectSrv m_effects{kPaintEffectOnly};
    // Has to stay the same colour as kMagenta, which Filled looks for.
    ScopedPaintColor m_paintColor{GColor(255, 0, 255, 255)};
    std::unique_ptr<Picture> m_picture;
    std::unique_ptr<MenuView> m_view;
    std::string m_status;
};

TEST_F(FloodFillToolModeTest, ExactRgbFillEqualsImageMagicksFloodFill)
{
    REQUIRE_TOOLS("convert-im6.q16");
    const int w = 90, h = 70;
    // Blobs of three colours with gaps, diagonal contacts and near-misses of one step.
    const uint32_t colors[] = {0xffc82828u, 0xff28c828u, 0xffc92828u};
    // The first and third colours differ by one step of red, 200 against 201, so a fill with any
    // slack would run across. Seeds (0,0) and (45,33) lie in plain blocks, the other two in mixed
    // ones.
    for (const GPoint& seedPoint : {GPoint(0, 0), GPoint(45, 33), GPoint(89, 69), GPoint(10, 60)})
    {
        SCOPED_TRACE(std::to_string(seedPoint.x) + "," + std::to_string(seedPoint.y));
        MakePicture(GPoint(w, h), colors[0]);
        // Restarted for each seed point, so the pattern is the same every time and a failure can
        // be repeated.
        unsigned seed = 12345;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
            {
                seed = seed * 1103515245u + 12345u;
                // Blocks of 7 by 5 pixels alternate like a chessboard. Where x / 7 + y / 5 is even
                // the block is plain colour 0: (45,33) gives 6 + 6. In the other blocks about one
                // pixel in five is colour 0 too, which opens paths between plain blocks that touch
                // only at corners. The higher bits of the seed are used because the low bits of
                // such a generator repeat quickly.
                const int pick =
                    ((x / 7 + y / 5) % 2 == 0 || (seed >> 16) % 5 == 0) ? 0 : 1 + (seed >> 20) % 2;
                *Background().GetPixelPtr(x, y) = colors[pick];
            }
        const std::vector<uint32_t> before = Pixels(Background());
        FloodFillToolMode tool;
        UseRgb(tool, 0, 0, 0);
        Click(tool, seedPoint);
        const std::vector<unsigned char> expected = MagickFloodFill(before, w, h, seedPoint);
        ASSERT_FALSE(expected.empty());
        int taken = 0;
        for (unsigned char v : expected)
            taken += v;
        // A reference fill of just the seed pixel would prove little about how the area grows.
        EXPECT_GT(taken, 1);
        EXPECT_EQ(Filled(Background()), expected) << taken << " pixels";
        // Nothing else changed, and the selection the fill grew in is gone again.
        const std::vector<uint32_t> after = Pixels(Background());
        // Filled sees only the drawing colour, so a pixel changed to something else would slip
        // past the comparison above.
        size_t changedOutside = 0;
        for (size_t i = 0; i < after.size(); ++i)
            changedOutside += !expected[i] && after[i] != before[i];
        EXPECT_EQ(changedOutside, 0u);
        EXPECT_TRUE(m_picture->GetSelection()->IsEmpty());
        EXPECT_EQ(m_picture->GetUndoName(), LoadRStrGString(50353));
        // A single undo must bring back the whole picture.
        ASSERT_TRUE(m_picture->Undo());
        EXPECT_EQ(Pixels(Background()), before);
    }
}

TEST_F(FloodFillToolModeTest, DiagonalNeighboursDoNotConnect)
{
    MakePicture(GPoint(20, 20), 0xffff0000u);
    Fill(Background(), GRect(0, 0, 8, 8), 0xff0000ffu);
    // The squares meet only at the corner between (7,7) and (8,8); a fill that stepped diagonally
    // would take 128 pixels instead of 64.
    Fill(Background(), GRect(8, 8, 16, 16), 0xff0000ffu);
    FloodFillToolMode tool;
    UseRgb(tool, 0, 0, 0);
    Click(tool, GPoint(3, 3));
    int count = 0;
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 20; ++x)
        {
            const bool filled = *Background().GetPixelPtr(x, y) == kMagenta;
            count += filled;
            EXPECT_EQ(filled, x < 8 && y < 8) << x << "," << y;
        }
    EXPECT_EQ(count, 64);
}

TEST_F(FloodFillToolModeTest, OnAnObjectOnlyItsOwnAreaIsFilled)
{
    MakePicture(GPoint(40, 40), 0xff0a141eu);
    auto* object = new BV::Object(GPoint(20, 20), GPoint(10, 10), m_picture.get());
    // The object's colour is the background's: the fill must not run out of the object.
    Fill(*object->GetPixels(), GRect(0, 0, 10, 10), 0xff0a141eu);
    Fill(*object->GetPixels(), GRect(5, 0, 6, 10), 0xff808080u); // a wall down the middle
    ASSERT_TRUE(m_picture->InsertLayer(object, 1));
    // Makes the background current, so that finding the object current after the click shows that
    // the click switched layers.
    ASSERT_TRUE(m_picture->SetCurrentLayer(0));
    const std::vector<uint32_t> background = Pixels(Background());
    FloodFillToolMode tool;
    UseRgb(tool, 0, 0, 0);
    Click(tool, GPoint(22, 25)); // left of the wall, on the object
    EXPECT_EQ(m_picture->GetCurrentLayer(), object);
    EXPECT_EQ(Pixels(Background()), background);
    // Object pixels count from its own corner at (20,20): the click at (22,25) is pixel (2,5), and
    // the wall at x = 5 keeps the fill to the five columns left of it.
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 10; ++x)
            EXPECT_EQ(*object->GetPixels()->GetPixelPtr(x, y) == kMagenta, x < 5) << x << "," << y;
    EXPECT_EQ(m_picture->GetUndoName(), LoadRStrGString(50353));

    // A click on the background beside it fills the background around the object and leaves the
    // object alone.
    const std::vector<uint32_t> objectPixels = Pixels(*object->GetPixels());
    Click(tool, GPoint(2, 2));
    EXPECT_EQ(m_picture->GetCurrentLayerIndex(), 0);
    EXPECT_EQ(Pixels(*object->GetPixels()), objectPixels);
    // Includes the background pixels hidden beneath the object, which does not act as a wall for
    // this layer.
    for (const uint32_t p : Pixels(Background()))
        ASSERT_EQ(p, kMagenta);
}

TEST_F(FloodFillToolModeTest, OutsideThePictureNothingIsFilledAndNoStepRecorded)
{
    MakePicture(GPoint(30, 20), 0xff336699u);
    const std::vector<uint32_t> before = Pixels(Background());
    FloodFillToolMode tool;
    // For 30 by 20 pixels, x = 30 and y = 20 are the first positions outside, as -1 is on the
    // other side.
    for (const GPoint& p : {GPoint(-1, 5), GPoint(30, 5), GPoint(4, -3), GPoint(4, 20), GPoint(-50, 99)})
    {
        Click(tool, p);
        EXPECT_EQ(Pixels(Background()), before) << p.x << "," << p.y;
        EXPECT_FALSE(m_picture->CanUndo()) << p.x << "," << p.y;
    }
    // Nor the right button, which shows the layer menu.
    tool.OnMouseDown(m_view.get(), GPoint(4, 4), GPoint(4, 4), ToolMode::RightButton, ToolMode::ButtonRight);
    // The two points differ on purpose: the menu must open at the first one, (6,7).
    tool.OnMouseUp(m_view.get(), GPoint(6, 7), GPoint(4, 4), 0, ToolMode::ButtonRight);
    ASSERT_EQ(m_view->menus.size(), 1u);
    EXPECT_EQ(m_view->menus[0], GPoint(6, 7));
    EXPECT_EQ(Pixels(Background()), before);
    EXPECT_FALSE(m_picture->CanUndo());
    tool.OnMouseMove(m_view.get(), GPoint(7, 8), GPoint(7, 8), 0);
    EXPECT_EQ(m_status, "  (7,8)");
    EXPECT_FALSE(tool.IsDragging());
}

TEST_F(FloodFillToolModeTest, WithASelectionTheBackgroundFillIsTheSelection)
{
    MakePicture(GPoint(40, 30), 0xff204060u);
    // Two colours inside the selection: the fill covers it whole all the same.
    Fill(Background(), GRect(15, 0, 40, 30), 0xffe0c0a0u);
    ASSERT_TRUE(m_picture->SelectRectangleNow(0, GRect(10, 5, 25, 20), 0));
    // Copied, one byte per pixel, because the comparison at the end needs the state before the
    // clicks.
    const std::vector<unsigned char> selection(m_picture->GetSelection()->GetBits(),
                                               m_picture->GetSelection()->GetBits() + 40 * 30);
    const std::vector<uint32_t> before = Pixels(Background());
    FloodFillToolMode tool;
    Click(tool, GPoint(2, 2)); // outside the selection
    EXPECT_EQ(Pixels(Background()), before);
    // The selection spans x 10 to 24 and the colour changes at 15, so a fill that went by colour
    // from (12,6) would stop after five columns.
    Click(tool, GPoint(12, 6)); // inside
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 40; ++x)
        {
            const bool inside = GRect(10, 5, 25, 20).Contains(GPoint(x, y));
            EXPECT_EQ(*Background().GetPixelPtr(x, y), inside ? kMagenta : before[size_t(y) * 40 + x])
                << x << "," << y;
        }
    // The selection stays as it was.
    EXPECT_EQ(std::vector<unsigned char>(m_picture->GetSelection()->GetBits(),
                                         m_picture->GetSelection()->GetBits() + 40 * 30),
              selection);
}

TEST_F(FloodFillToolModeTest, TheMixFieldIsTheFillsOpacity)
{
    struct Case
    {
        const char* field;
        int opacity;
    } cases[] = {{"30", 30}, {"100", 100}, {"0", 0}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.field);
        MakePicture(GPoint(10, 10), 0xff14c864u); // r 20, g 200, b 100
        FloodFillToolMode tool;
        PanelOf(tool).GetMixTranspEdit()->GetEditControl()->SetText(c.field);
        ASSERT_EQ(PanelOf(tool).GetMixTransp(), c.opacity);
        Click(tool, GPoint(4, 4));
        const uint32_t p = *Background().GetPixelPtr(4, 4);
        const int under[3] = {20, 200, 100}, paint[3] = {255, 0, 255};
        // Channel 0 is red, shifted by 16, then green by 8 and blue by 0. At 30 percent red should
        // be (30 * 255 + 70 * 20) / 100 = 90.5 and green 140; the margin of 2 allows for rounding
        // in the blend.
        for (int ch = 0; ch < 3; ++ch)
            EXPECT_NEAR(int(p >> (16 - 8 * ch) & 255),
                        (c.opacity * paint[ch] + (100 - c.opacity) * under[ch]) / 100.0, 2)
                << "channel " << ch;
    }
}

} // namespace
