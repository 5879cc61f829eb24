// ChooseFont driven by scripted answers on the headless display: started from the caller's LOGFONT
// and colour, the face, style, size and effects changed with the mouse, keys and the controls'
// notifications, the LOGFONT and colour handed back, a size that is no size refused, limits, and
// cancelled or bad records choosing nothing.
#include "InputTestSupport.h"
#include "Png.h"
#include "WindowTestSupport.h"
#include "dialogs/colorfontdialogs.h"
#include "fontenum.h"
#include "scripted.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <set>
#include <string>

using namespace inputtest;

namespace
{

// A LOGFONT without a face name asks for the families themselves, and DEFAULT_CHARSET does not
// narrow them to one character set. The order of the result matters: the fixture starts from entry
// 0 and other tests look for a second family after it.
std::vector<std::string> Families()
{
    std::vector<std::string> names;
    LOGFONTA want{};
    want.lfCharSet = DEFAULT_CHARSET;
    HDC dc = GetDC(nullptr);
    EnumFontFamiliesExA(
        dc, &want,
        [](const LOGFONTA* lf, const TEXTMETRICA*, DWORD, LPARAM data) -> int
        {
            // The callback has to convert to a plain function pointer, so it captures nothing and
            // gets the vector through the LPARAM. Returning 1 keeps the enumeration going; 0 would
            // stop it.
            reinterpret_cast<std::vector<std::string>*>(data)->push_back(lf->lfFaceName);
            return 1;
        },
        reinterpret_cast<LPARAM>(&names), 0);
    ReleaseDC(nullptr, dc);
    return names;
}

// The weights of a family's own styles.
std::vector<LONG> Weights(const std::string& family)
{
    // With a face name given, the enumeration calls back once for each style of that family, so
    // the length of this list also serves as the number of styles.
    std::vector<LONG> weights;
    LOGFONTA want{};
    want.lfCharSet = DEFAULT_CHARSET;
    // The name fits because the tests pass names from Families, which were read from a field of
    // this same size.
    std::strcpy(want.lfFaceName, family.c_str());
    HDC dc = GetDC(nullptr);
    EnumFontFamiliesExA(
        dc, &want,
        [](const LOGFONTA* lf, const TEXTMETRICA*, DWORD, LPARAM data) -> int
        {
            reinterpret_cast<std::vector<LONG>*>(data)->push_back(lf->lfWeight);
            return 1;
        },
        reinterpret_cast<LPARAM>(&weights), 0);
    ReleaseDC(nullptr, dc);
    return weights;
}

// Text longer than 255 characters is cut off; the buffer is always terminated.
std::string Text(HWND hwnd)
{
    char buffer[256] = {};
    GetWindowTextA(hwnd, buffer, sizeof buffer);
    return buffer;
}

class ChooseFontDialog : public InputFixture
{
  protected:
    void SetUp() override
    {
        InputFixture::SetUp();
        m_owner = Make(0, 0, 640, 480);
        m_families = Families();
        // Entry 0 is the starting face and the face test needs another one to change to. A fatal
        // failure in SetUp keeps the test body from running, so nothing indexes an empty list.
        ASSERT_GE(m_families.size(), 2u);
        m_cf.lStructSize = sizeof m_cf;
        m_cf.hwndOwner = m_owner;
        m_cf.lpLogFont = &m_lf;
        // CF_INITTOLOGFONTSTRUCT makes the dialog start from m_lf; without it the face, style and
        // size set below would not be taken up.
        m_cf.Flags = CF_SCREENFONTS | CF_INITTOLOGFONTSTRUCT | CF_EFFECTS | CF_SCALABLEONLY;
        m_cf.nFontType = SCREEN_FONTTYPE;
        std::strcpy(m_lf.lfFaceName, m_families[0].c_str());
        m_lf.lfHeight = -16; // 12 points on the 96 dots an inch screen
        m_lf.lfWeight = FW_NORMAL;
        m_lf.lfItalic = 1;
        m_lf.lfUnderline = 1;
        m_cf.rgbColors = RGB(128, 0, 0);
    }
    void TearDown() override
    {
        // The registered callback points at this fixture, so it is removed before the fixture is
        // torn down.
        win32::SetScriptedAnswers({});
        InputFixture::TearDown();
    }

