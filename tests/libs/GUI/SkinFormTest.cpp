// The skinned form: window states through the caption buttons and the system commands, closing,
// the dialog's placement, a second skin, and the picture area's maximized frames.
#include "DialogSkinForm.h"
#include "GcPictureFramePanel.h"
#include "MainSkinForm.h"
#include "NcGcButton.h"
#include "PictureFrameSkinForm.h"
#include "ResizeSkinForm.h"
#include "SkinFormTestSupport.h"
#include "TScreen.h"

#include <cstdlib>

using namespace skinformtest;

namespace
{
// The fixture adds nothing of its own: the base loads one skin per test into m_skin, and Put shows
// a form with it at known screen bounds. Button positions are relative to the form while input is
// injected in screen coordinates, so the tests add the form's origin to each button point. Forms
// take the skin by raw pointer, so it has to outlive every form that a test shows.
class SkinFormTest : public SkinFormFixture
{
};

// Refuses to close until allow is set. The two counters tell a refused close, where only asked
// grows, from an accepted one, where before grows as well.
class RefusingForm : public DialogSkinForm
{
  public:
    explicit RefusingForm(TComponent* owner) : DialogSkinForm(owner) {}
    bool QueryClose() override
    {
        ++asked;
        return allow;
    }
    void BeforeClose() override { ++before; }
    bool allow = false;
    int asked = 0;
    int before = 0;
};

// The result is in form coordinates. A close button at left 380 with width 14 gives x = 380 + 7 =
// 387, which is screen x 507 for a form placed at 120.
GPoint Centre(const NcButton* b)
{
    return GPoint(b->left + b->width / 2, b->top + b->height / 2);
}
} // namespace

TEST_F(SkinFormTest, CaptionButtonsSitByTheRightEdge)
{
    MainSkinForm main(nullptr);
    Put(main, 100, 100, 400, 300);
    // Step: close button width 14 + gap 2; right offset 4; top offset 4.
    ASSERT_NE(main.GetCloseButton(), nullptr);
    // Each further button sits one 16-pixel step to the left: 380, 364 and 348 in a form 400 wide.
    EXPECT_EQ(main.GetCloseButton()->left, 400 - 4 - 16);
    EXPECT_EQ(main.GetButtons().GetMaximizeButton()->left, 400 - 4 - 32);
    EXPECT_EQ(main.GetButtons().GetMinimizeButton()->left, 400 - 4 - 48);
    EXPECT_EQ(main.GetCloseButton()->top, 4);
    EXPECT_EQ(main.GetCloseButton()->width, 14);
    EXPECT_EQ(main.GetButtons().GetIconButton(), nullptr);

    // A resizable form without a minimize button leaves its place empty.
    ResizeSkinForm form(nullptr);
    Put(form, 100, 450, 300, 200);
    EXPECT_EQ(form.GetButtons().GetMinimizeButton(), nullptr);
    EXPECT_EQ(form.GetButtons().GetMaximizeButton()->left, 300 - 4 - 32);

    // Maximized-child buttons (main window only): hidden until a child is maximized.
    ASSERT_NE(main.GetButtons().GetChildCloseButton(), nullptr);
    // The child buttons have their own spacing of 17 pixels: close at 373, restore at 356.
    EXPECT_EQ(main.GetButtons().GetChildCloseButton()->left, 400 - 27);
    EXPECT_EQ(main.GetButtons().GetChildRestoreButton()->left, 400 - 44);
    // Centred in the 16-pixel menu bar, below the border and the title bar: 3 + 4 + 20 = 27.
    EXPECT_EQ(main.GetButtons().GetChildCloseButton()->top, (16 - 10) / 2 + 4 + 20);
    EXPECT_FALSE(main.GetButtons().GetChildCloseButton()->visible);
    // Brings up close and restore only; the child minimize button stays hidden in this state.
    main.SetChildMaximized(true);
    EXPECT_TRUE(main.GetButtons().GetChildCloseButton()->visible);
    EXPECT_TRUE(main.GetButtons().GetChildRestoreButton()->visible);
    EXPECT_FALSE(main.GetButtons().GetChildMinimizeButton()->visible);
    // The child still counts as maximized here, so this switch has to win over that state.
    main.SetShowChildButtons(false);
    EXPECT_FALSE(main.GetButtons().GetChildCloseButton()->visible);
    EXPECT_EQ(form.GetButtons().GetChildCloseButton(), nullptr);
}

