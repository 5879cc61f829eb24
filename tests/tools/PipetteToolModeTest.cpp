// The pipette and the white-balance tool on a picture window double: the status line with the
// measured values, the square means against an independent computation in Python, the dragged
// rectangle, objects, the drawing colour, and the white-balance tool's pick into the current
// layer's tone curve or levels with the previous tool back.
#include "PipetteToolMode.h"

#include "Core.h"
#include "Effect.h"
#include "Layer.h"
#include "Object.h"
#include "Picture.h"
#include "PictureHost.h"
#include "PixMapARGB32.h"
#include "PixelMemory.h"
#include "ToolModeHost.h"
#include "ToolModeSrv.h"
#include "ToolModeTable.h"
#include "ToolModeTestView.h"
#include "WhiteBalanceToolMode.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace
{

// The panel as the tools see it: a sample range index, as the real panel's items.
class FakePanel : public PipettePanel
{
  public:
    ToolParamsDlg* GetDialog() override { return nullptr; }
    bool IsRectangleSample() override { return index == 0; }
    int GetSampleSize() override { return index == 0 ? -1 : 2 * index - 1; }
    void SetSampleRange(int i) override { index = i; }
    void ShowColor(const ColorVCL& color) override { shown.push_back(color.GetRGB()); }

    int index = 1;
    std::vector<uint32_t> shown;
};

// Records the layer menus it is asked for.
class PickView : public tooltest::TestView
{
  public:
    using TestView::TestView;
    void ShowLayerMenu(const GPoint& point, bool) override { menus.push_back(point); }
    std::vector<GPoint> menus;
};

// A picture of the skin editor.
class SkinPicture : public BV::Picture
{
  public:
    using Picture::Picture;
    unsigned char GetKind() const override { return PipetteToolMode::kSkinEditorPicture; }
};

// An effect with the tone curve's or the levels' id, or another.
class IdEffect : public Effect
{
  public:
    explicit IdEffect(EffectId id) : m_id(id) {}
    void SaveParamsToSet(GParamSet&) override {}
    void LoadParamsFromSet(const GParamSet&) override {}
    EffectId GetId() override { return m_id; }
    GString GetDisplayName() override { return GString("Id"); }
    int Apply(const GRect&, PixMapARGB32&, const PixMapARGB32&, const PixChannel*) override
    {
        return kEffectDone;
    }
    void UpdatePanel() override {}
    bool IsNeutral() override { return true; }
    void ProgressEnd() override {}

  private:
    EffectId m_id;
};

uint32_t Rgb(int r, int g, int b)
{
    return uint32_t(r) << 16 | uint32_t(g) << 8 | uint32_t(b);
}

// FillRect takes the colour as it stands (Fill reads it packed the other way round).
void FillAll(PixMapARGB32* pixels, const GColor& color)
{
    pixels->FillRect(GRect(0, 0, pixels->GetWidth(), pixels->GetHeight()), color);
}

void SetPixel(BV::Layer& layer, int x, int y, uint32_t rgb, int alpha = 255)
{
    *layer.GetPixels()->GetPixelPtr(x, y) = uint32_t(alpha) << 24 | rgb;
}

// Mixed-up colours, so that no two neighbours agree and the means have remainders.
void FillPattern(BV::Layer& layer)
{
    const GPoint size = layer.GetSize();
    for (int y = 0; y < size.y; ++y)
        for (int x = 0; x < size.x; ++x)
            SetPixel(layer, x, y,
                     Rgb((x * 37 + y * 11) % 256, (x * 13 + y * 71 + 5) % 256, (x * x + y * 5) % 256));
}

// The mean of red, green and blue over the part of the rectangle inside the layer, truncated, as
// Python computes it from the layer's pixels written to a file; black outside.
uint32_t PythonMean(const BV::Layer& layer, int left, int top, int right, int bottom)
{
    const std::string dir = testing::TempDir();
    const std::string path = dir + "/pipette-pixels.txt";
    {
        std::ofstream out(path);
        const GPoint size = layer.GetSize();
        out << size.x << " " << size.y << "\n";
        for (int y = 0; y < size.y; ++y)
        {
            for (int x = 0; x < size.x; ++x)
                out << (*layer.GetPixels()->GetPixelPtr(x, y) & 0xFFFFFFu) << " ";
            out << "\n";
        }
    }
    std::ostringstream cmd;
    cmd << "python3 -c \""
           "import sys\n"
           "f=open(sys.argv[1]); w,h=map(int,f.readline().split()); px=[list(map(int,l.split())) for l in "
           "f]\n"
           "l,t,r,b=map(int,sys.argv[2:6]); l,r=min(l,r),max(l,r); t,b=min(t,b),max(t,b)\n"
           "pts=[(x,y) for y in range(max(t,0),min(b,h)) for x in range(max(l,0),min(r,w))]\n"
           "n=len(pts)\n"
           "s=[sum((px[y][x]>>k)&255 for x,y in pts) for k in (16,8,0)]\n"
           "print(0 if n==0 else (s[0]//n)<<16|(s[1]//n)<<8|(s[2]//n))\n"
           "\" "
        << path << " " << left << " " << top << " " << right << " " << bottom;
    FILE* pipe = popen(cmd.str().c_str(), "r");
    if (!pipe)
        return 0xFFFFFFFFu;
    unsigned long value = 0xFFFFFFFFu;
    if (fscanf(pipe, "%lu", &value) != 1)
        value = 0xFFFFFFFFu;
    pclose(pipe);
    return uint32_t(value);
}

class PipetteToolModeTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        testenv::UsePixelMemory();
        g_toolModeHost.statusText = [this](const GString& text) { status = text.GetData(); };
        g_toolModeHost.activeView = [this]() -> ToolView* { return activeView; };
        PipetteToolMode::SetHost({[this](PipetteToolMode* tool) -> PipettePanel*
                                  {
                                      auto* panel = new FakePanel();
                                      panels.push_back({tool, panel});
                                      return panel;
                                  },
                                  [this](const GColor& color) { drawingColors.push_back(color.GetRGB()); },
                                  [this](const GString& text) { copied.push_back(text.GetData()); }});
        WhiteBalanceToolMode::SetEffects({[this](Effect* effect, const GColor& color) {
                                              whitePoints.push_back({effect, color.GetRGB()});
                                          },
                                          [this](Effect* effect) { released.push_back(effect); }});
    }
    void TearDown() override
    {
        Core::SetToolModeSrv(nullptr);
        PipetteToolMode::SetHost({});
        WhiteBalanceToolMode::SetEffects({});
        g_toolModeHost = ToolModeHost{};
    }
    static FakePanel& Panel(PipetteToolMode& tool) { return *static_cast<FakePanel*>(tool.GetPanel()); }
    // A move as the picture window hands it over, at zoom 1.
    static void Move(ToolMode& tool, PickView& view, const GPoint& p, ShiftState shift = 0)
    {
        tool.OnMouseMove(&view, p, p, shift);
    }

    std::string status;
    ToolView* activeView = nullptr;
    std::vector<std::pair<PipetteToolMode*, FakePanel*>> panels;
    std::vector<uint32_t> drawingColors;
    std::vector<std::string> copied;
    std::vector<std::pair<Effect*, uint32_t>> whitePoints;
    std::vector<Effect*> released;
};