    BOOL Run(std::function<std::optional<INT_PTR>(HWND)> script)
    {
        m_shown = nullptr;
        m_boxes = 0;
        win32::SetScriptedAnswers(
            [this, script](HWND dlg, win32::ModalKind kind) -> std::optional<INT_PTR>
            {
                // Message boxes raised by the dialog reach the same callback. They are counted and
                // answered with OK at once, without running the script or replacing m_shown, so a
                // script can go on and check m_boxes after a refused size.
                if (kind == win32::ModalKind::MessageBox)
                {
                    ++m_boxes;
                    return IDOK;
                }
                m_shown = dlg;
                return script(dlg);
            });
        return ChooseFontA(&m_cf);
    }
    // The offsets are pixels from the item's top left corner, and a negative one means the centre
    // in that direction. Check boxes are clicked at 6, 5 so that the click lands near the box at
    // the left end.
    void ClickItem(HWND dlg, int id, int dx = -1, int dy = -1)
    {
        RECT r{};
        GetWindowRect(GetDlgItem(dlg, id), &r);
        m_clock.Advance(1000);
        Click(dx < 0 ? (r.left + r.right) / 2 : r.left + dx, dy < 0 ? (r.top + r.bottom) / 2 : r.top + dy);
        Pump();
    }
    // Picks an entry of one of the dialog's combo boxes as a user's choice would: selected, then told.
    static void Choose(HWND dlg, int id, const char* text)
    {
        HWND combo = GetDlgItem(dlg, id);
        // Gathered only for the failure message, so that a missing entry is reported next to the
        // ones the combo box does have.
        std::string entries;
        for (LRESULT i = 0, n = SendMessageA(combo, CB_GETCOUNT, 0, 0); i < n; ++i)
        {
            char entry[128] = {};
            SendMessageA(combo, CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(entry));
            entries += std::string(" [") + entry + "]";
        }
        // CB_SELECTSTRING looks from the top for the first entry that begins with the text,
        // ignoring case. A short text may therefore match a longer entry if that one comes earlier
        // in the list.
        ASSERT_GE(
            SendMessageA(combo, CB_SELECTSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(text)), 0)
            << text << " among" << entries;
        // Selecting by message does not make a combo box notify its parent, so the notification is
        // sent by hand; without it the dialog would not learn of the new choice.
        SendMessageA(dlg, WM_COMMAND, MAKEWPARAM(id, CBN_SELCHANGE), reinterpret_cast<LPARAM>(combo));
    }
    // An empty string means that nothing is selected.
    static std::string Selected(HWND dlg, int id)
    {
        HWND combo = GetDlgItem(dlg, id);
        const LRESULT sel = SendMessageA(combo, CB_GETCURSEL, 0, 0);
        if (sel < 0)
            return {};
        char buffer[128] = {};
        SendMessageA(combo, CB_GETLBTEXT, static_cast<WPARAM>(sel), reinterpret_cast<LPARAM>(buffer));
        return buffer;
    }
    void TypeInto(HWND dlg, int id, const std::string& text)
    {
        HWND combo = GetDlgItem(dlg, id);
        HWND edit = GetWindow(combo, GW_CHILD);
        // The combo box may have its list as a child window beside its edit control, so the
        // children are walked until one of class Edit turns up.
        while (edit && GetClassNameA(edit, m_class, sizeof m_class) && std::strcmp(m_class, "Edit") != 0)
            edit = GetWindow(edit, GW_HWNDNEXT);
        ASSERT_NE(edit, nullptr);
        SetFocus(edit);
        // Selects the whole text so that the first typed character replaces it. The limits test
        // types three sizes one after another and depends on this.
        SendMessageA(edit, EM_SETSEL, 0, -1);
        for (char c : text)
        {
            // The key codes of digits and letters equal their ASCII digits and capitals, so 'a' is
            // sent as the key 'A' with the character "a" beside it. Other characters have no such
            // match, so the texts typed should hold only digits and letters.
            const UINT vk = std::isdigit(static_cast<unsigned char>(c)) ? static_cast<UINT>(c)
                                                                        : static_cast<UINT>(std::toupper(c));
            m_display->InjectKey(vk, true, std::string(1, c));
            m_display->InjectKey(vk, false);
        }
        // Lets the dialog handle the injected keys before the caller goes on to press a button.
        Pump();
    }
    static void Keep(HWND window, const char* name)
    {
        if (const char* dir = std::getenv("BROVISTA_SHOT_DIR"); dir && *dir)
            win32::SaveWindowPng(window, std::string(dir) + "/" + name);
    }

    HWND m_owner = nullptr;
    HWND m_shown = nullptr;
    // Message boxes answered during the latest Run; it starts again from 0 each time.
    int m_boxes = 0;
    // Room for the class names that TypeInto compares.
    char m_class[32] = {};
    std::vector<std::string> m_families;
    // m_cf holds the address of this record, and the dialog both starts from it and writes the
    // choice back into it.
    LOGFONTA m_lf{};
    CHOOSEFONTA m_cf{};
};

} // namespace