TEST_F(SkinFormTest, MaximizeMinimizeAndRestoreThroughTheCaptionButtons)
{
    MainSkinForm form(nullptr);
    Put(form, 120, 100, 400, 300);
    // Taken before the window changes size. The buttons follow the right edge, so this point is
    // useless once the form is maximized and has to be worked out again.
    const GPoint max = Centre(form.GetButtons().GetMaximizeButton());
    // The three input steps are injected one by one instead of through Click, so that the hot and
    // pressed states between them can be checked.
    MoveTo(120 + max.x, 100 + max.y);
    EXPECT_EQ(form.GetButtons().GetHotButton(), form.GetButtons().GetMaximizeButton());
    EXPECT_EQ(form.GetButtons().GetMaximizeButton()->state, NcButton::StateMouseOver);
    Down(120 + max.x, 100 + max.y);
    EXPECT_EQ(form.GetButtons().GetPressedButton(), form.GetButtons().GetMaximizeButton());
    EXPECT_EQ(form.GetButtons().GetMaximizeButton()->state, NcButton::StatePressed);
    Up(120 + max.x, 100 + max.y);
    EXPECT_TRUE(form.IsMaximized());
    // The form's own state and the platform's are checked separately, because either could change
    // without the other.
    EXPECT_TRUE(IsZoomed(form.GetHandle()));
    EXPECT_EQ(form.GetButtons().GetPressedButton(), nullptr);
    // The maximize button now shows the restore phases.
    EXPECT_EQ(form.GetButtons().GetMaximizeButton()->GetPhases(),
              m_skin->GetCaptionButton(GFormSkin::ButtonRestore));

    // Restore through the same button, now at the maximized window's right edge.
    RECT r{};
    // A maximized window no longer starts at (120, 100), so its real origin is read from the
    // platform before the button's point is turned into a screen point.
    GetWindowRect(form.GetHandle(), &r);
    const GPoint restore = Centre(form.GetButtons().GetMaximizeButton());
    Click(r.left + restore.x, r.top + restore.y);
    EXPECT_TRUE(form.IsRestored());
    EXPECT_FALSE(IsZoomed(form.GetHandle()));
    // The rectangle holds edges, not sizes: 120 + 400 = 520 and 100 + 300 = 400. Restoring has to
    // bring back exactly the bounds from before the maximize.
    EXPECT_EQ(form.GetBoundsRect(), GRect(120, 100, 520, 400));
    EXPECT_EQ(form.GetButtons().GetMaximizeButton()->GetPhases(),
              m_skin->GetCaptionButton(GFormSkin::ButtonMaximize));

    // A press released off the button does nothing.
    const GPoint max2 = Centre(form.GetButtons().GetMaximizeButton());
    MoveTo(120 + max2.x, 100 + max2.y);
    Down(120 + max2.x, 100 + max2.y);
    // The point lies well inside the form, away from the caption buttons. With the mouse button
    // still held, the maximize button drops its pressed look, and the release that follows must
    // not trigger it.
    MoveTo(120 + 150, 100 + 150);
    EXPECT_EQ(form.GetButtons().GetMaximizeButton()->state, NcButton::StateNormal);
    Up(120 + 150, 100 + 150);
    EXPECT_TRUE(form.IsRestored());

    const GPoint min = Centre(form.GetButtons().GetMinimizeButton());
    Click(120 + min.x, 100 + min.y);
    EXPECT_TRUE(form.IsMinimized());
    EXPECT_TRUE(IsIconic(form.GetHandle()));
}

