// The curve editor: client positions as curve coordinates, freehand drawing into the table,
// adding, dragging, removing and bringing back points, the twenty-point limit, the modes, the
// change events, and the grid, curve, frame and points in the pixels.
#include "TCurveEdit.h"
#include "GuiTestSupport.h"

#include "CurveChannel.h"
#include "TForm.h"
#include "window.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace
{

constexpr int kLeft = 10;
constexpr int kTop = 20;
constexpr int kSize = 177;

// The curve coordinates of a client position, from the control's scale of 256 levels on 177 pixels.
int CurveX(int x)
{
    return x * 256 / kSize - 1;
}
int CurveY(int y)
{
    return 256 - y * 256 / kSize;
}

uint32_t SysRgb(int index)
{
    const uint32_t c = GetSysColor(index);
    return (c & 0xFF) << 16 | (c & 0xFF00) | (c >> 16 & 0xFF);
}

class CurveEdit : public guitest::GuiFixture
{
  protected:
    void SetUp() override
    {
        GuiFixture::SetUp();
        m_edit = new TCurveEdit(m_host.get());
        m_edit->SetBounds(kLeft, kTop, kSize, kSize);
        m_edit->SetParent(m_host.get());
        m_edit->OnChange = [this](TObject*) { ++m_changes; };
        Pump();
    }
    // Input in the editor's client coordinates.
    void MoveIn(int x, int y)
    {
        GuiFixture::Move(kLeft + x, kTop + y);
        Pump();
    }
    void Button(int x, int y, bool down)
    {
        if (down)
            GuiFixture::Press(kLeft + x, kTop + y);
        else
            GuiFixture::Release(kLeft + x, kTop + y);
        Pump();
    }
    void Click(int x, int y)
    {
        MoveIn(x, y);
        Button(x, y, true);
        Button(x, y, false);
    }
    // The client position of a curve point (the first pixel that maps to it).
    static POINT ClientOf(int cx, int cy)
    {
        int x = 0, y = 0;
        while (x < kSize - 1 && CurveX(x) < cx)
            ++x;
        while (y < kSize - 1 && CurveY(y) > cy)
            ++y;
        return POINT{x, y};
    }
    std::vector<GPoint> Points() const { return {m_channel.points.begin(), m_channel.points.end()}; }
    raster::OwnedSurface EditShot()
    {
        GuiFixture::Shot();
        return win32::ReadWindowPixels(m_edit->GetHandle());
    }

    TCurveEdit* m_edit = nullptr; // owned by the host
    CurveChannel m_channel{0};
    int m_changes = 0;
};

TEST_F(CurveEdit, ClientPositionsAsCurveCoordinates)
{
    for (const POINT p : {POINT{0, 0}, POINT{1, 1}, POINT{88, 88}, POINT{176, 176}, POINT{100, 3}})
    {
        const POINT c = m_edit->CurvePointAt(p.x, p.y);
        EXPECT_EQ(c.x, CurveX(p.x)) << p.x;
        EXPECT_EQ(c.y, CurveY(p.y)) << p.y;
    }
    EXPECT_EQ(m_edit->CurvePointAt(0, 0).x, -1);
    EXPECT_EQ(m_edit->CurvePointAt(0, 0).y, 256);
}

TEST_F(CurveEdit, WithoutAChannelInputChangesNothing)
{
    Click(50, 50);
    MoveIn(60, 60);
    EXPECT_EQ(m_changes, 0);
    m_edit->SetMode(TCurveEdit::ModeLinear);
    EXPECT_EQ(m_edit->GetMode(), TCurveEdit::ModeFreehand);
}

TEST_F(CurveEdit, FreehandPressAndDragDrawIntoTheTable)
{
    m_edit->SetChannel(&m_channel);
    MoveIn(20, 150);
    Button(20, 150, true);
    EXPECT_EQ(m_channel.table[size_t(CurveX(20))], CurveY(150));
    EXPECT_EQ(m_changes, 1);
    MoveIn(120, 30);
    EXPECT_EQ(m_changes, 2);
    const int x0 = CurveX(20), y0 = CurveY(150), x1 = CurveX(120), y1 = CurveY(30);
    for (int x = x0; x <= x1; ++x)
    {
        const double line = y0 + double(x - x0) * (y1 - y0) / (x1 - x0);
        ASSERT_NEAR(m_channel.table[size_t(x)], line, 1.0) << x;
    }
    // Levels beyond the line keep the identity.
    EXPECT_EQ(m_channel.table[size_t(x0 - 1)], x0 - 1);
    EXPECT_EQ(m_channel.table[size_t(x1 + 1)], x1 + 1);
    // Backwards, and beyond the control: the capture follows, the table stays within 0..255.
    MoveIn(-40, 300);
    EXPECT_EQ(m_channel.table[0], 0);
    EXPECT_NEAR(m_channel.table[size_t(x1)], y1, 1);
    EXPECT_LT(m_channel.table[size_t(x1 / 2)], m_channel.table[size_t(x1)]);
    Button(-40, 300, false);
    const int changes = m_changes;
    const auto table = m_channel.table;
    MoveIn(150, 10);
    EXPECT_EQ(m_changes, changes);
    EXPECT_EQ(m_channel.table, table);
    // Freehand shows no points.
    EXPECT_EQ(m_channel.points.size(), 2u);
}

TEST_F(CurveEdit, APressAwayFromThePointsAddsOneAndTheLinesFollowIt)
{
    m_edit->SetChannel(&m_channel);
    m_edit->SetMode(TCurveEdit::ModeLinear);
    Click(88, 40);
    const GPoint added(CurveX(88), CurveY(40));
    ASSERT_EQ(Points(), (std::vector<GPoint>{GPoint(0, 0), added, GPoint(255, 255)}));
    EXPECT_EQ(m_channel.table[size_t(added.x)], added.y);
    EXPECT_EQ(m_channel.table[255], 255);
    EXPECT_EQ(m_edit->GetSelectedPoint(), -1); // the release drops the selection
    // A press near the point takes it, and a drag moves it.
    const POINT near = ClientOf(added.x + 3, added.y - 4);
    MoveIn(near.x, near.y);
    Button(near.x, near.y, true);
    EXPECT_EQ(m_edit->GetSelectedPoint(), 1);
    EXPECT_EQ(m_channel.points.size(), 3u);
    MoveIn(60, 100);
    Button(60, 100, false);
    EXPECT_EQ(Points(),
              (std::vector<GPoint>{GPoint(0, 0), GPoint(CurveX(60), CurveY(100)), GPoint(255, 255)}));
    EXPECT_EQ(m_channel.table[size_t(CurveX(60))], CurveY(100));
}

TEST_F(CurveEdit, TheTwentyFirstPointIsNotAdded)
{
    m_channel.points.clear();
    for (int i = 0; i < TCurveEdit::kMaxPoints; ++i)
        m_channel.points.emplace_back(i * 13, 250);
    m_edit->SetChannel(&m_channel);
    m_edit->SetMode(TCurveEdit::ModeLinear);
    const auto table = m_channel.table;
    const std::vector<GPoint> before = Points();
    // Far below every point: nothing is added and nothing selected or moved.
    MoveIn(88, 170);
    Button(88, 170, true);
    EXPECT_EQ(m_edit->GetSelectedPoint(), -1);
    MoveIn(90, 160);
    Button(90, 160, false);
    EXPECT_EQ(Points(), before);
    EXPECT_EQ(m_channel.table, table);
    EXPECT_EQ(m_changes, 2);
}

TEST_F(CurveEdit, APointDraggedPastItsNeighbourGoesAndComesBackBetweenThem)
{
    m_channel.points.assign({GPoint(0, 0), GPoint(100, 100), GPoint(200, 200)});
    m_edit->SetChannel(&m_channel);
    m_edit->SetMode(TCurveEdit::ModeLinear);
    const POINT middle = ClientOf(100, 100);
    MoveIn(middle.x, middle.y);
    Button(middle.x, middle.y, true);
    ASSERT_EQ(m_edit->GetSelectedPoint(), 1);
    // Past the right point: taken out, and the lines join the other two.
    const POINT past = ClientOf(220, 100);
    MoveIn(past.x, past.y);
    EXPECT_EQ(Points(), (std::vector<GPoint>{GPoint(0, 0), GPoint(200, 200)}));
    EXPECT_EQ(m_edit->GetSelectedPoint(), -1);
    EXPECT_EQ(m_channel.table[100], 100);
    // Back between its neighbours: in again where the pointer is.
    MoveIn(90, 60);
    ASSERT_EQ(m_channel.points.size(), 3u);
    EXPECT_EQ(m_channel.points[1], GPoint(CurveX(90), CurveY(60)));
    EXPECT_EQ(m_edit->GetSelectedPoint(), 1);
    EXPECT_EQ(m_channel.table[size_t(CurveX(90))], CurveY(60));
    // Out again and released there: it stays gone.
    MoveIn(past.x, past.y);
    Button(past.x, past.y, false);
    EXPECT_EQ(Points(), (std::vector<GPoint>{GPoint(0, 0), GPoint(200, 200)}));
    MoveIn(90, 60);
    EXPECT_EQ(m_channel.points.size(), 2u);
}

TEST_F(CurveEdit, TwoPointsNeverShareALevel)
{
    m_edit->SetChannel(&m_channel);
    m_edit->SetMode(TCurveEdit::ModeLinear);
    // The right end dragged onto the left one's level goes one level left of it and they swap.
    const POINT end = ClientOf(255, 255);
    MoveIn(end.x, end.y);
    Button(end.x, end.y, true);
    ASSERT_EQ(m_edit->GetSelectedPoint(), 1);
    MoveIn(0, 0);
    Button(0, 0, false);
    ASSERT_EQ(m_channel.points.size(), 2u);
    EXPECT_LT(m_channel.points[0].x, m_channel.points[1].x);
}

TEST_F(CurveEdit, ModesRebuildOrKeepTheTable)
{
    m_channel.points.assign({GPoint(0, 40), GPoint(128, 200), GPoint(255, 90)});
    m_channel.table.fill(17); // freehand
    m_edit->ShowChannel(&m_channel, TCurveEdit::ModeSpline);
    EXPECT_EQ(m_channel.table[128], 17);
    EXPECT_EQ(m_edit->GetMode(), TCurveEdit::ModeSpline);

    m_edit->SetMode(TCurveEdit::ModeLinear);
    CurveChannel lines(0);
    lines.points = m_channel.points;
    lines.ComputeTable(CurveChannel::ModeLinear);
    EXPECT_EQ(m_channel.table, lines.table);

    CurveChannel other(2);
    other.points = m_channel.points;
    m_edit->SetChannel(&other); // the current mode applies to a newly shown channel
    EXPECT_EQ(other.table, lines.table);

    // Freehand keeps the table and puts back the kept first entry.
    m_edit->SetMode(TCurveEdit::ModeFreehand);
    EXPECT_EQ(other.table[0], 0);
    EXPECT_EQ(other.table[128], 200);
}

TEST_F(CurveEdit, DrawsTheGridCurveFrameAndPoints)
{
    m_edit->SetChannel(&m_channel);
    m_edit->SetMode(TCurveEdit::ModeSpline);
    raster::OwnedSurface s = EditShot();
    ASSERT_EQ(s.width, kSize);
    const double scale = kSize / 256.0;
    EXPECT_EQ(PixelAt(s, 30, 10), 0xDDDDDDu);
    // The identity curve.
    for (int i : {10, 60, 128, 200})
        EXPECT_EQ(PixelAt(s, int((i + 1) * scale), int((256 - i) * scale)), 0x000000u) << i;
    // Frame: shadow left and top, highlight right and bottom.
    EXPECT_EQ(PixelAt(s, 0, 90), SysRgb(COLOR_BTNSHADOW));
    EXPECT_EQ(PixelAt(s, 90, 0), SysRgb(COLOR_BTNSHADOW));
    EXPECT_EQ(PixelAt(s, kSize - 1, 90), SysRgb(COLOR_BTNHIGHLIGHT));
    EXPECT_EQ(PixelAt(s, 90, kSize - 1), SysRgb(COLOR_BTNHIGHLIGHT));
    // The dotted grid at (177 - 2) / 4 = 43, 86, 129: some of its pixels drawn, some left.
    int grid = 0;
    for (int x = 2; x < 40; ++x)
        grid += PixelAt(s, x, 43) == SysRgb(COLOR_BTNSHADOW);
    EXPECT_GT(grid, 5);
    EXPECT_LT(grid, 38);

    // A held press on a new point fills it red; the others are outlined only.
    MoveIn(60, 60);
    Button(60, 60, true);
    ASSERT_EQ(m_edit->GetSelectedPoint(), 1);
    s = EditShot();
    Save(s, "curve-edit-selected");
    const GPoint p = m_channel.points[1];
    const int left = int(std::trunc(p.x * scale - 1)), top = int(std::trunc(scale * (253 - p.y) + 1));
    EXPECT_EQ(PixelAt(s, left + 1, top + 2), 0xFF0000u);
    EXPECT_EQ(PixelAt(s, left, top), 0x000000u);
    const GPoint q = m_channel.points[2];
    const int qLeft = int(std::trunc(q.x * scale - 1)), qTop = int(std::trunc(scale * (253 - q.y) + 1));
    EXPECT_EQ(PixelAt(s, qLeft, qTop + 1), 0x000000u);
    EXPECT_NE(PixelAt(s, qLeft + 1, qTop + 2), 0xFF0000u);
    Button(60, 60, false);

    // Counts for the master curve show as pale bars of their sum.
    for (int i = 0; i < 256; ++i)
        m_edit->Histograms[0][i] = m_edit->Histograms[1][i] = i;
    m_edit->Repaint();
    s = EditShot();
    Save(s, "curve-edit-histogram");
    // Level 247 (column 170) rises to row 6; level 13 (column 10) to row 167.
    EXPECT_EQ(PixelAt(s, 170, 100), 0x6E6E6Eu); // (0 + 221) / 2
    EXPECT_EQ(PixelAt(s, 170, 4), 0xDDDDDDu);
    EXPECT_EQ(PixelAt(s, 10, 174), 0x6E6E6Eu);
    EXPECT_EQ(PixelAt(s, 10, 150), 0xDDDDDDu);
}

} // namespace
