// Smart erase as the program builds it: the clone effect of the effect library under a copy of the
// library's first brush, driven through the engine's entry points on a picture window double. The
// strokes and their clone sources are recorded on their way to the clone effect: the object
// patterns' positions, sources and brush sizes, the pattern chosen by the sides, the angled sweeps
// covering the rectangle from the chosen side for every slope, the path's end pieces and line brush
// sizes; the run is one undo step that gives the picture back, and a dark rectangle on a smooth area
// is gone afterwards.
#include "SmartErase.h"

#include "CloneToolMode.h"
#include "Core.h"
#include "EffectSrv.h"
#include "EffectTable.h"
#include "InstallHosts.h"
#include "Layer.h"
#include "PaintToolSupport.h"
#include "Picture.h"
#include "PixMapARGB32.h"
#include "PixelMemory.h"
#include "ProgramRandom.h"
#include "SessionSrv.h"
#include "ToolModeHost.h"
#include "ToolModeSrv.h"
#include "ToolModeTable.h"
#include "ToolModeTestView.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

using BV::Picture;

namespace
{

struct StrokeRecord
{
    GPoint from, to, source;
    // The offset the clone effect got for the stroke, and the tool current meanwhile.
    GPoint offset;
    ToolModeId tool;
};

// The engine with its strokes and brush shapes written down on their way.
class RecordingErase : public SmartErase
{
  public:
    void Stroke(const GPoint& from, const GPoint& to) override
    {
        strokes.push_back({from, to, GetLastSource(), GPoint(-99999, -99999),
                           tools ? tools->GetCurrentModeId() : ToolModeId(0)});
        SmartErase::Stroke(from, to);
    }
    void SetBrush(int size, int pressure) override
    {
        brushes.emplace_back(size, pressure);
        SmartErase::SetBrush(size, pressure);
    }
    std::vector<StrokeRecord> strokes;
    std::vector<std::pair<int, int>> brushes;
    ToolModeSrv* tools = nullptr;
};

std::vector<uint32_t> Pixels(const PixMapARGB32& map)
{
    const uint32_t* p = reinterpret_cast<const uint32_t*>(map.GetBits());
    return std::vector<uint32_t>(p, p + size_t(map.GetWidth()) * size_t(map.GetHeight()));
}

// A smooth photo-like area: gentle colour ramps with a little noise.
std::unique_ptr<Picture> MakeSmooth(int width, int height)
{
    auto picture = std::make_unique<Picture>(GPoint(width, height));
    PixMapARGB32& map = *picture->GetLayer(0)->GetPixels();
    uint32_t state = 7;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
        {
            state = state * 1664525u + 1013904223u;
            const int noise = int(state >> 29) - 4;
            const int r = std::clamp(120 + x / 12 + noise, 0, 255);
            const int g = std::clamp(140 + y / 12 + noise, 0, 255);
            const int b = std::clamp(170 + (x + y) / 20 + noise, 0, 255);
            *map.GetPixelPtr(x, y) = 0xFF000000u | uint32_t(r) << 16 | uint32_t(g) << 8 | uint32_t(b);
        }
    return picture;
}

void FillRect(Picture& picture, const GRect& r, uint32_t argb)
{
    PixMapARGB32& map = *picture.GetLayer(0)->GetPixels();
    for (int y = r.top; y < r.bottom; ++y)
        for (int x = r.left; x < r.right; ++x)
            *map.GetPixelPtr(x, y) = argb;
}

// The mean absolute difference per channel between the rectangle's mean colour and the mean colour
// of the 20-pixel ring around it, as Python computes it from the pixels written to a file; -1 when
// Python did not answer.
double PythonRingDifference(const PixMapARGB32& map, const GRect& r)
{
    const std::string path = testing::TempDir() + "/smart-erase-pixels.txt";
    {
        std::ofstream out(path);
        out << map.GetWidth() << " " << map.GetHeight() << "\n";
        for (int y = 0; y < map.GetHeight(); ++y)
        {
            for (int x = 0; x < map.GetWidth(); ++x)
                out << (*map.GetPixelPtr(x, y) & 0xFFFFFFu) << " ";
            out << "\n";
        }
    }
    std::ostringstream cmd;
    cmd << "python3 -c \""
           "import sys\n"
           "f=open(sys.argv[1]); w,h=map(int,f.readline().split()); px=[list(map(int,l.split())) for l in "
           "f]\n"
           "l,t,r,b=map(int,sys.argv[2:6])\n"
           "inside=[px[y][x] for y in range(t,b) for x in range(l,r)]\n"
           "ring=[px[y][x] for y in range(t-20,b+20) for x in range(l-20,r+20) if not (l<=x<r and t<=y<b)]\n"
           "m=lambda v,k: sum((p>>k)&255 for p in v)/len(v)\n"
           "print(sum(abs(m(inside,k)-m(ring,k)) for k in (16,8,0))/3)\n"
           "\" "
        << path << " " << r.left << " " << r.top << " " << r.right << " " << r.bottom;
    FILE* pipe = popen(cmd.str().c_str(), "r");
    if (!pipe)
        return -1;
    double value = -1;
    if (fscanf(pipe, "%lf", &value) != 1)
        value = -1;
    pclose(pipe);
    return value;
}

class SmartEraseTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        testenv::UsePixelMemory();
        InstallHosts();
        Core::SetEffectSrv(&m_effects);
        Core::SetSessionSrv(&m_sessions);
        Core::SetToolModeSrv(&m_tools);
        m_erase.tools = &m_tools;
        g_toolModeHost.activeView = [this]() -> ToolView* { return m_view.get(); };
        // The clone effect's source offset is written down as it goes to the effect.
        const CloneToolMode::SourceWriter real = CloneToolMode::GetSourceWriter();
        ASSERT_TRUE(real);
        CloneToolMode::SetSourceWriter(
            [this, real](Effect* effect, BV::Layer* source, const GPoint& offset)
            {
                if (!m_erase.strokes.empty())
                    m_erase.strokes.back().offset = offset;
                return real(effect, source, offset);
            });
    }
    void TearDown() override
    {
        ProgramRandom::SetSource(nullptr);
        m_view.reset();
        m_picture.reset();
        g_toolModeHost.activeView = nullptr;
        Core::SetToolModeSrv(nullptr);
        Core::SetSessionSrv(nullptr);
        Core::SetEffectSrv(nullptr);
        RemoveHosts();
    }

    Picture& Show(std::unique_ptr<Picture> picture)
    {
        m_view.reset();
        m_picture = std::move(picture);
        EXPECT_TRUE(m_picture->PushDefaultModalSession());
        m_view = std::make_unique<tooltest::TestView>(m_picture.get());
        return *m_picture;
    }
    Picture& ShowPlain(int width, int height) { return Show(MakeSmooth(width, height)); }
    void Reset()
    {
        m_erase.strokes.clear();
        m_erase.brushes.clear();
    }

    painttest::ScopedBrushLibrary m_library;
    BV::SessionSrv m_sessions;
    EffectSrv m_effects{GetLibraryEffects()};
    ToolModeSrv m_tools{GetToolModes()};
    std::unique_ptr<Picture> m_picture;
    std::unique_ptr<tooltest::TestView> m_view;
    RecordingErase m_erase;
};

