// The gradient tool with its real panel: a linear fill beside an independent reading of the
// gradient file and beside ImageMagick's gradient, the mix field as the fill's opacity, a click
// without a drag, and the fill inside an effect session, which only shapes the effect's
// transparency and has nothing to fill on a layer without the effect.
#include "GradientToolMode.h"
#include "Core.h"
#include "EffectModalSession.h"
#include "EffectSrv.h"
#include "GcNumEdit.h"
#include "GradientToolModeDlg.h"
#include "Gradients.h"
#include "Layer.h"
#include "Object.h"
#include "OracleTools.h"
#include "PaintEffectTable.h"
#include "Picture.h"
#include "PixMapARGB32.h"
#include "PixelMemory.h"
#include "RStr.h"
#include "Selection.h"
#include "SessionSrv.h"
#include "TestEnv.h"
#include "ToolModeHost.h"
#include "ToolModeTestView.h"
#include "XEdit.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

using BV::Picture;

namespace
{

constexpr EffectId kNegateId = 7;

// Inverts the colour where the mask is not 0; alpha is never written.
class NegateEffect : public Effect
{
  public:
    void SaveParamsToSet(GParamSet&) override {}
    void LoadParamsFromSet(const GParamSet&) override {}
    EffectId GetId() override { return kNegateId; }
    GString GetDisplayName() override { return GString("Negate"); }
    int Apply(const GRect& rect, PixMapARGB32& destination, const PixMapARGB32& source,
              const PixChannel* mask) override
    {
        for (int y = rect.top; y < rect.bottom; ++y)
            for (int x = rect.left; x < rect.right; ++x)
            {
                const uint32_t s = *source.GetPixelPtr(x, y);
                const bool on = !mask || mask->GetValueAt(GPoint(x, y)) != 0;
                uint32_t& d = *destination.GetPixelPtr(x, y);
                d = (d & 0xff000000u) | ((on ? ~s : s) & 0x00ffffffu);
            }
        return 0;
    }
    void UpdatePanel() override {}
    bool IsNeutral() override { return false; }
    void ProgressEnd() override {}
    static Effect* Create() { return new (std::nothrow) NegateEffect(); }
};

const EffectRegistration kEffects[] = {{kEffectIdPaint, &PaintEffectDouble::Create},
                                       {kNegateId, &NegateEffect::Create}};

// Records the layer menus it is asked for.
class MenuView : public tooltest::TestView
{
  public:
    using TestView::TestView;
    void ShowLayerMenu(const GPoint& point, bool) override { menus.push_back(point); }
    std::vector<GPoint> menus;
};

// A ".pgr" file of two stops at the ends, midpoint halfway; colours 0xTTBBGGRR (T transparency).
std::string PgrBytes(uint32_t first, uint32_t last)
{
    std::string bytes = "PGRD";
    auto put = [&bytes](uint32_t v)
    {
        for (int i = 0; i < 4; ++i)
            bytes.push_back(char(v >> (8 * i) & 0xff));
    };
    put(2);
    put(0x8000u << 16 | 0);
    put(first);
    put(0);
    put(0x8000u << 16 | 0xffff);
    put(last);
    put(0);
    return bytes;
}

class GradientToolModeTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        testenv::UsePixelMemory();
        Core::SetEffectSrv(&m_effects);
        Core::SetSessionSrv(&m_sessions);
        g_toolModeHost.statusText = [this](const GString& text) { m_status = text.GetData(); };
        GradientToolMode::SetPanelFactory([](GradientToolMode* tool) -> GradientPanel*
                                          { return new GradientToolModeDlg(tool); });
    }
    void TearDown() override
    {
        GradientToolMode::SetPanelFactory(nullptr);
        Gradients::SetCurrentGradient(nullptr);
        m_view.reset();
        m_picture.reset();
        g_toolModeHost.statusText = nullptr;
        Core::SetSessionSrv(nullptr);
        Core::SetEffectSrv(nullptr);
    }

    // A picture of the size filled with one colour (0xAARRGGBB), shown in the view.
    void MakePicture(const GPoint& size, uint32_t color)
    {
        m_picture = std::make_unique<Picture>(size);
        Fill(*m_picture->GetLayer(0)->GetPixels(), color);
        ASSERT_TRUE(m_picture->PushDefaultModalSession());
        m_view = std::make_unique<MenuView>(m_picture.get());
    }
    static void Fill(PixMapARGB32& map, uint32_t color)
    {
        for (int y = 0; y < map.GetHeight(); ++y)
            for (int x = 0; x < map.GetWidth(); ++x)
                *map.GetPixelPtr(x, y) = color;
    }
    // Writes the gradient file and makes what it holds the current gradient.
    std::string UseGradient(uint32_t first, uint32_t last)
    {
        const std::string path = testenv::MakeScratchDir("gradienttool") + "ramp.pgr";
        EXPECT_TRUE(testenv::WriteFile(path, PgrBytes(first, last)));
        m_gradient.reset(Gradients::ReadFile(GFileName(path.c_str())));
        EXPECT_NE(m_gradient, nullptr);
        Gradients::SetCurrentGradient(m_gradient.get());
        return path;
    }
    // Press at the start, moves over the way, release at the end.
    void Drag(GradientToolMode& tool, const GPoint& from, const GPoint& to)
    {
        tool.OnMouseDown(m_view.get(), from, from, ToolMode::LeftButton, ToolMode::ButtonLeft);
        for (int i = 1; i <= 4; ++i)
        {
            const GPoint p(from.x + (to.x - from.x) * i / 4, from.y + (to.y - from.y) * i / 4);
            tool.OnMouseMove(m_view.get(), p, p, ToolMode::LeftButton);
        }
        tool.OnMouseUp(m_view.get(), to, to, 0, ToolMode::ButtonLeft);
    }
    static GradientToolModeDlg& PanelOf(const GradientToolMode& tool)
    {
        return *dynamic_cast<GradientToolModeDlg*>(tool.GetParamsDialog());
    }
    uint32_t At(const BV::Layer& layer, int x, int y) const { return *layer.GetPixels()->GetPixelPtr(x, y); }
    std::vector<uint32_t> Pixels(const BV::Layer& layer) const
    {
        const PixMapARGB32& map = *layer.GetPixels();
        std::vector<uint32_t> v;
        for (int y = 0; y < map.GetHeight(); ++y)
            for (int x = 0; x < map.GetWidth(); ++x)
                v.push_back(*map.GetPixelPtr(x, y));
        return v;
    }
    // The red byte of each of the 256 grey levels printed as numbers.
    static std::vector<int> Numbers(const std::string& text, int base)
    {
        std::vector<int> out;
        std::istringstream in(text);
        std::string word;
        while (in >> word)
            out.push_back(int(std::strtol(word.c_str(), nullptr, base)));
        return out;
    }

    BV::SessionSrv m_sessions;
    EffectSrv m_effects{kEffects};
    std::unique_ptr<Gradient> m_gradient;
    std::unique_ptr<Picture> m_picture;
    std::unique_ptr<MenuView> m_view;
    std::string m_status;
};

