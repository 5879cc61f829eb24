// The scroll bar: range, page and position reaching the platform window, clicks on its arrows
// and page areas going through OnScroll to Position and OnChange.
#include "TScrollBar.h"
#include "ControlTestSupport.h"
#include "EInvalidOperation.h"

#include <vector>

namespace
{

using vcltest::ControlFixture;

class ScrollBarTest : public ControlFixture
{
  protected:
    void SetUp() override
    {
        ControlFixture::SetUp();
        form = std::make_unique<TWinControl>(nullptr);
        form->SetBounds(0, 0, kHostW, kHostH);
        form->SetParentWindow(m_host);
        bar = new TScrollBar(form.get());
        bar->SetBounds(10, 10, 200, 17);
        bar->SetParent(form.get());
        bar->OnChange = [this](TObject* sender)
        {
            EXPECT_EQ(sender, bar);
            ++changes;
        };
        bar->OnScroll = [this](TObject*, TScrollCode code, int& position)
        {
            codes.push_back(code);
            if (redirect >= 0)
                position = redirect;
        };
    }
    void TearDown() override
    {
        form.reset();
        ControlFixture::TearDown();
    }
    int WindowPos() { return int(SendMessageA(bar->GetHandle(), SBM_GETPOS, 0, 0)); }

    std::unique_ptr<TWinControl> form;
    TScrollBar* bar = nullptr;
    int changes = 0;
    int redirect = -1;
    std::vector<TScrollCode> codes;
};

TEST_F(ScrollBarTest, RangeAndPositionFromCode)
{
    bar->SetParams(30, 10, 50);
    EXPECT_EQ(bar->GetPosition(), 30);
    EXPECT_EQ(WindowPos(), 30);
    EXPECT_EQ(changes, 1);
    // Out of range: clamped; the page takes its rows off the top of the range.
    bar->SetPosition(500);
    EXPECT_EQ(bar->GetPosition(), 50);
    bar->SetPageSize(11);
    EXPECT_EQ(bar->GetPosition(), 40);
    EXPECT_EQ(WindowPos(), 40);
    bar->SetPosition(-5);
    EXPECT_EQ(bar->GetPosition(), 10);
    const int before = changes;
    bar->SetPosition(10);
    EXPECT_EQ(changes, before);
    EXPECT_THROW(bar->SetParams(0, 20, 10), EInvalidOperation);
    EXPECT_EQ(bar->GetMin(), 10);
    // A vertical bar turns around.
    bar->SetKind(sbVertical);
    EXPECT_TRUE(GetWindowLongA(bar->GetHandle(), GWL_STYLE) & SBS_VERT);
    EXPECT_EQ(bar->GetHeight(), 200);
    EXPECT_EQ(WindowPos(), 10);
}

TEST_F(ScrollBarTest, ClicksGoThroughOnScrollToPosition)
{
    bar->SetSmallChange(2);
    bar->SetLargeChange(25);
    // The right arrow, then the page area right of the thumb.
    Click(10 + 200 - 5, 18);
    Pump();
    EXPECT_EQ(bar->GetPosition(), 2);
    EXPECT_EQ(WindowPos(), 2);
    Click(10 + 150, 18);
    Pump();
    EXPECT_EQ(bar->GetPosition(), 27);
    EXPECT_EQ(changes, 2);
    ASSERT_GE(codes.size(), 2u);
    EXPECT_EQ(codes[0], scLineDown);
    EXPECT_NE(std::find(codes.begin(), codes.end(), scPageDown), codes.end());
    // The left arrow, with OnScroll deciding the position.
    redirect = 60;
    Click(10 + 5, 18);
    Pump();
    EXPECT_NE(std::find(codes.begin(), codes.end(), scLineUp), codes.end());
    EXPECT_EQ(bar->GetPosition(), 60);
    EXPECT_EQ(WindowPos(), 60);
}

} // namespace
