// Mouse and keyboard through the controls: CM_MOUSEENTER/CM_MOUSELEAVE as the pointer moves,
// windowless controls painted by their parent in Z order and clicked through it, keys offered
// as CN_KEYDOWN before WM_KEYDOWN, Tab moving the focus with OnExit/OnEnter, dragging.
#include "ControlTestSupport.h"
#include "TCustomControl.h"
#include "TGraphicControl.h"

#include <string>
#include <vector>

namespace
{

using vcltest::ControlFixture;

// Logs the messages of interest of a control under a name.
void Watch(TControl& c, std::vector<std::string>& log, const std::string& name)
{
    // The old procedure is copied into the new one, so watching a control twice would chain. The
    // log is held by reference and must outlive the control: declare it before the form.
    TWndMethod previous = c.GetWindowProc();
    c.SetWindowProc(
        [&log, name, previous](TMessage& m)
        {
            if (m.Msg == CM_MOUSEENTER)
                log.push_back("enter " + name);
            else if (m.Msg == CM_MOUSELEAVE)
                log.push_back("leave " + name);
            previous(m);
        });
}

// A windowless rectangle in one colour with a black frame. The parent given is also the owner, so
// the parent frees it and a test need not keep the pointer.
class Swatch : public TGraphicControl
{
  public:
    Swatch(TWinControl* parent, TColor color, TRect bounds) : TGraphicControl(parent), m_fill(color)
    {
        SetBoundsRect(bounds);
        SetParent(parent);
    }

  protected:
    void Paint() override
    {
        GetCanvas()->GetBrush()->SetColor(m_fill);
        GetCanvas()->FillRect(Rect(0, 0, GetWidth(), GetHeight()));
        // A dark frame shows where the control's own coordinates start and end.
        GetCanvas()->GetBrush()->SetColor(clBlack);
        // The frame covers the outermost pixels, so a check for the fill colour has to keep off
        // the edge.
        GetCanvas()->FrameRect(Rect(0, 0, GetWidth(), GetHeight()));
    }

  private:
    TColor m_fill;
};

// A windowed parent that paints its client area white, which gives the pixel checks a known
// background where no child lies or where a hidden one was.
class Sheet : public TCustomControl
{
  public:
    using TCustomControl::TCustomControl;