TEST_F(GradientToolModeTest, LinearFillFollowsTheGradientFileAndImageMagicksRampInOneStep)
{
    REQUIRE_TOOLS("python3", "convert-im6.q16");
    MakePicture(GPoint(256, 6), 0xff3366ccu);
    const std::string pgr = UseGradient(0x00000000u, 0x00ffffffu); // opaque black to white
    const std::vector<uint32_t> original = Pixels(*m_picture->GetLayer(0));
    GradientToolMode tool;
    Drag(tool, GPoint(0, 3), GPoint(255, 3));

    // The gradient file read on its own: the colour of each column's position along the line, the
    // line's 255 pixels spread over the 16384 colours of the fill.
    const std::string script =
        "import sys; sys.path.insert(0, sys.argv[1]); import pgr_tool; "
        "s = sorted(pgr_tool.parse(open(sys.argv[2], 'rb').read()), key=lambda s: s[0]); "
        "print(' '.join('%d' % (pgr_tool.colour_at(s, 0, 16383, x * 16383 // 255) & 255) "
        "for x in range(256)))";
    std::string toolDir = PGR_TOOL;
    toolDir = toolDir.substr(0, toolDir.rfind('/'));
    int status = -1;
    const std::string fromFile =
        testenv::RunCommand("python3 -c \"" + script + "\" '" + toolDir + "' '" + pgr + "' 2>&1", &status);
    ASSERT_EQ(status, 0) << fromFile;
    const std::vector<int> expected = Numbers(fromFile, 10);
    ASSERT_EQ(expected.size(), 256u);
    const std::string magick = testenv::RunCommand(
        "convert-im6.q16 -size 256x1 gradient:black-white -depth 8 gray:- | od -An -tu1 -v", &status);
    ASSERT_EQ(status, 0);
    const std::vector<int> ramp = Numbers(magick, 10);
    ASSERT_EQ(ramp.size(), 256u);

    const BV::Layer& background = *m_picture->GetLayer(0);
    int previous = -1;
    for (int x = 0; x < 256; ++x)
    {
        const uint32_t p = At(background, x, 0);
        const int r = int(p >> 16 & 255), g = int(p >> 8 & 255), b = int(p & 255);
        ASSERT_EQ(p >> 24, 255u) << x;
        EXPECT_TRUE(r == g && g == b) << x << ": " << std::hex << p;
        EXPECT_NEAR(r, expected[size_t(x)], 1) << x;
        EXPECT_NEAR(r, ramp[size_t(x)], 2) << x;
        EXPECT_GE(r, previous) << x;
        previous = r;
        for (int y = 1; y < 6; ++y)
            EXPECT_EQ(At(background, x, y), p) << x << "," << y;
    }
    // From black to (nearly: the library's last table entry stops short of the end stop) white.
    EXPECT_EQ(At(background, 0, 0) & 0xffffffu, 0u);
    EXPECT_GE(At(background, 255, 0) & 255, 254u);

    // One step, and the layer keeps nothing of the effect that drew it.
    EXPECT_EQ(m_picture->GetUndoName(), LoadRStrGString(49752));
    EXPECT_EQ(background.GetEffect(), nullptr);
    EXPECT_FALSE(tool.IsDragging());
    EXPECT_FALSE(tool.GetLine().IsVisible());
    ASSERT_TRUE(m_picture->Undo());
    EXPECT_EQ(Pixels(background), original);
    EXPECT_FALSE(m_picture->CanUndo());
}

