// The date-time picker on the headless display: its fields edited with arrow keys and digits, the
// up-down arrows, the month calendar dropped down and picked from with keys and the mouse, "no
// date" with DTS_SHOWNONE, the range, and DTN_DATETIMECHANGE for every change the user makes.
#include "InputTestSupport.h"
#include "ParentClassSupport.h"
#include "Png.h"
#include "WindowTestSupport.h"
#include "controls/datefields.h"
#include "wintime.h"

#include <cstdlib>
#include <string>

using namespace inputtest;
using namespace win32::controls;

namespace
{

// Drives a date-time picker with injected keys and clicks, and checks both the value it reports
// and the notifications its parent receives. ParentProc records the notifications in the list
// behind Notes(), which the tests read back; MakePicker empties it once a picker is ready, so the
// counts cover only what a test does afterwards. Tap and ClickAt pump messages after the input, so
// its effects can be checked as soon as they return. Through g_destroyOn a test can have the
// parent destroy the picker from inside a notification.
constexpr int kId = 61;
constexpr const char* kParentClass = "DateTimeTestParent";

// The flags and date are filled only for DTN_DATETIMECHANGE. GDT_VALID is 0, so zero flags in
// another note do not mean a valid date: check the code first.
struct Note
{
    UINT code;
    DWORD flags = 0;
    SYSTEMTIME st{};
};

// The window procedure has no access to the fixture, so it shares this list with the tests. It
// outlives each test, hence the clearing in SetUp.
std::vector<Note>& Notes()
{
    static std::vector<Note> notes;
    return notes;
}
// The notification on which the parent destroys the picker (0: none).
UINT g_destroyOn = 0;

LRESULT CALLBACK ParentProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (msg == WM_NOTIFY)
    {
        const NMHDR* hdr = reinterpret_cast<const NMHDR*>(lParam);
        if (hdr->idFrom != static_cast<UINT_PTR>(kId))
            return 0;
        // What a test needs is copied here, because the structure behind lParam need not outlive
        // the message.
        Note note{hdr->code};
        if (hdr->code == DTN_DATETIMECHANGE)
        {
            const NMDATETIMECHANGE* change = reinterpret_cast<const NMDATETIMECHANGE*>(lParam);
            note.flags = change->dwFlags;
            note.st = change->st;
        }
        if (hdr->code == DTN_DROPDOWN)
        {
            EXPECT_NE(SendMessageA(hdr->hwndFrom, DTM_GETMONTHCAL, 0, 0), 0); // open when told
        }
        // Focus notifications are left out, since focus changes made by the tests would otherwise
        // upset the counts.
        if (hdr->code != NM_SETFOCUS && hdr->code != NM_KILLFOCUS)
            Notes().push_back(note);
        // Destroying comes last: the note is already stored, and the header is not read again once
        // its sender is gone.
        if (g_destroyOn && hdr->code == g_destroyOn)
            DestroyWindow(hdr->hwndFrom);
        return 0;
    }
    // DefWindowProc answers activation by giving the window itself the focus, which would take the
    // keys away from the picker.
    if (msg == WM_ACTIVATE)
        return 0;
    return DefWindowProcA(hwnd, msg, wParam, lParam);
}

// Nothing is validated, so an impossible date such as 30 February can be built to test its
// rejection. The default time of 10:20:30 shows whether an edit of the date leaves the time alone.
SYSTEMTIME Date(int y, int m, int d, int hh = 10, int mm = 20, int ss = 30)
{
    SYSTEMTIME st{};
    st.wYear = static_cast<WORD>(y);
    st.wMonth = static_cast<WORD>(m);
    st.wDay = static_cast<WORD>(d);
    st.wHour = static_cast<WORD>(hh);
    st.wMinute = static_cast<WORD>(mm);
    st.wSecond = static_cast<WORD>(ss);
    return st;
}

// The weekday and milliseconds are left out, so comparisons through this text do not cover them.
std::string Show(const SYSTEMTIME& st)
{
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02d %02d:%02d:%02d", st.wYear, st.wMonth, st.wDay,
                  st.wHour, st.wMinute, st.wSecond);
    return buffer;
}

