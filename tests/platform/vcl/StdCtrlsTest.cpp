// Every standard control together on one host: each shows something of its own where it lies.
#include "ControlTestSupport.h"
#include "TButton.h"
#include "TCheckBox.h"
#include "TComboBox.h"
#include "TEdit.h"
#include "TGroupBox.h"
#include "TLabel.h"
#include "TListBox.h"
#include "TMemo.h"
#include "TRadioButton.h"
#include "TScrollBar.h"
#include "TStaticText.h"

#include <set>

namespace
{

using StdCtrlsTest = vcltest::ControlFixture;

// Builds one window with the standard controls, takes a single picture and looks for drawing
// inside each control's rectangle. It proves that they paint side by side, not that they paint
// correctly.
TEST_F(StdCtrlsTest, EveryControlShowsOnTheHost)
{
    // Lives on the stack and owns the controls created below, so they are freed with it when the
    // test ends.
    TWinControl form(nullptr);
    form.SetBounds(0, 0, kHostW, kHostH);
    form.SetColor(clBtnFace);
    // A container, as a form is: its painting leaves the children's frames alone.
    form.SetControlStyle(form.GetControlStyle() | csAcceptsControls);
    // Hangs the form on the fixture's host window, which gives it a place to be shown.
    form.SetParentWindow(m_host);
    // The bounds are set before the parent, so the control is already in its place when it joins
    // the window.
    auto place = [&](TControl* c, TWinControl* parent, int x, int y, int w, int h)
    {
        c->SetBounds(x, y, w, h);
        c->SetParent(parent);
        return c;
    };
    auto* label = new TLabel(&form);
    label->SetCaption("&Name:");
    place(label, &form, 10, 14, 50, 17);
    auto* edit = new TEdit(&form);
    edit->SetText("Brovista");
    place(edit, &form, 60, 10, 120, 22);
    // Needs the edit to exist, so the link is made only now although the label came first.
    label->SetFocusControl(edit);
    auto* button = new TButton(&form);
    button->SetCaption("OK");
    button->SetDefault(true);
    place(button, &form, 190, 9, 75, 25);
    auto* check = new TCheckBox(&form);
    check->SetCaption("Check box");
    check->SetChecked(true);
    place(check, &form, 10, 42, 110, 20);
    auto* group = new TGroupBox(&form);
    group->SetCaption("Group");
    place(group, &form, 130, 40, 140, 70);
    auto* radio1 = new TRadioButton(&form);
    radio1->SetCaption("First");
    // Owned by the form but parented to the group: the position counts from the group's corner,
    // and the two radio buttons share one parent.
    place(radio1, group, 10, 20, 100, 20);
    radio1->SetChecked(true);
    auto* radio2 = new TRadioButton(&form);
    radio2->SetCaption("Second");
    place(radio2, group, 10, 42, 100, 20);
    auto* combo = new TComboBox(&form);
    combo->SetStyle(csDropDownList);
    place(combo, &form, 10, 70, 110, 21);
    for (const char* s : {"Small", "Medium", "Large"})
        combo->GetItems()->Add(s);
    // Selects "Medium"; the items must be in the list before an index can point at one.
    combo->SetItemIndex(1);
    auto* list = new TListBox(&form);
    place(list, &form, 10, 120, 110, 80);
    for (const char* s : {"Red", "Green", "Blue", "Cyan"})
        list->GetItems()->Add(s);
    list->SetItemIndex(2);
    auto* memo = new TMemo(&form);
    memo->SetScrollBars(ssVertical);
    place(memo, &form, 130, 120, 140, 80);
    // Two short lines fit easily in 80 pixels, so there is nothing to scroll and the bar is in its
    // disabled state.
    memo->GetLines()->SetText("Line one\r\nLine two\r\n");
    auto* bar = new TScrollBar(&form);
    place(bar, &form, 10, 210, 260, 17);
    bar->SetPosition(40);
    auto* text = new TStaticText(&form);
    text->SetCaption("Static text");
    place(text, &form, 10, 240, 100, 17);

    auto shot = Shot();
    Save(shot, "stdctrls");
    // The memo's bar stays, disabled, while all its lines are in view.
    EXPECT_NE(PixelAt(shot, 130 + 140 - 10, 120 + 40), PixelAt(shot, 130 + 140 + 10, 120 + 40));
    // Each control's rectangle holds more than one colour: it painted itself there.
    for (TControl* c : {(TControl*)label, (TControl*)edit, (TControl*)button, (TControl*)check,
                        (TControl*)group, (TControl*)radio1, (TControl*)combo, (TControl*)list,
                        (TControl*)memo, (TControl*)bar, (TControl*)text})
    {
        SCOPED_TRACE(c->ClassName().c_str());
        // The picture is in form coordinates, so a control inside the group needs the group's
        // offset added: radio1 lies at (130 + 10, 40 + 20) = (140, 60).
        const TPoint origin = c->GetParent() == group
                                  ? TPoint(group->GetLeft() + c->GetLeft(), group->GetTop() + c->GetTop())
                                  : TPoint(c->GetLeft(), c->GetTop());
        // A set keeps each colour once, so its size is the number of different colours in the
        // rectangle.
        std::set<uint32_t> colours;
        for (int y = 0; y < c->GetHeight(); ++y)
            for (int x = 0; x < c->GetWidth(); ++x)
                colours.insert(PixelAt(shot, origin.x + x, origin.y + y));
        // A control that drew nothing would leave one flat background colour, and the set would
        // hold a single entry.
        EXPECT_GE(colours.size(), 2u);
    }
}

} // namespace