TEST_F(GradientToolModeTest, TheMixFieldIsTheFillsOpacity)
{
    struct Case
    {
        const char* field;
        int opacity; // percent of the gradient in the result
    } cases[] = {{"50", 50}, {"30", 30}, {"100", 100}, {"0", 0}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.field);
        MakePicture(GPoint(101, 4), 0xffc81e64u); // r 200, g 30, b 100
        UseGradient(0x00000000u, 0x00ffffffu);
        GradientToolMode tool;
        PanelOf(tool).GetMixTranspEdit()->GetEditControl()->SetText(c.field);
        ASSERT_EQ(PanelOf(tool).GetMixTransp(), c.opacity);
        Drag(tool, GPoint(0, 1), GPoint(100, 1));
        const BV::Layer& background = *m_picture->GetLayer(0);
        for (int x : {0, 50, 100})
        {
            // The gradient's grey at the column, as a fill at full strength gives it.
            const int grey =
                int(Gradients::GetColorAt(m_gradient.get(), 0, 16383, uint32_t(x * 16383 / 100)) & 255);
            const uint32_t p = At(background, x, 2);
            const int under[3] = {200, 30, 100};
            for (int ch = 0; ch < 3; ++ch)
            {
                const int got = int(p >> (16 - 8 * ch) & 255);
                const double want = (c.opacity * grey + (100 - c.opacity) * under[ch]) / 100.0;
                EXPECT_NEAR(got, want, 2) << "x " << x << " channel " << ch;
            }
        }
    }
}