class DateTimePicker : public InputFixture
{
  protected:
    void SetUp() override
    {
        InputFixture::SetUp();
        ASSERT_TRUE(parenttest::RegisterParentClass(kParentClass, ParentProc));
        m_top = Make(0, 0, 320, 240, kParentClass);
        SetForegroundWindow(m_top);
        Notes().clear();
    }

    // Returns a picker that has the focus, its first field current and no notes pending. The
    // picture is set before the date; a null one keeps the format of the style. The handle is also
    // stored in m_windows, so a test that destroys the picker must pop it.
    HWND MakePicker(DWORD style, const char* picture, const SYSTEMTIME& st, int w = 150)
    {
        HWND picker = CreateWindowExA(
            0, DATETIMEPICK_CLASSA, nullptr, WS_CHILD | WS_VISIBLE | WS_TABSTOP | style, 10, 10, w, 22, m_top,
            reinterpret_cast<HMENU>(static_cast<INT_PTR>(kId)), GetModuleHandleA(nullptr), nullptr);
        EXPECT_NE(picker, nullptr);
        m_windows.push_back(picker);
        if (picture)
            SendMessageA(picker, DTM_SETFORMATA, 0, reinterpret_cast<LPARAM>(picture));
        EXPECT_TRUE(SendMessageA(picker, DTM_SETSYSTEMTIME, GDT_VALID, reinterpret_cast<LPARAM>(&st)));
        SetFocus(picker);
        Pump();
        // Cleared after the pump, so nothing caused by creating, setting or focusing the picker is
        // counted.
        Notes().clear();
        return picker;
    }
    // The text is what the key types and goes with the press alone; keys such as the arrows leave
    // it empty.
    void Tap(UINT vk, const std::string& text = {})
    {
        m_display->InjectKey(vk, true, text);
        m_display->InjectKey(vk, false);
        Pump();
    }
    // Keys by name: "<" ">" "^" "v" the arrows, digits and letters typed.
    void Keys(const std::string& keys)
    {
        for (char c : keys)
        {
            switch (c)
            {
            case '<':
                Tap(VK_LEFT);
                break;
            case '>':
                Tap(VK_RIGHT);
                break;
            case '^':
                Tap(VK_UP);
                break;
            case 'v':
                Tap(VK_DOWN);
                break;
            default:
                // The virtual-key codes of digits and letters are their upper-case ASCII codes, so
                // 'p' is sent as key 'P' with the text "p". The cast matters because toupper is
                // undefined for negative values. A 'v' cannot be typed this way, as it stands for
                // Down.
                Tap(static_cast<UINT>(std::toupper(static_cast<unsigned char>(c))), std::string(1, c));
                break;
            }
        }
    }
    static std::string Value(HWND picker)
    {
        SYSTEMTIME st{};
        const LRESULT r = SendMessageA(picker, DTM_GETSYSTEMTIME, 0, reinterpret_cast<LPARAM>(&st));
        return r == GDT_VALID ? Show(st) : r == GDT_NONE ? std::string("none") : std::string("error");
    }
    void ClickAt(int x, int y)
    {
        // Time moves on before each click, so two clicks on the same spot are not taken for a
        // double click.
        m_clock.Advance(1000);
        Click(x, y);
        Pump();
    }
    static void Keep(HWND window, const char* name)
    {
        // Pictures are written only when the variable names a directory; otherwise this does
        // nothing and the test is unaffected.
        if (const char* dir = std::getenv("BROVISTA_SHOT_DIR"); dir && *dir)
            win32::SaveWindowPng(window, std::string(dir) + "/" + name);
    }

    HWND m_top = nullptr;
};

} // namespace