TEST_F(PipetteToolModeTest, OnePixelShowsItsValuesInTheStatusLine)
{
    BV::Picture picture(GPoint(40, 30));
    FillAll(picture.GetLayer(0)->GetPixels(), GColor(200, 200, 200, 255));
    SetPixel(*picture.GetLayer(0), 5, 6, Rgb(10, 20, 30));
    PickView view(&picture);
    PipetteToolMode pipette;
    ASSERT_EQ(panels.size(), 1u);
    EXPECT_EQ(pipette.GetParamsDialog(), nullptr);
    Move(pipette, view, GPoint(5, 6));
    EXPECT_EQ(status, "  (5,6)   Red/Green/Blue: (10/20/30) ");
    EXPECT_EQ(pipette.GetPickedColor().GetRGB(), 0x000A141Eu);
    ASSERT_EQ(Panel(pipette).shown.size(), 1u);
    EXPECT_EQ(Panel(pipette).shown.back(), 0x000A141Eu);
    // Without the left button the drawing colour stays.
    EXPECT_TRUE(drawingColors.empty());
    Move(pipette, view, GPoint(6, 6));
    EXPECT_EQ(status, "  (6,6)   Red/Green/Blue: (200/200/200) ");
}

TEST_F(PipetteToolModeTest, SquareMeansAreTruncatedAsPythonComputesThem)
{
    BV::Picture picture(GPoint(24, 20));
    FillPattern(*picture.GetLayer(0));
    PickView view(&picture);
    PipetteToolMode pipette;
    struct Case
    {
        int index;
        GPoint p;
    } cases[] = {{2, GPoint(5, 5)},  {2, GPoint(0, 0)},   {3, GPoint(23, 19)}, {4, GPoint(10, 3)},
                 {5, GPoint(12, 9)}, {6, GPoint(11, 10)}, {6, GPoint(1, 18)},  {1, GPoint(7, 8)}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.index << " at " << c.p.x << "," << c.p.y);
        Panel(pipette).index = c.index;
        Move(pipette, view, c.p);
        const int half = (2 * c.index - 1) / 2;
        const uint32_t expected =
            PythonMean(*picture.GetLayer(0), c.p.x - half, c.p.y - half, c.p.x + half + 1, c.p.y + half + 1);
        ASSERT_NE(expected, 0xFFFFFFFFu) << "python3 did not answer";
        EXPECT_EQ(pipette.GetPickedColor().GetRGB(), expected);
        char values[32];
        std::snprintf(values, sizeof values, "(%u/%u/%u) ", expected >> 16, (expected >> 8) & 255,
                      expected & 255);
        EXPECT_NE(status.find(values), std::string::npos) << status;
    }
    // Entirely outside the layer the colour is black.
    Panel(pipette).index = 2;
    Move(pipette, view, GPoint(40, 40));
    EXPECT_EQ(pipette.GetPickedColor().GetRGB(), 0u);
}

