// The picture window: its caption, the zoom within its limits with the centre kept, the coordinate
// conversions, scrolling that shows the right part of the picture, a large picture at several zooms,
// the overlays' damaged area, the selection outline's animation, the size limits and the foreground
// button of a DVD layout's background.
#include "TPicFrame.h"

#include "DVDLayoutBackgroundPicture.h"
#include "GButtonPhases.h"
#include "GSkin.h"
#include "GcButton.h"
#include "GcPictureFramePanel.h"
#include "GuiTestSupport.h"
#include "Layer.h"
#include "MainFormFilesFixture.h"
#include "MainFormSettings.h"
#include "MonitorGammaTable.h"
#include "OverlayObject.h"
#include "PicFrameOutline.h"
#include "Picture.h"
#include "PictureHost.h"
#include "PictureView.h"
#include "PixelMemory.h"
#include "Png.h"
#include "SkinColors.h"
#include "SkinScrollBar.h"
#include "SkinSrv.h"
#include "SkinsFolder.h"
#include "TMainForm.h"
#include "TestEnv.h"

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

namespace
{

// A colour that tells the picture point it was taken from: x and y in 16-bit parts.
uint32_t PatternAt(int x, int y)
{
    return uint32_t(x & 0xFF) << 16 | uint32_t(y & 0xFF) << 8 |
           uint32_t((x >> 8 & 0x0F) | (y >> 8 & 0x0F) << 4);
}

BV::Picture* PatternPicture(int width, int height)
{
    auto* picture = new BV::Picture(GPoint(width, height));
    PixMapARGB32* pixels = picture->GetLayer(0)->GetPixels();
    for (int y = 0; y < height; ++y)
    {
        uint32_t* row = pixels->GetPixelPtr(0, y);
        for (int x = 0; x < width; ++x)
            row[x] = 0xFF000000u | PatternAt(x, y);
    }
    return picture;
}

// An object whose window rectangle the test sets.
class Box : public OverlayObject
{
  public:
    explicit Box(const GRect& rect) : m_rect(rect) {}
    GRect GetBounds() const override { return m_rect; }
    void Draw(const OverlayDrawContext&) override {}

  private:
    GRect m_rect;
};

class TPicFrameTest : public apptest::MainFormFilesFixture
{
  protected:
    void SetUp() override
    {
        m_formSize = GPoint(900, 700);
        m_areaSize = GPoint(860, 660);
        MainFormFilesFixture::SetUp();
    }
    void BeforeMainForm() override { BuildGammaTables(false, 1.0, 1.0, 1.0); }
    void TearDown() override
    {
        MainFormFilesFixture::TearDown();
        TPicFrame::SetHighQualityRendering(false);
    }