TEST(DateFields, PicturesCutIntoFieldsAndWriteTheirText)
{
    struct Case
    {
        const char* picture;
        SYSTEMTIME st;
        const char* text;
        int editable;
    };
    // Literal text adds to the output but not to the editable count, so "'Day' d 'of' M" has two.
    // A doubled quote inside quotes stands for one apostrophe, and hour 0 shows as 12 AM.
    const Case cases[] = {
        {"dd.MM.yyyy", Date(2024, 3, 7), "07.03.2024", 3},
        {"M/d/yy", Date(2009, 11, 5), "11/5/09", 3},
        {"'Day' d 'of' M", Date(2024, 3, 7), "Day 7 of 3", 2},
        {"HH:mm:ss", Date(2024, 3, 7, 9, 5, 0), "09:05:00", 3},
        {"h:mm tt", Date(2024, 3, 7, 0, 5, 0), "12:05 AM", 3},
        {"h:mm tt", Date(2024, 3, 7, 13, 45, 0), "1:45 PM", 3},
        {"'it''s' yyyy", Date(2024, 3, 7), "it's 2024", 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.picture);
        const std::vector<DateField> fields = ParseDatePicture(c.picture);
        std::string text;
        int editable = 0;
        for (const DateField& f : fields)
        {
            text += FieldText(f, c.st);
            editable += IsEditable(f.kind) ? 1 : 0;
        }
        EXPECT_EQ(text, c.text);
        EXPECT_EQ(editable, c.editable);
    }
    // The style's own picture writes a date as the locale does.
    for (const SYSTEMTIME& st : {Date(2024, 3, 7), Date(1999, 12, 31), Date(2033, 11, 22)})
    {
        // Flags of 0 with no picture ask for the locale's short date, which the joined fields must
        // match.
        char expected[64] = {};
        GetDateFormatA(LOCALE_USER_DEFAULT, 0, &st, nullptr, expected, sizeof expected);
        std::string text;
        for (const DateField& f : ParseDatePicture(DefaultDatePicture(0)))
            text += FieldText(f, st);
        EXPECT_EQ(text, expected);
        GetTimeFormatA(LOCALE_USER_DEFAULT, 0, &st, nullptr, expected, sizeof expected);
        text.clear();
        for (const DateField& f : ParseDatePicture(DefaultDatePicture(DTS_TIMEFORMAT)))
            text += FieldText(f, st);
        EXPECT_EQ(text, expected);
    }
}

TEST_F(DateTimePicker, ArrowKeysAndDigitsEditTheFieldsAndEachChangeIsTold)
{
    struct Case
    {
        const char* keys;
        SYSTEMTIME start;
        const char* result;
        size_t changes;
    };
    // In "4121999" the 4 fills the day, since no day starts with 4; then 1 and 12 change the
    // month, and the year is told once, when its four digits are in: four changes. In ">00^" the
    // two zeros use up the month without changing it, so Up raises the year.
    const Case cases[] = {
        {"^", Date(2024, 1, 31), "2024-01-01 10:20:30", 1},      // the day wraps inside its month
        {">^", Date(2024, 1, 31), "2024-02-29 10:20:30", 1},     // the day kept inside February
        {">>v", Date(2024, 2, 29), "2023-02-28 10:20:30", 1},    // not a leap year
        {"<<<^", Date(2024, 5, 9), "2024-05-10 10:20:30", 1},    // Left stops at the first field
        {"15", Date(2024, 5, 9), "2024-05-15 10:20:30", 2},      // 1, then 15
        {"153", Date(2024, 5, 9), "2024-03-15 10:20:30", 3},     // the month takes one digit past 1
        {"4121999", Date(2024, 5, 9), "1999-12-04 10:20:30", 4}, // each field moves on when full
        {">00^", Date(2024, 5, 9), "2025-05-09 10:20:30", 1},    // a month 0 is not taken
        {">>33<", Date(2024, 5, 9), "2033-05-09 10:20:30", 1},   // a short year counts when left
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.keys);
        HWND picker = MakePicker(0, "dd.MM.yyyy", c.start);
        Keys(c.keys);
        EXPECT_EQ(Value(picker), c.result);
        // An assertion, so that a wrong count ends the test before the notes are examined.
        ASSERT_EQ(Notes().size(), c.changes);
        for (const Note& n : Notes())
        {
            EXPECT_EQ(n.code, static_cast<UINT>(DTN_DATETIMECHANGE));
            EXPECT_EQ(n.flags, static_cast<DWORD>(GDT_VALID));
        }
        if (!Notes().empty())
        {
            EXPECT_EQ(Show(Notes().back().st), c.result);
        }
        DestroyWindow(picker);
        // The picker is already destroyed, so its handle must leave the fixture's list.
        m_windows.pop_back();
    }
}