TEST_F(ChooseFontDialog, StartsFromTheCallersFontAndHandsItBackWithTheColour)
{
    std::set<std::string> listed;
    EXPECT_TRUE(Run(
        [&](HWND dlg) -> std::optional<INT_PTR>
        {
            HWND faces = GetDlgItem(dlg, cmb1);
            const LRESULT n = SendMessageA(faces, CB_GETCOUNT, 0, 0);
            for (LRESULT i = 0; i < n; ++i)
            {
                char name[LF_FACESIZE] = {};
                SendMessageA(faces, CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(name));
                listed.insert(name);
            }
            EXPECT_EQ(Selected(dlg, cmb1), m_families[0]);
            // Normal weight with the italic flag set is shown under the single style name
            // "Italic".
            EXPECT_EQ(Selected(dlg, cmb2), "Italic");
            EXPECT_EQ(Text(GetDlgItem(dlg, cmb3)), "12");
            EXPECT_EQ(IsDlgButtonChecked(dlg, chx2), static_cast<UINT>(BST_CHECKED));
            EXPECT_EQ(IsDlgButtonChecked(dlg, chx1), static_cast<UINT>(BST_UNCHECKED));
            EXPECT_EQ(Selected(dlg, cmb4), "Maroon");
            ClickItem(dlg, IDOK);
            return std::nullopt;
        }));
    // Every family of the font list is offered, each once.
    EXPECT_EQ(listed, std::set<std::string>(m_families.begin(), m_families.end()));
    EXPECT_STREQ(m_lf.lfFaceName, m_families[0].c_str());
    EXPECT_EQ(m_lf.lfHeight, -16);
    EXPECT_EQ(m_lf.lfItalic, 1);
    EXPECT_EQ(m_lf.lfUnderline, 1);
    EXPECT_EQ(m_lf.lfStrikeOut, 0);
    EXPECT_EQ(m_lf.lfWeight, FW_NORMAL);
    // iPointSize counts tenths of a point, so 12 points come back as 120.
    EXPECT_EQ(m_cf.iPointSize, 120);
    EXPECT_EQ(m_cf.rgbColors, RGB(128, 0, 0));
    // Masked to the bits under test. An italic face of normal weight carries both the italic and
    // the regular bit, and the bold bit has to be absent.
    EXPECT_EQ(m_cf.nFontType & (SCREEN_FONTTYPE | ITALIC_FONTTYPE | REGULAR_FONTTYPE | BOLD_FONTTYPE),
              SCREEN_FONTTYPE | ITALIC_FONTTYPE | REGULAR_FONTTYPE);
}

TEST_F(ChooseFontDialog, FaceStyleSizeAndEffectsChosenAreWhatComesBack)
{
    // Another face with a regular weight of its own, so that it has a bold one.
    std::string other;
    // Starts at 1 because entry 0 is the face the dialog opens with, and ends at the first family
    // that fits.
    for (size_t i = 1; i < m_families.size() && other.empty(); ++i)
    {
        const std::vector<LONG> weights = Weights(m_families[i]);
        if (std::any_of(weights.begin(), weights.end(), [](LONG w) { return w < FW_SEMIBOLD; }))
            other = m_families[i];
    }
    ASSERT_FALSE(other.empty());
    EXPECT_TRUE(Run(
        [&](HWND dlg) -> std::optional<INT_PTR>
        {
            Choose(dlg, cmb1, other.c_str());
            EXPECT_EQ(Selected(dlg, cmb2), "Italic"); // the style stays with the new face
            // Replaces "Italic" as a whole, which is why lfItalic comes back as 0 although it was
            // 1 at the start.
            Choose(dlg, cmb2, "Bold");
            TypeInto(dlg, cmb3, "20");
            Choose(dlg, cmb4, "Blue");
            ClickItem(dlg, chx1, 6, 5); // strikeout on
            ClickItem(dlg, chx2, 6, 5); // underline off
            EXPECT_EQ(IsDlgButtonChecked(dlg, chx1), static_cast<UINT>(BST_CHECKED));
            UpdateWindow(dlg);
            // The sample shows the colour chosen.
            RECT s{};
            GetWindowRect(GetDlgItem(dlg, stc5), &s);
            RECT w{};
            GetWindowRect(dlg, &w);
            // The item's corners are screen positions and the picture starts at the dialog's
            // corner, so the loops below subtract the dialog's origin.
            const raster::OwnedSurface pixels = win32::ReadWindowPixels(dlg);
            int blue = 0;
            for (int y = s.top - w.top; y < s.bottom - w.top; ++y)
                for (int x = s.left - w.left; x < s.right - w.left; ++x)
                    blue += wndtest::PixelAt(pixels, x, y) == 0x0000FF ? 1 : 0;
            // Only pixels of pure blue are counted, not blended edges. More than 30 of them means
            // that text was drawn in the colour, not just a stray dot.
            EXPECT_GT(blue, 30);
            Keep(dlg, "choosefont.png");
            ClickItem(dlg, IDOK);
            return std::nullopt;
        }));
    EXPECT_STREQ(m_lf.lfFaceName, other.c_str());
    EXPECT_EQ(m_lf.lfWeight, FW_BOLD);
    EXPECT_EQ(m_lf.lfItalic, 0);
    EXPECT_EQ(m_lf.lfHeight, -27); // 20 points: 20 × 96 ∕ 72, rounded
    EXPECT_EQ(m_lf.lfStrikeOut, 1);
    EXPECT_EQ(m_lf.lfUnderline, 0);
    EXPECT_EQ(m_cf.iPointSize, 200);
    EXPECT_EQ(m_cf.rgbColors, RGB(0, 0, 255));
    EXPECT_TRUE(m_cf.nFontType & BOLD_FONTTYPE);
}

