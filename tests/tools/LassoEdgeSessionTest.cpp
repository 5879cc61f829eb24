// The lasso session in edge mode with the live wire: segments along a square's edges, the outline
// closed along the edges on commit, Backspace cutting the outline back also right after a press,
// settled parts of the path fixed as the pointer moves on, and the driving tool's combine mode.
#include "LassoSessionSupport.h"
#include "Layer.h"
#include "LiveWire.h"
#include "PixMapARGB32.h"

#include <cstdlib>

namespace
{

// A black square on white.
const GRect kSquare(30, 25, 80, 75);

class LassoEdgeSession : public lassotest::LassoFixture
{
  protected:
    void SetUp() override
    {
        LassoFixture::SetUp();
        BV::Picture& picture = MakePicture(GPoint(120, 100));
        PixMapARGB32* pixels = picture.GetLayer(0)->GetPixels(false);
        for (int y = 0; y < 100; ++y)
            for (int x = 0; x < 120; ++x)
                *pixels->GetPixelPtr(x, y) = kSquare.Contains(GPoint(x, y)) ? 0xFF000000u : 0xFFFFFFFFu;
    }

    LassoToolModalSession* BeginEdge(const GPoint& first)
    {
        auto wire = std::make_unique<LiveWire>();
        wire->SetInputProbe([] { return false; });
        LassoToolModalSession* session = Begin(first, LassoToolModalSession::ModeEdge, std::move(wire));
        if (session)
            session->AddAnchor(first);
        return session;
    }

    // Moves to the point, presses and releases there.
    static void ClickAt(LassoToolModalSession& session, const GPoint& p)
    {
        session.Move(p, false);
        session.Click(p);
        session.AddAnchor(p);
    }

    // Within one pixel of the square's border.
    static bool OnBorder(const GPoint& p)
    {
        const bool nearX = std::abs(p.x - kSquare.left) <= 1 || std::abs(p.x - (kSquare.right - 1)) <= 1;
        const bool nearY = std::abs(p.y - kSquare.top) <= 1 || std::abs(p.y - (kSquare.bottom - 1)) <= 1;
        const bool withinX = p.x >= kSquare.left - 1 && p.x <= kSquare.right;
        const bool withinY = p.y >= kSquare.top - 1 && p.y <= kSquare.bottom;
        return (nearX && withinY) || (nearY && withinX);
    }

    static bool Connected(const GPolygon& path)
    {
        for (size_t i = 1; i < path.size(); ++i)
            if (std::max(std::abs(path[i].x - path[i - 1].x), std::abs(path[i].y - path[i - 1].y)) != 1)
                return false;
        return true;
    }

