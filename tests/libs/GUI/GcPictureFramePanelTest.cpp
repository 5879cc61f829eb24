// The picture area: activation order and listener, closing, the common window state, the
// arrangements and the paint, with picture windows on the headless display.
#include "GcPictureFramePanel.h"
#include "GCanvas.h"
#include "JpegSkinLoader.h"
#include "MainSkinForm.h"
#include "PictureFrameSkinForm.h"
#include "SkinColors.h"
#include "SkinFormTestSupport.h"
#include "SkinSrv.h"
#include "SkinsFolder.h"

#include <algorithm>
#include <filesystem>
#include <iterator>
#include <memory>
#include <vector>

using namespace skinformtest;

namespace
{

using Order = GcPictureFramePanel::FrameVector;

// A picture window that counts its activations and may refuse to close.
class Frame : public PictureFrameSkinForm
{
  public:
    Frame(GcPictureFramePanel* area, BV::Picture* picture)
        : PictureFrameSkinForm(nullptr, area), m_picture(picture)
    {
    }
    BV::Picture* GetPicture() const override { return m_picture; }
    bool QueryClose() override { return allowClose; }
    void Activated() override
    {
        ++activations;
        if (GetPictureArea())
            GetPictureArea()->SetActiveFrame(this);
    }
    void Deactivated() override { ++deactivations; }

    // The client in one colour, as a picture window covers it with its picture.
    void Paint(GCanvas* canvas) override
    {
        canvas->FillRect(GRect(0, 0, GetWidth(), GetHeight()), clientColour);
    }

    GColor clientColour{255, 255, 255, 255};
    bool allowClose = true;
    int activations = 0;
    int deactivations = 0;

  private:
    BV::Picture* m_picture;
};

// Records every window the listener is told of.
struct ListenerLog
{
    std::vector<SkinForm*> calls;
    void Heard(SkinForm* frame) { calls.push_back(frame); }
};

class GcPictureFramePanelTest : public SkinFormFixture
{
  protected:
    void SetUp() override
    {
        SkinFormFixture::SetUp();
        m_colors = g_skinColors;
        m_main = std::make_unique<MainSkinForm>(nullptr);
        Put(*m_main, 0, 0, 1040, 700);
        m_area = std::make_unique<GcPictureFramePanel>(nullptr, m_main.get());
        m_area->SetParentWindow(m_main.get());
        m_area->SetBounds(0, 0, 480, 330);
        m_area->SetActivationListener(
            new GFunctor1_void<ListenerLog, SkinForm*>(&m_log, &ListenerLog::Heard));
        Pump();
    }
    void TearDown() override
    {
        ClearFrames();
        m_area.reset();
        m_main.reset();
        g_skinColors = m_colors;
        SkinFormFixture::TearDown();
    }

    // A shown picture window of the area at (x, y, 200, 150), added to it.
    Frame* Add(BV::Picture* picture = nullptr, GFormSkin* skin = nullptr)
    {
        auto frame = std::make_unique<Frame>(m_area.get(), picture);
        // A child window of the area, placed in its coordinates, as the picture window makes itself.
        frame->SetParentWindow(m_area->GetPeer()->GetHandle());
        if (frame->HandleAllocated())
            frame->RecreateWnd();
        EXPECT_TRUE(frame->SetFormSkin(skin ? skin : m_skin.get()));
        const int n = static_cast<int>(m_frames.size());
        frame->SetBounds(10 + 15 * n, 10 + 15 * n, 200, 150);
        m_area->AddFrame(frame.get());
        frame->Show();
        m_frames.push_back(std::move(frame));
        Pump();
        return m_frames.back().get();
    }
    std::vector<Frame*> AddFrames(int n)
    {
        std::vector<Frame*> added;
        for (int i = 0; i < n; ++i)
            added.push_back(Add());
        return added;
    }
    int ActiveCount() const
    {
        return static_cast<int>(std::count_if(m_frames.begin(), m_frames.end(),
                                              [](const std::unique_ptr<Frame>& f) { return f->IsActive(); }));
    }
    // The windows leave the area before they go.
    void ClearFrames()
    {
        for (const std::unique_ptr<Frame>& frame : m_frames)
            m_area->RemoveFrame(frame.get());
        m_frames.clear();
    }