TEST_F(SmartEraseTest, FromTheTopTenStrokesCloneFrom72PixelsAbove)
{
    Picture& picture = ShowPlain(400, 300);
    ASSERT_TRUE(Core::SetToolMode(3, false));
    const std::vector<uint32_t> before = Pixels(*picture.GetLayer(0)->GetPixels());
    const int l = 150, t = 120;
    m_erase.EraseObject(GRect(l, t, l + 100, t + 60), 0, false, false, true, false, false);
    EXPECT_EQ(m_erase.GetSizeX(), 40);
    ASSERT_EQ(m_erase.strokes.size(), 10u);
    for (int i = 0; i < 10; ++i)
    {
        SCOPED_TRACE(i);
        const StrokeRecord& s = m_erase.strokes[i];
        EXPECT_EQ(s.from, GPoint(l + 10 * i, t));
        EXPECT_EQ(s.to, GPoint(l + 10 * i, t + 60));
        EXPECT_EQ(s.source, GPoint(l + 10 * i, t - 72));
        // The clone effect takes its pixels 72 above.
        EXPECT_EQ(s.offset, GPoint(0, -72));
        // The clone brush is the tool meanwhile.
        EXPECT_EQ(s.tool, 104);
    }
    EXPECT_EQ(m_erase.brushes, (std::vector<std::pair<int, int>>{{40, 45}}));
    // The tool before is back, the strokes are one step that gives the picture back.
    EXPECT_EQ(m_tools.GetCurrentModeId(), 3);
    EXPECT_NE(Pixels(*picture.GetLayer(0)->GetPixels()), before);
    EXPECT_EQ(picture.GetUndoName(), GString("Remove object"));
    ASSERT_TRUE(picture.Undo());
    EXPECT_FALSE(picture.CanUndo());
    EXPECT_EQ(Pixels(*picture.GetLayer(0)->GetPixels()), before);
}