    // A restored window of 500 x 400 at the area's corner, shown and active.
    TPicFrame* Open(BV::Picture* picture)
    {
        auto* frame = new TPicFrame(picture, m_panel, &m_tools);
        m_panel->AddFrame(frame);
        frame->Show();
        m_panel->SetActiveFrame(frame);
        Pump();
        return frame;
    }
    struct ClientPixels
    {
        raster::OwnedSurface shot;
        GRect margins;
        uint32_t operator()(int x, int y) const
        {
            return PixelAt(shot, margins.left + x, margins.top + y) & 0xFFFFFFu;
        }
    };
    ClientPixels Pixels(TPicFrame* frame)
    {
        Pump();
        UpdateWindow(frame->GetHandle());
        Pump();
        return ClientPixels{win32::ReadWindowPixels(frame->GetHandle()), frame->GetFrameMargins()};
    }
    // Each window pixel shows the picture point it maps to, or a neighbour of it where the view's
    // sampling rounds the other way.
    static void ExpectShowsPattern(TPicFrame* frame, const ClientPixels& shot, const GPoint& window)
    {
        const GPoint p = frame->WindowToPicture(window);
        const uint32_t seen = shot(window.x, window.y);
        bool found = false;
        for (int dy = -1; dy <= 1 && !found; ++dy)
            for (int dx = -1; dx <= 1 && !found; ++dx)
                found = seen == PatternAt(p.x + dx, p.y + dy);
        EXPECT_TRUE(found) << "window (" << window.x << ", " << window.y << ") picture (" << p.x << ", "
                           << p.y << ") shows " << std::hex << seen << " zoom " << frame->GetZoom();
    }
    void SaveShot(const ClientPixels& shot, const std::string& name)
    {
        const std::string dir = testenv::MakeScratchDir("picwin-shots");
        ASSERT_TRUE(display::SavePng(shot.shot, dir + name, display::PngAlpha::Opaque));
        if (const char* keep = std::getenv("BROVISTA_SHOTS_DIR"))
            display::SavePng(shot.shot, std::string(keep) + "/" + name, display::PngAlpha::Opaque);
    }
};

TEST_F(TPicFrameTest, CaptionHasNameModifiedMarkSizeAndZoom)
{
    BV::Picture* picture = PatternPicture(80, 60);
    picture->SetFileName("holiday.png");
    TPicFrame* frame = Open(picture);
    const struct
    {
        double zoom;
        bool modified;
        const char* expected;
    } cases[] = {
        {1, false, "holiday.png, [80x60]  100%"},    {2, true, "holiday.png*, [80x60]  200%"},
        {0.5, false, "holiday.png, [80x60] 50.00%"}, {0.333, false, "holiday.png, [80x60] 33.30%"},
        {1.5, true, "holiday.png*, [80x60] 150.0%"}, {12.5, false, "holiday.png, [80x60] 1250%"},
        {20, false, "holiday.png, [80x60] 2000%"},
    };
    for (const auto& c : cases)
    {
        picture->SetModified(c.modified);
        frame->SetZoom(c.zoom, false);
        EXPECT_EQ(std::string(frame->GetCaption().GetData()), c.expected) << c.zoom;
    }
}

// Every window owns the view it renders through: two windows never share a back buffer, and a
// window's back buffer holds its own picture at the size of its drawing area.
TEST_F(TPicFrameTest, EachWindowRendersThroughAViewOfItsOwn)
{
    TPicFrame* first = Open(PatternPicture(80, 60));
    TPicFrame* second = Open(PatternPicture(30, 20));
    ASSERT_NE(first->GetView(), nullptr);
    ASSERT_NE(second->GetView(), nullptr);
    EXPECT_NE(first->GetView(), second->GetView());
    const PixMapARGB32* back = first->GetView()->GetBackBuffer();
    ASSERT_NE(back, nullptr);
    EXPECT_NE(back, second->GetView()->GetBackBuffer());
    EXPECT_EQ(back->GetSize(), GPoint(first->GetSkinClientWidth(), first->GetSkinClientHeight()));
    first->Update();
    Pump();
    // The picture's corner at zoom 1, centred in the drawing area.
    const GPoint corner = first->PictureRectToWindow(GRect(0, 0, 1, 1), false).GetTopLeft();
    EXPECT_EQ(back->GetPixelPtr(corner.x + 7, corner.y + 5)[0] & 0xFFFFFFu, PatternAt(7, 5));

    // A window without a picture has nothing to render.
    TPicFrame empty(nullptr, nullptr, nullptr);
    EXPECT_EQ(empty.GetView(), nullptr);
}

TEST_F(TPicFrameTest, ZoomIsClampedListenersHearAndTheCentreStaysInTheMiddle)
{
    TPicFrame* frame = Open(PatternPicture(2000, 1500));
    int heard = 0;
    struct Listener : TPicFrame::CbPicFrame
    {
        int* count;
        TPicFrame* expected;
        Listener(int* c, TPicFrame* e) : count(c), expected(e) {}
        void Invoke(TPicFrame* frame) override { *count += frame == expected ? 1 : 1000; }
        bool IsEqual(const TPicFrame::CbPicFrame& other) const override { return &other == this; }
    };
    frame->AddZoomListener(new Listener(&heard, frame));

    const struct
    {
        double asked;
        double kept;
    } limits[] = {{50, 20}, {0.01, 0.1}, {0, 0.1}, {-2, 0.1}, {std::nan(""), 0.1},
                  {20, 20}, {0.1, 0.1},  {3, 3}};
    for (const auto& l : limits)
    {
        frame->SetZoom(l.asked, false);
        EXPECT_EQ(frame->GetZoom(), l.kept) << l.asked;
    }
    EXPECT_EQ(heard, int(std::size(limits)));

    // The middle of the drawing area without the scroll bars.
    const GPoint middle((frame->GetWidth() - frame->GetFrameWidth(false)) / 2,
                        (frame->GetHeight() - frame->GetFrameHeight(false)) / 2);
    const struct
    {
        double zoom;
        GPoint centre;
    } centred[] = {{1, {1000, 750}}, {2, {300, 200}}, {4, {1700, 1300}}, {3, {777, 555}}, {1, {400, 1200}}};
    for (const auto& c : centred)
    {
        frame->SetZoom(c.zoom, c.centre, false);
        EXPECT_EQ(frame->GetCentre(), c.centre);
        // The middle of the drawing area shows the centre, up to the truncation of the scroll position.
        const GPoint shown = frame->WindowToPicture(middle);
        EXPECT_LE(std::abs(shown.x - c.centre.x), 1) << c.zoom;
        EXPECT_LE(std::abs(shown.y - c.centre.y), 1) << c.zoom;
    }
    // Zooming with the window's own centre keeps it.
    frame->SetZoom(2, GPoint(900, 600), false);
    frame->SetZoom(5, false);
    const GPoint kept = frame->WindowToPicture(middle);
    EXPECT_LE(std::abs(kept.x - 900), 1);
    EXPECT_LE(std::abs(kept.y - 600), 1);
}

TEST_F(TPicFrameTest, ZoomAtAPointKeepsThatPicturePointUnderIt)
{
    TPicFrame* frame = Open(PatternPicture(3000, 2000));
    frame->SetZoom(1, GPoint(1500, 1000), false);
    const GPoint pointer(120, 90);
    const GPoint under = frame->WindowToPicture(pointer);
    for (double zoom : {2.0, 4.0, 8.0})
    {
        frame->SetZoomAtPoint(zoom, pointer, false);
        EXPECT_EQ(frame->GetZoom(), zoom);
        const GPoint now = frame->WindowToPicture(pointer);
        EXPECT_LE(std::abs(now.x - under.x), 1) << zoom;
        EXPECT_LE(std::abs(now.y - under.y), 1) << zoom;
    }
}

TEST_F(TPicFrameTest, CoordinatesFollowZoomAndScrollPositions)
{
    TPicFrame* frame = Open(PatternPicture(1000, 800));
    frame->SetZoom(2, GPoint(0, 0), false);
    frame->ScrollTo(GPoint(100, 40));
    ASSERT_EQ(frame->GetScrollPositions(), GPoint(100, 40));
    EXPECT_EQ(frame->WindowToPicture(GPoint(10, 10)), GPoint(55, 25));
    EXPECT_EQ(frame->PictureToWindow(GPoint(55, 25)), GPoint(10, 10));
    EXPECT_EQ(frame->PictureToWindow(55.5, 25.25), GPoint(11, 10));
    EXPECT_EQ(frame->GetVisibleOrigin(), GPoint(50, 20));
    EXPECT_EQ(frame->PictureRectToWindow(GRect(55, 25, 60, 30), false), GRect(10, 10, 20, 20));
    EXPECT_EQ(frame->PictureRectToWindow(GRect(55, 25, 60, 30), true), GRect(9, 9, 22, 22));
    // The centre follows the scrolling: the middle of the drawing area.
    EXPECT_EQ(frame->GetCentre(), frame->WindowToPicture(GPoint(frame->GetSkinClientWidth() / 2,
                                                                frame->GetSkinClientHeight() / 2)));

    // A one-pixel rectangle at zoom 0.1 lands on one point: empty, also with the outline.
    frame->SetZoom(0.1, GPoint(0, 0), false);
    EXPECT_TRUE(frame->PictureRectToWindow(GRect(3, 3, 4, 4), false).IsEmpty());
    EXPECT_EQ(frame->PictureRectToWindow(GRect(3, 3, 4, 4), true), GRect(0, 0, 0, 0));
}

TEST_F(TPicFrameTest, ScrollingShowsTheRightPartOfThePicture)
{
    TPicFrame* frame = Open(PatternPicture(1200, 900));
    frame->SetZoom(1, GPoint(0, 0), false);
    const GPoint client = frame->GetSkinClientSize();
    ASSERT_GT(client.x, 200);
    ASSERT_GT(client.y, 200);
    const std::vector<GPoint> points = {{0, 0},
                                        {client.x - 1, 0},
                                        {0, client.y - 1},
                                        {client.x - 1, client.y - 1},
                                        {client.x / 2, client.y / 3},
                                        {17, client.y - 5}};
    // Small steps move the back buffer and render the uncovered band; a big one renders everything.
    const GPoint steps[] = {{0, 0}, {37, 0}, {0, 23}, {-11, 5}, {300, 250}, {-5, -7}};
    GPoint expected(0, 0);
    for (const GPoint& step : steps)
    {
        frame->ScrollBy(step.x, step.y);
        expected = GPoint(expected.x + step.x, expected.y + step.y);
        ASSERT_EQ(frame->GetScrollPositions(), expected);
        const ClientPixels shot = Pixels(frame);
        for (const GPoint& p : points)
            EXPECT_EQ(shot(p.x, p.y), PatternAt(p.x + expected.x, p.y + expected.y))
                << "scrolled to (" << expected.x << ", " << expected.y << ") at (" << p.x << ", " << p.y
                << ")";
        // The back buffer moved with the window: redrawn from it alone, the window shows the same.
        frame->InvalidateAll();
        frame->DrawOverlays();
        const ClientPixels redrawn{win32::ReadWindowPixels(frame->GetHandle()), frame->GetFrameMargins()};
        for (const GPoint& p : points)
            EXPECT_EQ(redrawn(p.x, p.y), PatternAt(p.x + expected.x, p.y + expected.y))
                << "back buffer at (" << expected.x << ", " << expected.y << ") at (" << p.x << ", " << p.y
                << ")";
    }
}

TEST_F(TPicFrameTest, ALargePhotoIsShownAtSeveralZooms)
{
    TPicFrame* frame = Open(PatternPicture(6000, 4000));
    const GPoint client = frame->GetSkinClientSize();
    const struct
    {
        double zoom;
        GPoint centre;
        const char* shot;
    } views[] = {{0.1, {3000, 2000}, "large-10.png"},
                 {0.25, {4500, 3000}, "large-25.png"},
                 {1, {5800, 3900}, "large-100.png"},
                 {3, {2001, 1333}, "large-300.png"}};
    for (const auto& v : views)
    {
        frame->SetZoom(v.zoom, v.centre, false);
        const ClientPixels shot = Pixels(frame);
        const GRect extent =
            PictureView::PictureExtent(GPoint(6000, 4000), v.zoom, frame->GetScrollPositions());
        for (int y = 3; y < client.y; y += 41)
            for (int x = 2; x < client.x; x += 37)
            {
                if (x < extent.right - 1 && y < extent.bottom - 1)
                    ExpectShowsPattern(frame, shot, GPoint(x, y));
                else if (x >= extent.right || y >= extent.bottom)
                {
                    EXPECT_EQ(shot(x, y), g_skinColors[kPicFrameOutsideColor].GetARGB() & 0xFFFFFFu)
                        << x << ", " << y << " zoom " << v.zoom;
                }
            }
        SaveShot(shot, v.shot);
    }
}

TEST_F(TPicFrameTest, TransparencyShowsTheCheckerboard)
{
    auto* picture = new BV::Picture(GPoint(300, 200));
    PixMapARGB32* pixels = picture->GetLayer(0)->GetPixels();
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 300; ++x)
            *pixels->GetPixelPtr(x, y) = x < 150 ? 0xFF2050C0u : 0x00000000u;
    TPicFrame* frame = Open(picture);
    frame->SetZoom(1, GPoint(0, 0), true);
    const ClientPixels shot = Pixels(frame);
    EXPECT_EQ(shot(10, 10), 0x2050C0u);
    // Squares of 8 picture pixels, fixed to the picture.
    EXPECT_NE(shot(160, 4), shot(168, 4));
    EXPECT_EQ(shot(160, 4), shot(168, 12));
    EXPECT_EQ(shot(160, 4), shot(161, 5));
    SaveShot(shot, "checkerboard.png");
}