  protected:
    void Paint() override
    {
        GetCanvas()->GetBrush()->SetColor(clWhite);
        GetCanvas()->FillRect(GetClientRect());
    }
};

class ControlInput : public ControlFixture
{
};

TEST_F(ControlInput, MouseEnterAndLeaveFollowThePointer)
{
    std::vector<std::string> log;
    TWinControl form(nullptr);
    form.SetBounds(0, 0, 300, 200);
    form.SetParentWindow(m_host);
    auto* box = new TWinControl(&form);
    box->SetBounds(20, 20, 100, 80);
    box->SetParent(&form);
    auto* mark = new Swatch(&form, clRed, Bounds(150, 20, 60, 60));
    Watch(form, log, "form");
    Watch(*box, log, "box");
    Watch(*mark, log, "mark");

    // Each move is pumped on its own, so that one stop is handled before the next. box has its own
    // window, while mark is only an area of the form's, so its enter and leave must come from the
    // form's mouse messages. Being over either child counts as having left the form.
    Move(5, 5);
    Pump();
    Move(30, 30); // into the child window
    Pump();
    Move(160, 30); // onto the windowless control
    Pump();
    Move(250, 150); // back over the form
    Pump();
    Move(350, 250); // out of the form, still in the host
    Pump();
    EXPECT_EQ(log, (std::vector<std::string>{"enter form", "leave form", "enter box", "leave box",
                                             "enter mark", "leave mark", "enter form", "leave form"}));

    // Straight from the windowless control out of every window.
    log.clear();
    // The pointer comes from outside the form and lands on mark at once, so the form itself is not
    // entered. (-30, -30) lies outside the host.
    Move(170, 40);
    Pump();
    Move(-30, -30);
    Pump();
    EXPECT_EQ(log, (std::vector<std::string>{"enter mark", "leave mark"}));
}

TEST_F(ControlInput, WindowlessControlsPaintInZOrderAndTakeTheirClicks)
{
    Sheet form(nullptr);
    form.SetBounds(0, 0, 300, 200);
    form.SetParentWindow(m_host);
    // red covers x 20 to 80 and y 20 to 60, blue x 50 to 110 and y 30 to 70. They overlap from
    // (50, 30) to (80, 60), so (65, 45) lies in both, (30, 30) in red alone and (100, 65) in blue
    // alone.
    auto* red = new Swatch(&form, clRed, Bounds(20, 20, 60, 40));
    auto* blue = new Swatch(&form, clBlue, Bounds(50, 30, 60, 40));
    std::vector<std::string> clicks;
    TPoint down;
    red->OnClick = [&](TObject*) { clicks.push_back("red"); };
    blue->OnClick = [&](TObject*) { clicks.push_back("blue"); };
    form.OnClick = [&](TObject*) { clicks.push_back("form"); };
    red->OnMouseDown = [&](TObject*, TMouseButton b, TShiftState s, int x, int y)
    {
        EXPECT_EQ(b, mbLeft);
        EXPECT_TRUE(s.Contains(ssLeft));
        down = TPoint(x, y);
    };

    raster::OwnedSurface shot = Shot();
    Save(shot, "graphic-z-order");
    EXPECT_EQ(PixelAt(shot, 30, 30), 0xFF0000u);
    EXPECT_EQ(PixelAt(shot, 65, 45), 0x0000FFu); // the overlap: the later control on top
    EXPECT_EQ(PixelAt(shot, 100, 65), 0x0000FFu);
    EXPECT_EQ(PixelAt(shot, 50, 30), 0x000000u); // blue's frame at its own (0, 0)
    EXPECT_EQ(PixelAt(shot, 200, 150), 0xFFFFFFu);
    Click(65, 45);
    Click(25, 25);
    Click(200, 150);
    Pump();
    EXPECT_EQ(clicks, (std::vector<std::string>{"blue", "red", "form"}));
    // Only red's handler sets down: the click at (25, 25) less red's corner at (20, 20).
    EXPECT_EQ(down, TPoint(5, 5));

    red->BringToFront();
    shot = Shot();
    Save(shot, "graphic-brought-to-front");
    EXPECT_EQ(PixelAt(shot, 65, 45), 0xFF0000u);
    clicks.clear();
    Click(65, 45);
    Pump();
    EXPECT_EQ(clicks, std::vector<std::string>{"red"});
    EXPECT_EQ(down, TPoint(45, 25));

    red->SendToBack();
    EXPECT_EQ(PixelAt(Shot(), 65, 45), 0x0000FFu);
    // red has to be on top again, or hiding it next would uncover nothing at (65, 45).
    red->BringToFront();

    // Hidden or disabled, a control leaves the click to what lies under it.
    red->Hide();
    shot = Shot();
    EXPECT_EQ(PixelAt(shot, 65, 45), 0x0000FFu);
    EXPECT_EQ(PixelAt(shot, 30, 30), 0xFFFFFFu);
    // With red hidden and blue disabled, neither takes a click at (65, 45), so the form gets both
    // clicks below.
    blue->SetEnabled(false);
    clicks.clear();
    Click(65, 45);
    Click(30, 30);
    Pump();
    EXPECT_EQ(clicks, (std::vector<std::string>{"form", "form"}));

    // Released outside after a press inside: no click.
    blue->SetEnabled(true);
    clicks.clear();
    // The release falls on the form, which gets no click either, since the press was blue's.
    Press(65, 45);
    Move(250, 150);
    Release(250, 150);
    Pump();
    EXPECT_TRUE(clicks.empty());
}

TEST_F(ControlInput, WindowedChildrenChangeTheirZOrder)
{
    TWinControl form(nullptr);
    form.SetControlStyle(form.GetControlStyle() | csAcceptsControls); // a container: clips its children
    form.SetBounds(0, 0, 200, 150);
    form.SetParentWindow(m_host);
    EXPECT_TRUE(GetWindowLongA(form.GetHandle(), GWL_STYLE) & WS_CLIPCHILDREN);
    auto make = [&](TColor colour, TRect bounds)
    {
        auto* c = new TWinControl(&form);
        c->SetBoundsRect(bounds);
        c->SetColor(colour);
        c->SetParent(&form);
        return c;
    };
    TWinControl* green = make(clLime, Bounds(10, 10, 60, 60));
    TWinControl* navy = make(clNavy, Bounds(40, 40, 60, 60));
    // The later one on top, its window as well.
    EXPECT_EQ(GetWindow(form.GetHandle(), GW_CHILD), navy->GetHandle());
    EXPECT_EQ(PixelAt(Shot(), 50, 50), 0x000080u);
    green->BringToFront();
    raster::OwnedSurface shot = Shot();
    Save(shot, "windowed-z-order");
    EXPECT_EQ(PixelAt(shot, 50, 50), 0x00FF00u);
    // The control list runs from bottom to top, so of two children the front one has index 1;
    // GW_CHILD above starts from the top instead.
    EXPECT_EQ(form.GetControl(1), green);
    // Both children are windowed, so the last argument must be true for the search to consider
    // them.
    EXPECT_EQ(form.ControlAtPos(TPoint(50, 50), false, true), green);
    green->SendToBack();
    EXPECT_EQ(PixelAt(Shot(), 50, 50), 0x000080u);
    EXPECT_EQ(form.ControlAtPos(TPoint(50, 50), false, true), navy);
}

TEST_F(ControlInput, DoubleBufferedPaintingShowsTheSame)
{
    for (bool buffered : {false, true})
    {
        SCOPED_TRACE(buffered);
        // A new form for each mode, with the mode set before the window is made, so both runs go
        // through the same steps from the start.
        TWinControl form(nullptr);
        form.SetBounds(10, 10, 200, 120);
        form.SetColor(clYellow);
        form.SetDoubleBuffered(buffered);
        form.SetParentWindow(m_host);
        new Swatch(&form, clRed, Bounds(20, 20, 60, 40));
        new Swatch(&form, clBlue, Bounds(50, 30, 60, 40));
        raster::OwnedSurface shot = Shot();
        Save(shot, buffered ? "double-buffered" : "single-buffered");
        // The shot shows the host, so the form's place of (10, 10) is added to points given in the
        // form's own coordinates.
        EXPECT_EQ(PixelAt(shot, 10 + 30, 10 + 30), 0xFF0000u);
        EXPECT_EQ(PixelAt(shot, 10 + 65, 10 + 45), 0x0000FFu);
        EXPECT_EQ(PixelAt(shot, 10 + 150, 10 + 100), 0xFFFF00u); // the form's own colour
        EXPECT_EQ(PixelAt(shot, 5, 5), 0xFFFFFFu);               // the host around it
    }
}

TEST_F(ControlInput, KeysComeAsCnKeyDownFirstAndTabMovesTheFocus)
{
    TWinControl form(nullptr);
    form.SetBounds(0, 0, 300, 200);
    form.SetParentWindow(m_host);
    auto* a = new TWinControl(&form);
    a->SetBounds(10, 10, 50, 20);
    a->SetTabStop(true);
    auto* skipped = new TWinControl(&form); // no tab stop
    skipped->SetBounds(10, 40, 50, 20);
    auto* b = new TWinControl(&form);
    b->SetBounds(10, 70, 50, 20);
    b->SetTabStop(true);
    // The order of joining the parent sets the tab order: a, skipped, b.
    a->SetParent(&form);
    skipped->SetParent(&form);
    b->SetParent(&form);

    std::vector<std::string> log;
    bool takeF5 = true;
    TWndMethod previous = a->GetWindowProc();
    // Logging comes before the call to the old procedure, so WM_KEYDOWN stands ahead of the
    // OnKeyDown it leads to. For F5 the replacement sets a result of 1 and returns, which marks
    // the key as used and keeps it from the old procedure.
    a->SetWindowProc(
        [&](TMessage& m)
        {
            if (m.Msg == CN_KEYDOWN)
            {
                log.push_back("CN_KEYDOWN " + std::to_string(m.WParam));
                if (takeF5 && m.WParam == VK_F5)
                {
                    m.Result = 1;
                    return;
                }
            }
            if (m.Msg == WM_KEYDOWN)
                log.push_back("WM_KEYDOWN " + std::to_string(m.WParam));
            previous(m);
        });
    a->OnKeyDown = [&](TObject*, WORD& key, TShiftState)
    { log.push_back("OnKeyDown " + std::to_string(key)); };
    a->OnKeyPress = [&](TObject*, char& key) { log.push_back(std::string("OnKeyPress ") + key); };
    a->OnKeyUp = [&](TObject*, WORD& key, TShiftState) { log.push_back("OnKeyUp " + std::to_string(key)); };
    a->OnExit = [&](TObject*) { log.push_back("exit a"); };
    b->OnEnter = [&](TObject*) { log.push_back("enter b"); };
    a->OnEnter = [&](TObject*) { log.push_back("enter a"); };
    b->OnExit = [&](TObject*) { log.push_back("exit b"); };
    form.OnEnter = [&](TObject*) { log.push_back("enter form"); };

    a->SetFocus();
    Pump();
    ASSERT_TRUE(a->Focused());
    // The focus enters the form before the control in it. The later lists hold no "enter form",
    // because moving between a and b does not leave the form.
    EXPECT_EQ(log, (std::vector<std::string>{"enter form", "enter a"}));

    log.clear();
    Key('X');
    Pump();
    // to_string takes the character as an int and gives "88", the digits the log writes for the
    // key code. OnKeyPress gets a lower case x, as Shift is not down.
    const std::string x = std::to_string('X');
    EXPECT_EQ(log, (std::vector<std::string>{"CN_KEYDOWN " + x, "WM_KEYDOWN " + x, "OnKeyDown " + x,
                                             "OnKeyPress x", "OnKeyUp " + x}));

    // A character taken on CN_CHAR never reaches OnKeyPress.
    log.clear();
    // This goes on top of the first replacement, which keys now holds, so its log lines still
    // come. The test is for a small q because CN_CHAR carries the character and not the key code.
    TWndMethod keys = a->GetWindowProc();
    a->SetWindowProc(
        [&](TMessage& m)
        {
            if (m.Msg == CN_CHAR && m.WParam == 'q')
            {
                m.Result = 1;
                return;
            }
            keys(m);
        });
    Key('Q');
    Key('W');
    Pump();
    const std::string q = std::to_string('Q');
    const std::string w = std::to_string('W');
    // Q loses its character alone: the press and the release are separate messages and still
    // arrive. W, let through, shows the full run.
    EXPECT_EQ(log, (std::vector<std::string>{"CN_KEYDOWN " + q, "WM_KEYDOWN " + q, "OnKeyDown " + q,
                                             "OnKeyUp " + q, "CN_KEYDOWN " + w, "WM_KEYDOWN " + w,
                                             "OnKeyDown " + w, "OnKeyPress w", "OnKeyUp " + w}));

    // Taken on CN_KEYDOWN: nothing else sees the key.
    log.clear();
    Key(VK_F5);
    Pump();
    EXPECT_EQ(log, (std::vector<std::string>{"CN_KEYDOWN " + std::to_string(VK_F5),
                                             "OnKeyUp " + std::to_string(VK_F5)}));

    // Tab goes to the next control with a tab stop; the form keeps holding the focus.
    log.clear();
    Key(VK_TAB);
    Pump();
    EXPECT_TRUE(b->Focused());
    // The Tab press is used up by the focus change and gives no WM_KEYDOWN. Its release goes to b,
    // which has no OnKeyUp handler here.
    EXPECT_EQ(log, (std::vector<std::string>{"CN_KEYDOWN " + std::to_string(VK_TAB), "exit a", "enter b"}));
    log.clear();
    // Shift is down for the whole Tab press, which turns the direction round. These presses go to
    // b, which has no logging replacement, so the list below has no CN_KEYDOWN.
    m_display->InjectKey(VK_SHIFT, true);
    Key(VK_TAB);
    m_display->InjectKey(VK_SHIFT, false);
    Pump();
    EXPECT_TRUE(a->Focused());
    // (The keys come up over a, which has the focus by then.)
    EXPECT_EQ(log, (std::vector<std::string>{"exit b", "enter a", "OnKeyUp " + std::to_string(VK_TAB),
                                             "OnKeyUp " + std::to_string(VK_SHIFT)}));
}

TEST_F(ControlInput, DragFromOneControlDropsOnAnotherThatAccepts)
{
    Sheet form(nullptr);
    form.SetBounds(0, 0, 300, 200);
    form.SetParentWindow(m_host);
    auto* source = new Swatch(&form, clRed, Bounds(20, 20, 40, 40));
    // With dmAutomatic a press on the control can become a drag by itself, with no BeginDrag call.
    source->SetDragMode(dmAutomatic);
    auto* target = new Swatch(&form, clBlue, Bounds(150, 20, 60, 60));
    auto* refusing = new TWinControl(&form);
    refusing->SetBounds(150, 120, 60, 60);
    refusing->SetParent(&form);
    refusing->OnDragOver = [](TObject*, TObject*, int, int, TDragState, bool& accept) { accept = false; };

    std::vector<std::string> log;
    target->OnDragOver = [&](TObject*, TObject* src, int x, int y, TDragState state, bool& accept)
    {
        EXPECT_EQ(src, source);
        log.push_back(state == dsDragEnter ? "enter" : state == dsDragMove ? "move" : "leave");
        // The coordinates are the target's own, so a point inside it is accepted.
        accept = x >= 0 && y >= 0;
    };
    target->OnDragDrop = [&](TObject*, TObject* src, int x, int y)
    {
        EXPECT_EQ(src, source);
        log.push_back("drop " + std::to_string(x) + "," + std::to_string(y));
    };
    source->OnEndDrag = [&](TObject*, TObject* on, int, int) {
        log.push_back(on == target ? "end on target" : on ? "end elsewhere" : "end nowhere");
    };
    source->OnClick = [&](TObject*) { log.push_back("click"); };

    // A press and release without moving is a click, not a drag.
    Click(30, 30);
    Pump();
    EXPECT_EQ(log, std::vector<std::string>{"click"});
    EXPECT_FALSE(source->Dragging());

    // (Each press away from the one before, so that none makes a double click.)
    log.clear();
    Press(50, 50);
    Move(53, 52); // within the threshold
    Pump();
    EXPECT_TRUE(log.empty());
    // This move both passes the threshold and reaches target, so it gives only "enter"; the next
    // gives "move". The drop is at (170, 40) less target's corner at (150, 20). The release ends
    // the drag and adds no click.
    Move(160, 30);
    Pump();
    Move(170, 40);
    Pump();
    Release(170, 40);
    Pump();
    EXPECT_EQ(log, (std::vector<std::string>{"enter", "move", "drop 20,20", "end on target"}));
    EXPECT_FALSE(source->Dragging());

    // Dropped on a control that refuses: the target hears it leave, the source ends on nothing.
    log.clear();
    Press(30, 30);
    Move(160, 30);
    Pump();
    Move(160, 130);
    Pump();
    Release(160, 130);
    Pump();
    EXPECT_EQ(log, (std::vector<std::string>{"enter", "leave", "end nowhere"}));

    // Cancelled.
    log.clear();
    Press(50, 50);
    Move(160, 30);
    Pump();
    // The pointer is over target, which has accepted, and false still keeps the drop from
    // happening. The release that follows finds no drag to end and gives neither a drop nor a
    // click.
    source->EndDrag(false);
    Release(160, 30);
    Pump();
    EXPECT_EQ(log, (std::vector<std::string>{"enter", "leave", "end nowhere"}));
}

} // namespace