TEST_F(DateTimePicker, TimesWrapWithoutCarryingAndTheMarkerTakesAOrP)
{
    HWND picker = MakePicker(DTS_TIMEFORMAT, "h:mm tt", Date(2024, 5, 9, 23, 59, 0));
    Keys("^");
    EXPECT_EQ(Value(picker), "2024-05-09 00:59:00"); // the hour wraps, the day stays
    // The minute goes from 59 to 0 and the hour stays at 0, so no field carries into another.
    Keys(">^");
    EXPECT_EQ(Value(picker), "2024-05-09 00:00:00");
    Keys(">p");
    EXPECT_EQ(Value(picker), "2024-05-09 12:00:00");
    Keys("p");
    EXPECT_EQ(Value(picker), "2024-05-09 12:00:00");
    EXPECT_EQ(Notes().size(), 3u); // the second p changed nothing
    // Two steps left lead from the marker to the hour. The marker still says PM, so 7 is stored as
    // 19.
    Keys("<<7");
    EXPECT_EQ(Value(picker), "2024-05-09 19:00:00"); // 7 PM
    // The time format brings the up-down arrows as the picker's first child.
    HWND spin = GetWindow(picker, GW_CHILD);
    ASSERT_NE(spin, nullptr);
    RECT r{};
    GetWindowRect(spin, &r);
    Notes().clear();
    // The 7 filled the hour and moved on to the minutes, so one step left is needed before the
    // arrows act on the hour.
    Keys("<"); // back to the hour
    // Two pixels inside the top edge hits the up arrow, and two inside the bottom edge the down
    // arrow: 19 goes to 20, then back through 19 to 18.
    ClickAt((r.left + r.right) / 2, r.top + 2);
    EXPECT_EQ(Value(picker), "2024-05-09 20:00:00");
    ClickAt((r.left + r.right) / 2, r.bottom - 2);
    ClickAt((r.left + r.right) / 2, r.bottom - 2);
    EXPECT_EQ(Value(picker), "2024-05-09 18:00:00");
    EXPECT_EQ(Notes().size(), 3u);
    SetFocus(m_top);
    Pump();
    Keep(m_top, "datetime-updown.png");
}