TEST_F(PipetteToolModeTest, DraggedRectangleAveragesUpToThePixelUnderThePointer)
{
    BV::Picture picture(GPoint(24, 20));
    FillPattern(*picture.GetLayer(0));
    PickView view(&picture);
    PipetteToolMode pipette;
    Panel(pipette).index = 0;
    // Without the button: the pixel under the pointer.
    Move(pipette, view, GPoint(4, 5));
    EXPECT_EQ(pipette.GetPickedColor().GetRGB(), PythonMean(*picture.GetLayer(0), 4, 5, 5, 6));
    pipette.OnMouseDown(&view, GPoint(4, 5), GPoint(4, 5), ToolMode::LeftButton, ToolMode::ButtonLeft);
    EXPECT_TRUE(drawingColors.empty()) << "in rectangle mode the press only starts the band";
    struct Case
    {
        GPoint p;
        GRect band;
    } cases[] = {{GPoint(9, 8), GRect(4, 5, 10, 9)},
                 {GPoint(4, 5), GRect(4, 5, 5, 6)},
                 {GPoint(1, 2), GRect(4, 5, 1, 2)},
                 {GPoint(12, 1), GRect(4, 5, 13, 1)}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.p.x << "," << c.p.y);
        Move(pipette, view, c.p, ToolMode::LeftButton);
        EXPECT_EQ(pipette.GetRubberBand().GetRect(), c.band);
        EXPECT_TRUE(pipette.GetRubberBand().IsVisible());
        const uint32_t expected =
            PythonMean(*picture.GetLayer(0), c.band.left, c.band.top, c.band.right, c.band.bottom);
        EXPECT_EQ(pipette.GetPickedColor().GetRGB(), expected);
        ASSERT_FALSE(drawingColors.empty());
        EXPECT_EQ(drawingColors.back(), expected);
    }
    // Dragging right and down takes in the pixel under the pointer: a band of one pixel is that
    // pixel's own colour.
    Move(pipette, view, GPoint(4, 5), ToolMode::LeftButton);
    EXPECT_EQ(pipette.GetPickedColor().GetRGB(),
              *picture.GetLayer(0)->GetPixels()->GetPixelPtr(4, 5) & 0xFFFFFFu);
    pipette.OnMouseUp(&view, GPoint(4, 5), GPoint(4, 5), 0, ToolMode::ButtonLeft);
    EXPECT_FALSE(pipette.GetRubberBand().IsVisible());
}

