// The screen: its forms and the active one, the control with the focus, the cursor over every
// form, the cursors by number, the font families, the work area.
#include "ControlTestSupport.h"
#include "TApplication.h"
#include "TCustomControl.h"
#include "TForm.h"
#include "TScreen.h"

#include <strings.h>

namespace
{

using vcltest::ControlFixture;

// Wraps the control fixture so that the screen's cursor override is undone after each test,
// whatever the test left set.
class ScreenTest : public ControlFixture
{
  protected:
    void TearDown() override
    {
        // Screen is reached by every test here, so an override left on it would hide the arrow and
        // cross cursors a later test expects.
        Screen->SetCursor(crDefault);
        ControlFixture::TearDown();
    }
};

TEST_F(ScreenTest, FormsListAndActiveFormFollowCreationAndActivation)
{
    // Indexes are taken relative to this count, so forms that already exist do not upset the
    // checks.
    const int before = Screen->GetFormCount();
    // Made on the heap so that it can be deleted while b still lives.
    auto* a = new TForm(nullptr);
    TForm b(nullptr);
    EXPECT_EQ(Screen->GetFormCount(), before + 2);
    EXPECT_EQ(Screen->GetForm(before), a);
    EXPECT_EQ(Screen->GetForm(before + 1), &b);
    // An index one past the last form gives nullptr.
    EXPECT_EQ(Screen->GetForm(before + 2), nullptr);
    a->SetBounds(10, 10, 200, 100);
    b.SetBounds(220, 10, 200, 100);
    a->Show();
    b.Show();
    Application->ProcessMessages();
    EXPECT_EQ(Screen->GetActiveForm(), &b);
    SetActiveWindow(a->GetHandle());
    Application->ProcessMessages();
    EXPECT_EQ(Screen->GetActiveForm(), a);
    // The host window is not a TForm, so activating it leaves the screen with no active form.
    SetActiveWindow(m_host);
    EXPECT_EQ(Screen->GetActiveForm(), nullptr);
    delete a;
    EXPECT_EQ(Screen->GetFormCount(), before + 1);
    // Deleting a closes the gap: b moves from index before + 1 down to before.
    EXPECT_EQ(Screen->GetForm(before), &b);
}

class Plain : public TCustomControl
{
  public:
    explicit Plain(TWinControl* parent) : TCustomControl(parent)
    {
        SetBounds(20, 20, 100, 60);
        SetParent(parent);
    }
};

TEST_F(ScreenTest, HourGlassShowsOverEveryForm)
{
    TForm form(nullptr);
    form.SetBounds(30, 30, 300, 200);
    Plain child(&form);
    Plain crossChild(&form);
    crossChild.SetBounds(150, 20, 100, 60);
    crossChild.SetCursor(crCross);
    form.Show();
    Application->ProcessMessages();
    const HCURSOR arrow = LoadCursorA(nullptr, IDC_ARROW);
    const HCURSOR wait = LoadCursorA(nullptr, IDC_WAIT);
    // Moves the pointer to a point given in the control's own coordinates and pumps the messages,
    // so the cursor returned is the one chosen for that spot.
    auto cursorAt = [&](TControl& c, int x, int y)
    {
        TPoint p = c.ClientToScreen(TPoint(x, y));
        m_display->InjectMouseMove(p.x, p.y);
        Application->ProcessMessages();
        return GetCursor();
    };
    EXPECT_EQ(cursorAt(child, 10, 10), arrow);
    Screen->SetCursor(crHourGlass);
    // The override takes effect at once, with no mouse move in between.
    EXPECT_EQ(GetCursor(), wait);
    EXPECT_EQ(cursorAt(child, 12, 12), wait);
    // Both children end at y = 80, so (5, 150) hits the bare form.
    EXPECT_EQ(cursorAt(form, 5, 150), wait);
    Screen->SetCursor(crDefault);
    EXPECT_EQ(cursorAt(child, 10, 10), arrow);
    // The override did not overwrite the child's own cursor, which is back once crDefault is set.
    EXPECT_EQ(cursorAt(crossChild, 10, 10), LoadCursorA(nullptr, IDC_CROSS));
}

TEST_F(ScreenTest, CursorsHoldTheSystemOnesAndThoseAdded)
{
    EXPECT_EQ(Screen->GetCursors(crHourGlass), LoadCursorA(nullptr, IDC_WAIT));
    EXPECT_EQ(Screen->GetCursors(crCross), LoadCursorA(nullptr, IDC_CROSS));
    const HCURSOR mine = LoadCursorA(nullptr, IDC_HAND);
    Screen->SetCursors(5, mine);
    EXPECT_EQ(Screen->GetCursors(5), mine);
    // Setting nullptr drops the added cursor, and the number then answers with the arrow.
    Screen->SetCursors(5, nullptr);
    EXPECT_EQ(Screen->GetCursors(5), LoadCursorA(nullptr, IDC_ARROW));
}

TEST_F(ScreenTest, FontsListTheFamiliesOnceEachSorted)
{
    TStrings* fonts = Screen->GetFonts();
    ASSERT_GT(fonts->GetCount(), 0);
    // Every family the platform enumerates is there.
    std::vector<std::string> families;
    HDC dc = GetDC(nullptr);
    LOGFONTA query{};
    query.lfCharSet = DEFAULT_CHARSET;
    EnumFontFamiliesExA(
        dc, &query,
        [](const LOGFONTA* f, const TEXTMETRICA*, DWORD, LPARAM list) -> int
        {
            // A lambda used as a C callback can't capture, so the vector travels through the
            // LPARAM; returning 1 keeps the enumeration going.
            reinterpret_cast<std::vector<std::string>*>(list)->push_back(f->lfFaceName);
            return 1;
        },
        reinterpret_cast<LPARAM>(&families), 0);
    ReleaseDC(nullptr, dc);
    for (const std::string& f : families)
    {
        // Names starting with '@' are the vertical-writing variants of a family, so the list need
        // not hold them.
        if (f[0] != '@')
        {
            EXPECT_GE(fonts->IndexOf(f.c_str()), 0) << f;
        }
    }
    // Strictly less, ignoring case, proves both the order and that no family appears twice.
    for (int i = 1; i < fonts->GetCount(); ++i)
        EXPECT_LT(strcasecmp(fonts->GetStrings(i - 1).c_str(), fonts->GetStrings(i).c_str()), 0) << i;
}

TEST_F(ScreenTest, WorkAreaLiesOnTheScreen)
{
    const TRect work = Screen->GetWorkAreaRect();
    EXPECT_GE(work.left, 0);
    EXPECT_GE(work.top, 0);
    EXPECT_LE(work.right, Screen->GetWidth());
    EXPECT_LE(work.bottom, Screen->GetHeight());
    EXPECT_GT(work.Width(), 0);
    EXPECT_GE(Screen->GetMonitorCount(), 1);
    EXPECT_GT(Screen->GetPixelsPerInch(), 0);
}

} // namespace
