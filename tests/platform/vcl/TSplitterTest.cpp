// Splitters dragged with the mouse: the neighbour on their side resized within the limits.
#include "TSplitter.h"
#include "ExtCtrlsTestSupport.h"

#include <vector>

namespace
{

class SplitterTest : public vcltest::SurfaceFixture
{
  protected:
    // A panel aligned on `side` of the given size, a splitter after it and a client panel.
    void Build(TAlign side, int size)
    {
        m_side = Add<TPanel>(Bounds(0, 0, size, size));
        m_side->SetAlign(side);
        m_splitter = Add<TSplitter>(Bounds(0, 0, 3, 3));
        // Placed past the panel so that the layout puts it after the panel.
        if (side == alLeft)
            m_splitter->SetLeft(size + 1);
        else if (side == alTop)
            m_splitter->SetTop(size + 1);
        else if (side == alRight)
            m_splitter->SetLeft(kHostW - size - 5);
        else
            m_splitter->SetTop(kHostH - size - 5);
        m_splitter->SetAlign(side);
        if (side == alTop || side == alBottom)
            m_splitter->SetHeight(3);
        else
            m_splitter->SetWidth(3);
        m_client = Add<TPanel>(Bounds(0, 0, 10, 10));
        m_client->SetAlign(alClient);
        Pump();
    }
    int SideSize() const
    {
        const TAlign a = m_side->GetAlign();
        return a == alLeft || a == alRight ? m_side->GetWidth() : m_side->GetHeight();
    }
    // Drags the splitter's middle by (dx, dy), pumping after each step.
    void Drag(int dx, int dy, bool release = true)
    {
        const TRect r = m_splitter->GetBoundsRect();
        const int x = r.left + 1;
        const int y = r.top + 1;
        Move(x, y);
        Pump();
        Press(x, y);
        Pump();
        Move(x + dx / 2, y + dy / 2);
        Pump();
        Move(x + dx, y + dy);
        Pump();
        if (release)
        {
            Release(x + dx, y + dy);
            Pump();
        }
    }

    TPanel* m_side = nullptr;
    TSplitter* m_splitter = nullptr;
    TPanel* m_client = nullptr;
};

struct DragCase
{
    TAlign side;
    int dx, dy;
    int size; // the side panel's size after the drag
};

TEST_F(SplitterTest, DraggingResizesTheNeighbourWithinMinSize)
{
    // Host 400 x 300; the splitter 3 wide, MinSize 30 on both sides.
    const std::vector<DragCase> table = {
        {alLeft, 50, 0, 150}, {alLeft, -40, 0, 60},   {alLeft, -500, 0, 30},   {alLeft, 500, 0, 367},
        {alLeft, 0, 40, 100}, {alRight, -50, 0, 150}, {alRight, 30, 0, 70},    {alRight, 500, 0, 30},
        {alTop, 0, 60, 160},  {alTop, 0, 500, 267},   {alBottom, 0, -20, 120}, {alBottom, 0, 200, 30},
    };
    for (const DragCase& c : table)
    {
        SCOPED_TRACE(testing::Message() << "side " << c.side << " by " << c.dx << ", " << c.dy);
        Build(c.side, 100);
        ASSERT_EQ(m_splitter->FindNeighbour(), m_side);
        int moved = 0;
        m_splitter->OnMoved = [&](TObject*) { ++moved; };
        Drag(c.dx, c.dy);
        EXPECT_EQ(SideSize(), c.size);
        EXPECT_EQ(moved, c.size != 100 ? 1 : 0);
        // The layout keeps the splitter against the panel and the client in what is left.
        EXPECT_EQ(m_splitter->FindNeighbour(), m_side);
        const TAlign a = c.side;
        const int clientSize = a == alLeft || a == alRight ? m_client->GetWidth() : m_client->GetHeight();
        const int total = a == alLeft || a == alRight ? kHostW : kHostH;
        EXPECT_EQ(clientSize, total - c.size - 3);
        delete m_side;
        delete m_splitter;
        delete m_client;
    }
}

TEST_F(SplitterTest, PatternStyleResizesOnReleaseAndUpdateStyleWhileDragging)
{
    Build(alLeft, 100);
    m_splitter->SetResizeStyle(rsPattern);
    Drag(50, 0, false);
    EXPECT_EQ(SideSize(), 100) << "only a line moves until the release";
    raster::OwnedSurface shot = Shot();
    EXPECT_NE(PixelAt(shot, 151, 150), vcltest::Rgb(clBtnFace)) << "the line drawn over the client panel";
    Release(m_splitter->GetLeft() + 1 + 50, 2);
    Pump();
    EXPECT_EQ(SideSize(), 150);
    // The line is gone: the splitter, in its parent's colour, is where it was.
    shot = Shot();
    EXPECT_EQ(PixelAt(shot, 151, 150), vcltest::Rgb(kBack));
    EXPECT_EQ(PixelAt(shot, 160, 150), vcltest::Rgb(clBtnFace));

    m_splitter->SetResizeStyle(rsUpdate);
    Drag(-30, 0, false);
    EXPECT_EQ(SideSize(), 120) << "resized while the button is down";
    Release(m_splitter->GetLeft() + 1, 2);
    Pump();
    EXPECT_EQ(SideSize(), 120);
}

TEST_F(SplitterTest, OnCanResizeAdjustsOrRefusesTheSize)
{
    Build(alLeft, 100);
    std::vector<int> asked;
    m_splitter->OnCanResize = [&](TObject* sender, int& newSize, bool& accept)
    {
        EXPECT_EQ(sender, m_splitter);
        asked.push_back(newSize);
        newSize = newSize / 10 * 10; // steps of ten
        accept = newSize <= 200;
    };
    Drag(57, 0);
    EXPECT_EQ(SideSize(), 150);
    EXPECT_FALSE(asked.empty());
    Drag(150, 0);
    EXPECT_LE(SideSize(), 200) << "a refused size is never taken";
    EXPECT_GE(SideSize(), 150);
}

} // namespace