TEST_F(DateTimePicker, TheDroppedCalendarPicksWithKeysAndTheMouseAndEscapeKeepsTheDate)
{
    HWND picker = MakePicker(0, "dd.MM.yyyy", Date(2024, 5, 9));
    RECT pr{};
    GetWindowRect(picker, &pr);
    // The button at the right opens it.
    ClickAt(pr.right - 6, (pr.top + pr.bottom) / 2);
    // The calendar is a window that exists only while dropped down, so its handle is fetched anew
    // after each opening.
    HWND calendar = reinterpret_cast<HWND>(SendMessageA(picker, DTM_GETMONTHCAL, 0, 0));
    ASSERT_NE(calendar, nullptr);
    EXPECT_TRUE(IsWindowVisible(calendar));
    ASSERT_EQ(Notes().size(), 1u);
    EXPECT_EQ(Notes()[0].code, static_cast<UINT>(DTN_DROPDOWN));
    RECT cr{};
    GetWindowRect(calendar, &cr);
    EXPECT_EQ(cr.top, pr.bottom);
    Keep(m_top, "datetime-dropdown.png");
    Keep(calendar, "datetime-calendar.png");
    {
        const raster::OwnedSurface shot = win32::ReadWindowPixels(calendar);
        int highlight = 0;
        const COLORREF hl = GetSysColor(COLOR_HIGHLIGHT);
        // A COLORREF keeps red in its low byte, while the pixels are compared as 0xRRGGBB, so the
        // channels are put in that order first.
        const uint32_t rgb = (uint32_t(GetRValue(hl)) << 16) | (uint32_t(GetGValue(hl)) << 8) | GetBValue(hl);
        for (int y = 0; y < shot.height; ++y)
            for (int x = 0; x < shot.width; ++x)
                highlight += wndtest::PixelAt(shot, x, y) == rgb ? 1 : 0;
        EXPECT_GT(highlight, 100); // the day picked stands out
    }
    Notes().clear();
    Tap(VK_RIGHT);
    Tap(VK_DOWN);
    Tap(VK_RETURN);
    EXPECT_EQ(Value(picker), "2024-05-17 10:20:30"); // a day on, a week down; the time kept
    EXPECT_FALSE(IsWindow(calendar));
    // The order is part of the check: the new date is told before the calendar reports that it
    // closed.
    ASSERT_EQ(Notes().size(), 2u);
    EXPECT_EQ(Notes()[0].code, static_cast<UINT>(DTN_DATETIMECHANGE));
    EXPECT_EQ(Notes()[1].code, static_cast<UINT>(DTN_CLOSEUP));

    // F4 opens it; Escape leaves it with the date as it was.
    Notes().clear();
    Tap(VK_F4);
    calendar = reinterpret_cast<HWND>(SendMessageA(picker, DTM_GETMONTHCAL, 0, 0));
    ASSERT_NE(calendar, nullptr);
    Tap(VK_LEFT);
    Tap(VK_ESCAPE);
    EXPECT_EQ(Value(picker), "2024-05-17 10:20:30");
    EXPECT_FALSE(IsWindow(calendar));
    // The two notes are the opening and the closing. Moving through the calendar with Left tells
    // no change.
    ASSERT_EQ(Notes().size(), 2u);
    EXPECT_EQ(Notes()[1].code, static_cast<UINT>(DTN_CLOSEUP));

    // A click on a day picks it: the first cell of May 2024 is Sunday the 28th of April.
    ClickAt(pr.right - 6, (pr.top + pr.bottom) / 2);
    calendar = reinterpret_cast<HWND>(SendMessageA(picker, DTM_GETMONTHCAL, 0, 0));
    ASSERT_NE(calendar, nullptr);
    GetWindowRect(calendar, &cr);
    // This point lies 17 pixels across and 52 down from the calendar's corner, inside the first
    // day cell. The day belongs to the month before, so the pick also takes the picker from May to
    // April.
    ClickAt(cr.left + 1 + 4 + 12, cr.top + 1 + 4 + 22 + 17 + 8);
    EXPECT_EQ(Value(picker), "2024-04-28 10:20:30");
    EXPECT_FALSE(IsWindow(calendar));

    // A press and release sent to the picker over its button, as a button laid over it forwards
    // them, open it as a click would.
    RECT client{};
    GetClientRect(picker, &client);
    // These are client coordinates of the picker, unlike the window rectangle's screen coordinates
    // used for ClickAt.
    const LPARAM strip = MAKELPARAM(client.right - 4, client.bottom / 2);
    SendMessageA(picker, WM_LBUTTONDOWN, MK_LBUTTON, strip);
    SendMessageA(picker, WM_LBUTTONUP, 0, strip);
    Pump();
    calendar = reinterpret_cast<HWND>(SendMessageA(picker, DTM_GETMONTHCAL, 0, 0));
    ASSERT_NE(calendar, nullptr);
    EXPECT_TRUE(IsWindowVisible(calendar));
    Tap(VK_ESCAPE);
    EXPECT_FALSE(IsWindow(calendar));

    // A press outside closes it without a pick.
    ClickAt(pr.right - 6, (pr.top + pr.bottom) / 2);
    calendar = reinterpret_cast<HWND>(SendMessageA(picker, DTM_GETMONTHCAL, 0, 0));
    ASSERT_NE(calendar, nullptr);
    // The point is still inside the 320 by 240 parent, but far right of the picker, which ends at
    // x = 160.
    ClickAt(300, 220);
    EXPECT_FALSE(IsWindow(calendar));
    EXPECT_EQ(Value(picker), "2024-04-28 10:20:30");
}