TEST_F(SkinFormTest, SystemCommandsSetTheStateAndReachThePlatform)
{
    ResizeSkinForm form(nullptr);
    Put(form, 120, 100, 300, 200);
    // The message is handled before SendMessageA returns; the Pump after it lets any follow-up
    // messages run before both states are read.
    SendMessageA(form.GetHandle(), WM_SYSCOMMAND, SC_MAXIMIZE, 0);
    Pump();
    EXPECT_TRUE(form.IsMaximized());
    EXPECT_TRUE(IsZoomed(form.GetHandle()));
    SendMessageA(form.GetHandle(), WM_SYSCOMMAND, SC_RESTORE, 0);
    Pump();
    EXPECT_TRUE(form.IsRestored());
    EXPECT_FALSE(IsZoomed(form.GetHandle()));
    SendMessageA(form.GetHandle(), WM_SYSCOMMAND, SC_MINIMIZE, 0);
    Pump();
    EXPECT_TRUE(form.IsMinimized());
    EXPECT_TRUE(IsIconic(form.GetHandle()));
    // The same command ends a minimize as well as a maximize. The form was in its normal state
    // before it was minimized, so that is where it returns.
    SendMessageA(form.GetHandle(), WM_SYSCOMMAND, SC_RESTORE, 0);
    Pump();
    EXPECT_TRUE(form.IsRestored());
    EXPECT_FALSE(IsIconic(form.GetHandle()));
}

TEST_F(SkinFormTest, RefusedStateTransitionsChangeNothing)
{
    ResizeSkinForm form(nullptr);
    Put(form, 120, 100, 300, 200);
    form.Restore(); // normal to normal
    EXPECT_TRUE(form.IsRestored());
    EXPECT_EQ(form.GetBoundsRect(), GRect(120, 100, 420, 300));
    // A value that is no window state has to be ignored, leaving the form at 0, its restored
    // state.
    form.SetSkinWindowState(7);
    EXPECT_EQ(form.GetSkinWindowState(), 0);
    form.Minimize();
    Pump();
    ASSERT_TRUE(form.IsMinimized());
    form.Maximize(); // minimized to maximized is refused
    Pump();
    EXPECT_TRUE(form.IsMinimized());
    EXPECT_FALSE(IsZoomed(form.GetHandle()));
    // A minimized form has to pass through the normal state before it can be maximized.
    form.Restore();
    Pump();
    EXPECT_TRUE(form.IsRestored());
    // The opposite direction needs no such stop: maximized to minimized is accepted directly.
    form.Maximize();
    form.Minimize();
    Pump();
    EXPECT_TRUE(form.IsMinimized());
}

TEST_F(SkinFormTest, CloseButtonClosesUnlessRefused)
{
    RefusingForm form(nullptr);
    Put(form, 150, 120, 260, 160);
    // One point serves both clicks, because the refused close leaves the form where it was.
    const GPoint close = Centre(form.GetCloseButton());
    Click(150 + close.x, 120 + close.y);
    EXPECT_EQ(form.asked, 1);
    // BeforeClose must run only after QueryClose has agreed, so a refusal leaves this count at 0.
    EXPECT_EQ(form.before, 0);
    EXPECT_TRUE(form.IsVisible());
    form.allow = true;
    Click(150 + close.x, 120 + close.y);
    EXPECT_EQ(form.asked, 2);
    EXPECT_EQ(form.before, 1);
    // The form is a local object whose counters are read after the close, so closing has to hide
    // it without deleting it.
    EXPECT_FALSE(form.IsVisible());
}