TEST_F(PipetteToolModeTest, OverAnObjectOnlyTheObjectCounts)
{
    BV::Picture picture(GPoint(30, 30));
    FillAll(picture.GetLayer(0)->GetPixels(), GColor(0, 0, 0, 255));
    auto* object = new BV::Object(GPoint(10, 10), GPoint(8, 8), &picture);
    // Half transparent: the composite would be darker than the object's own colour.
    FillAll(object->GetPixels(), GColor(200, 100, 50, 128));
    SetPixel(*object, 0, 0, Rgb(20, 40, 60), 128);
    ASSERT_TRUE(picture.InsertLayer(object, 1));
    PickView view(&picture);
    PipetteToolMode pipette;
    struct Case
    {
        int index;
        GPoint p;
        uint32_t rgb;
    } cases[] = {
        {1, GPoint(12, 12), Rgb(200, 100, 50)},
        {1, GPoint(10, 10), Rgb(20, 40, 60)},
        // Square from (10, 10): the object's nine pixels, one of them the odd one.
        {2, GPoint(11, 11), Rgb((20 + 8 * 200) / 9, (40 + 8 * 100) / 9, (60 + 8 * 50) / 9)},
        // Reaching out of the object on the right and bottom: only its pixels count.
        {3, GPoint(17, 17), Rgb(200, 100, 50)},
        // The square's corner outside the object: the background's pixels.
        {2, GPoint(10, 10), Rgb(0, 0, 0)},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.index << " at " << c.p.x << "," << c.p.y);
        Panel(pipette).index = c.index;
        Move(pipette, view, c.p);
        EXPECT_EQ(pipette.GetPickedColor().GetRGB(), c.rgb);
    }
}

TEST_F(PipetteToolModeTest, LeftButtonTakesTheColourAndRightShowsTheLayerMenu)
{
    BV::Picture picture(GPoint(20, 20));
    FillAll(picture.GetLayer(0)->GetPixels(), GColor(1, 2, 3, 255));
    SetPixel(*picture.GetLayer(0), 3, 3, Rgb(90, 80, 70));
    PickView view(&picture);
    PipetteToolMode pipette;
    Move(pipette, view, GPoint(3, 3));
    pipette.OnMouseDown(&view, GPoint(3, 3), GPoint(3, 3), ToolMode::LeftButton, ToolMode::ButtonLeft);
    ASSERT_EQ(drawingColors.size(), 1u);
    EXPECT_EQ(drawingColors[0], Rgb(90, 80, 70));
    // Held and moved: every move takes the colour.
    Move(pipette, view, GPoint(4, 3), ToolMode::LeftButton);
    ASSERT_EQ(drawingColors.size(), 2u);
    EXPECT_EQ(drawingColors[1], Rgb(1, 2, 3));
    pipette.OnMouseUp(&view, GPoint(4, 3), GPoint(4, 3), 0, ToolMode::ButtonLeft);
    EXPECT_TRUE(copied.empty()) << "only the skin editor's pictures";
    // The right button takes nothing and opens the layer menu at the window point.
    pipette.OnMouseDown(&view, GPoint(40, 41), GPoint(3, 3), ToolMode::RightButton, ToolMode::ButtonRight);
    pipette.OnMouseUp(&view, GPoint(40, 41), GPoint(3, 3), 0, ToolMode::ButtonRight);
    EXPECT_EQ(drawingColors.size(), 2u);
    ASSERT_EQ(view.menus.size(), 1u);
    EXPECT_EQ(view.menus[0], GPoint(40, 41));
}