TEST_F(DateTimePicker, NoDateWithShowNoneAndTheRangeBoundsEveryChange)
{
    HWND picker = MakePicker(DTS_SHOWNONE, "dd.MM.yyyy", Date(2024, 5, 9));
    // Only DTS_SHOWNONE lets the date be taken away; the plain picker below refuses the same
    // message.
    EXPECT_TRUE(SendMessageA(picker, DTM_SETSYSTEMTIME, GDT_NONE, 0));
    EXPECT_EQ(Value(picker), "none");
    Keys("^");
    EXPECT_EQ(Value(picker), "none"); // fields do not change while there is no date
    Tap(VK_SPACE, " ");
    // Space brings back the earlier date, so the picker keeps it while it reports none.
    EXPECT_EQ(Value(picker), "2024-05-09 10:20:30");
    ASSERT_EQ(Notes().size(), 1u);
    EXPECT_EQ(Notes()[0].flags, static_cast<DWORD>(GDT_VALID));
    Tap(VK_SPACE, " ");
    ASSERT_EQ(Notes().size(), 2u);
    EXPECT_EQ(Notes()[1].flags, static_cast<DWORD>(GDT_NONE));
    SetFocus(m_top);
    Pump();
    Keep(m_top, "datetime-shownone.png");

    HWND plain = MakePicker(0, "dd.MM.yyyy", Date(2024, 5, 9));
    EXPECT_FALSE(SendMessageA(plain, DTM_SETSYSTEMTIME, GDT_NONE, 0));
    SYSTEMTIME bad = Date(2024, 2, 30);
    // A refused date and a null pointer both return FALSE, and reading into a null pointer gives
    // GDT_ERROR.
    EXPECT_FALSE(SendMessageA(plain, DTM_SETSYSTEMTIME, GDT_VALID, reinterpret_cast<LPARAM>(&bad)));
    EXPECT_FALSE(SendMessageA(plain, DTM_SETSYSTEMTIME, GDT_VALID, 0));
    EXPECT_EQ(SendMessageA(plain, DTM_GETSYSTEMTIME, 0, 0), GDT_ERROR);
    SYSTEMTIME range[2] = {Date(2024, 5, 1, 0, 0, 0), Date(2024, 5, 20, 23, 59, 59)};
    EXPECT_TRUE(SendMessageA(plain, DTM_SETRANGE, GDTR_MIN | GDTR_MAX, reinterpret_cast<LPARAM>(range)));
    SYSTEMTIME back[2]{};
    // The returned flags tell which bounds are set.
    EXPECT_EQ(SendMessageA(plain, DTM_GETRANGE, 0, reinterpret_cast<LPARAM>(back)), GDTR_MIN | GDTR_MAX);
    EXPECT_EQ(Show(back[1]), "2024-05-20 23:59:59");
    // Up would give 9 June, so the value becomes the upper bound itself, its time included. The
    // month stays current, and Down from 20 May would give 20 April, so the lower bound is taken
    // with its midnight time.
    Keys(">^"); // June is past the end
    EXPECT_EQ(Value(plain), "2024-05-20 23:59:59");
    Keys("v"); // April is before the start
    EXPECT_EQ(Value(plain), "2024-05-01 00:00:00");
    Keys("<3");
    EXPECT_EQ(Value(plain), "2024-05-03 00:00:00");
    EXPECT_FALSE(SendMessageA(plain, DTM_SETRANGE, GDTR_MIN, 0));
}

TEST_F(DateTimePicker, APickerDestroyedByItsParentInANotificationIsNotTouchedAgain)
{
    struct Case
    {
        UINT code;
        const char* keys; // what brings the notification
    };
    // The arrow changes the current field, while the 4 also completes it, so the picker would
    // still have to move to the next field after the parent destroyed it.
    const Case cases[] = {
        {DTN_DATETIMECHANGE, "^"}, {DTN_DATETIMECHANGE, "4"}, {DTN_DROPDOWN, ""}, {DTN_CLOSEUP, ""}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.code);
        HWND picker = MakePicker(0, "dd.MM.yyyy", Date(2024, 5, 9));
        g_destroyOn = c.code;
        // Closing with a pick tells DTN_DATETIMECHANGE first. That code does not match here, so
        // the picker lives on until DTN_CLOSEUP.
        if (c.code == DTN_CLOSEUP)
        {
            Tap(VK_F4);
            Tap(VK_RIGHT);
            Tap(VK_RETURN);
        }
        else if (c.code == DTN_DROPDOWN)
            Tap(VK_F4);
        else
            Keys(c.keys);
        // Reset at once, because the global would otherwise act on later pickers too.
        g_destroyOn = 0;
        EXPECT_FALSE(IsWindow(picker));
        m_windows.pop_back();
        // Delivers whatever is still queued, so a late use of the destroyed picker would happen
        // within this case.
        Pump();
    }
}
