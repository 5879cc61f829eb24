// Radio groups: a button per item, clicks changing ItemIndex and firing OnClick, columns.
#include "TRadioGroup.h"
#include "ExtCtrlsTestSupport.h"

namespace
{

class RadioGroupTest : public vcltest::SurfaceFixture
{
  protected:
    // Three items with none chosen. The pump lets pending messages be handled before a test asks
    // for the buttons' windows or places.
    TRadioGroup* Group()
    {
        TRadioGroup* group = Add<TRadioGroup>(Bounds(20, 20, 200, 120));
        group->SetCaption("Mode");
        group->GetItems()->Add("Fast");
        group->GetItems()->Add("Fine");
        group->GetItems()->Add("Best");
        Pump();
        return group;
    }
    // The button's rectangle in host coordinates.
    TRect ButtonRect(TRadioGroup* group, int index)
    {
        RECT r{};
        // GetWindowRect answers in screen coordinates, so the host's own offset is taken off to
        // match Move, Click and PixelAt.
        GetWindowRect(group->ButtonHandle(index), &r);
        return TRect(r.left - kHostX, r.top - kHostY, r.right - kHostX, r.bottom - kHostY);
    }
    void ClickButton(TRadioGroup* group, int index)
    {
        const TRect r = ButtonRect(group, index);
        // Near the left end at mid-height, where the button's round mark is. The pointer arrives
        // and its messages are handled before the press.
        Move(r.left + 6, (r.top + r.bottom) / 2);
        Pump();
        Click(r.left + 6, (r.top + r.bottom) / 2);
        Pump();
    }
    bool Checked(TRadioGroup* group, int index)
    {
        // Asks the button's window rather than the group, so a test can catch the two disagreeing.
        return SendMessageA(group->ButtonHandle(index), BM_GETCHECK, 0, 0) == BST_CHECKED;
    }
};

TEST_F(RadioGroupTest, ClicksCheckOneButtonSetItemIndexAndFireOnClick)
{
    TRadioGroup* group = Group();
    // The clicks below need the third button, so the test stops here without it. An index past the
    // last item gives a null handle.
    ASSERT_NE(group->ButtonHandle(2), nullptr);
    EXPECT_EQ(group->ButtonHandle(3), nullptr);
    char text[32] = {};
    GetWindowTextA(group->ButtonHandle(1), text, sizeof text);
    EXPECT_STREQ(text, "Fine");
    EXPECT_EQ(group->GetItemIndex(), -1);
    int clicks = 0;
    group->OnClick = [&](TObject* sender)
    {
        EXPECT_EQ(sender, group);
        ++clicks;
    };

    ClickButton(group, 1);
    EXPECT_EQ(group->GetItemIndex(), 1);
    EXPECT_EQ(clicks, 1);
    EXPECT_TRUE(Checked(group, 1));

    ClickButton(group, 2);
    EXPECT_EQ(group->GetItemIndex(), 2);
    EXPECT_EQ(clicks, 2);
    EXPECT_FALSE(Checked(group, 1));
    EXPECT_TRUE(Checked(group, 2));

    // The checked one again: no change, no event.
    ClickButton(group, 2);
    EXPECT_EQ(clicks, 2);

    // The frame's empty part below the buttons is no button.
    Click(30, 135);
    Pump();
    EXPECT_EQ(group->GetItemIndex(), 2);
    EXPECT_EQ(clicks, 2);
}

TEST_F(RadioGroupTest, ItemIndexInCodeChecksTheButtonAndOutOfRangeIsNone)
{
    TRadioGroup* group = Group();
    int clicks = 0;
    group->OnClick = [&](TObject*) { ++clicks; };
    group->SetItemIndex(0);
    EXPECT_TRUE(Checked(group, 0));
    // Setting the index from code fires OnClick too, not only a user's click.
    EXPECT_EQ(clicks, 1);
    group->SetItemIndex(7);
    // 7 is outside 0..2, so it becomes -1 and the button that was checked is cleared.
    EXPECT_EQ(group->GetItemIndex(), -1);
    EXPECT_FALSE(Checked(group, 0));
    group->SetItemIndex(2);
    // Removing lines removes buttons; an index past the end is dropped.
    group->GetItems()->Delete(2);
    Pump();
    EXPECT_EQ(group->ButtonHandle(2), nullptr);
    EXPECT_EQ(group->GetItemIndex(), -1);
    group->GetItems()->Clear();
    EXPECT_EQ(group->ButtonHandle(0), nullptr);
}

TEST_F(RadioGroupTest, ColumnsPlaceTheItemsDownEachColumn)
{
    TRadioGroup* group = Group();
    TRect r0 = ButtonRect(group, 0);
    TRect r2 = ButtonRect(group, 2);
    EXPECT_EQ(r0.left, r2.left);
    EXPECT_GT(r2.top, r0.top);
    // Three items in two columns need two rows: items 0 and 1 fill the first column, and item 2
    // starts the second at the height of item 0.
    group->SetColumns(2);
    Pump();
    r0 = ButtonRect(group, 0);
    const TRect r1 = ButtonRect(group, 1);
    r2 = ButtonRect(group, 2);
    EXPECT_EQ(r1.left, r0.left);
    EXPECT_GT(r1.top, r0.top);
    // Each column has about half of the 200 pixels; 80 leaves room for the margins.
    EXPECT_GT(r2.left, r0.left + 80);
    EXPECT_EQ(r2.top, r0.top);
    // All inside the group.
    for (const TRect& r : {r0, r1, r2})
    {
        EXPECT_GE(r.left, 20);
        EXPECT_LE(r.right, 220);
        EXPECT_LE(r.bottom, 140);
    }
    // After the new layout a click must still map to the same item.
    ClickButton(group, 2);
    EXPECT_EQ(group->GetItemIndex(), 2);
    // Below the last button of the first column nothing is left of where "Best" was.
    const raster::OwnedSurface shot = Shot();
    Save(shot, "radiogroup");
    int traces = 0;
    // The scan stays inside the group's frame, which covers 20 to 219 across and 20 to 139 down,
    // so the frame's own lines are not counted. Each pixel that differs from the background adds
    // one.
    for (int y = r1.bottom + 1; y < 136; ++y)
        for (int x = 24; x < 216; ++x)
            traces += PixelAt(shot, x, y) != vcltest::Rgb(kBack);
    EXPECT_EQ(traces, 0);
}

} // namespace