TEST_F(TPicFrameTest, OverlaysAndPictureChangesGatherInTheDamagedRectangle)
{
    TPicFrame* frame = Open(PatternPicture(600, 400));
    frame->SetZoom(1, GPoint(0, 0), false);
    Pixels(frame);
    frame->ResetDamagedRect();
    Box first(GRect(10, 20, 30, 40));
    Box second(GRect(100, 5, 110, 15));
    frame->AddOverlay(&first);
    EXPECT_EQ(frame->GetDamagedRect(), GRect(10, 20, 30, 40));
    frame->AddOverlay(&second);
    EXPECT_EQ(frame->GetDamagedRect(), GRect(10, 5, 110, 40));
    EXPECT_EQ(frame->GetOverlays().size(), 2u);
    frame->DrawOverlays();
    EXPECT_TRUE(frame->GetDamagedRect().IsEmpty());

    frame->RemoveOverlay(&first);
    EXPECT_EQ(frame->GetOverlays().size(), 1u);
    EXPECT_EQ(frame->GetDamagedRect(), GRect(10, 20, 30, 40));
    // One not in the list still marks its area.
    frame->RemoveOverlay(&first);
    EXPECT_EQ(frame->GetOverlays().size(), 1u);
    frame->RemoveOverlay(&second);
    EXPECT_TRUE(frame->GetOverlays().empty());
    EXPECT_EQ(frame->GetDamagedRect(), GRect(10, 5, 110, 40));
    frame->ResetDamagedRect();
    EXPECT_TRUE(frame->GetDamagedRect().IsEmpty());
    // Cut to the window.
    frame->InvalidateRect(GRect(-50, -50, 20, 30));
    EXPECT_EQ(frame->GetDamagedRect(), GRect(0, 0, 20, 30));
    frame->ResetDamagedRect();

    // A changed picture area goes to the back buffer and the screen, without a full repaint.
    BV::Picture* picture = frame->GetPicture();
    for (int y = 50; y < 60; ++y)
        for (int x = 70; x < 90; ++x)
            *picture->GetLayer(0)->GetPixels()->GetPixelPtr(x, y) = 0xFF00FF00u;
    picture->AddChangedRect(ClipRect(70, 50, 90, 60));
    frame->FlushDamagedRect();
    EXPECT_TRUE(picture->GetChangedArea().IsEmpty());
    EXPECT_TRUE(frame->GetDamagedRect().IsEmpty());
    const raster::OwnedSurface shot = win32::ReadWindowPixels(frame->GetHandle());
    const GRect margins = frame->GetFrameMargins();
    EXPECT_EQ(PixelAt(shot, margins.left + 75, margins.top + 55) & 0xFFFFFFu, 0x00FF00u);
    EXPECT_EQ(PixelAt(shot, margins.left + 95, margins.top + 55) & 0xFFFFFFu, PatternAt(95, 55));
}