    std::unique_ptr<MainSkinForm> m_main;
    std::unique_ptr<GcPictureFramePanel> m_area;
    std::vector<std::unique_ptr<Frame>> m_frames;
    ListenerLog m_log;
    SkinColors m_colors;
};

TEST_F(GcPictureFramePanelTest, ActivationMovesTheWindowFirstAndTellsTheListenerOnce)
{
    const std::vector<Frame*> f = AddFrames(3);
    EXPECT_EQ(m_area->GetActiveFrame(), f[2]);
    EXPECT_EQ(m_area->GetFrameCount(), 3);
    EXPECT_EQ(m_area->GetActivationOrder(), (Order{f[2], f[1], f[0]}));
    EXPECT_EQ(m_log.calls, (std::vector<SkinForm*>{f[0], f[1], f[2]}));
    EXPECT_EQ(ActiveCount(), 1);

    m_area->SetActiveFrame(f[0]);
    EXPECT_EQ(m_area->GetActiveFrame(), f[0]);
    EXPECT_TRUE(f[0]->IsActive());
    EXPECT_FALSE(f[2]->IsActive());
    EXPECT_EQ(f[2]->deactivations, 1);
    EXPECT_EQ(m_area->GetActivationOrder(), (Order{f[0], f[2], f[1]}));
    EXPECT_EQ(m_log.calls.back(), f[0]);
    EXPECT_EQ(ActiveCount(), 1);

    // The active window again, or none: nothing changes and the listener hears nothing.
    const size_t heard = m_log.calls.size();
    const int activations = f[0]->activations;
    m_area->SetActiveFrame(f[0]);
    m_area->SetActiveFrame(nullptr);
    EXPECT_EQ(m_log.calls.size(), heard);
    EXPECT_EQ(f[0]->activations, activations);
    EXPECT_EQ(m_area->GetActiveFrame(), f[0]);

    // A click into a window activates it through its own hook, and the area follows.
    f[1]->SetActive(true);
    EXPECT_EQ(m_area->GetActiveFrame(), f[1]);
    EXPECT_FALSE(f[0]->IsActive());
    EXPECT_EQ(m_area->GetActivationOrder(), (Order{f[1], f[0], f[2]}));
    EXPECT_EQ(m_log.calls.back(), f[1]);
}

TEST_F(GcPictureFramePanelTest, CyclingFollowsTheOrderTheWindowsWereAdded)
{
    m_area->ActivateNextFrame(); // without windows: nothing
    m_area->ActivatePreviousFrame();
    EXPECT_EQ(m_area->GetActiveFrame(), nullptr);
    const std::vector<Frame*> f = AddFrames(3);
    m_area->ActivateNextFrame();
    EXPECT_EQ(m_area->GetActiveFrame(), f[0]);
    m_area->ActivateNextFrame();
    EXPECT_EQ(m_area->GetActiveFrame(), f[1]);
    m_area->ActivatePreviousFrame();
    m_area->ActivatePreviousFrame();
    EXPECT_EQ(m_area->GetActiveFrame(), f[2]);
}

TEST_F(GcPictureFramePanelTest, FindsTheFirstWindowOfAPicture)
{
    // Only the addresses are compared.
    char pictures[2];
    auto* first = reinterpret_cast<BV::Picture*>(&pictures[0]);
    auto* second = reinterpret_cast<BV::Picture*>(&pictures[1]);
    Frame* a = Add(first);
    Add(first);
    Frame* c = Add(second);
    EXPECT_EQ(m_area->FindFrameOfPicture(first), a);
    EXPECT_EQ(m_area->FindFrameOfPicture(second), c);
    EXPECT_EQ(m_area->FindFrameOfPicture(nullptr), nullptr);
    a->CloseWindow();
    EXPECT_EQ(m_area->FindFrameOfPicture(first), m_frames[1].get());
}

// Which window is active after one closes, from the activation order C, B, A (C active).
struct CloseCase
{
    int closed;         // index in the order added
    int expectedActive; // index in the order added
    Order (*expectedOrder)(const std::vector<Frame*>&);
};

TEST_F(GcPictureFramePanelTest, ClosingAWindowActivatesTheSecondOfTheOrderButNeverTheOneLeaving)
{
    const CloseCase cases[] = {
        // The active one: the one active before it takes over.
        {2, 1,
         [](const std::vector<Frame*>& f) {
             return Order{f[1], f[0]};
         }},
        // A window that is not active and not second: the second becomes active.
        {0, 1,
         [](const std::vector<Frame*>& f) {
             return Order{f[1], f[2]};
         }},
        // The second itself: the next remaining one, never the window that leaves.
        {1, 0,
         [](const std::vector<Frame*>& f) {
             return Order{f[0], f[2]};
         }},
    };
    for (const CloseCase& c : cases)
    {
        SCOPED_TRACE(c.closed);
        const std::vector<Frame*> f = AddFrames(3);
        ASSERT_EQ(m_area->GetActivationOrder(), (Order{f[2], f[1], f[0]}));
        ASSERT_TRUE(f[c.closed]->CloseWindow());
        EXPECT_EQ(m_area->GetActiveFrame(), f[c.expectedActive]);
        EXPECT_TRUE(f[c.expectedActive]->IsActive());
        EXPECT_EQ(m_log.calls.back(), f[c.expectedActive]);
        EXPECT_EQ(m_area->GetActivationOrder(), c.expectedOrder(f));
        EXPECT_EQ(m_area->GetFrameCount(), 2);
        EXPECT_EQ(std::count(m_area->GetFrames().begin(), m_area->GetFrames().end(), f[c.closed]), 0);
        EXPECT_EQ(ActiveCount(), 1);
        while (m_area->GetFrameCount() > 0)
            ASSERT_TRUE(m_area->GetFrames().front()->CloseWindow());
        EXPECT_EQ(m_area->GetActiveFrame(), nullptr);
        ClearFrames();
    }

    // Of two, the one not active leaving keeps the active one.
    const std::vector<Frame*> f = AddFrames(2);
    ASSERT_TRUE(f[0]->CloseWindow());
    EXPECT_EQ(m_area->GetActiveFrame(), f[1]);
    EXPECT_EQ(m_area->GetActivationOrder(), (Order{f[1]}));
}

TEST_F(GcPictureFramePanelTest, ClosingAllStopsAtTheFirstWindowThatRefuses)
{
    const std::vector<Frame*> f = AddFrames(4);
    m_area->SetActiveFrame(f[1]); // order: 1, 3, 2, 0
    f[2]->allowClose = false;
    EXPECT_FALSE(m_area->CloseAllFrames());
    EXPECT_EQ(m_area->GetFrames(), (Order{f[0], f[2]}));
    EXPECT_EQ(m_area->GetActivationOrder(), (Order{f[2], f[0]}));
    EXPECT_EQ(m_area->GetActiveFrame(), f[2]);

    f[2]->allowClose = true;
    m_main->SetChildMaximized(true);
    EXPECT_TRUE(m_area->CloseAllFrames());
    EXPECT_EQ(m_area->GetFrameCount(), 0);
    EXPECT_EQ(m_area->GetActiveFrame(), nullptr);
    EXPECT_FALSE(m_main->IsChildMaximized());
    EXPECT_TRUE(m_area->CloseAllFrames()); // nothing left to close

    // The main window's close button of a maximized picture window closes the active one only.
    const std::vector<Frame*> g = AddFrames(2);
    m_area->CloseActiveFrame();
    EXPECT_EQ(m_area->GetFrames(), (Order{g[0]}));
    g[0]->allowClose = false;
    m_area->CloseActiveFrame();
    EXPECT_EQ(m_area->GetFrames(), (Order{g[0]}));
    g[0]->allowClose = true;
}

TEST_F(GcPictureFramePanelTest, AllWindowsShareOneStateAndMaximizedModeOutlivesARestore)
{
    EXPECT_TRUE(m_area->IsMaximizedMode()); // new windows open maximized from the start
    m_area->SetMaximizedMode(false);
    const std::vector<Frame*> f = AddFrames(3);
    f[1]->Maximize();
    for (Frame* frame : f)
    {
        EXPECT_TRUE(frame->IsMaximized());
        EXPECT_EQ(frame->GetBoundsRect(), GRect(0, 0, 480, 330));
    }
    EXPECT_TRUE(m_area->IsMaximizedMode());
    EXPECT_TRUE(m_main->IsChildMaximized());

    // A resized area resizes its maximized windows.
    m_area->SetBounds(0, 0, 520, 300);
    Pump();
    for (Frame* frame : f)
        EXPECT_EQ(frame->GetSize(), GPoint(520, 300));

    // Restoring one through its own state restores all, back to their own bounds.
    f[0]->Restore();
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_TRUE(f[i]->IsRestored());
        EXPECT_EQ(f[i]->GetBoundsRect(), GRect(10 + 15 * i, 10 + 15 * i, 210 + 15 * i, 160 + 15 * i));
    }
    EXPECT_FALSE(m_main->IsChildMaximized());
    EXPECT_TRUE(m_area->IsMaximizedMode()) << "the next window would not open maximized";