TEST_F(GradientToolModeTest, AClickWithoutADragLeavesThePixelsAndTheRightButtonShowsTheLayerMenu)
{
    MakePicture(GPoint(40, 30), 0xff204060u);
    UseGradient(0x00000000u, 0x00ffffffu);
    const std::vector<uint32_t> original = Pixels(*m_picture->GetLayer(0));
    GradientToolMode tool;
    tool.OnMouseDown(m_view.get(), GPoint(12, 9), GPoint(12, 9), ToolMode::LeftButton, ToolMode::ButtonLeft);
    EXPECT_TRUE(tool.IsDragging());
    EXPECT_TRUE(tool.GetLine().IsVisible());
    tool.OnMouseUp(m_view.get(), GPoint(12, 9), GPoint(12, 9), 0, ToolMode::ButtonLeft);
    // A line of no length has no direction: the fill draws nothing.
    EXPECT_EQ(Pixels(*m_picture->GetLayer(0)), original);
    EXPECT_EQ(m_picture->GetLayer(0)->GetEffect(), nullptr);
    EXPECT_FALSE(tool.IsDragging());
    EXPECT_FALSE(tool.GetLine().IsVisible());
    EXPECT_EQ(m_status, "  (12,9)");

    // The right button neither starts nor ends a fill; released during a drag it drops the drag
    // and its line.
    const GString undo = m_picture->GetUndoName();
    tool.OnMouseDown(m_view.get(), GPoint(5, 5), GPoint(5, 5), ToolMode::LeftButton, ToolMode::ButtonLeft);
    tool.OnMouseMove(m_view.get(), GPoint(25, 5), GPoint(25, 5), ToolMode::LeftButton);
    tool.OnMouseUp(m_view.get(), GPoint(25, 5), GPoint(25, 5), ToolMode::LeftButton, ToolMode::ButtonRight);
    EXPECT_FALSE(tool.IsDragging());
    EXPECT_FALSE(tool.GetLine().IsVisible());
    tool.OnMouseUp(m_view.get(), GPoint(25, 5), GPoint(25, 5), 0, ToolMode::ButtonLeft);
    EXPECT_EQ(Pixels(*m_picture->GetLayer(0)), original);
    EXPECT_EQ(m_picture->GetUndoName(), undo);
    m_view->menus.clear();
    tool.OnMouseDown(m_view.get(), GPoint(3, 3), GPoint(3, 3), ToolMode::RightButton, ToolMode::ButtonRight);
    EXPECT_FALSE(tool.IsDragging());
    tool.OnMouseMove(m_view.get(), GPoint(30, 3), GPoint(30, 3), ToolMode::RightButton);
    tool.OnMouseUp(m_view.get(), GPoint(30, 3), GPoint(30, 3), 0, ToolMode::ButtonRight);
    ASSERT_EQ(m_view->menus.size(), 1u);
    EXPECT_EQ(m_view->menus[0], GPoint(30, 3));
    EXPECT_EQ(Pixels(*m_picture->GetLayer(0)), original);
    EXPECT_EQ(m_picture->GetUndoName(), undo);
}

TEST_F(GradientToolModeTest, InAnEffectSessionOnlyTheEffectsTransparencyChanges)
{
    MakePicture(GPoint(101, 20), 0xff102030u);
    BV::Layer* background = m_picture->GetLayer(0);
    ASSERT_TRUE(m_picture->PushModalSession(
        new EffectModalSession(m_picture.get(), background, true, kNegateId, -1)));
    ASSERT_NE(background->GetPaintMask(), nullptr);
    // From opaque to fully transparent: the effect shows fully at the start and not at the end.
    UseGradient(0x00000000u, 0xff000000u);
    GradientToolMode tool;
    tool.OnMouseMove(m_view.get(), GPoint(5, 5), GPoint(5, 5), 0);
    EXPECT_EQ(m_status,
              "  (5,5) " + std::string(LoadRStrGString(GradientToolMode::kSessionHintId).GetData()));
    const std::string maskBefore(reinterpret_cast<const char*>(background->GetPaintMask()->GetBits()),
                                 101 * 20);
    const GString undoBefore = m_picture->GetUndoName();
    Drag(tool, GPoint(0, 10), GPoint(100, 10));

    EXPECT_EQ(m_picture->GetUndoName(), LoadRStrGString(49752));
    ASSERT_NE(background->GetEffect(), nullptr) << "the session keeps its effect";
    EXPECT_EQ(background->GetEffect()->GetId(), kNegateId);
    for (int x : {0, 25, 50, 75, 100})
    {
        const uint32_t colour = Gradients::GetColorAt(m_gradient.get(), 0, 16383, uint32_t(x * 16383 / 100));
        const int mask = background->GetPaintMask()->GetValueAt(GPoint(x, 4));
        EXPECT_EQ(mask, 255 - int(colour >> 24)) << x;
    }
    EXPECT_EQ(background->GetPaintMask()->GetValueAt(GPoint(0, 0)), 255);
    EXPECT_LE(background->GetPaintMask()->GetValueAt(GPoint(100, 19)), 1);
    // The effect's colours come from the effect, not from the gradient: where it shows fully the
    // pixel is the negated original, where it hardly shows the original.
    EXPECT_EQ(At(*background, 0, 4), 0xffefdfcfu);
    for (int ch = 0; ch < 3; ++ch)
        EXPECT_NEAR(int(At(*background, 100, 4) >> (8 * ch) & 255), int(0xff102030u >> (8 * ch) & 255), 1);

    ASSERT_TRUE(m_picture->Undo());
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(background->GetPaintMask()->GetBits()), 101 * 20),
              maskBefore);
    EXPECT_EQ(m_picture->GetUndoName(), undoBefore);
}