TEST_F(SkinFormTest, ADialogIsPlacedOverTheMainWindowAndKeptOnTheWorkArea)
{
    const TRect work = Screen->GetWorkAreaRect();
    // The application object is shared between tests. A main form left over from another one would
    // take the place of the work area in the first half of this test.
    ASSERT_EQ(Application->GetMainForm(), nullptr);
    {
        // No main window yet: centred on the work area.
        DialogSkinForm dialog(nullptr);
        dialog.SetBounds(0, 0, 200, 100);
        dialog.PlaceOverMainWindow();
        // On a work area 1000 wide, for example, the dialog starts (1000 - 200) / 2 = 400 from its
        // left edge.
        EXPECT_EQ(dialog.GetLeft(), work.left + (work.Width() - 200) / 2);
        EXPECT_EQ(dialog.GetTop(), work.top + (work.Height() - 100) / 2);
        // Wider and taller than the work area: the left and top edges stay on it.
        dialog.SetBounds(0, 0, work.Width() + 300, work.Height() + 80);
        dialog.PlaceOverMainWindow();
        // Plain centring would give offsets of -150 across and -40 down, putting the caption off
        // the work area.
        EXPECT_EQ(dialog.GetLeft(), work.left);
        EXPECT_EQ(dialog.GetTop(), work.top);
    }
    // Over the main window, clamped into the work area.
    TForm* main = nullptr;
    // The first form created through the application becomes its main form, which the next line
    // confirms.
    Application->CreateForm(main);
    ASSERT_EQ(Application->GetMainForm(), main);
    // The window starts 200 before the work area's right edge and is 300 wide, so it reaches 100
    // past it.
    main->SetBounds(work.right - 200, work.top + 100, 300, 200);
    {
        // The inner scope ends the dialog before the main form is deleted.
        DialogSkinForm dialog(nullptr);
        dialog.SetBounds(0, 0, 100, 80);
        dialog.PlaceOverMainWindow();
        EXPECT_EQ(dialog.GetLeft(), work.right - 100); // (300 - 100) / 2 + left would cross the right edge
        // Vertically the dialog is simply centred: (200 - 80) / 2 = 60 below the main window's
        // top, which is itself 100 down.
        EXPECT_EQ(dialog.GetTop(), work.top + 100 + 60);
    }
    // Deleting the form must also clear the application's reference, or later tests would find a
    // dangling main form.
    delete main;
    EXPECT_EQ(Application->GetMainForm(), nullptr);
}

TEST_F(SkinFormTest, ASecondSkinLeavesNoReferenceToTheOldButtons)
{
    MainSkinForm form(nullptr);
    Put(form, 120, 100, 400, 300);
    const GPoint close = Centre(form.GetCloseButton());
    // Makes the close button hot first, so that a reference to an old button exists when the skin
    // is changed.
    MoveTo(120 + close.x, 100 + close.y);
    ASSERT_EQ(form.GetButtons().GetHotButton(), form.GetCloseButton());
    const size_t count = form.GetButtons().GetNcButtons().size();

    // Loaded from the same file, so the layout and the saved point stay valid, yet it is a
    // separate object whose phases can be told apart by pointer.
    std::unique_ptr<GFormSkin> second(LoadFormSkin(FormSkinFixture().c_str()));
    ASSERT_TRUE(form.SetFormSkin(second.get()));
    // Cleared although the pointer still rests over the button; the next mouse move finds the new
    // one.
    EXPECT_EQ(form.GetButtons().GetHotButton(), nullptr);
    EXPECT_EQ(form.GetButtons().GetPressedButton(), nullptr);
    // The list is rebuilt, not added to: the same count shows that no old button stayed behind.
    EXPECT_EQ(form.GetButtons().GetNcButtons().size(), count);
    // Every named button is one of the new list.
    for (NcButton* named : {static_cast<NcButton*>(form.GetCloseButton()),
                            static_cast<NcButton*>(form.GetButtons().GetMaximizeButton()),
                            static_cast<NcButton*>(form.GetButtons().GetMinimizeButton()),
                            static_cast<NcButton*>(form.GetButtons().GetChildCloseButton())})
    {
        // The phases and positions alone would not reveal a stale pointer, so each named button is
        // looked up by identity in the list.
        ASSERT_NE(named, nullptr);
        bool held = false;
        for (NcButton* b : form.GetButtons().GetNcButtons())
            held = held || b == named;
        EXPECT_TRUE(held);
    }
    EXPECT_EQ(form.GetCloseButton()->GetPhases(), second->GetCaptionButton(GFormSkin::ButtonClose));
    // The pointer moving on reaches only live buttons, and the close button still works.
    MoveTo(120 + close.x - 1, 100 + close.y);
    EXPECT_EQ(form.GetButtons().GetHotButton(), form.GetCloseButton());
    // Locals are destroyed in reverse order, so second goes before form. After the swap it holds
    // the replaced skin, while the one in use stays in m_skin until TearDown.
    m_skin.swap(second); // keep the form's skin alive until the form goes
}