    // The main window's restore button ends the mode too.
    f[2]->Maximize();
    m_area->RestoreAllFrames();
    for (Frame* frame : f)
        EXPECT_TRUE(frame->IsRestored());
    EXPECT_FALSE(m_area->IsMaximizedMode());
    EXPECT_FALSE(m_main->IsChildMaximized());
    // A restored window in a resized area keeps its size.
    m_area->SetBounds(0, 0, 480, 330);
    Pump();
    EXPECT_EQ(f[0]->GetSize(), GPoint(200, 150));
}

TEST_F(GcPictureFramePanelTest, CascadingElevenWindowsStartsOverAtTheCorner)
{
    m_area->Cascade(); // without windows: nothing
    const std::vector<Frame*> f = AddFrames(11);
    f[4]->Maximize();
    m_area->Cascade();
    Pump();
    // The step is the windows' title bar, as it is taller than the least step of 20: every title
    // stays in view.
    const int step = f[0]->GetFrameMargins().top;
    ASSERT_GT(step, GcPictureFramePanel::kCascadeStep);
    // Ten steps at most: reach 9 steps.
    for (int i = 0; i < 11; ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_TRUE(f[i]->IsRestored());
        const int offset = step * (i % 10);
        EXPECT_EQ(f[i]->GetBoundsRect(),
                  GRect(offset, offset, offset + 480 - 9 * step, offset + 330 - 9 * step));
    }
    EXPECT_FALSE(m_main->IsChildMaximized());

    // Three windows: reach 2 steps, and the last one lies on top.
    ClearFrames();
    const std::vector<Frame*> g = AddFrames(3);
    m_area->Cascade();
    Pump();
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(g[i]->GetBoundsRect(),
                  GRect(step * i, step * i, step * i + 480 - 2 * step, step * i + 330 - 2 * step));
    EXPECT_EQ(GetWindow(g[2]->GetHandle(), GW_HWNDPREV), nullptr) << "the last window is not on top";
}