TEST_F(TPicFrameTest, TheOutlineAnimatesOnlyWithASelectionWhileActive)
{
    TPicFrame* frame = Open(PatternPicture(200, 150));
    EXPECT_TRUE(frame->Outline().IsAnimating());
    frame->Outline().Tick();
    EXPECT_EQ(frame->Outline().GetPhase(), 0);
    BV::Picture* picture = frame->GetPicture();
    ASSERT_TRUE(picture->SelectRectangleNow(0, GRect(20, 20, 60, 50), 255));
    ASSERT_TRUE(picture->HasSelection());
    frame->Outline().Tick();
    frame->Outline().Tick();
    EXPECT_EQ(frame->Outline().GetPhase(), 2);

    TPicFrame* other = Open(PatternPicture(50, 50));
    EXPECT_TRUE(other->Outline().IsAnimating());
    EXPECT_FALSE(frame->Outline().IsAnimating());
}

TEST_F(TPicFrameTest, AdaptSizesARestoredWindowToThePicture)
{
    TPicFrame* frame = Open(PatternPicture(300, 200));
    frame->SetZoom(0.5, true);
    EXPECT_EQ(frame->GetSkinClientSize(), GPoint(150, 100));
    frame->SetZoom(1, true);
    EXPECT_EQ(frame->GetSkinClientSize(), GPoint(300, 200));
    // Not beyond the picture area.
    frame->SetZoom(10, true);
    EXPECT_LE(frame->GetLeft() + frame->GetWidth(), m_panel->GetWidth());
    EXPECT_LE(frame->GetTop() + frame->GetHeight(), m_panel->GetHeight());
    // Without adapt the size stays.
    const GPoint size = frame->GetSize();
    frame->SetZoom(2, false);
    EXPECT_EQ(frame->GetSize(), size);
    // A maximized window keeps its size; only the scroll state follows the zoom.
    frame->Maximize();
    ASSERT_TRUE(frame->IsMaximized());
    const GPoint maximized = frame->GetSize();
    frame->SetZoom(4, GPoint(150, 100), true);
    EXPECT_EQ(frame->GetSize(), maximized);
    EXPECT_EQ(frame->GetScrollRanges(), GPoint(1200, 800));
    frame->SetZoom(0.5, true);
    EXPECT_EQ(frame->GetSize(), maximized);
}