TEST_F(PipetteToolModeTest, SkinEditorPicturesGetTheDrawingColourAsText)
{
    SkinPicture picture(GPoint(8, 8));
    PickView view(&picture);
    PipetteToolMode pipette;
    const auto saved = g_pictureHost.paintColor;
    g_pictureHost.paintColor = [] { return GColor(12, 34, 255, 255); };
    pipette.OnMouseUp(&view, GPoint(1, 1), GPoint(1, 1), 0, ToolMode::ButtonLeft);
    g_pictureHost.paintColor = saved;
    ASSERT_EQ(copied.size(), 1u);
    EXPECT_EQ(copied[0], "12,34,255");
}

TEST_F(PipetteToolModeTest, TheTableMakesBothToolsWithTheirPanels)
{
    ToolModeSrv tools(GetToolModes());
    auto* pipette = dynamic_cast<PipetteToolMode*>(tools.GetMode(PipetteToolMode::kId));
    auto* balance = dynamic_cast<WhiteBalanceToolMode*>(tools.GetMode(WhiteBalanceToolMode::kId));
    ASSERT_NE(pipette, nullptr);
    ASSERT_NE(balance, nullptr);
    EXPECT_EQ(pipette->GetToolName(), GString("Pipette"));
    EXPECT_EQ(balance->GetToolName(), GString("WhiteBalance"));
    EXPECT_EQ(pipette->GetToolGroup(), 0);
    EXPECT_EQ(balance->GetToolGroup(), 0);
    EXPECT_EQ(pipette->GetPickCursor(), 5);
    EXPECT_EQ(balance->GetPickCursor(), 11);
    EXPECT_EQ(balance->GetStatusHint(),
              GString("Use the mouse to mark a section that corresponds with white in reality"));
    // Each tool its own panel; the white balance starts on 3 x 3.
    EXPECT_NE(pipette->GetPanel(), balance->GetPanel());
    EXPECT_EQ(Panel(*pipette).GetSampleSize(), 1);
    EXPECT_EQ(Panel(*balance).GetSampleSize(), 3);
}

class WhiteBalanceTest : public PipetteToolModeTest
{
  protected:
    void SetUp() override
    {
        PipetteToolModeTest::SetUp();
        picture = std::make_unique<BV::Picture>(GPoint(30, 20));
        FillAll(picture->GetLayer(0)->GetPixels(), GColor(40, 50, 60, 255));
        // A nearly white patch at (20..25, 5..10).
        picture->GetLayer(0)->GetPixels()->FillRect(GRect(20, 5, 26, 11), GColor(250, 240, 230, 255));
        view = std::make_unique<PickView>(picture.get());
        activeView = view.get();
        tools = std::make_unique<ToolModeSrv>(GetToolModes());
        Core::SetToolModeSrv(tools.get());
        ASSERT_TRUE(Core::SetToolMode(3, false));
        balance = dynamic_cast<WhiteBalanceToolMode*>(tools->GetMode(WhiteBalanceToolMode::kId));
        ASSERT_NE(balance, nullptr);
    }
    void TearDown() override
    {
        Core::SetToolModeSrv(nullptr);
        tools.reset();
        PipetteToolModeTest::TearDown();
    }

    std::unique_ptr<BV::Picture> picture;
    std::unique_ptr<PickView> view;
    std::unique_ptr<ToolModeSrv> tools;
    WhiteBalanceToolMode* balance = nullptr;
};