struct GridCase
{
    int windows;
    int width;
    int height;
    void (GcPictureFramePanel::*arrange)();
    int columns;
    int rows;
};

TEST_F(GcPictureFramePanelTest, TilingFillsTheGridRowByRow)
{
    m_area->TileMatrix(); // without windows: nothing
    const GridCase cases[] = {
        {3, 1000, 600, &GcPictureFramePanel::TileMatrix, 2, 2},
        {4, 1000, 600, &GcPictureFramePanel::TileMatrix, 2, 2},
        {3, 600, 1000, &GcPictureFramePanel::TileMatrix, 1, 3},
        {5, 1000, 600, &GcPictureFramePanel::TileMatrix, 3, 2},
        // No trial has cells as wide as tall: the first, one column, all the same.
        {1, 600, 1000, &GcPictureFramePanel::TileMatrix, 1, 1},
        {3, 1000, 600, &GcPictureFramePanel::TileSideBySide, 3, 1},
        {3, 1000, 600, &GcPictureFramePanel::TileOneBelowOther, 1, 3},
    };
    for (const GridCase& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.windows << " in " << c.width << "x" << c.height);
        ClearFrames();
        m_area->SetBounds(0, 0, c.width, c.height);
        const std::vector<Frame*> f = AddFrames(c.windows);
        f[0]->Maximize();
        (m_area.get()->*c.arrange)();
        Pump();
        const int cellWidth = c.width / c.columns, cellHeight = c.height / c.rows;
        for (int i = 0; i < c.windows; ++i)
        {
            const int row = i / c.columns, column = i % c.columns;
            EXPECT_TRUE(f[i]->IsRestored()) << i;
            EXPECT_EQ(f[i]->GetBoundsRect(), GRect(cellWidth * column, cellHeight * row,
                                                   cellWidth * (column + 1), cellHeight * (row + 1)))
                << i;
        }
    }
}