    // Selected pixels inside and outside the square.
    std::pair<int, int> Selected() const
    {
        const std::vector<unsigned char> bytes = SelectionBytes();
        int inside = 0, outside = 0;
        for (int y = 0; y < 100; ++y)
            for (int x = 0; x < 120; ++x)
                if (bytes[static_cast<size_t>(y) * 120 + x])
                    (kSquare.Contains(GPoint(x, y)) ? inside : outside)++;
        return {inside, outside};
    }
};

TEST_F(LassoEdgeSession, SegmentsFollowTheEdgesAndTheCommitClosesAlongThem)
{
    LassoToolModalSession* session = BeginEdge(GPoint(30, 25));
    ASSERT_NE(session, nullptr);
    ClickAt(*session, GPoint(79, 26));
    ClickAt(*session, GPoint(78, 74));
    ClickAt(*session, GPoint(31, 74));
    const GPolygon outline = session->GetOutline();
    EXPECT_EQ(session->GetAnchors().size(), 4u);
    EXPECT_TRUE(Connected(outline));
    for (const GPoint& p : outline)
        EXPECT_TRUE(OnBorder(p)) << p.x << "," << p.y;
    ASSERT_TRUE(m_picture->PopModalSession(BV::Picture::PopCommit)); // Enter
    // Closed along the left edge: the square is selected, little else.
    const auto [inside, outside] = Selected();
    EXPECT_GT(inside, 48 * 48);
    EXPECT_LT(outside, 2 * 200);
}

TEST_F(LassoEdgeSession, BackspaceCutsTheOutlineBackWithOrWithoutAPendingSegment)
{
    LassoToolModalSession* session = BeginEdge(GPoint(30, 25));
    ASSERT_NE(session, nullptr);
    ClickAt(*session, GPoint(79, 26));
    ASSERT_EQ(session->GetAnchors().size(), 2u);
    ASSERT_GT(session->GetOutline().size(), 40u);
    // Right after the press and release: no pending segment.
    EXPECT_TRUE(session->GetSegment().empty());
    session->RemoveLastAnchor();
    EXPECT_EQ(session->GetOutline(), GPolygon({GPoint(30, 25)}));
    EXPECT_EQ(session->GetAnchors().size(), 1u);
    // The next segment starts at the start again.
    session->Move(GPoint(79, 26), false);
    ASSERT_FALSE(session->GetSegment().empty());
    EXPECT_EQ(session->GetSegment().front(), GPoint(30, 25));
    EXPECT_EQ(session->GetSegment().back(), GPoint(79, 26));

    // With a pending segment: the segment runs from the anchor to the pointer again.
    ClickAt(*session, GPoint(79, 26));
    ClickAt(*session, GPoint(78, 74));
    session->Move(GPoint(31, 74), false);
    const size_t before = session->GetAnchors().size();
    const unsigned anchor = session->GetAnchors()[before - 2];
    session->RemoveLastAnchor();
    EXPECT_EQ(session->GetAnchors().size(), before - 1);
    EXPECT_EQ(session->GetOutline().size(), anchor + 1u);
    EXPECT_EQ(session->GetOutline().back(), GPoint(79, 26));
    ASSERT_FALSE(session->GetSegment().empty());
    EXPECT_EQ(session->GetSegment().front(), GPoint(79, 26));
    EXPECT_EQ(session->GetSegment().back(), GPoint(31, 74));
    EXPECT_TRUE(Connected(session->GetSegment()));
    m_picture->PopModalSession(BV::Picture::PopCancel);
}

TEST_F(LassoEdgeSession, SettledPartsAreFixedAsThePointerMovesOn)
{
    LassoToolModalSession* session = BeginEdge(GPoint(30, 25));
    ASSERT_NE(session, nullptr);
    // The pointer wanders about a place right of the square while the paths to it share their way
    // along the top edge: that part settles and is fixed on the outline.
    const GPoint places[] = {GPoint(79, 60), GPoint(79, 62), GPoint(79, 58)};
    for (int i = 0; i < 24; ++i)
        session->Move(places[i % 3], false);
    session->Move(GPoint(79, 69), false);
    EXPECT_GE(session->GetAnchors().size(), 2u); // a settled part near the start was fixed
    EXPECT_GT(session->GetOutline().size(), 20u);
    GPolygon chain = session->GetOutline();
    ASSERT_FALSE(session->GetSegment().empty());
    EXPECT_EQ(session->GetSegment().front(), chain.back());
    chain.insert(chain.end(), session->GetSegment().begin() + 1, session->GetSegment().end());
    EXPECT_TRUE(Connected(chain));
    EXPECT_EQ(chain.back(), GPoint(79, 69));
    for (const GPoint& p : chain)
        EXPECT_TRUE(OnBorder(p)) << p.x << "," << p.y;
    m_picture->PopModalSession(BV::Picture::PopCancel);
}

TEST_F(LassoEdgeSession, TheDrivingToolsCombineModeActs)
{
    ASSERT_TRUE(m_picture->SelectRectangleNow(0, GRect(0, 0, 120, 100), 0));
    m_host.combineMode = 2; // subtract
    LassoToolModalSession* session = BeginEdge(GPoint(30, 25));
    ASSERT_NE(session, nullptr);
    ClickAt(*session, GPoint(79, 26));
    ClickAt(*session, GPoint(78, 74));
    ASSERT_TRUE(m_picture->PopModalSession(BV::Picture::PopCommit));
    // The square is taken out up to its border pixels; the rest stays.
    const std::vector<unsigned char> bytes = SelectionBytes();
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 120; ++x)
        {
            const GPoint p(x, y);
            const unsigned char selected = bytes[static_cast<size_t>(y) * 120 + x];
            if (GRect(kSquare.left + 1, kSquare.top + 1, kSquare.right - 1, kSquare.bottom - 1).Contains(p))
            {
                ASSERT_EQ(selected, 0) << x << "," << y;
            }
            else if (!GRect(kSquare.left - 2, kSquare.top - 2, kSquare.right + 2, kSquare.bottom + 2)
                          .Contains(p))
            {
                ASSERT_NE(selected, 0) << x << "," << y;
            }
        }
}

} // namespace
