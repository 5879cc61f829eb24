// The pipette's panel: the sample range's items and what each gives the tools, the swatch, and the
// row it shows on the bar.
#include "PipetteToolModeDlg.h"

#include "GcComboBox.h"
#include "GcImage.h"
#include "GcLabel.h"
#include "GcPipette.h"
#include "GuiTestSupport.h"

namespace
{

// The combo boxes take their host window through a static setter, so the fixture sets it after the
// base SetUp, which has to run first because m_host comes from the base.
class PipetteToolModeDlgTest : public guitest::GuiFixture
{
  protected:
    void SetUp() override
    {
        GuiFixture::SetUp();
        GcComboBox::SetHostWindow(m_host.get());
    }
    void TearDown() override
    {
        // Cleared before the base teardown, so the static setting does not keep pointing at this
        // fixture's host.
        GcComboBox::SetHostWindow(nullptr);
        GuiFixture::TearDown();
    }
};

TEST_F(PipetteToolModeDlgTest, NewPanelSamplesOnePixel)
{
    PipetteToolModeDlg panel;
    EXPECT_FALSE(panel.IsRectangleSample());
    EXPECT_EQ(panel.GetSampleSize(), 1);
    // The start selection is item 1, not item 0, because item 0 is the rectangle average.
    EXPECT_EQ(panel.GetRangeCombo()->GetItemIndex(), 1);
    EXPECT_EQ(panel.GetRangeCombo()->GetItemsText(),
              GString("Square wave Average\r\n1 pixel\r\n3x3 pixels Average\r\n5x5 pixels Average\r\n"
                      "7x7 pixels Average\r\n9x9 pixels Average\r\n11x11 pixels Average\r\n"));
    ASSERT_EQ(panel.GetControls().size(), 4u);
    EXPECT_EQ(panel.GetControls()[0], panel.GetSwatch());
    EXPECT_NE(dynamic_cast<GcImage*>(panel.GetControls()[1]), nullptr);
    EXPECT_EQ(dynamic_cast<GcLabel*>(panel.GetControls()[2])->GetCaption(), GString("Sample tool range:"));
    EXPECT_EQ(panel.GetControls()[3], panel.GetRangeCombo());
    EXPECT_EQ(panel.GetSwatch()->GetWidth(), 30);
    EXPECT_EQ(panel.GetSwatch()->GetHeight(), 21);
    EXPECT_EQ(panel.GetRangeCombo()->GetWidth(), 150);
    EXPECT_EQ(panel.GetDialog(), &panel);
}

TEST_F(PipetteToolModeDlgTest, EachItemGivesItsSampleSize)
{
    PipetteToolModeDlg panel;
    // Items 1 to 6 give a side of 2 * index - 1, so item 6 gives 11; item 0 gives -1 and sets the
    // rectangle flag. Neighbouring rows differ, so each step has to change the selection.
    struct Case
    {
        int index;
        int size;
        bool rectangle;
    } cases[] = {{6, 11, false}, {0, -1, true}, {2, 3, false}, {3, 5, false},
                 {4, 7, false},  {5, 9, false}, {1, 1, false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.index);
        panel.SetSampleRange(c.index);
        EXPECT_EQ(panel.GetRangeCombo()->GetItemIndex(), c.index);
        EXPECT_EQ(panel.GetSampleSize(), c.size);
        EXPECT_EQ(panel.IsRectangleSample(), c.rectangle);
    }
    // Items the list does not have change nothing.
    panel.SetSampleRange(4);
    // The last item is 6, so 7 and -1 lie just outside the list, and the 7 pixels of item 4
    // remain.
    panel.SetSampleRange(7);
    panel.SetSampleRange(-1);
    EXPECT_EQ(panel.GetSampleSize(), 7);
}

TEST_F(PipetteToolModeDlgTest, SwatchShowsTheColour)
{
    PipetteToolModeDlg panel;
    panel.ShowColor(ColorVCL(10, 20, 30, 255));
    // Red sits in the highest of the three colour bytes: 10, 20, 30 become 0A, 14, 1E. The alpha
    // of 255 does not appear in the value.
    EXPECT_EQ(panel.GetSwatch()->GetColor().GetRGB(), 0x000A141Eu);
    panel.ShowColor(ColorVCL(200, 0, 7, 255));
    EXPECT_EQ(panel.GetSwatch()->GetColor().GetRGB(), 0x00C80007u);
}

} // namespace
