// The rich edit control on the headless display: its module and the missing-module path, character
// formats over runs, links and EN_LINK with injected clicks, read-only refusing input, the event
// mask's notifications, wrapping, streams, the background colour and how it looks.
#include "controls/richedit.h"
#include "InputTestSupport.h"
#include "ParentClassSupport.h"
#include "Png.h"
#include "ScopedEnv.h"
#include "WindowTestSupport.h"

#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>

using namespace inputtest;

namespace
{

// The child id MakeRich gives the control. ParentProc keeps only WM_COMMAND messages that carry it
// in the low word of wParam; WM_NOTIFY messages are recorded whatever their sender.
constexpr int kId = 51;
constexpr const char* kParentClass = "RichEditTestParent";

// One notification as the parent received it. The later members are filled only for the codes that
// carry them: linkMsg and range for EN_LINK, range for EN_SELCHANGE, rect for EN_REQUESTRESIZE.
// For other codes they stay zero, so a zero range there says nothing about the selection.
struct Note
{
    UINT code; // EN_ code (WM_COMMAND or WM_NOTIFY)
    bool command;
    UINT linkMsg = 0;
    CHARRANGE range{};
    RECT rect{};
};

// ParentProc is a plain window procedure and cannot reach the fixture, so it and the tests share
// this list through a function static. It outlives each test, which is why SetUp and MakeRich
// empty it.
std::vector<Note>& Notes()
{
    static std::vector<Note> notes;
    return notes;
}
// The parent's answer to EN_LINK (by the mouse message it carries).
std::function<LRESULT(UINT msg)>& LinkAnswer()
{
    static std::function<LRESULT(UINT)> answer;
    return answer;
}

LRESULT CALLBACK ParentProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (msg == WM_COMMAND && LOWORD(wParam) == kId)
    {
        Notes().push_back({HIWORD(wParam), true});
        return 0;
    }
    if (msg == WM_NOTIFY)
    {
        // The structure belongs to the sender and is good only during the message, so its values
        // are copied into the note. NMHDR is the first member of ENLINK, SELCHANGE and REQRESIZE,
        // which lets lParam be cast again once the code is known.
        const NMHDR* hdr = reinterpret_cast<const NMHDR*>(lParam);
        Note note{hdr->code, false};
        if (hdr->code == EN_LINK)
        {
            const ENLINK* link = reinterpret_cast<const ENLINK*>(lParam);
            note.linkMsg = link->msg;
            note.range = link->chrg;
            Notes().push_back(note);
            // The note is stored before the answer is given, so a click the parent takes is
            // recorded too. With no answer set the result is 0, which leaves the mouse message to
            // the control; non-zero takes it away.
            return LinkAnswer() ? LinkAnswer()(link->msg) : 0;
        }
        if (hdr->code == EN_SELCHANGE)
            note.range = reinterpret_cast<const SELCHANGE*>(lParam)->chrg;
        if (hdr->code == EN_REQUESTRESIZE)
            note.rect = reinterpret_cast<const REQRESIZE*>(lParam)->rc;
        Notes().push_back(note);
        return 0;
    }
    // The default handling of WM_ACTIVATE gives the focus to the activated window itself.
    // Answering here keeps activation from pulling the focus off the edit control.
    if (msg == WM_ACTIVATE)
        return 0;
    return DefWindowProcA(hwnd, msg, wParam, lParam);
}

// Holds a parent window at the screen's origin and the helpers that drive a rich edit inside it.
// Tests inject mouse and key input into the display, Pump delivers it to the control, and the
// control's notifications end in Notes by way of ParentProc.
class RichEdit : public InputFixture
{
  protected:
    void SetUp() override
    {
        InputFixture::SetUp();
        ASSERT_TRUE(parenttest::RegisterParentClass(kParentClass, ParentProc));
        // Loading the module registers the window class, so it has to come before the first
        // MakeRich.
        ASSERT_NE(LoadLibraryA("RICHED20.DLL"), nullptr);
        m_top = Make(0, 0, 320, 240, kParentClass);
        SetForegroundWindow(m_top);
        Notes().clear();
        LinkAnswer() = nullptr;
    }
    void TearDown() override
    {
        // The answer is a global that may hold a test's lambda; dropping it here keeps it from
        // answering during teardown or in the next test.
        LinkAnswer() = nullptr;
        InputFixture::TearDown();
    }

