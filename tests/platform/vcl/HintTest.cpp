// Hints: the short part of "short|long" shows in the hint window once the pointer has rested
// on the control for HintPause (read from the platform clock), goes after HintHidePause, and
// the long part is the application's Hint.
#include "ControlTestSupport.h"
#include "TApplication.h"
#include "TCustomControl.h"
#include "TForm.h"
#include "THintWindow.h"
#include "kernel/clock.h"

#include <vector>

namespace
{

using vcltest::ControlFixture;

// A bare control to hold a hint. The bounds are set before SetParent, so it already has its place
// when it joins the parent.
class Plain : public TCustomControl
{
  public:
    Plain(TWinControl* parent, TRect bounds) : TCustomControl(parent)
    {
        SetBoundsRect(bounds);
        SetParent(parent);
    }
};

class HintTest : public ControlFixture
{
  protected:
    // OnHint may still hold a lambda that captures locals of the finished test, so it is cleared,
    // after any hint is cancelled, before the base fixture tears down.
    void TearDown() override
    {
        Application->CancelHint();
        Application->OnHint = nullptr;
        ControlFixture::TearDown();
    }
    // Takes a point in the control's client coordinates and injects it in screen coordinates. The
    // messages are processed before returning, so the application has already reacted to the move
    // when the caller checks it.
    void MoveTo(TControl& c, int x, int y)
    {
        TPoint p = c.ClientToScreen(TPoint(x, y));
        m_display->InjectMouseMove(p.x, p.y);
        Application->ProcessMessages();
    }
};

TEST_F(HintTest, ShortPartShowsAfterThePauseAndGoesAfterTheHidePause)
{
    // Time is moved by Advance, so the pauses can be checked to the millisecond without waiting.
    // An Advance is followed by ProcessMessages to let the application act on the new time.
    win32::ManualClock clock;
    TForm form(nullptr);
    form.SetBounds(40, 40, 300, 200);
    Plain withHint(&form, Rect(10, 10, 110, 60));
    withHint.SetHint("Crop|Crops the picture to the selection");
    withHint.SetShowHint(true);
    Plain noHint(&form, Rect(150, 10, 250, 60));
    form.Show();
    Application->ProcessMessages();
    Application->SetHintPause(500);
    Application->SetHintHidePause(2500);
    int hintEvents = 0;
    Application->OnHint = [&](TObject*) { ++hintEvents; };

    MoveTo(withHint, 20, 20);
    // The long part is set as soon as the pointer arrives; only the window waits for the pause.
    EXPECT_EQ(Application->GetHint(), AnsiString("Crops the picture to the selection"));
    EXPECT_EQ(hintEvents, 1);
    // One millisecond short of the 500 set above shows nothing, and the next one completes the
    // pause.
    clock.Advance(499);
    Application->ProcessMessages();
    EXPECT_EQ(Application->GetHintWindow(), nullptr);
    clock.Advance(1);
    Application->ProcessMessages();
    THintWindow* hint = Application->GetHintWindow();
    ASSERT_NE(hint, nullptr);
    EXPECT_EQ(hint->GetCaption(), AnsiString("Crop"));
    // Below the pointer, not over it.
    POINT cursor{};
    GetCursorPos(&cursor);
    RECT r{};
    GetWindowRect(hint->GetHandle(), &r);
    EXPECT_GT(r.top, cursor.y);
    // It never takes the activation from the form.
    EXPECT_EQ(GetActiveWindow(), form.GetHandle());

    // Paints anything still pending, so the pixels read next are the drawn hint.
    UpdateWindow(hint->GetHandle());
    raster::OwnedSurface shot = win32::ReadWindowPixels(hint->GetHandle());
    Save(shot, "hint-window");
    // The hint colour inside the border, beside the text.
    const COLORREF info = GetSysColor(COLOR_INFOBK);
    // A COLORREF has red in the low byte, while the pixel has red at bit 16, so the channels are
    // put together again: RGB(255, 255, 225) is 0xE1FFFF as a COLORREF and 0xFFFFE1 as a pixel.
    EXPECT_EQ(PixelAt(shot, shot.width - 3, shot.height / 2),
              (static_cast<uint32_t>(GetRValue(info)) << 16) | (GetGValue(info) << 8) | GetBValue(info));
    // The corner pixel belongs to the border and must differ from the fill.
    EXPECT_NE(PixelAt(shot, 0, 0), PixelAt(shot, shot.width - 3, shot.height / 2));

    // The hide pause counts from the showing: shown at 500, the window is gone at 3000.
    clock.Advance(2500);
    Application->ProcessMessages();
    EXPECT_EQ(Application->GetHintWindow(), nullptr);

    // A control without a hint shows none, and the application's hint is cleared.
    MoveTo(noHint, 20, 20);
    EXPECT_EQ(Application->GetHint(), AnsiString(""));
    clock.Advance(1000);
    Application->ProcessMessages();
    EXPECT_EQ(Application->GetHintWindow(), nullptr);
}

TEST_F(HintTest, MovingWithinTheControlDoesNotRestartThePauseAndShowHintOffShowsNone)
{
    win32::ManualClock clock;
    TForm form(nullptr);
    form.SetBounds(40, 40, 300, 200);
    Plain a(&form, Rect(10, 10, 110, 60));
    a.SetHint("Rotate");
    a.SetShowHint(true);
    Plain b(&form, Rect(150, 10, 250, 60));
    // ShowHint stays off here, yet the text must still reach the application's Hint, as checked at
    // the end. Without a bar the whole text serves as both parts.
    b.SetHint("Flip");
    form.Show();
    Application->ProcessMessages();
    Application->SetHintPause(500);

    MoveTo(a, 20, 20);
    clock.Advance(300);
    // The second move comes 300 into the pause, and 200 more makes 500 from the first move. If
    // moving restarted the pause, only 200 would have passed and no window would be up.
    MoveTo(a, 30, 25);
    clock.Advance(200);
    Application->ProcessMessages();
    ASSERT_NE(Application->GetHintWindow(), nullptr);
    EXPECT_EQ(Application->GetHintWindow()->GetCaption(), AnsiString("Rotate"));

    // Another control starts again; ShowHint off there shows nothing.
    MoveTo(b, 20, 20);
    // Leaving the control takes the window down at once, without waiting for the hide pause.
    EXPECT_EQ(Application->GetHintWindow(), nullptr);
    clock.Advance(1000);
    Application->ProcessMessages();
    EXPECT_EQ(Application->GetHintWindow(), nullptr);
    EXPECT_EQ(Application->GetHint(), AnsiString("Flip"));
}

TEST_F(HintTest, TheControlMayChangeOrRefuseItsHintBeforeItShows)
{
    struct Case
    {
        const char* replacement; // null: refuse
        const char* shown;       // null: no hint window
    };
    const Case cases[] = {{"Changed", "Changed"}, {nullptr, nullptr}};
    for (const Case& c : cases)
    {
        win32::ManualClock clock;
        TForm form(nullptr);
        form.SetBounds(40, 40, 300, 200);
        Plain control(&form, Rect(10, 10, 110, 60));
        control.SetHint("Original|Long");
        control.SetShowHint(true);
        // Kept so that the replacement procedure can pass on every message except CM_HINTSHOW;
        // without it the control would lose its normal handling.
        TWndMethod previous = control.GetWindowProc();
        control.SetWindowProc(
            [&](TMessage& m)
            {
                if (m.Msg == CM_HINTSHOW)
                {
                    // The message carries a pointer to the hint record, so writing HintStr here
                    // changes the text that is shown. It arrives already cut to the short part.
                    auto* info = reinterpret_cast<THintInfo*>(m.LParam);
                    EXPECT_EQ(info->HintStr, AnsiString("Original"));
                    EXPECT_EQ(info->HintControl, &control);
                    if (c.replacement)
                        info->HintStr = c.replacement;
                    // Zero lets the hint show and nonzero refuses it. Returning without calling
                    // the previous procedure keeps this answer as it is.
                    m.Result = c.replacement ? 0 : 1;
                    return;
                }
                previous(m);
            });
        form.Show();
        Application->ProcessMessages();
        MoveTo(control, 20, 20);
        // Reads the current pause instead of assuming one, since this test does not set it.
        clock.Advance(Application->GetHintPause());
        Application->ProcessMessages();
        THintWindow* hint = Application->GetHintWindow();
        if (c.shown)
        {
            ASSERT_NE(hint, nullptr);
            EXPECT_EQ(hint->GetCaption(), AnsiString(c.shown));
        }
        else
        {
            EXPECT_EQ(hint, nullptr);
        }
        // Both cases run within one test, so the hint is ended here, before this round's form goes
        // and the next round begins; TearDown comes only after the loop.
        Application->CancelHint();
    }
}

TEST_F(HintTest, AControlDestroyedUnderThePointerIsForgotten)
{
    win32::ManualClock clock;
    auto* form = new TForm(nullptr);
    form->SetBounds(40, 40, 300, 200);
    auto* doomed = new Plain(form, Rect(10, 10, 110, 60));
    doomed->SetHint("Gone");
    doomed->SetShowHint(true);
    form->Show();
    Application->ProcessMessages();
    MoveTo(*doomed, 20, 20);
    // Destroyed after the pointer has come to rest on it but before the clock has moved, so its
    // hint is still waiting. If the application kept the pointer, the messages below would make it
    // use a freed control.
    delete doomed;
    clock.Advance(5000);
    Application->ProcessMessages();
    EXPECT_EQ(Application->GetHintWindow(), nullptr);
    // The form goes after its child, and the last round of messages checks that nothing left in
    // the queue still needs either of them.
    delete form;
    Application->ProcessMessages();
}

} // namespace
