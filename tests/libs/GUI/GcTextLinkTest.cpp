// The text link: its size from its caption, the hover background, and the click callback.
#include "GcTextLink.h"
#include "GcComponentClasses.h"
#include "GuiTestSupport.h"

#include <memory>

namespace
{

// Counts calls through a pointer to the fixture's counter, so the test can read the result without
// keeping hold of the callback.
class CountClicks : public GFunctorBase1_void<GcTextLink*>
{
  public:
    explicit CountClicks(int* count) : m_count(count) {}
    void Invoke(GcTextLink*) override { ++*m_count; }
    // Equality is identity: two callbacks sharing one counter still differ.
    bool IsEqual(const GFunctorBase1_void<GcTextLink*>& other) const override { return &other == this; }

  private:
    int* m_count;
};

constexpr int kX = 20;
constexpr int kY = 30;

class GcTextLinkTest : public guitest::GuiFixture
{
  protected:
    void SetUp() override
    {
        guitest::GuiFixture::SetUp();
        m_link = std::make_unique<GcTextLink>(nullptr);
        m_link->SetOnClick(new CountClicks(&m_clicks));
        m_link->SetParentWindow(m_host.get());
        m_link->SetCaption("Straighten a crooked horizon");
        const GPoint size = m_link->GetPreferredSize();
        // The caption is set before its size is asked for. The extra 10 in width and 4 in height
        // leave a strip of bare background beyond the text, which Background() samples.
        m_link->SetBounds(kX, kY, size.x + 10, size.y + 4);
        m_link->Show();
        Pump();
    }
    void TearDown() override
    {
        // The link is a child of the host window, so it is destroyed before the base fixture tears
        // down.
        m_link.reset();
        guitest::GuiFixture::TearDown();
    }
    uint32_t Background()
    {
        // One column in from the right edge and on the last row, inside the spare strip, so no
        // letter can be hit.
        return PixelAt(Shot(), kX + m_link->GetWidth() - 2, kY + m_link->GetHeight() - 1);
    }

    int m_clicks = 0;
    std::unique_ptr<GcTextLink> m_link;
};

TEST_F(GcTextLinkTest, ThePreferredSizeIsTheCaptionsExtent)
{
    const GPoint size = m_link->GetPreferredSize();
    EXPECT_GT(size.x, 100);
    EXPECT_GE(size.y, 10);
    m_link->SetCaption("Crop");
    // "Crop" has 4 characters against 28, about a seventh, so a third leaves ample room for
    // differing letter widths.
    EXPECT_LT(m_link->GetPreferredSize().x, size.x / 3);
}

TEST_F(GcTextLinkTest, TheBackgroundLightsUpWhileTheMouseIsOver)
{
    EXPECT_EQ(Background(), 0xF8F8F8u);
    Move(kX + 5, kY + 5);
    Pump();
    EXPECT_TRUE(m_link->IsMouseInside());
    const raster::OwnedSurface hot = Shot();
    Save(hot, "textlink-hot");
    EXPECT_EQ(Background(), 0xB1B4B9u);
    // 80 below the link's top is well past its bottom edge, so this move makes the mouse leave.
    Move(kX + 5, kY + 80);
    Pump();
    EXPECT_FALSE(m_link->IsMouseInside());
    EXPECT_EQ(Background(), 0xF8F8F8u);
    const raster::OwnedSurface plain = Shot();
    Save(plain, "textlink");
    // The caption is drawn in dark grey.
    int text = 0;
    for (int x = kX; x < kX + m_link->GetWidth(); ++x)
        for (int y = kY; y < kY + m_link->GetHeight(); ++y)
            text += PixelAt(plain, x, y) == 0x404040u;
    EXPECT_GT(text, 20);
}

TEST_F(GcTextLinkTest, AClickCallsBack)
{
    Move(kX + 5, kY + 5);
    Press(kX + 5, kY + 5);
    Pump();
    // The press alone must not call back; the click counts only on release.
    EXPECT_EQ(m_clicks, 0);
    Release(kX + 5, kY + 5);
    Pump();
    EXPECT_EQ(m_clicks, 1);
    // Released outside: no click.
    Press(kX + 5, kY + 5);
    Pump();
    Move(kX + 5, kY + 80);
    Release(kX + 5, kY + 80);
    Pump();
    // Still the one click from before: the press began on the link, but its release landed below
    // it.
    EXPECT_EQ(m_clicks, 1);
}

TEST_F(GcTextLinkTest, ADisabledLinkIsGreyAndTakesNoClick)
{
    m_link->SetEnabled(false);
    Pump();
    // Both text colours are counted, so the test fails if the grey caption is missing and also if
    // any pixel keeps the enabled colour.
    int grey = 0, dark = 0;
    const raster::OwnedSurface shot = Shot();
    for (int x = kX; x < kX + m_link->GetWidth(); ++x)
        for (int y = kY; y < kY + m_link->GetHeight(); ++y)
        {
            grey += PixelAt(shot, x, y) == 0xA0A0A0u;
            dark += PixelAt(shot, x, y) == 0x404040u;
        }
    EXPECT_GT(grey, 20);
    EXPECT_EQ(dark, 0);
    Move(kX + 5, kY + 5);
    Press(kX + 5, kY + 5);
    Release(kX + 5, kY + 5);
    Pump();
    EXPECT_EQ(m_clicks, 0);
    m_link->SetEnabled(true);
    Pump();
    // One pixel beside the point where the mouse already rests, so this is a real move for the
    // link that has just been enabled.
    Move(kX + 6, kY + 5);
    Press(kX + 6, kY + 5);
    Release(kX + 6, kY + 5);
    Pump();
    EXPECT_EQ(m_clicks, 1);
}

TEST(GcTextLinkClass, TemplatesMakeTextLinks)
{
    std::unique_ptr<GcComponent> link(CreateComponentOfClass("TextLink", nullptr));
    EXPECT_NE(dynamic_cast<GcTextLink*>(link.get()), nullptr);
    std::unique_ptr<GcComponent> check(CreateComponentOfClass("CheckBox", nullptr));
    // A null result turns into -1 and fails the comparison instead of crashing the test.
    EXPECT_EQ(check ? check->GetKind() : -1, 0);
}

} // namespace