    // Creates the control as a visible child of m_top, focused and with the notes emptied last, so
    // a test sees only what it causes itself. The handle goes to the end of m_windows; a test that
    // destroys the control must pop it from there.
    HWND MakeRich(DWORD style, const char* text = "", int x = 10, int y = 10, int w = 240, int h = 60)
    {
        HWND edit = CreateWindowExA(0, RICHEDIT_CLASSA, text, WS_CHILD | WS_VISIBLE | style, x, y, w, h,
                                    m_top, reinterpret_cast<HMENU>(static_cast<INT_PTR>(kId)),
                                    GetModuleHandleA(nullptr), nullptr);
        EXPECT_NE(edit, nullptr);
        m_windows.push_back(edit);
        SetFocus(edit);
        Pump();
        Notes().clear();
        return edit;
    }
    // A single click: the clock moves on first, so two clicks never make a double click.
    void ClickAt(POINT p)
    {
        m_clock.Advance(1000);
        Click(p.x, p.y);
        Pump();
    }
    // The text is what the key press carries as typed characters. It stays empty for keys such as
    // VK_BACK or VK_DOWN that act by their code alone; Return is sent with "\r".
    void Tap(UINT vk, const std::string& text = {})
    {
        m_display->InjectKey(vk, true, text);
        m_display->InjectKey(vk, false);
        Pump();
    }
    void Type(const std::string& text)
    {
        for (char c : text)
        {
            // Virtual-key codes of letters and digits equal their upper-case ASCII codes, so 'c'
            // goes in as 'C', 0x43. The cast to unsigned char matters because toupper and isalnum
            // are undefined for negative values. Other characters, such as '!', borrow
            // VK_OEM_PERIOD; the character itself travels in the text.
            UINT vk = static_cast<UINT>(std::toupper(static_cast<unsigned char>(c)));
            if (c == ' ')
                vk = VK_SPACE;
            else if (!std::isalnum(static_cast<unsigned char>(c)))
                vk = VK_OEM_PERIOD;
            m_display->InjectKey(vk, true, std::string(1, c));
            m_display->InjectKey(vk, false);
        }
        Pump();
    }
    void Chord(UINT mod, UINT vk)
    {
        // The modifier goes down first and comes up last, so the key's press arrives while it is
        // held; in another order Ctrl+C would be a plain C.
        m_display->InjectKey(mod, true);
        m_display->InjectKey(vk, true);
        m_display->InjectKey(vk, false);
        m_display->InjectKey(mod, false);
        Pump();
    }
    static std::string Text(HWND edit)
    {
        // Holds 511 characters and the terminator; longer text would come back cut short without
        // an error. Line breaks come back as CR LF, so offsets in this string differ from the
        // control's character positions after the first break.
        char buffer[512] = {};
        GetWindowTextA(edit, buffer, sizeof buffer);
        return buffer;
    }
    static CHARRANGE Sel(HWND edit)
    {
        CHARRANGE r{};
        SendMessageA(edit, EM_EXGETSEL, 0, reinterpret_cast<LPARAM>(&r));
        return r;
    }
    static void Select(HWND edit, LONG from, LONG to)
    {
        CHARRANGE r{from, to};
        SendMessageA(edit, EM_EXSETSEL, 0, reinterpret_cast<LPARAM>(&r));
    }
    // The screen point over the middle of the character at pos (the parent sits at the origin).
    static POINT Over(HWND edit, int pos)
    {
        // This is the rich edit form of EM_POSFROMCHAR: wParam points at the POINTL to fill and
        // lParam is the character index.
        POINTL a{}, b{};
        SendMessageA(edit, EM_POSFROMCHAR, reinterpret_cast<WPARAM>(&a), pos);
        SendMessageA(edit, EM_POSFROMCHAR, reinterpret_cast<WPARAM>(&b), pos + 1);
        // Halfway between the left edges of this character and the next, a few pixels below the
        // top of the line. Both must be on the same line. The division rounds down: edges at 20
        // and 27 give 23, nearer the left one, so a click there puts the caret before the
        // character.
        POINT p{(a.x + b.x) / 2, a.y + 5};
        ClientToScreen(edit, &p);
        return p;
    }
    std::vector<UINT> Codes() const
    {
        // Command and notify codes are listed together in order of arrival, so a test can compare
        // the whole sequence at once.
        std::vector<UINT> out;
        for (const Note& n : Notes())
            out.push_back(n.code);
        return out;
    }
    raster::OwnedSurface Shot() { return Presented(m_top); }
    static void Keep(HWND window, const char* name)
    {
        // Pictures are saved only when the variable names a directory. Unset or empty it does
        // nothing, and no check depends on the result.
        if (const char* dir = std::getenv("BROVISTA_SHOT_DIR"); dir && *dir)
            win32::SaveWindowPng(window, std::string(dir) + "/" + name);
    }

    HWND m_top = nullptr;
};

// The size tells the control which version of the record it has. The mask names the members that
// count: an effect in the mask but not in the effects is turned off, and one outside the mask is
// left alone. CFM_STRIKEOUT | CFM_BOLD with CFE_STRIKEOUT therefore sets strikeout and clears
// bold.
CHARFORMAT2A Format2(DWORD mask, DWORD effects = 0)
{
    CHARFORMAT2A cf{};
    cf.cbSize = sizeof cf;
    cf.dwMask = mask;
    cf.dwEffects = effects;
    return cf;
}

// The format of the characters in [from, to) and the mask of what they share.
CHARFORMAT2A FormatOf(HWND edit, LONG from, LONG to)
{
    // This moves the control's selection and leaves it there, so a test that types or clicks
    // afterwards has to select again first.
    CHARRANGE r{from, to};
    SendMessageA(edit, EM_EXSETSEL, 0, reinterpret_cast<LPARAM>(&r));
    CHARFORMAT2A cf = Format2(0);
    SendMessageA(edit, EM_GETCHARFORMAT, SCF_SELECTION, reinterpret_cast<LPARAM>(&cf));
    return cf;
}

// Counts exact matches, right and bottom edges excluded; pixels blended at the edges of letters do
// not count. The colour is 0xRRGGBB, the reverse byte order of a COLORREF: RGB(200, 0, 0) is
// looked for as 0xC80000.
int CountColour(const raster::Surface& s, RECT r, uint32_t rgb)
{
    int n = 0;
    for (int y = r.top; y < r.bottom; ++y)
        for (int x = r.left; x < r.right; ++x)
            n += wndtest::PixelAt(s, x, y) == rgb ? 1 : 0;
    return n;
}

} // namespace

