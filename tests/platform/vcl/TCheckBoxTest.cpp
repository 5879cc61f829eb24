// Check boxes and radio buttons: the state reaching the window, clicks moving it, OnClick on
// every change whether clicked or set from code, and radio groups by parent.
#include "TCheckBox.h"
#include "ControlTestSupport.h"
#include "TGroupBox.h"
#include "TRadioButton.h"

#include <string>
#include <vector>

namespace
{

using vcltest::ControlFixture;

class CheckBoxTest : public ControlFixture
{
  protected:
    void SetUp() override
    {
        ControlFixture::SetUp();
        // A bare control without owner or parent control plays the form; its window is placed
        // straight into the fixture's host window.
        form = std::make_unique<TWinControl>(nullptr);
        form->SetBounds(0, 0, kHostW, kHostH);
        form->SetParentWindow(m_host);
    }
    void TearDown() override
    {
        // The form is released before the base fixture is torn down, as its window sits in the
        // host window that the fixture provides.
        form.reset();
        ControlFixture::TearDown();
    }
    // The form owns each control whatever its parent, so a test never deletes one. The position
    // counts from the parent, which matters for a control put in a group box.
    template <class T> T* Make(TWinControl* parent, int x, int y, const char* caption)
    {
        auto* c = new T(form.get());
        c->SetBounds(x, y, 120, 20);
        c->SetCaption(caption);
        c->SetParent(parent);
        return c;
    }

    std::unique_ptr<TWinControl> form;
};

TEST_F(CheckBoxTest, ClicksCycleTheStatesAndFireOnClick)
{
    auto* box = Make<TCheckBox>(form.get(), 10, 10, "Check");
    int clicks = 0;
    box->OnClick = [&](TObject* sender)
    {
        EXPECT_EQ(sender, box);
        ++clicks;
    };
    HWND h = box->GetHandle();
    struct Step
    {
        bool allowGrayed;
        TCheckBoxState after;
    };
    // The steps share one box, so each starts where the last ended. Without the grayed state the
    // box goes checked, unchecked; with it, checked, grayed, unchecked.
    const Step steps[] = {
        {false, cbChecked}, {false, cbUnchecked}, {true, cbChecked}, {true, cbGrayed}, {true, cbUnchecked}};
    int expectedClicks = 0;
    for (const Step& s : steps)
    {
        box->SetAllowGrayed(s.allowGrayed);
        Click(15, 20);
        Pump();
        ++expectedClicks;
        EXPECT_EQ(box->GetState(), s.after);
        // The enum value is compared with the window's check value as a number, so the order of
        // TCheckBoxState has to match the BST_ constants.
        EXPECT_EQ(SendMessageA(h, BM_GETCHECK, 0, 0), LRESULT(s.after));
        EXPECT_EQ(clicks, expectedClicks);
    }
    // Space on the focused box toggles it too.
    box->SetFocus();
    Pump();
    Key(VK_SPACE);
    Pump();
    // The last step left the box unchecked, so one more toggle checks it even though grayed is
    // allowed.
    EXPECT_TRUE(box->GetChecked());
    EXPECT_EQ(clicks, expectedClicks + 1);
}

TEST_F(CheckBoxTest, CheckedSetInCodeFiresOnClickOnlyOnAChange)
{
    auto* box = Make<TCheckBox>(form.get(), 10, 10, "Check");
    // Set before the window exists, the window shows it when made.
    box->SetChecked(true);
    EXPECT_EQ(SendMessageA(box->GetHandle(), BM_GETCHECK, 0, 0), BST_CHECKED);
    int clicks = 0;
    // The handler is attached after the first SetChecked, so the count starts at zero with the box
    // already checked. Setting the same value again must then leave it at zero.
    box->OnClick = [&](TObject*) { ++clicks; };
    box->SetChecked(true);
    EXPECT_EQ(clicks, 0);
    box->SetChecked(false);
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(SendMessageA(box->GetHandle(), BM_GETCHECK, 0, 0), BST_UNCHECKED);
    box->SetState(cbGrayed);
    EXPECT_EQ(clicks, 2);
    // Grayed is a state of its own and does not count as checked.
    EXPECT_FALSE(box->GetChecked());
    EXPECT_EQ(SendMessageA(box->GetHandle(), BM_GETCHECK, 0, 0), BST_INDETERMINATE);
    // The state survives a new window.
    box->SetAlignment(taLeftJustify);
    EXPECT_TRUE(GetWindowLongA(box->GetHandle(), GWL_STYLE) & BS_LEFTTEXT);
    EXPECT_EQ(SendMessageA(box->GetHandle(), BM_GETCHECK, 0, 0), BST_INDETERMINATE);
}

TEST_F(CheckBoxTest, RadioButtonsOfOneParentFormAGroup)
{
    auto* group = new TGroupBox(form.get());
    group->SetBounds(200, 10, 150, 100);
    group->SetCaption("Group");
    group->SetParent(form.get());
    auto* a = Make<TRadioButton>(form.get(), 10, 10, "A");
    auto* b = Make<TRadioButton>(form.get(), 10, 40, "B");
    auto* c = Make<TRadioButton>(group, 10, 20, "C");
    std::vector<std::string> log;
    a->OnClick = [&](TObject*) { log.push_back("a"); };
    b->OnClick = [&](TObject*) { log.push_back("b"); };
    c->OnClick = [&](TObject*) { log.push_back("c"); };

    // The two buttons have different parents, so checking the second leaves the first checked.
    a->SetChecked(true);
    c->SetChecked(true);
    EXPECT_TRUE(a->GetChecked());
    EXPECT_TRUE(a->GetTabStop());
    // B covers y 40 to 59 on the form, so this point hits it.
    Click(20, 50);
    Pump();
    EXPECT_TRUE(b->GetChecked());
    EXPECT_FALSE(a->GetChecked());
    // The tab stop goes with the check: the button that loses one loses the other.
    EXPECT_FALSE(a->GetTabStop());
    EXPECT_EQ(SendMessageA(a->GetHandle(), BM_GETCHECK, 0, 0), BST_UNCHECKED);
    EXPECT_EQ(SendMessageA(b->GetHandle(), BM_GETCHECK, 0, 0), BST_CHECKED);
    // The one in the group box is of another group.
    EXPECT_TRUE(c->GetChecked());
    // Clicking the checked one again changes nothing.
    Click(20, 50);
    Pump();
    // Checking from code logs "a" and "c", and the first click logs "b". A is unchecked by that
    // click without an OnClick of its own, and the second click on B adds nothing.
    EXPECT_EQ(log, (std::vector<std::string>{"a", "c", "b"}));
}

} // namespace
