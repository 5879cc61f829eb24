// The combo box component: selection by caption, quiet selection, the item list as text, the
// host window, and what it shows.
#include "GcComboBox.h"
#include "GuiTestSupport.h"
#include "XComboBox.h"

#include <functional>
#include <memory>

namespace
{

// Checks a combo box component against the inner control it wraps: selection by index and by
// caption, the item list as text, and the window that holds the control. Most tests get a box with
// three items and a counting callback from MakeBox, then change it through the component and read
// the result back from the component or the inner control. The host window is static and shared by
// all boxes, so it has to be set before a box that needs it is made and cleared after each test.
class CountChanges : public GFunctorBase1_void<GcComboBox*>
{
  public:
    explicit CountChanges(int* count) : m_count(count) {}
    void Invoke(GcComboBox*) override { ++*m_count; }
    bool IsEqual(const GFunctorBase1_void<GcComboBox*>& other) const override { return &other == this; }

  private:
    int* m_count;
};

class GcComboBoxTest : public guitest::GuiFixture
{
  protected:
    void TearDown() override
    {
        // Cleared first, since the static pointer refers to this fixture's form and would
        // otherwise be left over for the next test.
        GcComboBox::SetHostWindow(nullptr);
        guitest::GuiFixture::TearDown();
    }
    // A combo box in the host form with three items.
    std::unique_ptr<GcComboBox> MakeBox(int* changes)
    {
        // Has to come before the constructor, which takes the inner box's parent from it; a box
        // made earlier stays without a parent.
        GcComboBox::SetHostWindow(m_host.get());
        auto box = std::make_unique<GcComboBox>(nullptr);
        // Filled before the callback is set, so filling cannot be counted. The line break at the
        // end adds no fourth item.
        box->SetItemsText("Linear\r\nCubic\r\nLanczos\r\n");
        box->SetOnChange(new CountChanges(changes));
        box->SetSize(120, 22);
        Pump();
        return box;
    }
};

TEST_F(GcComboBoxTest, ANewBoxIsAFixedListOfTwentyRows)
{
    GcComboBox box(nullptr);
    EXPECT_EQ(box.GetComboBox()->GetStyle(), csDropDownList);
    EXPECT_EQ(box.GetComboBox()->GetDropDownCount(), 20);
    EXPECT_EQ(box.GetItemIndex(), -1);
    EXPECT_EQ(box.GetItemCount(), 0);
}

TEST_F(GcComboBoxTest, MadeBeforeTheHostWindowItHasNoParentUntilMoved)
{
    GcComboBox early(nullptr);
    EXPECT_EQ(early.GetComboBox()->GetParent(), nullptr);
    GcComboBox::SetHostWindow(m_host.get());
    // Setting the host window does not reach back to existing boxes; only MoveToHostWindow brings
    // them over.
    EXPECT_EQ(early.GetComboBox()->GetParent(), nullptr);
    GcComboBox late(nullptr);
    EXPECT_EQ(late.GetComboBox()->GetParent(), m_host.get());
    early.MoveToHostWindow();
    EXPECT_EQ(early.GetComboBox()->GetParent(), m_host.get());
}

TEST_F(GcComboBoxTest, QuietSelectionNeverCallsBack)
{
    int changes = 0;
    auto box = MakeBox(&changes);
    box->SetItemIndex(1, false);
    EXPECT_EQ(box->GetItemIndex(), 1);
    EXPECT_EQ(box->GetText(), GString("Cubic"));
    EXPECT_EQ(changes, 0);
    // The suppression ends with the call: a change the box reports later is heard.
    box->GetComboBox()->OnChange(box->GetComboBox());
    EXPECT_EQ(changes, 1);
}

TEST_F(GcComboBoxTest, TheCaptionSelectsTheItemOfExactlyThatText)
{
    int changes = 0;
    auto box = MakeBox(&changes);
    // The rows share one box, so a caption that matches no item shows as an unchanged index:
    // "Nearest" leaves the 1 selected by "Cubic", and "Linear" then moves it to 0.
    const struct
    {
        const char* caption;
        int index;
    } cases[] = {{"Lanczos", 2}, {"Cubic", 1},   {"cubic", 1}, {"Cubic ", 1},
                 {"", 1},        {"Nearest", 1}, {"Linear", 0}};
    for (const auto& c : cases)
    {
        box->SetCaption(c.caption);
        EXPECT_EQ(box->GetItemIndex(), c.index) << c.caption;
    }
    // A combo box keeps no caption of its own.
    EXPECT_EQ(box->GetCaption(), GString(""));
}

TEST_F(GcComboBoxTest, AnEditableBoxTakesTheCaptionAsText)
{
    int changes = 0;
    auto box = MakeBox(&changes);
    box->SetEditable(true);
    EXPECT_EQ(box->GetComboBox()->GetStyle(), csDropDown);
    // No item has this text, so a fixed list would ignore it; the editable box shows it as typed
    // text.
    box->SetCaption("Bicubic sharper");
    EXPECT_EQ(box->GetText(), GString("Bicubic sharper"));
    box->SetEditable(false);
    EXPECT_EQ(box->GetComboBox()->GetStyle(), csDropDownList);
}

TEST_F(GcComboBoxTest, ItemsAsTextAndOneByOne)
{
    int changes = 0;
    auto box = MakeBox(&changes);
    EXPECT_EQ(box->GetItemCount(), 3);
    EXPECT_EQ(box->GetItemsText(), GString("Linear\r\nCubic\r\nLanczos\r\n"));
    box->AddItem("Nearest");
    box->DeleteItem(0);
    // Three items are left, so 7 and -1 are out of range and must change nothing.
    box->DeleteItem(7);
    box->DeleteItem(-1);
    EXPECT_EQ(box->GetItemsText(), GString("Cubic\r\nLanczos\r\nNearest\r\n"));
    box->SetSorted(true);
    EXPECT_EQ(box->GetItemsText(), GString("Cubic\r\nLanczos\r\nNearest\r\n"));
    // Plain \n separates items as well, sorting stays on for the new list, and reading back ends
    // every item with \r\n.
    box->SetItemsText("b\nA\nc");
    EXPECT_EQ(box->GetItemsText(), GString("A\r\nb\r\nc\r\n"));
    box->ClearItems();
    EXPECT_EQ(box->GetItemCount(), 0);
    EXPECT_EQ(box->GetItemsText(), GString(""));
}

TEST_F(GcComboBoxTest, PropertiesPassToTheBox)
{
    GcComboBox box(nullptr);
    // Values other than the defaults, such as 5 against 20 rows, so that a setter without effect
    // would show.
    box.SetDropDownCount(5);
    box.SetItemHeight(21);
    box.SetAutoComplete(false);
    box.SetAutoDropDown(true);
    XComboBox* vcl = box.GetComboBox();
    EXPECT_EQ(vcl->GetDropDownCount(), 5);
    EXPECT_EQ(vcl->GetItemHeight(), 21);
    EXPECT_FALSE(vcl->GetAutoComplete());
    EXPECT_TRUE(vcl->GetAutoDropDown());
}

TEST_F(GcComboBoxTest, TheBoxFollowsSizeAndEnabledState)
{
    int changes = 0;
    auto box = MakeBox(&changes);
    box->SetItemIndex(2, true);
    XComboBox* vcl = box->GetComboBox();
    box->MoveToHostWindow();
    EXPECT_EQ(vcl->GetParent(), m_host.get());
    // Placing the component brings the box into its peer, which it fills.
    box->SetParentWindow(m_host.get());
    box->SetBounds(30, 40, 170, 24);
    box->Show();
    Pump();
    EXPECT_EQ(vcl->GetParent(), box->GetPeer());
    EXPECT_EQ(vcl->GetWidth(), 170);
    EXPECT_EQ(vcl->GetLeft(), 0);
    EXPECT_EQ(vcl->GetTop(), 0);
    box->SetEnabled(false);
    EXPECT_FALSE(vcl->GetEnabled());
    box->SetEnabled(true);
    EXPECT_TRUE(vcl->GetEnabled());
    // A round trip: after leaving for the host window, the box must find its way back into the
    // peer.
    box->MoveToHostWindow();
    box->MoveToPeer();
    EXPECT_EQ(vcl->GetParent(), box->GetPeer());
    const raster::OwnedSurface shot = Shot();
    Save(shot, "combobox");
    // The selected item's text shows in the field.
    bool dark = false;
    // Searches inside the field of the box at (30,40), clear of its border and of the right end,
    // and stops at the first dark pixel.
    for (int x = 34; x < 120 && !dark; ++x)
        for (int y = 44; y < 60 && !dark; ++y)
            dark = PixelAt(shot, x, y) < 0x404040u;
    EXPECT_TRUE(dark);
}

} // namespace