TEST(RichEditModule, LoadingTheModuleRegistersTheClassAndAMissingModuleFailsToLoad)
{
    display::UseHeadless();
    HMODULE first = LoadLibraryA("RICHED20.DLL");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(LoadLibraryA("riched20.dll"), first); // the same module, not a second one
    WNDCLASSA wc{};
    EXPECT_TRUE(GetClassInfoA(nullptr, RICHEDIT_CLASSA, &wc));
    EXPECT_NE(LoadLibraryA("RICHED32.DLL"), nullptr);

    {
        // The list is separated by commas, may hold spaces and ignores case, as the lower-case
        // name in the next block shows. It takes effect although the module is already loaded.
        testenv::ScopedEnv missing("BROVISTA_MISSING_MODULES", "mlang.dll, RICHED20.DLL");
        // Cleared first so that the error read below must come from this call and not from an
        // earlier one.
        SetLastError(0);
        EXPECT_EQ(LoadLibraryA("RICHED20.DLL"), nullptr);
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_MOD_NOT_FOUND));
        EXPECT_NE(LoadLibraryA("RICHED32.DLL"), nullptr); // only the one named is missing
    }
    {
        testenv::ScopedEnv missing("BROVISTA_MISSING_MODULES", "riched32.dll");
        EXPECT_EQ(LoadLibraryA("RICHED32.DLL"), nullptr);
        EXPECT_NE(LoadLibraryA("RICHED20.DLL"), nullptr);
    }
    // With the variable put back at the end of the block, the name leads to the same handle as at
    // the start.
    EXPECT_EQ(LoadLibraryA("RICHED20.DLL"), first);
}

TEST_F(RichEdit, CharacterFormatsRoundTripOverRuns)
{
    HWND edit = MakeRich(ES_MULTILINE, "Hello brave new world");
    CHARFORMAT2A bold = Format2(CFM_BOLD | CFM_COLOR, CFE_BOLD);
    bold.crTextColor = RGB(200, 0, 0);
    Select(edit, 0, 5);
    ASSERT_TRUE(SendMessageA(edit, EM_SETCHARFORMAT, SCF_SELECTION, reinterpret_cast<LPARAM>(&bold)));
    CHARFORMAT2A face = Format2(CFM_ITALIC | CFM_FACE | CFM_SIZE | CFM_BACKCOLOR, CFE_ITALIC);
    std::strcpy(face.szFaceName, "Courier New");
    face.yHeight = 280;
    face.crBackColor = RGB(0, 200, 0);
    Select(edit, 6, 11);
    ASSERT_TRUE(SendMessageA(edit, EM_SETCHARFORMAT, SCF_SELECTION, reinterpret_cast<LPARAM>(&face)));
    // A run inside a run, and one only partly formatted, keep their own members.
    CHARFORMAT2A under = Format2(CFM_UNDERLINE, CFE_UNDERLINE);
    // This underlines "lo br" across both runs, which cuts the text into pieces: 0..3 bold red,
    // 3..5 also underlined, 5..6 underlined only, 6..8 italic Courier New underlined, 8..11 the
    // same without the line, and plain from 11 on. The table below reads ranges inside and across
    // these borders.
    Select(edit, 3, 8);
    ASSERT_TRUE(SendMessageA(edit, EM_SETCHARFORMAT, SCF_SELECTION, reinterpret_cast<LPARAM>(&under)));

    struct Case
    {
        LONG from, to;
        DWORD sameMask;   // these members are alike over the range
        DWORD differMask; // these are not
        DWORD effects;    // effects expected among the alike ones
    };
    const Case cases[] = {
        {0, 3, CFM_BOLD | CFM_COLOR | CFM_UNDERLINE | CFM_ITALIC | CFM_FACE, 0, CFE_BOLD},
        {3, 5, CFM_BOLD | CFM_UNDERLINE | CFM_COLOR, 0, CFE_BOLD | CFE_UNDERLINE},
        {0, 5, CFM_BOLD | CFM_COLOR | CFM_ITALIC, CFM_UNDERLINE, CFE_BOLD},
        {6, 8, CFM_ITALIC | CFM_FACE | CFM_SIZE | CFM_UNDERLINE | CFM_BACKCOLOR, 0,
         CFE_ITALIC | CFE_UNDERLINE},
        {6, 11, CFM_ITALIC | CFM_FACE | CFM_SIZE | CFM_BACKCOLOR, CFM_UNDERLINE, CFE_ITALIC},
        {0, 11, 0, CFM_BOLD | CFM_ITALIC | CFM_FACE | CFM_SIZE | CFM_COLOR | CFM_UNDERLINE | CFM_BACKCOLOR,
         0},
        {12, 21, CFM_BOLD | CFM_ITALIC | CFM_UNDERLINE | CFM_FACE | CFM_SIZE | CFM_COLOR, 0, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.from) + ".." + std::to_string(c.to));
        const CHARFORMAT2A got = FormatOf(edit, c.from, c.to);
        EXPECT_EQ(got.dwMask & c.sameMask, c.sameMask);
        EXPECT_EQ(got.dwMask & c.differMask, 0u);
        const DWORD effectBits = CFE_BOLD | CFE_ITALIC | CFE_UNDERLINE;
        // An effect bit means something only when its mask bit is set, so bits of mixed members
        // are dropped first. For 0..5 the underline begins at 3 and is mixed; its bit goes, and
        // CFE_BOLD alone remains.
        EXPECT_EQ(got.dwEffects & effectBits & got.dwMask, c.effects);
    }
    const CHARFORMAT2A red = FormatOf(edit, 1, 2);
    EXPECT_EQ(red.crTextColor, RGB(200, 0, 0));
    // Giving a colour without CFE_AUTOCOLOR in the effects ends the automatic colour. The weight
    // follows the bold effect although no weight was set.
    EXPECT_FALSE(red.dwEffects & CFE_AUTOCOLOR);
    EXPECT_EQ(red.wWeight, FW_BOLD);
    const CHARFORMAT2A courier = FormatOf(edit, 9, 10);
    EXPECT_STREQ(courier.szFaceName, "Courier New");
    EXPECT_EQ(courier.yHeight, 280);
    EXPECT_EQ(courier.crBackColor, RGB(0, 200, 0));
    EXPECT_FALSE(courier.dwEffects & CFE_AUTOBACKCOLOR);

    // The first version of the record has no background member and does not report one.
    CHARFORMATA small{};
    small.cbSize = sizeof small;
    Select(edit, 6, 8);
    SendMessageA(edit, EM_GETCHARFORMAT, SCF_SELECTION, reinterpret_cast<LPARAM>(&small));
    EXPECT_EQ(small.dwMask & CFM_BACKCOLOR, 0u);
    EXPECT_EQ(small.dwMask & CFM_FACE, static_cast<DWORD>(CFM_FACE));
    EXPECT_STREQ(small.szFaceName, "Courier New");
    // A record of another size is refused and left as it was.
    CHARFORMAT2A wrong = Format2(CFM_BOLD, CFE_BOLD);
    // 20 bytes is the size of neither version of the record.
    wrong.cbSize = 20;
    EXPECT_EQ(SendMessageA(edit, EM_SETCHARFORMAT, SCF_SELECTION, reinterpret_cast<LPARAM>(&wrong)), 0);
    EXPECT_EQ(SendMessageA(edit, EM_GETCHARFORMAT, SCF_SELECTION, reinterpret_cast<LPARAM>(&wrong)), 0);
    EXPECT_EQ(wrong.dwMask, static_cast<DWORD>(CFM_BOLD));
    EXPECT_EQ(SendMessageA(edit, EM_SETCHARFORMAT, SCF_SELECTION, 0), 0);

    // Typing after a run takes its format; a format set on an empty selection is the one typed next.
    Select(edit, 5, 5);
    Type("X");
    EXPECT_EQ(Text(edit), "HelloX brave new world");
    EXPECT_TRUE(FormatOf(edit, 5, 6).dwEffects & CFE_BOLD);
    // The typed "X" made the text 22 characters long, so this is its end. The empty selection
    // changes no character there: "Z" at 22 takes the format, while the "d" at 21 stays without
    // strikeout.
    Select(edit, 22, 22);
    CHARFORMAT2A strike = Format2(CFM_STRIKEOUT | CFM_BOLD, CFE_STRIKEOUT);
    SendMessageA(edit, EM_SETCHARFORMAT, SCF_SELECTION, reinterpret_cast<LPARAM>(&strike));
    Type("Z");
    const CHARFORMAT2A z = FormatOf(edit, 22, 23);
    EXPECT_TRUE(z.dwEffects & CFE_STRIKEOUT);
    EXPECT_FALSE(z.dwEffects & CFE_BOLD);
    EXPECT_FALSE(FormatOf(edit, 21, 22).dwEffects & CFE_STRIKEOUT);

    // SCF_ALL changes every character; the runs' other members stay.
    CHARFORMAT2A all = Format2(CFM_SIZE);
    all.yHeight = 240;
    SendMessageA(edit, EM_SETCHARFORMAT, SCF_ALL, reinterpret_cast<LPARAM>(&all));
    const CHARFORMAT2A whole = FormatOf(edit, 0, 23);
    EXPECT_TRUE(whole.dwMask & CFM_SIZE);
    EXPECT_EQ(whole.yHeight, 240);
    EXPECT_TRUE(FormatOf(edit, 0, 2).dwEffects & CFE_BOLD);

    // What it looks like: the red bold run is drawn red, the green background is there.
    SetFocus(m_top);
    const raster::OwnedSurface shot = Shot();
    EXPECT_GT(CountColour(shot, RECT{10, 10, 60, 40}, 0xC80000), 5);
    EXPECT_GT(CountColour(shot, RECT{40, 10, 200, 40}, 0x00C800), 20);
    Keep(edit, "richedit-formats.png");
}