TEST_F(GradientToolModeTest, InAnEffectSessionALayerWithoutTheEffectRecordsNothing)
{
    MakePicture(GPoint(60, 40), 0xff102030u);
    BV::Layer* background = m_picture->GetLayer(0);
    auto* object = new BV::Object(GPoint(10, 10), GPoint(30, 20), m_picture.get());
    Fill(*object->GetPixels(), 0xff808080u);
    ASSERT_TRUE(m_picture->InsertLayer(object, 1));
    // The object keeps a paint mask from an earlier session, but no effect.
    ASSERT_TRUE(object->AttachEffect(NegateEffect::Create(), 1));
    object->DetachEffect(true, true, true);
    ASSERT_NE(object->GetPaintMask(), nullptr);
    const std::string objectMask(reinterpret_cast<const char*>(object->GetPaintMask()->GetBits()), 30 * 20);
    ASSERT_TRUE(m_picture->PushModalSession(
        new EffectModalSession(m_picture.get(), background, true, kNegateId, -1)));
    UseGradient(0x00000000u, 0xff000000u);
    // The object is current while the session runs on the background.
    ASSERT_TRUE(m_picture->SetCurrentLayer(1));
    const std::vector<uint32_t> objectBefore = Pixels(*object);
    const std::vector<uint32_t> backgroundBefore = Pixels(*background);
    const std::string maskBefore(reinterpret_cast<const char*>(background->GetPaintMask()->GetBits()),
                                 60 * 40);
    const bool couldUndo = m_picture->CanUndo();
    const GString undoBefore = m_picture->GetUndoName();

    GradientToolMode tool;
    Drag(tool, GPoint(12, 15), GPoint(35, 15));
    EXPECT_EQ(m_picture->GetUndoName(), undoBefore);
    EXPECT_EQ(m_picture->CanUndo(), couldUndo);
    EXPECT_EQ(object->GetEffect(), nullptr);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(object->GetPaintMask()->GetBits()), 30 * 20),
              objectMask);
    EXPECT_EQ(Pixels(*object), objectBefore);
    EXPECT_EQ(Pixels(*background), backgroundBefore);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(background->GetPaintMask()->GetBits()), 60 * 40),
              maskBefore);
    EXPECT_FALSE(tool.IsDragging());
}

TEST_F(GradientToolModeTest, AnObjectIsFilledInItsOwnCoordinatesWhereverTheDragEnds)
{
    MakePicture(GPoint(80, 60), 0xff102030u);
    auto* object = new BV::Object(GPoint(20, 10), GPoint(41, 30), m_picture.get());
    Fill(*object->GetPixels(), 0xff808080u);
    ASSERT_TRUE(m_picture->InsertLayer(object, 1));
    ASSERT_TRUE(m_picture->SetCurrentLayer(1));
    UseGradient(0x00000000u, 0x00ffffffu);
    const std::vector<uint32_t> backgroundBefore = Pixels(*m_picture->GetLayer(0));
    GradientToolMode tool;
    // The release lies on the background, outside the object: the object is filled all the same.
    Drag(tool, GPoint(20, 20), GPoint(70, 20));
    EXPECT_EQ(At(*object, 0, 5) & 0xffffffu, 0u);
    // Column 40 of the object is 40 of the line's 50 pixels from its start.
    const uint32_t grey = Gradients::GetColorAt(m_gradient.get(), 0, 16383, 40 * 16383 / 50) & 255;
    EXPECT_NEAR(int(At(*object, 40, 5) & 255), int(grey), 1);
    EXPECT_EQ(Pixels(*m_picture->GetLayer(0)), backgroundBefore);
    EXPECT_EQ(m_picture->GetUndoName(), LoadRStrGString(49752));
}

} // namespace