TEST_F(SmartEraseTest, BrushSizesFollowTheRectangleUpToFifty)
{
    ShowPlain(600, 500);
    const struct
    {
        int width, height, sizeX, sizeY;
    } cases[] = {{100, 60, 40, 17}, {200, 210, 50, 50}, {15, 19, 12, 12}, {20, 20, 8, 5}, {124, 174, 49, 49}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height);
        Reset();
        m_erase.EraseObject(GRect(200, 200, 200 + c.width, 200 + c.height), 0, false, false, true, false,
                            false);
        EXPECT_EQ(m_erase.GetSizeX(), c.sizeX);
        EXPECT_EQ(m_erase.GetSizeY(), c.sizeY);
        ASSERT_FALSE(m_erase.brushes.empty());
        EXPECT_EQ(m_erase.brushes[0].first, c.sizeX);
        // A stroke every quarter brush across the width.
        EXPECT_EQ(int(m_erase.strokes.size()), (c.width + c.sizeX / 4 - 1) / (c.sizeX / 4));
    }
}

TEST_F(SmartEraseTest, TheSidesChooseThePattern)
{
    ShowPlain(500, 400);
    const GRect rect(200, 150, 300, 210); // 100 x 60
    // What the first stroke of each pattern looks like.
    const struct
    {
        bool left, top, right, bottom;
        GPoint from, to, source;
        size_t strokes;
    } cases[] = {
        // Top alone, and top with left: only the top pattern.
        {false, true, false, false, {200, 150}, {200, 210}, {200, 78}, 10},
        {true, true, false, false, {200, 150}, {200, 210}, {200, 78}, 10},
        {false, false, false, true, {200, 210}, {200, 150}, {200, 282}, 10},
        // Top and bottom (with left too): two half sweeps overlapping by a fifth.
        {true, true, false, true, {200, 150}, {200, 186}, {200, 108}, 20},
        {false, true, false, true, {200, 150}, {200, 186}, {200, 108}, 20},
        // Rows, a quarter of sizeY = 17 apart.
        {true, false, false, false, {200, 150}, {300, 150}, {80, 150}, 15},
        {false, false, true, false, {300, 150}, {200, 150}, {420, 150}, 15},
        {true, false, true, false, {200, 150}, {260, 150}, {130, 150}, 30},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.left << c.top << c.right << c.bottom);
        Reset();
        m_erase.EraseObject(rect, 0, false, c.left, c.top, c.right, c.bottom);
        ASSERT_EQ(m_erase.strokes.size(), c.strokes);
        EXPECT_EQ(m_erase.strokes[0].from, c.from);
        EXPECT_EQ(m_erase.strokes[0].to, c.to);
        EXPECT_EQ(m_erase.strokes[0].source, c.source);
    }
    // No side: nothing painted.
    Reset();
    m_erase.EraseObject(rect, 0, false, false, false, false, false);
    EXPECT_TRUE(m_erase.strokes.empty());
}

TEST_F(SmartEraseTest, JitterComesFromTheProgramsRandomSource)
{
    ShowPlain(400, 300);
    std::vector<int32_t> values{5, 30, 11, 0};
    size_t next = 0;
    ProgramRandom::SetSource([&] { return values[next++ % values.size()]; });
    m_erase.EraseObject(GRect(150, 120, 250, 180), 0, true, false, true, false, false);
    ASSERT_EQ(m_erase.strokes.size(), 10u);
    // J = 12 (a fifth of the height): the first stroke has none, then 5 % 12 + 1, 30 % 12 + 1, ...
    const int expected[] = {0, 6, 7, 12, 1, 6, 7, 12, 1, 6};
    for (int i = 0; i < 10; ++i)
    {
        SCOPED_TRACE(i);
        const int j = expected[i];
        EXPECT_EQ(m_erase.strokes[i].from, GPoint(150 + 10 * i, 120 - j));
        EXPECT_EQ(m_erase.strokes[i].to, GPoint(150 + 10 * i, 180 - j));
        EXPECT_EQ(m_erase.strokes[i].source, GPoint(150 + 10 * i, 120 - 72 - j));
    }
}