TEST_F(RichEdit, TheFontAndTheDefaultFormatReachTheTextTheyShould)
{
    HWND edit = MakeRich(ES_MULTILINE, "one two three");
    LOGFONTA lf{};
    // A negative height asks for the height of the characters, not of the whole line cell, and so
    // converts straight to the format's yHeight: 300 twips here.
    lf.lfHeight = -20;
    lf.lfWeight = FW_BOLD;
    std::strcpy(lf.lfFaceName, "Courier New");
    HFONT font = CreateFontIndirectA(&lf);
    SendMessageA(edit, WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
    EXPECT_EQ(reinterpret_cast<HFONT>(SendMessageA(edit, WM_GETFONT, 0, 0)), font);
    const CHARFORMAT2A all = FormatOf(edit, 0, 13);
    EXPECT_TRUE(all.dwMask & CFM_FACE);
    EXPECT_STREQ(all.szFaceName, "Courier New");
    EXPECT_TRUE(all.dwEffects & CFE_BOLD);
    EXPECT_EQ(all.yHeight, 20 * 1440 / 96); // 20 pixels at 96 dots an inch, in twips

    // SCF_WORD with an empty selection takes the word around the caret.
    Select(edit, 5, 5);
    CHARFORMAT2A italic = Format2(CFM_ITALIC, CFE_ITALIC);
    SendMessageA(edit, EM_SETCHARFORMAT, SCF_SELECTION | SCF_WORD, reinterpret_cast<LPARAM>(&italic));
    EXPECT_TRUE(FormatOf(edit, 4, 7).dwEffects & CFE_ITALIC);
    EXPECT_FALSE(FormatOf(edit, 3, 4).dwEffects & CFE_ITALIC);
    EXPECT_FALSE(FormatOf(edit, 7, 8).dwEffects & CFE_ITALIC);

    // The default format is what new text of an empty control takes; the text there keeps its own.
    CHARFORMAT2A under = Format2(CFM_UNDERLINE, CFE_UNDERLINE);
    SendMessageA(edit, EM_SETCHARFORMAT, SCF_DEFAULT, reinterpret_cast<LPARAM>(&under));
    EXPECT_FALSE(FormatOf(edit, 0, 3).dwEffects & CFE_UNDERLINE);
    CHARFORMAT2A def = Format2(0);
    SendMessageA(edit, EM_GETCHARFORMAT, SCF_DEFAULT, reinterpret_cast<LPARAM>(&def));
    EXPECT_TRUE(def.dwEffects & CFE_UNDERLINE);
    SetWindowTextA(edit, "new");
    EXPECT_TRUE(FormatOf(edit, 0, 3).dwEffects & CFE_UNDERLINE);
    // The control goes before the font, since WM_SETFONT does not hand over ownership and the font
    // must outlive its user. Popping the handle keeps a dead window out of m_windows.
    DestroyWindow(edit);
    m_windows.pop_back();
    DeleteObject(font);
}

TEST_F(RichEdit, LinksFoundInTheTextSendENLinkForClicksAndTheParentMayTakeThem)
{
    HWND edit = MakeRich(ES_MULTILINE, "");
    SendMessageA(edit, EM_AUTOURLDETECT, TRUE, 0);
    EXPECT_EQ(SendMessageA(edit, EM_GETAUTOURLDETECT, 0, 0), TRUE);
    SetWindowTextA(edit, "see http://example.org/x. now");
    const LONG linkFrom = 4;
    // The address has 20 characters, so the link covers 4..24 and the full stop stands at 24.
    const LONG linkTo = 4 + static_cast<LONG>(std::strlen("http://example.org/x"));
    const CHARFORMAT2A link = FormatOf(edit, linkFrom, linkTo);
    EXPECT_TRUE(link.dwMask & CFM_LINK);
    EXPECT_TRUE(link.dwEffects & CFE_LINK);
    EXPECT_FALSE(FormatOf(edit, linkTo, linkTo + 1).dwEffects & CFE_LINK); // the full stop is not part of it
    Select(edit, 0, 0);

    // Without ENM_LINK nothing is said.
    const POINT on = Over(edit, linkFrom + 3);
    Notes().clear();
    ClickAt(on);
    for (const Note& n : Notes())
        EXPECT_NE(n.code, static_cast<UINT>(EN_LINK));

    // ENM_LINK is the whole mask, so the loop below may demand that each note is an EN_LINK.
    SendMessageA(edit, EM_SETEVENTMASK, 0, ENM_LINK);
    Select(edit, 0, 0);
    Notes().clear();
    Move(on.x, on.y);
    Pump();
    ClickAt(on);
    std::vector<UINT> clicks;
    for (const Note& n : Notes())
    {
        ASSERT_EQ(n.code, static_cast<UINT>(EN_LINK));
        EXPECT_EQ(n.range.cpMin, linkFrom);
        EXPECT_EQ(n.range.cpMax, linkTo);
        // The link reports other mouse messages too, such as the pointer moving over it, so only
        // the button messages are compared.
        if (n.linkMsg == WM_LBUTTONDOWN || n.linkMsg == WM_LBUTTONUP)
            clicks.push_back(n.linkMsg);
    }
    EXPECT_EQ(clicks, (std::vector<UINT>{WM_LBUTTONDOWN, WM_LBUTTONUP}));
    // The control handled the press itself: the caret went there.
    EXPECT_EQ(Sel(edit).cpMin, linkFrom + 3);

    // A parent that takes the press keeps the control from moving the caret.
    LinkAnswer() = [](UINT msg) { return msg == WM_LBUTTONDOWN ? 1 : 0; };
    // Back at 0 so that a caret moved by the click would show: the same click put it at 7 above.
    // The check that notes exist proves the parent was asked, not that the click missed.
    Select(edit, 0, 0);
    Notes().clear();
    ClickAt(on);
    EXPECT_EQ(Sel(edit).cpMin, 0);
    EXPECT_FALSE(Notes().empty());

    // Text away from the link says nothing.
    Notes().clear();
    const POINT off = Over(edit, 1);
    ClickAt(off);
    for (const Note& n : Notes())
        EXPECT_NE(n.code, static_cast<UINT>(EN_LINK));

    // A link set by format works the same; links drop when detection is turned off.
    SendMessageA(edit, EM_AUTOURLDETECT, FALSE, 0);
    EXPECT_FALSE(FormatOf(edit, linkFrom, linkTo).dwEffects & CFE_LINK);
    CHARFORMAT2A set = Format2(CFM_LINK, CFE_LINK);
    Select(edit, 0, 3);
    SendMessageA(edit, EM_SETCHARFORMAT, SCF_SELECTION, reinterpret_cast<LPARAM>(&set));
    Select(edit, 10, 10);
    LinkAnswer() = nullptr;
    Notes().clear();
    const POINT word = Over(edit, 1);
    ClickAt(word);
    // Without this flag the loop would pass on an empty list. The event mask set earlier still
    // applies, so the click on "see" should report 0..3.
    bool sawLink = false;
    for (const Note& n : Notes())
        if (n.code == EN_LINK)
        {
            sawLink = true;
            EXPECT_EQ(n.range.cpMin, 0);
            EXPECT_EQ(n.range.cpMax, 3);
        }
    EXPECT_TRUE(sawLink);
    SendMessageA(edit, EM_AUTOURLDETECT, TRUE, 0);
    SetFocus(m_top);
    Keep(edit, "richedit-link.png");
}

TEST_F(RichEdit, ReadOnlyRefusesTypingPastingAndCuttingButCopies)
{
    HWND edit = MakeRich(ES_MULTILINE | ES_READONLY, "fixed text");
    Select(edit, 0, 5);
    Type("ab");
    Tap(VK_BACK);
    Tap(VK_DELETE);
    Chord(VK_CONTROL, 'X');
    EXPECT_EQ(Text(edit), "fixed text");
    // The refused edits left "fixed" selected, so this is what reaches the clipboard. The paste
    // after read-only is lifted depends on it: "fixed text" becomes "fixed textfixed".
    Chord(VK_CONTROL, 'C');
    SendMessageA(edit, WM_COPY, 0, 0);
    Select(edit, 10, 10);
    SendMessageA(edit, WM_PASTE, 0, 0);
    SendMessageA(edit, WM_CUT, 0, 0);
    EXPECT_EQ(Text(edit), "fixed text");
    EXPECT_EQ(SendMessageA(edit, EM_CANPASTE, 0, 0), FALSE);

    SendMessageA(edit, EM_SETREADONLY, FALSE, 0);
    Select(edit, 10, 10);
    SendMessageA(edit, WM_PASTE, 0, 0);
    EXPECT_EQ(Text(edit), "fixed textfixed");
    Type("!");
    EXPECT_EQ(Text(edit), "fixed textfixed!");
    // Undo takes back the typed "!" alone; the paste before it is a step of its own.
    EXPECT_EQ(SendMessageA(edit, EM_UNDO, 0, 0), TRUE);
    EXPECT_EQ(Text(edit), "fixed textfixed");
}

TEST_F(RichEdit, TheEventMaskChoosesTheNotificationsAndTheirOrder)
{
    struct Case
    {
        DWORD mask;
        std::vector<UINT> codes; // after typing one character
    };
    const Case cases[] = {
        {ENM_NONE, {}},
        {ENM_CHANGE, {EN_CHANGE}},
        {ENM_UPDATE | ENM_CHANGE, {EN_UPDATE, EN_CHANGE}},
        {ENM_SELCHANGE, {EN_SELCHANGE}},
        {ENM_UPDATE | ENM_CHANGE | ENM_SELCHANGE | ENM_REQUESTRESIZE,
         {EN_UPDATE, EN_CHANGE, EN_REQUESTRESIZE, EN_SELCHANGE}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mask);
        HWND edit = MakeRich(ES_MULTILINE, "ab");
        // The message returns the mask it replaces. Each case makes a new control, so that is
        // ENM_NONE.
        EXPECT_EQ(SendMessageA(edit, EM_SETEVENTMASK, 0, c.mask), ENM_NONE);
        EXPECT_EQ(static_cast<DWORD>(SendMessageA(edit, EM_GETEVENTMASK, 0, 0)), c.mask);
        // Placing the caret may itself send EN_SELCHANGE, so it is done before the notes are
        // emptied.
        Select(edit, 2, 2);
        Notes().clear();
        Type("c");
        EXPECT_EQ(Codes(), c.codes);
        DestroyWindow(edit);
        m_windows.pop_back();
    }

    // The size asked for grows with the lines typed.
    HWND edit = MakeRich(ES_MULTILINE, "one");
    SendMessageA(edit, EM_SETEVENTMASK, 0, ENM_REQUESTRESIZE);
    // Asks for the notification without an edit, which gives the height of one line to compare
    // with.
    SendMessageA(edit, EM_REQUESTRESIZE, 0, 0);
    ASSERT_EQ(Notes().size(), 1u);
    const LONG oneLine = Notes()[0].rect.bottom - Notes()[0].rect.top;
    Select(edit, 3, 3);
    Notes().clear();
    Tap(VK_RETURN, "\r");
    ASSERT_EQ(Codes(), std::vector<UINT>{EN_REQUESTRESIZE});
    const LONG twoLines = Notes()[0].rect.bottom - Notes()[0].rect.top;
    EXPECT_GT(twoLines, oneLine);
    EXPECT_GT(oneLine, 8);
}

TEST_F(RichEdit, ALineWiderThanTheControlAsksForItsWidthAndScrollsSideways)
{
    HWND edit = MakeRich(ES_MULTILINE | ES_AUTOHSCROLL | WS_HSCROLL, "short", 10, 10, 120, 60);
    RECT client{};
    GetClientRect(edit, &client);
    SendMessageA(edit, EM_SETEVENTMASK, 0, ENM_REQUESTRESIZE);
    SendMessageA(edit, EM_REQUESTRESIZE, 0, 0);
    ASSERT_EQ(Notes().size(), 1u);
    EXPECT_LT(Notes()[0].rect.right - Notes()[0].rect.left, client.right);
    SCROLLINFO si{};
    si.cbSize = sizeof si;
    si.fMask = SIF_ALL;
    ASSERT_TRUE(GetScrollInfo(edit, SB_HORZ, &si));
    EXPECT_LE(si.nMax, static_cast<int>(si.nPage));
    Select(edit, 5, 5);
    Notes().clear();
    Type(" and a good deal more that does not fit");
    ASSERT_FALSE(Notes().empty());
    // Each typed character may send its own request; the last one describes the finished line.
    EXPECT_GT(Notes().back().rect.right - Notes().back().rect.left, client.right); // no wrapping: wider
    EXPECT_EQ(SendMessageA(edit, EM_GETLINECOUNT, 0, 0), 1);
    ASSERT_TRUE(GetScrollInfo(edit, SB_HORZ, &si));
    EXPECT_GT(si.nMax, static_cast<int>(si.nPage));
    EXPECT_GT(si.nPos, 0); // the caret at the end is in view
    SendMessageA(edit, WM_HSCROLL, SB_TOP, 0);
    ASSERT_TRUE(GetScrollInfo(edit, SB_HORZ, &si));
    EXPECT_EQ(si.nPos, 0);
}

TEST_F(RichEdit, LongLinesWrapAtSpacesAndTheCaretFollowsTheVisualLines)
{
    HWND edit = MakeRich(ES_MULTILINE, "alpha beta gamma delta epsilon zeta eta theta", 10, 10, 90, 120);
    const LRESULT lines = SendMessageA(edit, EM_GETLINECOUNT, 0, 0);
    EXPECT_GE(lines, 3);
    char buffer[64];
    for (int i = 1; i < lines; ++i)
    {
        const LRESULT start = SendMessageA(edit, EM_LINEINDEX, i, 0);
        ASSERT_GT(start, 0);
        TEXTRANGEA range{{static_cast<LONG>(start - 1), static_cast<LONG>(start)}, buffer};
        SendMessageA(edit, EM_GETTEXTRANGE, 0, reinterpret_cast<LPARAM>(&range));
        EXPECT_STREQ(buffer, " "); // every line starts with a word, after a space
    }
    // A word longer than the line breaks inside it.
    SetWindowTextA(edit, "abcdefghijklmnopqrstuvwxyzabcdefghijklmnopqrstuvwxyz");
    EXPECT_GE(SendMessageA(edit, EM_GETLINECOUNT, 0, 0), 2);
    // Paragraphs: CR LF in, one mark each; the text comes back with CR LF.
    SetWindowTextA(edit, "a\r\nb\nc");
    EXPECT_EQ(SendMessageA(edit, EM_GETLINECOUNT, 0, 0), 3);
    EXPECT_EQ(Text(edit), "a\r\nb\r\nc");
    EXPECT_EQ(SendMessageA(edit, WM_GETTEXTLENGTH, 0, 0), 7);
    Select(edit, 0, 0);
    Tap(VK_DOWN);
    EXPECT_EQ(Sel(edit).cpMin, 2);
    // Inside the control the text is a, mark, b, mark, c at 0 to 4. End stops before the mark at
    // 3, in column 1; Down keeps that column, which on the last line is 5, after the "c".
    Tap(VK_END);
    Tap(VK_DOWN);
    EXPECT_EQ(Sel(edit).cpMin, 5);
    // A bounded read never writes past the buffer nor splits the line break's first byte off.
    char small[4];
    std::memset(small, 'X', sizeof small);
    // The size of 3 includes the terminator: "a" and CR are copied, 2 is returned, the third byte
    // is the terminator and the fourth keeps its X. The comparison gives its length because of the
    // zero inside.
    EXPECT_EQ(SendMessageA(edit, WM_GETTEXT, 3, reinterpret_cast<LPARAM>(small)), 2);
    EXPECT_EQ(std::string(small, 4), std::string("a\r\0X", 4));
}

namespace
{
// What ReadPiece reads from: the offset moves on with each call, and piece limits the bytes of one
// call so that the control has to ask repeatedly. Calls are counted only when failAfter is set.
struct Source
{
    std::string data;
    size_t at = 0;
    LONG piece = 3;
    DWORD failAfter = 0; // calls before an error; 0: never
    DWORD calls = 0;
};

// Follows the stream callback's contract: 0 means success, a count of 0 bytes means the end, and
// any other result stops the stream and arrives in dwError. With failAfter 2 the first two calls
// deliver and the third returns 7.
DWORD CALLBACK ReadPiece(DWORD_PTR cookie, LPBYTE buffer, LONG cb, LONG* got)
{
    Source* s = reinterpret_cast<Source*>(cookie);
    if (s->failAfter && ++s->calls > s->failAfter)
        return 7;
    // The smallest of the room in the buffer, the piece size and what is left. Once the data is
    // used up this is 0, which ends the stream.
    const LONG n = std::min<LONG>({cb, s->piece, static_cast<LONG>(s->data.size() - s->at)});
    std::memcpy(buffer, s->data.data() + s->at, n);
    s->at += n;
    *got = n;
    return 0;
}

DWORD CALLBACK WritePiece(DWORD_PTR cookie, LPBYTE buffer, LONG cb, LONG* took)
{
    // The buffer is not a terminated string, so the count decides how much is appended.
    reinterpret_cast<std::string*>(cookie)->append(reinterpret_cast<const char*>(buffer), cb);
    *took = cb;
    return 0;
}
} // namespace

TEST_F(RichEdit, StreamsReadAndWritePlainTextInPiecesAndStopOnAnError)
{
    HWND edit = MakeRich(ES_MULTILINE, "old");
    Source src{"first line\r\nsecond"};
    EDITSTREAM es{reinterpret_cast<DWORD_PTR>(&src), 0, ReadPiece};
    // 18 bytes come in but 17 characters are counted, since CR LF becomes one mark. Without
    // SFF_SELECTION the old text is replaced whole.
    EXPECT_EQ(SendMessageA(edit, EM_STREAMIN, SF_TEXT, reinterpret_cast<LPARAM>(&es)), 17);
    EXPECT_EQ(es.dwError, 0u);
    EXPECT_EQ(Text(edit), "first line\r\nsecond");

    std::string out;
    EDITSTREAM os{reinterpret_cast<DWORD_PTR>(&out), 0, WritePiece};
    // Seven characters: "line" at 6..10, the mark at 10 and "se". They are written as eight bytes
    // because the mark goes out as CR LF.
    Select(edit, 6, 13);
    EXPECT_EQ(SendMessageA(edit, EM_STREAMOUT, SF_TEXT | SFF_SELECTION, reinterpret_cast<LPARAM>(&os)), 7);
    EXPECT_EQ(out, "line\r\nse");

    // Into the selection; an error from the callback ends the stream with what came before it.
    Source bad{"ABCDEFGHIJ", 0, 3, 2};
    EDITSTREAM bs{reinterpret_cast<DWORD_PTR>(&bad), 0, ReadPiece};
    Select(edit, 0, 5);
    EXPECT_EQ(SendMessageA(edit, EM_STREAMIN, SF_TEXT | SFF_SELECTION, reinterpret_cast<LPARAM>(&bs)), 6);
    EXPECT_EQ(bs.dwError, 7u);
    EXPECT_EQ(Text(edit), "ABCDEF line\r\nsecond");

    // Formats other than plain text are not read: nothing changes.
    Source rtf{"{\\rtf1 x}"};
    EDITSTREAM rs{reinterpret_cast<DWORD_PTR>(&rtf), 0, ReadPiece};
    EXPECT_EQ(SendMessageA(edit, EM_STREAMIN, SF_RTF, reinterpret_cast<LPARAM>(&rs)), 0);
    EXPECT_NE(rs.dwError, 0u);
    EXPECT_EQ(Text(edit), "ABCDEF line\r\nsecond");
    EXPECT_EQ(SendMessageA(edit, EM_STREAMIN, SF_TEXT, 0), 0);
}

TEST_F(RichEdit, BackgroundColourAndScrollingAnnouncedAsUpdates)
{
    HWND edit = MakeRich(ES_MULTILINE | WS_VSCROLL, "1\r\n2\r\n3\r\n4\r\n5\r\n6\r\n7\r\n8\r\n9\r\n10", 10, 10,
                         200, 50);
    // The message returns the colour it replaces: the system's window colour at first, then the
    // one set here.
    EXPECT_EQ(static_cast<COLORREF>(SendMessageA(edit, EM_SETBKGNDCOLOR, 0, RGB(255, 255, 200))),
              GetSysColor(COLOR_WINDOW));
    EXPECT_EQ(static_cast<COLORREF>(SendMessageA(edit, EM_SETBKGNDCOLOR, 0, RGB(255, 240, 200))),
              RGB(255, 255, 200));
    SetFocus(m_top);
    raster::OwnedSurface shot = Shot();
    // The control covers 10..210 by 10..60. The rectangle skips its edge and stops at 180, short
    // of the scroll bar; most of its 7728 pixels may be something else and the check still holds.
    EXPECT_GT(CountColour(shot, RECT{12, 12, 180, 58}, 0xFFF0C8), 1000);
    Keep(edit, "richedit-background.png");

    SCROLLINFO si{};
    si.cbSize = sizeof si;
    si.fMask = SIF_ALL;
    ASSERT_TRUE(GetScrollInfo(edit, SB_VERT, &si));
    EXPECT_GT(si.nMax, static_cast<int>(si.nPage));
    EXPECT_EQ(si.nPos, 0);
    SendMessageA(edit, EM_SETEVENTMASK, 0, ENM_UPDATE | ENM_SCROLL);
    Notes().clear();
    SendMessageA(edit, WM_VSCROLL, SB_LINEDOWN, 0);
    EXPECT_EQ(Codes(), (std::vector<UINT>{EN_VSCROLL, EN_UPDATE}));
    ASSERT_TRUE(GetScrollInfo(edit, SB_VERT, &si));
    EXPECT_GT(si.nPos, 0);
    SendMessageA(edit, WM_VSCROLL, SB_BOTTOM, 0);
    ASSERT_TRUE(GetScrollInfo(edit, SB_VERT, &si));
    // The last page is in view when position plus page reaches nMax + 1, because nMax is itself
    // part of the range.
    EXPECT_EQ(si.nPos + static_cast<int>(si.nPage), si.nMax + 1);
    // Scrolling past the end does nothing and says nothing.
    Notes().clear();
    SendMessageA(edit, WM_VSCROLL, SB_LINEDOWN, 0);
    EXPECT_TRUE(Notes().empty());
}

TEST_F(RichEdit, AControlDestroyedByItsParentInANotificationIsNotTouchedAgain)
{
    HWND edit = MakeRich(ES_MULTILINE, "text");
    SendMessageA(edit, EM_SETEVENTMASK, 0, ENM_CHANGE | ENM_SELCHANGE | ENM_UPDATE);
    // Static because only a lambda without captures converts to a window procedure, and a static
    // can be used without being captured.
    static HWND victim;
    victim = edit;
    LinkAnswer() = nullptr;
    // EN_UPDATE comes first as WM_COMMAND: the parent destroys the control there.
    SetWindowLongPtrA(m_top, GWLP_WNDPROC,
                      reinterpret_cast<LONG_PTR>(+[](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT
                                                 {
                                                     if (m == WM_COMMAND && HIWORD(w) == EN_UPDATE && victim)
                                                     {
                                                         HWND v = victim;
                                                         // Cleared before the window is destroyed, so a
                                                         // notification sent meanwhile cannot start a second
                                                         // destruction.
                                                         victim = nullptr;
                                                         DestroyWindow(v);
                                                         return 0;
                                                     }
                                                     return ParentProc(h, m, w, l);
                                                 }));
    // The "x" makes the control send EN_UPDATE from inside its own handling of the key. It is
    // destroyed during that call, and the mask still asks for EN_CHANGE and EN_SELCHANGE, which
    // would tempt it to go on using its state.
    Select(edit, 4, 4);
    Type("x");
    EXPECT_FALSE(IsWindow(edit));
    // The control is already gone, so its handle leaves the list; the parent then gets its usual
    // procedure back before teardown.
    m_windows.pop_back();
    SetWindowLongPtrA(m_top, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(ParentProc));
}