TEST_F(TPicFrameTest, TheWindowStaysWithinItsSizeLimits)
{
    TPicFrame* frame = Open(PatternPicture(20, 10));
    EXPECT_EQ(frame->GetMinimumSize(), GcSizeConstraints(128, 128, GetSystemMetrics(SM_CXVIRTUALSCREEN),
                                                         GetSystemMetrics(SM_CYVIRTUALSCREEN)));
    // A small picture adapted at zoom 1 would ask for less than the frame's least size.
    frame->SetZoom(1, true);
    EXPECT_EQ(frame->GetSize(), GPoint(128, 128));
    frame->SetZoom(2, true);
    EXPECT_EQ(frame->GetSize(), GPoint(128, 128));

    // Sized with the mouse from the bottom-right corner far inward.
    frame->SetBounds(0, 0, 400, 300);
    Pump();
    RECT r{};
    GetWindowRect(frame->GetHandle(), &r);
    m_display->InjectMouseMove(r.right - 2, r.bottom - 2);
    Pump();
    m_display->InjectButton(r.right - 2, r.bottom - 2, 1, true);
    Pump();
    ASSERT_EQ(frame->GetDragMode(), SkinForm::DragSize);
    m_display->InjectMouseMove(r.right - 200, r.bottom - 150);
    Pump();
    m_display->InjectMouseMove(r.right - 390, r.bottom - 290);
    Pump();
    m_display->InjectButton(r.right - 390, r.bottom - 290, 1, false);
    Pump();
    EXPECT_EQ(frame->GetSize(), GPoint(128, 128));
}