// Whether the point lies within the distance of the segment.
bool Near(double px, double py, const StrokeRecord& s, double distance)
{
    const double ax = s.from.x, ay = s.from.y, bx = s.to.x, by = s.to.y;
    const double dx = bx - ax, dy = by - ay, len2 = dx * dx + dy * dy;
    double t = len2 > 0 ? ((px - ax) * dx + (py - ay) * dy) / len2 : 0;
    t = std::clamp(t, 0.0, 1.0);
    return std::hypot(px - (ax + t * dx), py - (ay + t * dy)) <= distance;
}

TEST_F(SmartEraseTest, AngledSweepsCoverTheRectangleFromTheChosenSideForEverySlope)
{
    ShowPlain(900, 700);
    const GRect rect(400, 300, 500, 360); // 100 x 60, sizeX 40
    const double turns[] = {0.03, 0.1, 0.15, 0.2, 0.3, 0.35, 0.4, 0.47, 0.55, 0.6, 0.7, 0.8, 0.9, 0.97};
    for (const double turn : turns)
        for (const bool fromLeft : {true, false})
        {
            SCOPED_TRACE(testing::Message()
                         << "turn " << turn << (fromLeft ? " from the left" : " from the right"));
            Reset();
            m_erase.EraseObject(rect, turn, false, fromLeft, false, !fromLeft, false);
            ASSERT_FALSE(m_erase.strokes.empty());
            const GPoint d(m_erase.GetDirB().x - m_erase.GetDirA().x,
                           m_erase.GetDirB().y - m_erase.GetDirA().y);
            ASSERT_GE(d.x, 0);
            const double dl = std::hypot(double(d.x), double(d.y));
            const double ux = d.x / dl, uy = d.y / dl;
            for (const StrokeRecord& s : m_erase.strokes)
            {
                const double sx = s.to.x - s.from.x, sy = s.to.y - s.from.y, sl = std::hypot(sx, sy);
                ASSERT_GT(sl, 0);
                // Parallel to the direction (within the rounding of its ends), away from the
                // chosen side.
                EXPECT_LE(std::fabs(sx * uy - sy * ux), 2.0) << sl;
                EXPECT_GT((fromLeft ? 1 : -1) * (sx * ux + sy * uy), 0);
                // The clone reads along the stroke from its source: every point of that copy lies
                // outside the rectangle.
                for (int k = 0; k <= 20; ++k)
                {
                    const double qx = s.source.x + sx * k / 20, qy = s.source.y + sy * k / 20;
                    EXPECT_FALSE(qx > rect.left + 1 && qx < rect.right - 1 && qy > rect.top + 1 &&
                                 qy < rect.bottom - 1)
                        << "the source runs through the rectangle at " << qx << "," << qy;
                }
            }
            // Every pixel of the rectangle lies under the brush (size 40) of some stroke.
            int uncovered = 0;
            for (int y = rect.top; y < rect.bottom; y += 2)
                for (int x = rect.left; x < rect.right; x += 2)
                {
                    bool covered = false;
                    for (const StrokeRecord& s : m_erase.strokes)
                        covered = covered || Near(x + 0.5, y + 0.5, s, 20);
                    uncovered += !covered;
                }
            EXPECT_EQ(uncovered, 0);
        }
}

TEST_F(SmartEraseTest, TurnsGiveTheDirectionAndTheStraightOnesThePlainPatterns)
{
    ShowPlain(600, 500);
    const GRect rect(200, 150, 300, 210);
    // A quarter turn: rows from the left.
    m_erase.EraseObject(rect, 0.25, false, true, false, false, false);
    EXPECT_EQ(m_erase.GetDirA(), GPoint());
    EXPECT_EQ(m_erase.GetDirB(), GPoint(1000, 0));
    ASSERT_FALSE(m_erase.strokes.empty());
    EXPECT_EQ(m_erase.strokes[0].from, GPoint(200, 150));
    EXPECT_EQ(m_erase.strokes[0].to, GPoint(300, 150));
    // Half a turn from the left clones from the bottom, from the right from the top.
    Reset();
    m_erase.EraseObject(rect, 0.5, false, true, false, false, false);
    EXPECT_EQ(m_erase.GetDirA(), GPoint(0, 1000));
    ASSERT_FALSE(m_erase.strokes.empty());
    EXPECT_EQ(m_erase.strokes[0].from, GPoint(200, 210));
    Reset();
    m_erase.EraseObject(rect, 0.5, false, false, false, true, false);
    ASSERT_FALSE(m_erase.strokes.empty());
    EXPECT_EQ(m_erase.strokes[0].from, GPoint(200, 150));
    // Three quarters: rows from the right.
    Reset();
    m_erase.EraseObject(rect, 0.75, false, false, false, true, false);
    EXPECT_EQ(m_erase.GetDirA(), GPoint(-1000, 0));
    ASSERT_FALSE(m_erase.strokes.empty());
    EXPECT_EQ(m_erase.strokes[0].from, GPoint(300, 150));
}