TEST_F(ChooseFontDialog, AHeavyFaceOffersItsOwnStylesOnly)
{
    std::string heavy;
    for (const std::string& f : m_families)
    {
        const std::vector<LONG> weights = Weights(f);
        // all_of is true for an empty list, so a family that reported no styles has to be ruled
        // out separately.
        if (!weights.empty() &&
            std::all_of(weights.begin(), weights.end(), [](LONG w) { return w >= FW_SEMIBOLD; }))
            heavy = f;
    }
    // Which fonts are installed decides whether such a family exists, so its absence skips the
    // test instead of failing it.
    if (heavy.empty())
        GTEST_SKIP() << "no face of the font list is heavy in all its styles";
    std::strcpy(m_lf.lfFaceName, heavy.c_str());
    std::vector<std::string> styles;
    EXPECT_TRUE(Run(
        [&](HWND dlg) -> std::optional<INT_PTR>
        {
            HWND combo = GetDlgItem(dlg, cmb2);
            for (LRESULT i = 0, n = SendMessageA(combo, CB_GETCOUNT, 0, 0); i < n; ++i)
            {
                char entry[64] = {};
                SendMessageA(combo, CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(entry));
                styles.push_back(entry);
            }
            return IDOK;
        }));
    // One entry for each enumerated style: nothing is made up for a heavy family, such as a
    // regular or a further bold.
    EXPECT_EQ(styles.size(), Weights(heavy).size());
    EXPECT_EQ(std::set<std::string>(styles.begin(), styles.end()).size(), styles.size()); // no name twice
    // The record asked for FW_NORMAL, which this family does not have, so the dialog has to hand
    // back one of the weights it does have.
    EXPECT_GE(m_lf.lfWeight, FW_SEMIBOLD);
    EXPECT_STREQ(m_lf.lfFaceName, heavy.c_str());
}

TEST_F(ChooseFontDialog, ASizeThatIsNoSizeKeepsTheDialogOpenAndLimitsBoundTheSizes)
{
    m_cf.Flags |= CF_LIMITSIZE;
    m_cf.nSizeMin = 10;
    m_cf.nSizeMax = 24;
    EXPECT_TRUE(Run(
        [&](HWND dlg) -> std::optional<INT_PTR>
        {
            HWND sizes = GetDlgItem(dlg, cmb3);
            char first[8] = {}, last[8] = {};
            const LRESULT n = SendMessageA(sizes, CB_GETCOUNT, 0, 0);
            SendMessageA(sizes, CB_GETLBTEXT, 0, reinterpret_cast<LPARAM>(first));
            SendMessageA(sizes, CB_GETLBTEXT, static_cast<WPARAM>(n - 1), reinterpret_cast<LPARAM>(last));
            // The list itself is cut to the limits: its first and last entries are exactly the
            // smallest and the largest size allowed.
            EXPECT_STREQ(first, "10");
            EXPECT_STREQ(last, "24");
            TypeInto(dlg, cmb3, "abc");
            ClickItem(dlg, IDOK);
            EXPECT_EQ(m_boxes, 1);
            EXPECT_TRUE(IsWindowVisible(dlg)); // still open
            // A proper number this time, but above the maximum of 24, so it is refused with a
            // second message box.
            TypeInto(dlg, cmb3, "30");
            ClickItem(dlg, IDOK);
            EXPECT_EQ(m_boxes, 2);
            // A size within the limits lets OK through. 11 points come back as 110 tenths, and 11
            // * 96 / 72 = 14.67 gives a height of -15.
            TypeInto(dlg, cmb3, "11");
            ClickItem(dlg, IDOK);
            return std::nullopt;
        }));
    EXPECT_EQ(m_cf.iPointSize, 110);
    EXPECT_EQ(m_lf.lfHeight, -15);
}