TEST_F(WhiteBalanceTest, ReleaseOfEitherButtonSetsTheMeasuredWhitePointAndBringsThePreviousToolBack)
{
    struct Case
    {
        EffectId effect;
        int button;
        bool set;
    } cases[] = {{39, ToolMode::ButtonLeft, true},
                 {39, ToolMode::ButtonRight, true},
                 {42, ToolMode::ButtonLeft, true},
                 {42, ToolMode::ButtonRight, true},
                 {36, ToolMode::ButtonLeft, false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << int(c.effect) << " button " << c.button);
        BV::Layer* layer = picture->GetLayer(0);
        layer->DetachEffect(false, false, true);
        auto* effect = new IdEffect(c.effect);
        ASSERT_TRUE(layer->AttachEffect(effect, 0));
        whitePoints.clear();
        released.clear();
        drawingColors.clear();
        view->menus.clear();

        // The panel's button pushes the tool.
        ASSERT_TRUE(Core::PushToolMode(WhiteBalanceToolMode::kId));
        EXPECT_EQ(tools->GetCurrentModeId(), WhiteBalanceToolMode::kId);
        // Moves over the picture, the button held over the grey; released over the white patch.
        const ShiftState held =
            c.button == ToolMode::ButtonLeft ? ToolMode::LeftButton : ToolMode::RightButton;
        Move(*balance, *view, GPoint(3, 3));
        balance->OnMouseDown(view.get(), GPoint(3, 3), GPoint(3, 3), held, c.button);
        Move(*balance, *view, GPoint(10, 10), held);
        balance->OnMouseUp(view.get(), GPoint(22, 7), GPoint(22, 7), 0, c.button);

        if (c.set)
        {
            ASSERT_EQ(whitePoints.size(), 1u);
            EXPECT_EQ(whitePoints[0].first, effect);
            // The 3 x 3 square at the release, all inside the patch.
            EXPECT_EQ(whitePoints[0].second, Rgb(250, 240, 230));
        }
        else
            EXPECT_TRUE(whitePoints.empty());
        // The previous tool is current again, the panel's button went up, and the drawing colour
        // was never touched.
        EXPECT_EQ(tools->GetCurrentModeId(), 3);
        EXPECT_EQ(Core::GetPushedToolMode(), 0);
        EXPECT_EQ(released.size(), c.set ? 1u : 0u);
        EXPECT_TRUE(drawingColors.empty());
        EXPECT_TRUE(view->menus.empty());
    }
}

TEST_F(WhiteBalanceTest, DraggedRectangleIsMeasuredAtTheRelease)
{
    ASSERT_TRUE(picture->GetLayer(0)->AttachEffect(new IdEffect(39), 0));
    Panel(*balance).index = 0;
    ASSERT_TRUE(Core::PushToolMode(WhiteBalanceToolMode::kId));
    balance->OnMouseDown(view.get(), GPoint(20, 5), GPoint(20, 5), ToolMode::LeftButton,
                         ToolMode::ButtonLeft);
    Move(*balance, *view, GPoint(27, 12), ToolMode::LeftButton);
    // Released on the patch's last pixel: the band is (20, 5) to (26, 11), the patch exactly.
    balance->OnMouseUp(view.get(), GPoint(25, 10), GPoint(25, 10), 0, ToolMode::ButtonLeft);
    ASSERT_EQ(whitePoints.size(), 1u);
    EXPECT_EQ(whitePoints[0].second, Rgb(250, 240, 230));
    EXPECT_FALSE(balance->GetRubberBand().IsVisible());
    EXPECT_TRUE(drawingColors.empty());
    EXPECT_EQ(tools->GetCurrentModeId(), 3);
}

TEST_F(WhiteBalanceTest, WithoutAnEffectNothingIsSetAndThePreviousToolComesBack)
{
    ASSERT_TRUE(Core::PushToolMode(WhiteBalanceToolMode::kId));
    balance->OnMouseUp(view.get(), GPoint(22, 7), GPoint(22, 7), 0, ToolMode::ButtonLeft);
    EXPECT_TRUE(whitePoints.empty());
    EXPECT_TRUE(released.empty());
    EXPECT_EQ(tools->GetCurrentModeId(), 3);
}

} // namespace