TEST_F(SmartEraseTest, PathEndPiecesAndTheirSourcesFollowTheDistanceOfTheEnds)
{
    EXPECT_EQ(SmartErase::EndPieceLengths(100), GPoint(40, 30));
    EXPECT_EQ(SmartErase::EndPieceLengths(91), GPoint(40, 30));
    EXPECT_EQ(SmartErase::EndPieceLengths(90), GPoint(37, 30));
    EXPECT_EQ(SmartErase::EndPieceLengths(50), GPoint(17, 10));

    Picture& picture = ShowPlain(900, 600); // level 3: a = 600 / 90 = 6
    const std::vector<uint32_t> before = Pixels(*picture.GetLayer(0)->GetPixels());
    const struct
    {
        int length, v, w;
    } cases[] = {{100, 40, 30}, {50, 17, 10}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.length);
        Reset();
        GPolygon path;
        path.push_back(GPoint(100, 300));
        path.push_back(GPoint(100 + c.length, 300));
        m_erase.EraseLine(path, 3, false);
        ASSERT_GE(m_erase.strokes.size(), 8u);
        const StrokeRecord& first = m_erase.strokes.front();
        const StrokeRecord& last = m_erase.strokes.back();
        // The first piece runs v from the start, a fifth of the brush beside the path, and clones
        // from w further on, 100/81 of the brush beside it.
        EXPECT_EQ(first.from, GPoint(100, 299));
        EXPECT_EQ(first.to, GPoint(100 + c.v, 299));
        EXPECT_EQ(first.source, GPoint(100 + c.w, 292));
        // The last one ends at the end and clones from w back.
        EXPECT_EQ(last.to, GPoint(100 + c.length, 301));
        EXPECT_EQ(last.from, GPoint(100 + c.length - c.v, 301));
        EXPECT_EQ(last.source, GPoint(100 + c.length - c.v - c.w, 307));
        // Brush a with pressure 40 throughout, no soft strokes without blur.
        for (const auto& brush : m_erase.brushes)
            EXPECT_EQ(brush, std::make_pair(6, 40));
        EXPECT_EQ(picture.GetUndoName(), GString("Remove line"));
        ASSERT_TRUE(picture.Undo());
        EXPECT_EQ(Pixels(*picture.GetLayer(0)->GetPixels()), before);
    }
}

TEST_F(SmartEraseTest, ALoopWhoseEndsNearlyMeetIsStrokedAllAlongItsMiddle)
{
    // Level 0 on 1600 x 1200: a = 4. A square loop whose ends lie 6 apart (v = 7, w = 0).
    Picture& picture = ShowPlain(1600, 1200);
    GPolygon path;
    for (const GPoint& p :
         {GPoint(300, 300), GPoint(700, 300), GPoint(700, 700), GPoint(300, 700), GPoint(300, 306)})
        path.push_back(p);
    m_erase.EraseLine(path, 0, false);
    // Both end pieces and the four sides between them, each four strokes.
    ASSERT_EQ(m_erase.strokes.size(), 24u);
    const auto has = [&](const GPoint& from, const GPoint& to, const GPoint& source)
    {
        return std::count_if(m_erase.strokes.begin(), m_erase.strokes.end(),
                             [&](const StrokeRecord& s)
                             { return s.from == from && s.to == to && s.source == source; });
    };
    // The top side, rightwards from the start piece's end: each side a fifth of the brush off the
    // path, its source 1.25 brushes off it.
    EXPECT_EQ(has(GPoint(307, 299), GPoint(700, 299), GPoint(307, 295)), 2);
    EXPECT_EQ(has(GPoint(307, 300), GPoint(700, 300), GPoint(307, 305)), 2);
    // The bottom side, leftwards, lengthened by a quarter brush along the side before it (down).
    EXPECT_EQ(has(GPoint(700, 699), GPoint(300, 701), GPoint(700, 704)), 2);
    EXPECT_EQ(has(GPoint(700, 698), GPoint(300, 700), GPoint(700, 694)), 2);
    // The left side, upwards to where the end piece begins, lengthened along the bottom (left).
    EXPECT_EQ(has(GPoint(300, 700), GPoint(298, 313), GPoint(296, 700)), 2);
    EXPECT_EQ(picture.GetUndoName(), GString("Remove line"));
    ASSERT_TRUE(picture.Undo());

    // A straight path no longer than its two end pieces has no middle.
    Reset();
    path.clear();
    path.push_back(GPoint(500, 500));
    path.push_back(GPoint(510, 500));
    m_erase.EraseLine(path, 0, false);
    EXPECT_EQ(m_erase.strokes.size(), 8u);
    ASSERT_TRUE(picture.Undo());
}

