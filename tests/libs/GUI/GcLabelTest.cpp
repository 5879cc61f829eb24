// The label: its size from its text, the image rendered anew for every caption, and its pixels.
#include "GcLabel.h"
#include "GuiTestSupport.h"
#include "TBitmap.h"

#include <memory>

namespace
{

class GcLabelTest : public guitest::GuiFixture
{
  protected:
    std::unique_ptr<GcLabel> MakeLabel()
    {
        auto label = std::make_unique<GcLabel>(nullptr, GColor(230, 233, 240, 255));
        label->SetParentWindow(m_host.get());
        label->SetPosition(20, 30);
        label->Show();
        return label;
    }
};

TEST_F(GcLabelTest, NothingIsDrawnBeforeTheFirstCaption)
{
    auto label = MakeLabel();
    EXPECT_EQ(label->GetImage(), nullptr);
    label->SetSize(40, 14);
    const raster::OwnedSurface shot = Shot();
    EXPECT_NE(PixelAt(shot, 25, 35), 0xE6E9F0u);
}

TEST_F(GcLabelTest, EachCaptionRendersANewImageOfItsOwnSize)
{
    auto label = MakeLabel();
    label->SetCaption("Tolerance");
    const int first = label->GetWidth();
    const int height = label->GetHeight();
    EXPECT_GT(first, 6 + 20);
    EXPECT_GE(height, 11);
    EXPECT_EQ(label->GetImage()->GetWidth(), first);
    EXPECT_EQ(label->GetImage()->GetHeight(), height);

    label->SetCaption("Tolerance of the magic wand");
    EXPECT_GT(label->GetWidth(), first + 40);
    EXPECT_EQ(label->GetImage()->GetWidth(), label->GetWidth());
    EXPECT_EQ(label->GetCaption(), GString("Tolerance of the magic wand"));

    // An empty text still leaves the margins.
    label->SetCaption("");
    EXPECT_EQ(label->GetWidth(), 6);
}

TEST_F(GcLabelTest, TheTextIsDrawnOnTheLabelColour)
{
    auto label = MakeLabel();
    label->SetCaption("Hue");
    const raster::OwnedSurface shot = Shot();
    Save(shot, "label");
    // The margins keep the label colour; the text has pixels of its own colour or close to it.
    EXPECT_EQ(PixelAt(shot, 20, 30 + label->GetHeight() / 2), 0xE6E9F0u);
    EXPECT_EQ(PixelAt(shot, 20 + label->GetWidth() - 1, 30), 0xE6E9F0u);
    int dark = 0;
    for (int x = 20; x < 20 + label->GetWidth(); ++x)
        for (int y = 30; y < 30 + label->GetHeight(); ++y)
        {
            const uint32_t p = PixelAt(shot, x, y);
            dark += ((p >> 16) & 0xFF) < 0x80 && (p & 0xFF) < 0x80;
        }
    EXPECT_GT(dark, 10);
}

} // namespace