TEST_F(SkinFormTest, DeletingAButtonClearsTheHotAndPressedReferences)
{
    MainSkinForm form(nullptr);
    Put(form, 120, 100, 400, 300);
    const GPoint max = Centre(form.GetButtons().GetMaximizeButton());
    MoveTo(120 + max.x, 100 + max.y);
    Down(120 + max.x, 100 + max.y);
    ASSERT_EQ(form.GetButtons().GetPressedButton(), form.GetButtons().GetMaximizeButton());
    ASSERT_EQ(form.GetButtons().GetHotButton(), form.GetButtons().GetMaximizeButton());
    const size_t count = form.GetButtons().GetNcButtons().size();
    // The button is deleted while it is both hot and pressed, the case in which two more
    // references could outlive it. The point in max was copied earlier, so the later input does
    // not need the button.
    form.DeleteButton(form.GetButtons().GetMaximizeButton());
    EXPECT_EQ(form.GetButtons().GetMaximizeButton(), nullptr);
    EXPECT_EQ(form.GetButtons().GetHotButton(), nullptr);
    EXPECT_EQ(form.GetButtons().GetPressedButton(), nullptr);
    EXPECT_EQ(form.GetButtons().GetNcButtons().size(), count - 1);
    // The release and later moves find nothing stale.
    MoveTo(120 + max.x + 1, 100 + max.y);
    // The button's press is never completed, so this release must not maximize the form.
    Up(120 + max.x + 1, 100 + max.y);
    EXPECT_TRUE(form.IsRestored());
}

TEST_F(SkinFormTest, PictureWindowsFollowEachOtherInThePictureArea)
{
    MainSkinForm main(nullptr);
    Put(main, 50, 50, 500, 400);
    // The area is tied to the main window, which is how a maximized picture reaches the main
    // window's child buttons. The two frames are declared after the area, so they are destroyed
    // before it.
    GcPictureFramePanel area(nullptr, &main);
    area.SetParentWindow(&main);
    area.SetBounds(0, 0, 480, 330);
    area.SetMaximizedMode(false);
    PictureFrameSkinForm a(nullptr, &area);
    PictureFrameSkinForm b(nullptr, &area);
    for (PictureFrameSkinForm* f : {&a, &b})
    {
        // The frames become children of the area's own window, so their bounds are relative to the
        // area and not to the screen.
        f->SetParentWindow(area.GetPeer()->GetHandle());
        ASSERT_TRUE(f->SetFormSkin(m_skin.get()));
        area.AddFrame(f);
    }
    a.Show();
    b.Show();
    Pump();
    // Set after showing, as Put does, so that placement at the first show cannot override them.
    // These are also the bounds that Restore has to bring back.
    a.SetBounds(10, 10, 200, 150);
    b.SetBounds(40, 60, 220, 160);
    Pump();

    // Maximizing is a mode of the whole area: one frame's call maximizes both, switches the area
    // and tells the main window.
    a.Maximize();
    EXPECT_TRUE(a.IsMaximized());
    EXPECT_TRUE(b.IsMaximized());
    EXPECT_TRUE(area.IsMaximizedMode());
    EXPECT_TRUE(main.IsChildMaximized());
    EXPECT_TRUE(main.GetButtons().GetChildCloseButton()->visible);
    // The maximized frame fills the area, starting at the area's own origin.
    EXPECT_EQ(a.GetBoundsRect(), GRect(0, 0, 480, 330));
    // Maximized, a picture window has no frame.
    EXPECT_TRUE(a.IsFrameless());
    EXPECT_EQ(a.GetFrameMargins(), GRect(0, 0, 0, 0));

    // Called on the other frame on purpose: either one ends the mode for both, and each returns to
    // its own bounds, a to right edge 10 + 200 = 210 and b to 40 + 220 = 260.
    b.Restore();
    EXPECT_TRUE(a.IsRestored());
    EXPECT_TRUE(b.IsRestored());
    EXPECT_FALSE(main.IsChildMaximized());
    EXPECT_EQ(a.GetBoundsRect(), GRect(10, 10, 210, 160));
    EXPECT_EQ(b.GetBoundsRect(), GRect(40, 60, 260, 220));

    // A minimized picture window only records its state.
    b.Minimize();
    EXPECT_TRUE(b.IsMinimized());
    // The state is minimized, but the platform window is not made iconic and keeps its bounds.
    EXPECT_FALSE(IsIconic(b.GetHandle()));
    EXPECT_EQ(b.GetBoundsRect(), GRect(40, 60, 260, 220));

    a.Maximize();
    ASSERT_TRUE(main.IsChildMaximized());
    EXPECT_TRUE(b.IsMinimized()); // maximizing a minimized window is refused
    // Closing: the last frame leaving ends the maximized child.
    EXPECT_TRUE(a.CloseWindow());
    EXPECT_EQ(area.GetFrames().size(), 1u);
    EXPECT_EQ(area.GetActiveFrame(), &b);
    // The remaining frame is minimized itself, yet the main window still counts a maximized child.
    // That ends only when the list of frames is empty.
    EXPECT_TRUE(main.IsChildMaximized());
    EXPECT_TRUE(b.CloseWindow());
    EXPECT_TRUE(area.GetFrames().empty());
    EXPECT_EQ(area.GetActiveFrame(), nullptr);
    EXPECT_FALSE(main.IsChildMaximized());
}