TEST_F(SmartEraseTest, LineBrushFollowsThePictureAndTheLevelWithSofteningStrokes)
{
    Picture& picture = ShowPlain(1600, 1200);
    const struct
    {
        int level, a;
    } cases[] = {{2, 7}, {0, 4}, {1, 5}, {3, 13}, {-4, 4}, {9, 13}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.level);
        Reset();
        GPolygon path;
        for (int x = 300; x <= 700; x += 3)
            path.push_back(GPoint(x, 600 + (x - 300) / 8));
        m_erase.EraseLine(path, c.level, true);
        ASSERT_FALSE(m_erase.brushes.empty());
        EXPECT_EQ(m_erase.brushes[0], std::make_pair(c.a, 40));
        EXPECT_NE(std::find(m_erase.brushes.begin(), m_erase.brushes.end(), std::make_pair(3 * c.a, 20)),
                  m_erase.brushes.end());
        ASSERT_TRUE(picture.Undo());
    }
}

TEST_F(SmartEraseTest, ADarkRectangleOnASmoothAreaIsGone)
{
    const struct
    {
        const char* name;
        double turn;
        bool left, top, right, bottom;
    } cases[] = {{"top", 0, false, true, false, false},
                 {"left and right", 0, true, false, true, false},
                 {"angled from the left", 0.125, true, false, false, false},
                 {"angled from the right", 0.4, false, false, true, false}};
    // The jitter and the brush's dots from a sequence of their own: the same strokes in every run,
    // whatever ran before.
    uint32_t state = 12345;
    ProgramRandom::SetSource(
        [&state]
        {
            state = state * 1103515245u + 12345u;
            return int32_t(state >> 1);
        });
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        Picture& picture = ShowPlain(500, 400);
        const GRect rect(200, 170, 300, 230);
        FillRect(picture, rect, 0xFF141414u);
        const PixMapARGB32& map = *picture.GetLayer(0)->GetPixels();
        const double before = PythonRingDifference(map, rect);
        ASSERT_GE(before, 0) << "python3 did not answer";
        EXPECT_GT(before, 100);
        m_erase.EraseObject(rect, c.turn, true, c.left, c.top, c.right, c.bottom);
        const double after = PythonRingDifference(*picture.GetLayer(0)->GetPixels(), rect);
        std::printf("%s: mean difference to the surroundings %.1f -> %.1f\n", c.name, before, after);
        EXPECT_LT(after, 6);
        // No dark pixel is left inside.
        int dark = 0;
        for (int y = rect.top; y < rect.bottom; ++y)
            for (int x = rect.left; x < rect.right; ++x)
                dark += (*picture.GetLayer(0)->GetPixels()->GetPixelPtr(x, y) & 0xFF) < 100;
        EXPECT_EQ(dark, 0);
        EXPECT_EQ(picture.GetUndoName(), GString("Remove object"));
    }
}

TEST_F(SmartEraseTest, WithoutAPictureNothingHappens)
{
    m_erase.EraseObject(GRect(10, 10, 110, 70), 0, false, false, true, false, false);
    EXPECT_TRUE(m_erase.strokes.empty());
    EXPECT_EQ(m_tools.GetCurrentModeId(), 0);
}

} // namespace