TEST_F(ChooseFontDialog, CancelAndBadRecordsChooseNothing)
{
    // A full copy taken before the run, so that a change to a single byte of the record shows up
    // after the cancel.
    const LOGFONTA before = m_lf;
    EXPECT_FALSE(Run(
        [&](HWND dlg) -> std::optional<INT_PTR>
        {
            Choose(dlg, cmb2, "Bold");
            return IDCANCEL;
        }));
    EXPECT_EQ(std::memcmp(&before, &m_lf, sizeof m_lf), 0);
    EXPECT_EQ(m_cf.rgbColors, RGB(128, 0, 0));

    // Without CF_EFFECTS there are no effects to choose and the colour is left alone.
    m_cf.Flags &= ~static_cast<DWORD>(CF_EFFECTS);
    // The script ends the dialog with IDOK, so the unchanged colour below comes from the missing
    // flag and not from a cancel.
    EXPECT_TRUE(Run(
        [&](HWND dlg) -> std::optional<INT_PTR>
        {
            EXPECT_FALSE(IsWindowVisible(GetDlgItem(dlg, chx1)));
            EXPECT_FALSE(IsWindowVisible(GetDlgItem(dlg, cmb4)));
            return IDOK;
        }));
    EXPECT_EQ(m_cf.rgbColors, RGB(128, 0, 0));

    // A minimum above the maximum leaves no size to choose, and the call is refused before a
    // dialog is shown.
    m_cf.Flags |= CF_LIMITSIZE;
    m_cf.nSizeMin = 20;
    m_cf.nSizeMax = 10;
    EXPECT_FALSE(Run([](HWND) -> std::optional<INT_PTR> { return IDOK; }));
    EXPECT_EQ(m_shown, nullptr);
    // Limits are switched off again so that the refusals that follow come from the record's size
    // and the missing LOGFONT alone.
    m_cf.Flags &= ~static_cast<DWORD>(CF_LIMITSIZE);
    m_cf.lStructSize = 12;
    EXPECT_FALSE(Run([](HWND) -> std::optional<INT_PTR> { return IDOK; }));
    m_cf.lStructSize = sizeof m_cf;
    m_cf.lpLogFont = nullptr;
    EXPECT_FALSE(Run([](HWND) -> std::optional<INT_PTR> { return IDOK; }));
    EXPECT_EQ(m_shown, nullptr);
    EXPECT_FALSE(ChooseFontA(nullptr));
}

namespace
{
// The hook is a plain function with no access to the fixture, so it reports through these two
// globals.
LPARAM g_initParam = 0;
int g_okSeen = 0;

// TRUE for the first OK stops the dialog from acting on it, and the later one passes through.
// Other messages return FALSE and are left to the dialog.
UINT_PTR CALLBACK SwallowFirstOk(HWND, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (msg == WM_INITDIALOG)
        g_initParam = lParam;
    if (msg == WM_COMMAND && LOWORD(wParam) == IDOK)
        return ++g_okSeen == 1 ? TRUE : FALSE; // the first OK is taken by the hook
    return FALSE;
}
} // namespace

TEST_F(ChooseFontDialog, AHookSeesTheRecordFirstAndMayKeepTheDialogOpen)
{
    // Globals outlive a single test, and the hook swallows an OK only while the count goes from 0
    // to 1, so both are reset before the dialog runs.
    g_initParam = 0;
    g_okSeen = 0;
    m_cf.Flags |= CF_ENABLEHOOK;
    m_cf.lpfnHook = SwallowFirstOk;
    bool openAfterFirst = false;
    EXPECT_TRUE(Run(
        [&](HWND dlg) -> std::optional<INT_PTR>
        {
            ClickItem(dlg, IDOK);
            // Checked between the two clicks: the window is still there only because the hook took
            // the first OK.
            openAfterFirst = IsWindowVisible(dlg) != FALSE;
            ClickItem(dlg, IDOK);
            return std::nullopt;
        }));
    EXPECT_EQ(g_initParam, reinterpret_cast<LPARAM>(&m_cf));
    EXPECT_TRUE(openAfterFirst);
    EXPECT_EQ(g_okSeen, 2);
}
