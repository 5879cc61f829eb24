// The lasso's outline in polygon mode: closing near the first point at any zoom, the polygon selected
// on commit beside ImageMagick's polygon, Backspace taking segments back or cancelling, a mode switch
// dropping the outline, and the combine mode of the driving tool's panel.
#include "LassoSessionSupport.h"
#include "OracleTools.h"
#include "TestEnv.h"

#include <cmath>
#include <sstream>

namespace
{

using lassotest::LassoFixture;

// Drives a lasso session in polygon mode through the presses, moves and releases a mouse would
// give, then checks the outline, the host's call counts and the picture's selection. Draw starts
// the session and leaves it running with an anchor for each point; a test then closes, commits,
// cancels or edits it. Once a session has ended, the tests ask only the picture and the host, not
// the old session pointer.
class LassoSession : public LassoFixture
{
  protected:
    // Press at the first point, release, then each further point moved to, pressed and released.
    LassoToolModalSession* Draw(const std::vector<GPoint>& points)
    {
        // The list must not be empty, as its first point is read unchecked.
        LassoToolModalSession* session = Begin(points[0], LassoToolModalSession::ModePolygon);
        if (!session)
            return nullptr;
        session->AddAnchor(points[0]);
        for (size_t i = 1; i < points.size(); ++i)
        {
            // The move must come before the press, since a press where the last anchor lies adds
            // no anchor. The false keeps the rubber band straight; true would leave a freehand
            // trail.
            session->Move(points[i], false);
            session->Click(points[i]);
            session->AddAnchor(points[i]);
        }
        return session;
    }
};

TEST_F(LassoSession, ToleranceIsAboutTenScreenPixels)
{
    // The four values agree with 10 / zoom cut to a whole number, plus one: zoom 2 gives 5 + 1 =
    // 6, and zoom 20 gives 0 + 1 = 1, so the tolerance does not fall to zero there.
    EXPECT_EQ(LassoToolModalSession::CloseTolerance(2.0), 6);
    EXPECT_EQ(LassoToolModalSession::CloseTolerance(0.25), 41);
    EXPECT_EQ(LassoToolModalSession::CloseTolerance(1.0), 11);
    EXPECT_EQ(LassoToolModalSession::CloseTolerance(20.0), 1);
}

TEST_F(LassoSession, APressNearTheFirstPointClosesTheOutline)
{
    struct Case
    {
        double zoom;
        GPoint offset;
        bool closes;
    };
    // The near area is a square that includes its negative edge but not its positive one: with
    // tolerance 6, an offset of -6 closes and 6 does not. The offset (5, 5) closes although it is
    // about 7.1 pixels away, which a circle of radius 6 would leave out.
    const Case cases[] = {{2.0, GPoint(6, 0), false},    {2.0, GPoint(-6, 0), true},
                          {2.0, GPoint(0, 6), false},    {2.0, GPoint(5, 5), true},
                          {0.25, GPoint(40, 0), true},   {0.25, GPoint(41, 0), false},
                          {0.25, GPoint(-41, -41), true}};
    for (const Case& c : cases)
    {
        MakePicture(GPoint(200, 150));
        // Set before drawing, so the corners are pressed at this zoom too. They must not close the
        // outline themselves: at tolerance 41, (140, 130) is only 40 away in x but 60 in y, so it
        // stays outside.
        m_host.zoom = c.zoom;
        const GPoint first(100, 70);
        LassoToolModalSession* session = Draw({first, GPoint(150, 75), GPoint(140, 130)});
        ASSERT_NE(session, nullptr);
        const GPoint at(first.x + c.offset.x, first.y + c.offset.y);
        session->Move(at, false);
        session->Click(at);
        EXPECT_EQ(Running(), !c.closes) << c.zoom << " " << c.offset.x << "," << c.offset.y;
        if (c.closes)
        {
            EXPECT_FALSE(m_picture->GetSelection()->IsEmpty());
            EXPECT_EQ(m_picture->GetUndoName(), GString("Lasso mask"));
        }
        else
        {
            EXPECT_EQ(session->GetOutline().size(), 4u); // the press fixed the rubber band
            EXPECT_EQ(session->GetOutline().back(), at);
            m_picture->PopModalSession(BV::Picture::PopCancel);
        }
    }
}

TEST_F(LassoSession, TheCommittedPolygonMatchesImageMagicksAwayFromItsOutline)
{
    REQUIRE_TOOLS("convert");
    const int w = 160, h = 120;
    MakePicture(GPoint(w, h));
    // With bandEnd as fifth corner the polygon is concave at (60, 70), so filling its hull instead
    // would show.
    const std::vector<GPoint> points = {GPoint(20, 15), GPoint(140, 30), GPoint(110, 100), GPoint(60, 70)};
    const GPoint bandEnd(15, 95);
    LassoToolModalSession* session = Draw(points);
    ASSERT_NE(session, nullptr);
    session->Move(bandEnd, false); // the rubber band's end closes the outline
    // One capture lasts for the whole drawing, though it took four presses.
    EXPECT_EQ(m_host.captures, 1);
    ASSERT_TRUE(m_picture->PopModalSession(BV::Picture::PopCommit)); // Enter
    EXPECT_EQ(m_host.detaches, 1);
    EXPECT_EQ(m_host.releases, 1);
    std::vector<GPoint> polygon = points;
    polygon.push_back(bandEnd);

    const std::string file = testenv::MakeScratchDir("lasso") + "mask.gray";
    std::ostringstream command;
    command << "convert -size " << w << "x" << h << " xc:black -fill white -stroke none -draw 'polygon";
    for (const GPoint& p : polygon)
        command << " " << p.x << "," << p.y;
    command << "' -depth 8 gray:'" << file << "' 2>&1";
    int status = -1;
    const std::string out = testenv::RunCommand(command.str(), &status);
    ASSERT_EQ(status, 0) << out;
    const std::string mask = testenv::ReadFile(file);
    // Raw gray output has no header, so one byte per pixel must give exactly 160 * 120 = 19200
    // bytes.
    ASSERT_EQ(mask.size(), static_cast<size_t>(w * h));
    const std::vector<unsigned char> selected = SelectionBytes();
    // Distance from a pixel's centre to the nearest edge of the polygon.
    auto nearOutline = [&](int x, int y)
    {
        const double px = x + 0.5, py = y + 0.5;
        for (size_t i = 0; i < polygon.size(); ++i)
        {
            // The index wraps, so the last edge runs from bandEnd back to the first point.
            const GPoint a = polygon[i], b = polygon[(i + 1) % polygon.size()];
            const double dx = b.x - a.x, dy = b.y - a.y;
            // Where the centre projects onto the edge, 0 at a and 1 at b. Clamping makes the
            // nearest end count when the projection falls outside the edge. The division needs
            // edges of non-zero length, which these points give.
            double t = ((px - a.x) * dx + (py - a.y) * dy) / (dx * dx + dy * dy);
            t = std::clamp(t, 0.0, 1.0);
            if (std::hypot(a.x + t * dx - px, a.y + t * dy - py) < 2.0)
                return true;
        }
        return false;
    };
    int compared = 0, inside = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
        {
            // Two rasterizers may differ on pixels along an edge, so those within 2 pixels of it
            // are not compared.
            if (nearOutline(x, y))
                continue;
            const bool expected = static_cast<unsigned char>(mask[y * w + x]) >= 128;
            ASSERT_EQ(selected[y * w + x] != 0, expected) << x << "," << y;
            ++compared;
            inside += expected;
        }
    // The polygon covers about 6900 of the 19200 pixels. Both limits make sure that enough pixels
    // were compared on each side, so that an empty or full mask cannot pass.
    EXPECT_GT(inside, 3000);
    EXPECT_GT(compared - inside, 3000);
}

TEST_F(LassoSession, BackspaceTakesSegmentsBackAndCancelsAtTheStart)
{
    MakePicture(GPoint(200, 150));
    // With a rectangle selected beforehand, a cancel that cleared the selection would show up
    // against these bytes.
    ASSERT_TRUE(m_picture->SelectRectangleNow(0, GRect(5, 5, 40, 30), 0));
    const std::vector<unsigned char> before = SelectionBytes();
    const GString undoBefore = m_picture->GetUndoName();

    LassoToolModalSession* session = Draw({GPoint(50, 50), GPoint(120, 40), GPoint(130, 110)});
    ASSERT_NE(session, nullptr);
    ASSERT_EQ(session->GetAnchors().size(), 3u);
    // Puts the mouse away from every anchor, so the segment checked below shows where the rubber
    // band starts and where it ends.
    session->Move(GPoint(70, 120), false);
    session->RemoveLastAnchor();
    // The last segment is off the outline; the rubber band runs from the anchor to the mouse.
    EXPECT_EQ(session->GetOutline(), GPolygon({GPoint(50, 50), GPoint(120, 40)}));
    EXPECT_EQ(session->GetSegment(), GPolygon({GPoint(120, 40), GPoint(70, 120)}));
    session->RemoveLastAnchor();
    EXPECT_EQ(session->GetOutline(), GPolygon({GPoint(50, 50)}));
    EXPECT_EQ(session->GetAnchors().size(), 1u);
    EXPECT_TRUE(Running());
    session->RemoveLastAnchor(); // only the start is left: the lasso is abandoned
    EXPECT_FALSE(Running());
    EXPECT_EQ(SelectionBytes(), before);
    EXPECT_EQ(m_picture->GetUndoName(), undoBefore);
    EXPECT_EQ(m_host.releases, 1);

    // Right after the first press.
    session = Begin(GPoint(60, 60), LassoToolModalSession::ModePolygon);
    ASSERT_NE(session, nullptr);
    // The button has not been released since Begin, and the start is the only anchor, so one step
    // back is enough to end the session.
    session->RemoveLastAnchor();
    EXPECT_FALSE(Running());
    EXPECT_EQ(SelectionBytes(), before);
}

TEST_F(LassoSession, AClickWithoutMovingAddsNoAnchor)
{
    MakePicture(GPoint(200, 150));
    LassoToolModalSession* session = Draw({GPoint(50, 50), GPoint(120, 40)});
    ASSERT_NE(session, nullptr);
    // The press and release repeat the last anchor's point, as a second click on the spot would.
    session->Click(GPoint(120, 40));
    session->AddAnchor(GPoint(120, 40));
    EXPECT_EQ(session->GetAnchors().size(), 2u);
    EXPECT_EQ(session->GetOutline().size(), 2u);
    // The release started a rubber band at the point; freehand motion extends it as a trail.
    EXPECT_EQ(session->GetSegment(), GPolygon({GPoint(120, 40), GPoint(120, 40)}));
    session->Move(GPoint(121, 45), true);
    session->Move(GPoint(123, 50), true);
    EXPECT_EQ(session->GetSegment(),
              GPolygon({GPoint(120, 40), GPoint(120, 40), GPoint(121, 45), GPoint(123, 50)}));
    // A press fixes the trail; the repeated start point adds nothing to the selection's shape.
    session->Click(GPoint(123, 50));
    EXPECT_EQ(session->GetOutline().back(), GPoint(123, 50));
    // The press alone adds the third anchor; no release has followed it yet.
    EXPECT_EQ(session->GetAnchors().size(), 3u);
    m_picture->PopModalSession(BV::Picture::PopCancel);
}

TEST_F(LassoSession, SwitchingModesDropsTheOutline)
{
    MakePicture(GPoint(200, 150));
    // Taken before drawing, to show that dropping the outline commits nothing to the selection.
    const std::vector<unsigned char> before = SelectionBytes();
    LassoToolModalSession* session = Draw({GPoint(50, 50), GPoint(120, 40), GPoint(130, 110)});
    ASSERT_NE(session, nullptr);
    session->SetMode(LassoToolModalSession::ModePolygon); // the same mode: nothing
    EXPECT_TRUE(Running());
    // A different mode ends the running session instead of carrying its anchors over, and the host
    // is told once.
    session->SetMode(LassoToolModalSession::ModeEdge);
    EXPECT_FALSE(Running());
    EXPECT_EQ(SelectionBytes(), before);
    EXPECT_EQ(m_host.detaches, 1);
}

TEST_F(LassoSession, TheDrivingToolsPanelGivesTheCombineMode)
{
    const GRect rect(10, 10, 60, 60);
    const std::vector<GPoint> triangle = {GPoint(40, 40), GPoint(150, 40), GPoint(40, 130)};
    struct Case
    {
        unsigned char mode;
        bool rectInside, triangleInside, overlapInside;
    };
    // Mode 0 replaces the rectangle with the triangle, 1 joins them and 2 takes the triangle out
    // of the rectangle.
    for (const Case& c : {Case{0, false, true, true}, Case{1, true, true, true}, Case{2, true, false, false}})
    {
        MakePicture(GPoint(200, 150));
        ASSERT_TRUE(m_picture->SelectRectangleNow(0, rect, 0));
        // Set before the session begins, so the value is in place whenever the session asks the
        // host for it.
        m_host.combineMode = c.mode;
        ASSERT_NE(Draw(triangle), nullptr);
        ASSERT_TRUE(m_picture->PopModalSession(BV::Picture::PopCommit));
        const std::vector<unsigned char> bytes = SelectionBytes();
        auto at = [&](int x, int y) { return bytes[static_cast<size_t>(y) * 200 + x] != 0; };
        // Each point tests one region: (20, 20) lies in the rectangle but left of the triangle,
        // (60, 80) in the triangle but below the rectangle, and (50, 50) in both. Under mode 2
        // only the first stays selected.
        EXPECT_EQ(at(20, 20), c.rectInside) << int(c.mode);
        EXPECT_EQ(at(60, 80), c.triangleInside) << int(c.mode);
        EXPECT_EQ(at(50, 50), c.overlapInside) << int(c.mode);
    }
}

} // namespace