TEST_F(GcPictureFramePanelTest, PaintsTheAreaInItsSkinColour)
{
    g_skinColors[kPicFramePanelColor] = GColor(0x33, 0x66, 0x99, 255);
    Add();
    m_area->Invalidate();
    Pump();
    const raster::OwnedSurface shot = win32::ReadWindowPixels(m_area->GetPeer()->GetHandle());
    ASSERT_EQ(shot.width, 480);
    EXPECT_EQ(PixelAt(shot, 2, 2), 0x336699u);
    EXPECT_EQ(PixelAt(shot, 479, 329), 0x336699u);
    EXPECT_EQ(PixelAt(shot, 300, 100), 0x336699u);
}

// The program's real skins: three cascaded and four tiled picture windows.
TEST_F(GcPictureFramePanelTest, LooksWithTheRealSkins)
{
    const std::string folder = testenv::SkinsFolder();
    if (folder.empty() || !std::filesystem::exists(folder + "Controls.skin"))
        GTEST_SKIP() << "the generated skin set is not built";
    JpegSkinLoader loader;
    SkinSrv skins{GFileName(folder.c_str())};
    SkinSrv* previous = SkinSrv::GetInstance();
    SkinSrv::SetInstance(&skins);
    g_skinColors.Read(GFileName(folder.c_str()));
    ASSERT_NE(skins.GetPicWinSkin(), nullptr);
    m_area->SetMaximizedMode(false);
    m_area->SetBounds(0, 0, 640, 420);
    const char* names[] = {"beach.jpg", "portrait.png", "scan.tif", "night.jpg"};
    const GColor clients[] = {GColor(0xE0, 0xB0, 0x70, 255), GColor(0x70, 0xA0, 0xD0, 255),
                              GColor(0x90, 0xC8, 0x90, 255), GColor(0xC0, 0x90, 0xC0, 255)};
    for (int i = 0; i < 3; ++i)
    {
        Frame* frame = Add(nullptr, skins.GetPicWinSkin());
        frame->SetCaption(names[i]);
        frame->clientColour = clients[i];
    }
    m_area->Cascade();
    Pump();
    const raster::OwnedSurface cascaded = win32::ReadWindowPixels(m_area->GetPeer()->GetHandle());
    Save(cascaded, "picture-area-cascaded");
    const uint32_t areaColour = g_skinColors[kPicFramePanelColor].GetRGB() & 0xFFFFFFu;
    // The corner the cascade leaves free shows the area, the windows' corners do not.
    EXPECT_EQ(PixelAt(cascaded, 639, 1), areaColour);
    EXPECT_NE(PixelAt(cascaded, 1, 1), areaColour);
    EXPECT_NE(PixelAt(cascaded, 639, 419), areaColour);

    Frame* last = Add(nullptr, skins.GetPicWinSkin());
    last->SetCaption(names[3]);
    last->clientColour = clients[3];
    m_area->TileMatrix();
    Pump();
    const raster::OwnedSurface tiled = win32::ReadWindowPixels(m_area->GetPeer()->GetHandle());
    Save(tiled, "picture-area-tiled");
    EXPECT_EQ(m_frames[3]->GetBoundsRect(), GRect(320, 210, 640, 420));
    // Four windows cover the area.
    for (const GPoint& p : {GPoint(1, 1), GPoint(638, 1), GPoint(1, 418), GPoint(638, 418)})
        EXPECT_NE(PixelAt(tiled, p.x, p.y), areaColour) << p.x << "," << p.y;
    ClearFrames();
    SkinSrv::SetInstance(previous);
}

} // namespace
