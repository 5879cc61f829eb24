// Events and properties of the controls that the other tests leave out: OnResize, the wheel,
// double clicks, the context menu, cursors over windowless children, AutoSize, tab order.
#include "ControlTestSupport.h"
#include "TCustomControl.h"
#include "TGraphicControl.h"

#include <string>
#include <vector>

namespace
{

using vcltest::ControlFixture;

class ControlEvents : public ControlFixture
{
};

TEST_F(ControlEvents, ResizeFiresForSizeChangesOnly)
{
    TWinControl c(nullptr);
    c.SetBounds(0, 0, 50, 50);
    c.SetParentWindow(m_host);
    std::vector<TSize> sizes;
    // The handler goes in after the first SetBounds, so the starting 50 by 50 is not recorded. The
    // move to left 20 adds nothing; the three changes of size add 80 by 50, 80 by 90 and 10 by 10.
    c.OnResize = [&](TObject* sender)
    {
        EXPECT_EQ(sender, &c);
        sizes.push_back(TSize(c.GetWidth(), c.GetHeight()));
    };
    c.SetLeft(20);
    c.SetWidth(80);
    c.SetBounds(30, 30, 80, 90);
    // MoveWindow goes past SetBounds, so the control has to take its new size and place from the
    // window; the last check reads them back.
    MoveWindow(c.GetHandle(), 0, 0, 10, 10, TRUE); // from the window system as well
    ASSERT_EQ(sizes.size(), 3u);
    EXPECT_EQ(sizes[0].cx, 80);
    EXPECT_EQ(sizes[1].cy, 90);
    EXPECT_EQ(sizes[2].cx, 10);
    EXPECT_EQ(c.GetBoundsRect(), Bounds(0, 0, 10, 10));
}

TEST_F(ControlEvents, WheelDoubleClickAndContextPopup)
{
    TCustomControl form(nullptr);
    form.SetBounds(0, 0, 200, 150);
    form.SetParentWindow(m_host);
    auto* mark = new TGraphicControl(&form);
    mark->SetBounds(20, 20, 40, 40);
    mark->SetParent(&form);

    std::vector<std::string> log;
    mark->OnClick = [&](TObject*) { log.push_back("click"); };
    mark->OnDblClick = [&](TObject*) { log.push_back("dblclick"); };
    mark->OnMouseDown = [&](TObject*, TMouseButton, TShiftState s, int, int)
    { log.push_back(s.Contains(ssDouble) ? "down double" : "down"); };
    mark->OnMouseUp = [&](TObject*, TMouseButton, TShiftState, int x, int y)
    { log.push_back("up " + std::to_string(x) + "," + std::to_string(y)); };
    // The mark starts at (20, 20), so (30, 30) reaches its handlers as (10, 10). The second click
    // on the same spot becomes a double click: OnDblClick comes before its OnMouseDown, and its
    // release still gives an OnClick, ahead of OnMouseUp.
    Click(30, 30);
    Click(30, 30);
    Pump();
    EXPECT_EQ(log, (std::vector<std::string>{"down", "click", "up 10,10", "dblclick", "down double", "click",
                                             "up 10,10"}));

    // The wheel goes to the focused control; unhandled, it goes on to the parent window.
    int delta = 0;
    TPoint at;
    form.OnMouseWheel = [&](TObject*, TShiftState, int d, TPoint p, bool& handled)
    {
        delta = d;
        at = p;
        handled = true;
    };
    form.SetFocus();
    m_display->InjectWheel(kHostX + 50, kHostY + 60, -120);
    Pump();
    EXPECT_EQ(delta, -120);
    EXPECT_EQ(at, TPoint(kHostX + 50, kHostY + 60));

    TPoint popupAt;
    form.OnContextPopup = [&](TObject*, TPoint p, bool& handled)
    {
        popupAt = p;
        handled = true;
    };
    // The form sits at the host's (0, 0), so the screen point less the host's place is (70, 40).
    // The result of 1 tells the sender that the handler set handled.
    EXPECT_EQ(SendMessageA(form.GetHandle(), WM_CONTEXTMENU, reinterpret_cast<WPARAM>(form.GetHandle()),
                           MAKELPARAM(kHostX + 70, kHostY + 40)),
              1);
    EXPECT_EQ(popupAt, TPoint(70, 40));
    // From the keyboard: the middle of the control.
    SendMessageA(form.GetHandle(), WM_CONTEXTMENU, reinterpret_cast<WPARAM>(form.GetHandle()),
                 MAKELPARAM(-1, -1));
    // Half of 200 by 150. popupAt still held (70, 40), so a second message that went unanswered
    // would show here.
    EXPECT_EQ(popupAt, TPoint(100, 75));
}

TEST_F(ControlEvents, CursorOfTheControlUnderThePointer)
{
    TWinControl form(nullptr);
    form.SetBounds(0, 0, 200, 150);
    form.SetParentWindow(m_host);
    form.SetCursor(crIBeam);
    auto* mark = new TGraphicControl(&form);
    mark->SetBounds(20, 20, 40, 40);
    mark->SetCursor(crHandPoint);
    mark->SetParent(&form);
    auto* plain = new TGraphicControl(&form); // crDefault: the parent's
    plain->SetBounds(100, 20, 40, 40);
    plain->SetParent(&form);

    struct Case
    {
        int x, y;
        LPCSTR cursor;
    };
    // The hand comes first, so the two cases after it must change the cursor back: (110, 30) lies
    // on the plain mark, which shows the form's, and (10, 100) on the bare form.
    for (const Case& c : {Case{30, 30, IDC_HAND}, Case{110, 30, IDC_IBEAM}, Case{10, 100, IDC_IBEAM}})
    {
        Move(c.x, c.y);
        Pump();
        EXPECT_EQ(GetCursor(), LoadCursorA(nullptr, c.cursor)) << c.x << "," << c.y;
    }
}

TEST_F(ControlEvents, AutoSizeFitsTheChildren)
{
    TWinControl box(nullptr);
    box.SetBounds(0, 0, 10, 10);
    box.SetBorderWidth(2);
    auto* a = new TWinControl(&box);
    a->SetBounds(5, 5, 40, 20);
    a->SetParent(&box);
    box.SetAutoSize(true);
    // The child's right edge is at 5 + 40 = 45 and its bottom at 5 + 20 = 25; the border of 2
    // counts on both sides.
    EXPECT_EQ(box.GetWidth(), 45 + 4);
    EXPECT_EQ(box.GetHeight(), 25 + 4);
    auto* b = new TWinControl(&box);
    b->SetBounds(10, 50, 20, 20);
    b->SetParent(&box);
    EXPECT_EQ(box.GetHeight(), 70 + 4);
    b->Hide();
    EXPECT_EQ(box.GetHeight(), 25 + 4);
    // The constraints still hold.
    box.GetConstraints()->SetMaxWidth(30);
    EXPECT_EQ(box.GetWidth(), 30);
}

TEST_F(ControlEvents, TabOrderAcrossNestedContainers)
{
    TWinControl form(nullptr);
    form.SetBounds(0, 0, 300, 200);
    form.SetParentWindow(m_host);
    auto make = [&](TWinControl* parent, bool tabStop)
    {
        // The form owns the nested controls too; the parent given below decides the place in the
        // tab order.
        auto* c = new TWinControl(&form);
        c->SetBounds(0, 0, 20, 20);
        c->SetTabStop(tabStop);
        c->SetParent(parent);
        return c;
    };
    TWinControl* first = make(&form, true);
    TWinControl* group = make(&form, false);
    TWinControl* inner1 = make(group, true);
    TWinControl* inner2 = make(group, true);
    TWinControl* last = make(&form, true);
    TWinControl* disabled = make(&form, true);
    disabled->SetEnabled(false);

    EXPECT_EQ(first->GetTabOrder(), 0);
    // Tab order counts among the children of one parent: group takes 1 though it is no tab stop,
    // and inner1 and inner2 are not counted here.
    EXPECT_EQ(last->GetTabOrder(), 2);
    std::vector<TWinControl*> order;
    // The list goes depth first and keeps both group and the disabled control; passing over them
    // is left to FindNextControl.
    form.GetTabOrderList(order);
    EXPECT_EQ(order, (std::vector<TWinControl*>{first, group, inner1, inner2, last, disabled}));

    EXPECT_EQ(form.FindNextControl(first, true, true, false), inner1);
    EXPECT_EQ(form.FindNextControl(inner2, true, true, false), last);
    EXPECT_EQ(form.FindNextControl(last, true, true, false), first); // round, past the disabled one
    // Backwards from the first control the search wraps to the end and passes over the disabled
    // one.
    EXPECT_EQ(form.FindNextControl(first, false, true, false), last);
    EXPECT_EQ(form.FindNextControl(first, true, false, false), group);

    // Moving a control in the tab order.
    last->SetTabOrder(0);
    order.clear();
    form.GetTabOrderList(order);
    EXPECT_EQ(order.front(), last);
    form.SelectNext(last, true, true);
    EXPECT_TRUE(first->Focused());
    // Hidden controls cannot take the focus.
    inner1->Hide();
    EXPECT_FALSE(inner1->CanFocus());
    // The search passes group, which is no tab stop, and inner1, which is hidden.
    EXPECT_EQ(form.FindNextControl(first, true, true, false), inner2);
}

} // namespace