TEST_F(TPicFrameTest, TheForegroundButtonShowsAndHidesTheLayoutsForeground)
{
    // A plain picture has no button.
    TPicFrame* plain = Open(PatternPicture(60, 40));
    EXPECT_EQ(plain->GetForegroundButton(), nullptr);
    EXPECT_FALSE(plain->IsForegroundShown());

    const std::unique_ptr<BV::Picture> source(PatternPicture(300, 200));
    // The foreground: an opaque red frame around clear space, away from the button.
    const std::unique_ptr<BV::Picture> overlay(new BV::Picture(GPoint(300, 200)));
    PixMapARGB32* pixels = overlay->GetLayer(0)->GetPixels();
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 300; ++x)
        {
            const bool bar =
                x >= 100 && x < 260 && y >= 60 && y < 160 && (x < 120 || x >= 240 || y < 80 || y >= 140);
            *pixels->GetPixelPtr(x, y) = bar ? 0xFFE02020u : 0x00000000u;
        }
    TPicFrame* frame = Open(new DVDLayoutBackgroundPicture(*source, *overlay));
    frame->SetZoom(1, GPoint(0, 0), false);
    GcButton* button = frame->GetForegroundButton();
    ASSERT_NE(button, nullptr);
    EXPECT_TRUE(button->IsToggle());
    EXPECT_TRUE(button->IsDown());
    EXPECT_TRUE(frame->IsForegroundShown());
    EXPECT_EQ(button->GetPosition(), GPoint(10, 10));
    GButtonPhases* phases = m_skins->GetIconsSkin()->GetButtonPhases("Foreground");
    ASSERT_NE(phases, nullptr);
    EXPECT_EQ(button->GetPhases(), phases);
    EXPECT_EQ(button->GetSize(), GPoint(phases->GetNormal()->GetWidth(), phases->GetNormal()->GetHeight()));
    ASSERT_NE(button->GetPeer(), nullptr);
    EXPECT_EQ(std::string(button->GetPeer()->GetHint().c_str()), "Switch on/off foreground");

    // Window pixels of picture points: on the foreground's bars, and in its clear middle.
    const GPoint left = frame->PictureToWindow(GPoint(110, 100));
    const GPoint top = frame->PictureToWindow(GPoint(150, 65));
    const GPoint middle = frame->PictureToWindow(GPoint(150, 100));
    ClientPixels shot = Pixels(frame);
    SaveShot(shot, "foreground-down.png");
    EXPECT_EQ(shot(left.x, left.y), 0xE02020u);
    EXPECT_EQ(shot(top.x, top.y), 0xE02020u);
    EXPECT_EQ(shot(middle.x, middle.y), PatternAt(150, 100)) << "clear foreground shows the picture";
    // The button is drawn over the window's corner.
    EXPECT_NE(shot(12, 12), shot(4, 4));

    // Each click on the button repaints the window with or without the foreground.
    RECT r{};
    GetWindowRect(button->GetPeer()->GetHandle(), &r);
    const int cx = (r.left + r.right) / 2;
    const int cy = (r.top + r.bottom) / 2;
    const auto click = [&]
    {
        m_display->InjectMouseMove(cx, cy);
        Pump();
        m_display->InjectButton(cx, cy, 1, true);
        Pump();
        m_display->InjectButton(cx, cy, 1, false);
        Pump();
    };
    click();
    EXPECT_FALSE(button->IsDown());
    EXPECT_FALSE(frame->IsForegroundShown());
    shot = Pixels(frame);
    SaveShot(shot, "foreground-up.png");
    EXPECT_EQ(shot(left.x, left.y), PatternAt(110, 100));
    EXPECT_EQ(shot(top.x, top.y), PatternAt(150, 65));
    click();
    EXPECT_TRUE(button->IsDown());
    shot = Pixels(frame);
    EXPECT_EQ(shot(left.x, left.y), 0xE02020u);

    // The window goes with its button and its picture.
    frame->CloseWindow();
    Pump();
    EXPECT_EQ(m_panel->GetFrames().size(), 1u);
}

} // namespace