TEST_F(SkinFormTest, Screenshots)
{
    DialogSkinForm dialog(nullptr);
    Put(dialog, 100, 100, 260, 140);
    dialog.SetCaption("Brightness");
    ResizeSkinForm resize(nullptr);
    Put(resize, 400, 100, 320, 220);
    resize.SetCaption("Browser");
    MainSkinForm main(nullptr);
    Put(main, 100, 360, 360, 200);
    main.SetCaption("Brovista");
    main.SetChildMaximized(true);
    std::map<std::string, uint32_t> titleMiddle; // a pixel in the middle of each title bar, by state
    for (bool active : {true, false})
    {
        for (SkinForm* f : {static_cast<SkinForm*>(&dialog), static_cast<SkinForm*>(&resize),
                            static_cast<SkinForm*>(&main)})
        {
            f->SetActive(active);
            // Lets the form repaint in its new state before its pixels are read.
            Pump();
            raster::OwnedSurface s = win32::ReadWindowPixels(f->GetHandle());
            ASSERT_GT(s.width, 0);
            const std::string name = std::string(f->ClassName().c_str()) + (active ? "-active" : "-inactive");
            // Half the top margin falls inside the title bar: a margin of 24 gives row 12. The
            // mask drops the top byte, so only the colour is compared.
            titleMiddle[name] = s.Row(f->GetFrameMargins().top / 2)[s.width / 2] & 0xFFFFFFu;
            Save(s, "skinform-" + name);
        }
    }
    // Every kind draws its title bar, in the active and in the inactive look.
    for (const char* kind : {"DialogSkinForm", "ResizeSkinForm", "MainSkinForm"})
        EXPECT_NE(titleMiddle[std::string(kind) + "-active"], titleMiddle[std::string(kind) + "-inactive"])
            << kind;
}

namespace
{
// Counts pointer and capture changes and keeps the last key event. The overrides do not call the
// base class, so the counters show just what the form was told.
class TrackingForm : public ResizeSkinForm
{
  public:
    explicit TrackingForm(TComponent* owner) : ResizeSkinForm(owner) {}
    void MouseEnter() override { ++enters; }
    void MouseLeave() override { ++leaves; }
    void CaptureEnter(TShiftState) override { ++captureEnters; }
    void CaptureLeave(TShiftState) override { ++captureLeaves; }
    bool KeyDown(SkinKeyEvent& event) override
    {
        lastKey = event.key;
        firstPress = event.firstPress;
        shift = event.shift.Contains(ssShift);
        // Only Q is reported as handled, and that answer comes back as the message's Result.
        return event.key == 'Q';
    }
    int enters = 0;
    int leaves = 0;
    int captureEnters = 0;
    int captureLeaves = 0;
    int lastKey = 0;
    bool firstPress = false;
    bool shift = false;
};
} // namespace

TEST_F(SkinFormTest, PointerAndCaptureTrackingAndKeys)
{
    TrackingForm form(nullptr);
    Put(form, 150, 120, 300, 200);
    MoveTo(150 + 100, 120 + 100);
    // A second move within the client area must not count as another enter.
    MoveTo(150 + 110, 120 + 100);
    EXPECT_EQ(form.enters, 1);
    MoveTo(150 + 100, 120 + 10); // onto the title bar
    // Enter and leave follow the client area, not the window: row 10 is still on the form but in
    // its title bar.
    EXPECT_EQ(form.leaves, 1);

    EXPECT_TRUE(form.CaptureMouse());
    // A capture already held is not taken again, and the return value says so; releasing twice
    // behaves the same way.
    EXPECT_FALSE(form.CaptureMouse());
    MoveTo(150 + 100, 120 + 100);
    // The form is 300 wide, so x = 400 lies outside it, and the move arrives only because the
    // mouse is captured.
    MoveTo(150 + 400, 120 + 100); // outside the client area
    EXPECT_EQ(form.captureLeaves, 1);
    MoveTo(150 + 100, 120 + 100);
    // Just one enter: coming back from outside counts, the earlier move from the title bar into
    // the client area does not.
    EXPECT_EQ(form.captureEnters, 1);
    EXPECT_TRUE(form.ReleaseMouse());
    EXPECT_FALSE(form.ReleaseMouse());

    // The message is built by hand and given straight to the window procedure, so no focus or real
    // keyboard input is involved.
    TMessage key;
    key.Msg = CN_KEYDOWN;
    key.WParam = 'Q';
    // A repeat count of 1 with bit 30 clear means the key was up before, hence a first press.
    key.LParam = 1;
    form.GetWindowProc()(key);
    EXPECT_EQ(form.lastKey, 'Q');
    EXPECT_TRUE(form.firstPress);
    EXPECT_EQ(key.Result, 1);
    key.WParam = 'W';
    key.LParam = 1 | (1 << 30); // a repeat
    // The same message object is used again, so the 1 left by the handled Q is cleared first.
    key.Result = 0;
    form.GetWindowProc()(key);
    EXPECT_EQ(form.lastKey, 'W');
    EXPECT_FALSE(form.firstPress);
}

TEST_F(SkinFormTest, DoubleClickOnTheTitleBarTogglesMaximize)
{
    ResizeSkinForm form(nullptr);
    Put(form, 150, 120, 300, 200);
    // Makes sure the point is on the title bar, since the message below states HTCAPTION itself
    // instead of having it worked out.
    ASSERT_EQ(Hit(form, 150 + 100, 120 + 10), HTCAPTION);
    SendMessageA(form.GetHandle(), WM_NCLBUTTONDBLCLK, HTCAPTION, MAKELPARAM(150 + 100, 120 + 10));
    EXPECT_TRUE(form.IsMaximized());
    RECT r{};
    GetWindowRect(form.GetHandle(), &r);
    // The maximized window has another origin, so the title bar point is derived again from its
    // real rectangle.
    ASSERT_EQ(Hit(form, r.left + 100, r.top + 10), HTCAPTION);
    SendMessageA(form.GetHandle(), WM_NCLBUTTONDBLCLK, HTCAPTION, MAKELPARAM(r.left + 100, r.top + 10));
    EXPECT_TRUE(form.IsRestored());
    EXPECT_EQ(form.GetBoundsRect(), GRect(150, 120, 450, 320));
}
