// Message boxes: the replaceable handler and its default without a display, and the real box on
// the headless display answered through scripted answers.
#include "Png.h"
#include "TestEnv.h"
#include "WindowTestSupport.h"
#include "windows.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>

// Checks which answer a message box gives for each set of buttons, first through the replaceable
// handler without a display, then with real boxes on the headless display. The fixture's Script
// installs a hook that is called with the open box, records its handle, rectangles and buttons in
// m_seen, and posts prepared keys or commands to it. The hook then returns no answer, so the box's
// own message handling has to turn those messages into the result. Tests set the script before
// they open a box, because the call returns only once the box has been answered. A script stays in
// place until it is replaced or TearDown removes it.
TEST(MessageBox, DefaultHandlerWritesToStderrAndAnswersTheDefaultButton)
{
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(MessageBoxA(nullptr, "Disk full", "Brovista", MB_OK | MB_ICONERROR), IDOK);
    EXPECT_EQ(MessageBoxA(nullptr, "Save?", nullptr, MB_YESNO | MB_DEFBUTTON2), IDNO);
    EXPECT_EQ(MessageBoxA(nullptr, nullptr, "Ask", MB_YESNOCANCEL), IDYES);
    // Each box writes one line, caption, colon, text. A null caption becomes "Error", and a null
    // text leaves nothing after the colon.
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "Brovista: Disk full\nError: Save?\nAsk: \n");
}

TEST(MessageBox, HandlerSeesTheResolvedCaptionAndIsRestored)
{
    std::string seen;
    // The lambda holds a reference to the local string, so it has to be replaced before the test
    // ends. The call returns the handler it displaced, which is what makes putting it back
    // possible.
    auto previous = win32::SetMessageBoxHandler(
        [&seen](HWND, const char* text, const char* caption, UINT type)
        {
            seen = std::string(caption) + "|" + text + "|" + std::to_string(type);
            return IDRETRY;
        });
    EXPECT_EQ(MessageBoxA(nullptr, nullptr, nullptr, MB_RETRYCANCEL | MB_ICONWARNING), IDRETRY);
    // The null text arrives as an empty string, hence nothing between the two bars, and the type
    // arrives whole, with the icon bits still in it.
    EXPECT_EQ(seen, "Error||" + std::to_string(MB_RETRYCANCEL | MB_ICONWARNING));
    auto mine = win32::SetMessageBoxHandler(previous);
    EXPECT_TRUE(static_cast<bool>(mine));
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(MessageBoxA(nullptr, "t", "c", MB_OKCANCEL | MB_DEFBUTTON2), IDCANCEL);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "c: t\n");
}

namespace
{
using namespace wndtest;

// What the hook saw while the box was open. It is copied out because the window is gone by the
// time MessageBoxA returns.
struct Seen
{
    HWND box = nullptr;
    RECT window{};
    RECT client{};
    int hookCalls = 0;
    std::vector<HWND> buttons;
    raster::OwnedSurface pixels;
};

// Puts a scripted answer in place for the test and takes it away after.
class MessageBoxes : public WindowFixture
{
  protected:
    void TearDown() override
    {
        // The hook captures the fixture's this pointer, so it must be removed before the fixture
        // is destroyed.
        win32::SetScriptedAnswers(nullptr);
        WindowFixture::TearDown();
    }
    // Answers every box by posting these messages to it, and notes what the box looked like.
    void Script(std::vector<MSG> posts, bool keepPixels = false)
    {
        // The messages are captured by value, so one script serves each box opened until the next
        // call.
        win32::SetScriptedAnswers(
            [this, posts, keepPixels](HWND h, win32::ModalKind kind) -> std::optional<INT_PTR>
            {
                EXPECT_EQ(kind, win32::ModalKind::MessageBox);
                ++m_seen.hookCalls;
                m_seen.box = h;
                GetWindowRect(h, &m_seen.window);
                GetClientRect(h, &m_seen.client);
                // The same script may run for several boxes, and the list must hold only the
                // buttons of the latest.
                m_seen.buttons.clear();
                for (HWND c = GetWindow(h, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT))
                    m_seen.buttons.push_back(c);
                if (keepPixels)
                {
                    // Forces the pending paint now, so that the pixels read next show the drawn
                    // box.
                    UpdateWindow(h);
                    m_seen.pixels = win32::ReadWindowPixels(h);
                }
                // The script is written before the box exists, so a null window in a message
                // stands for the box itself.
                for (const MSG& m : posts)
                    PostMessageA(m.hwnd ? m.hwnd : h, m.message, m.wParam, m.lParam);
                // No value means the box carries on and handles the posted messages itself; a
                // value would end it at once.
                return std::nullopt;
            });
    }
    static MSG Key(UINT vk) { return MSG{nullptr, WM_KEYDOWN, vk, 0, 0, {}}; }
    static MSG Click(int id)
    {
        // The command id goes in the low word and the notification in the high word. BN_CLICKED is
        // 0, so Click(IDNO) has a wParam of just 7.
        return MSG{nullptr, WM_COMMAND, WPARAM(DWORD(MAKELONG(id, BN_CLICKED))), 0, 0, {}};
    }
    static bool HaveButtons()
    {
        // Tries to create a button to find out whether the class is registered. The probe is never
        // shown and is destroyed straight away.
        HWND b =
            CreateWindowExA(0, "Button", "x", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
        if (!b)
            return false;
        DestroyWindow(b);
        return true;
    }
    Seen m_seen;
};

struct SetCase
{
    UINT type;
    std::vector<int> answers; // the buttons, left to right
    int escape;               // what Escape answers, 0 when it answers nothing
};

// The order of the answers matters: the default button number is used as an index into them.
// Escape answers Cancel where there is one and OK where that is the only button.
const SetCase kSets[] = {
    {MB_OK, {IDOK}, IDOK},
    {MB_OKCANCEL, {IDOK, IDCANCEL}, IDCANCEL},
    {MB_ABORTRETRYIGNORE, {IDABORT, IDRETRY, IDIGNORE}, 0},
    {MB_YESNOCANCEL, {IDYES, IDNO, IDCANCEL}, IDCANCEL},
    {MB_YESNO, {IDYES, IDNO}, 0},
    {MB_RETRYCANCEL, {IDRETRY, IDCANCEL}, IDCANCEL},
    {MB_CANCELTRYCONTINUE, {IDCANCEL, IDTRYAGAIN, IDCONTINUE}, IDCANCEL},
};
} // namespace

TEST_F(MessageBoxes, EveryButtonOfEverySetAnswersAndOthersDoNot)
{
    for (const SetCase& set : kSets)
        for (int answer : set.answers)
        {
            SCOPED_TRACE("type " + std::to_string(set.type) + " answer " + std::to_string(answer));
            // A command of a button the box does not have changes nothing; the box's own one ends it.
            int foreign = IDOK;
            // The last id that is not in the set wins. For MB_OK that is IDABORT, and for
            // MB_ABORTRETRYIGNORE it is IDYES, so the initial IDOK never survives as a button of
            // the box.
            for (int id : {IDOK, IDYES, IDABORT})
                if (std::find(set.answers.begin(), set.answers.end(), id) == set.answers.end())
                    foreign = id;
            // The real answer comes last. If the foreign command or Help ended the box, the result
            // would differ from it.
            Script({Click(foreign), Click(IDHELP), Click(answer)});
            EXPECT_EQ(MessageBoxA(nullptr, "Text", "Caption", set.type | MB_ICONQUESTION), answer);
            EXPECT_EQ(m_seen.hookCalls, 1);
            EXPECT_FALSE(IsWindow(m_seen.box));
            // Clears the count, so that each box must call the hook exactly once.
            m_seen = Seen{};
        }
}

TEST_F(MessageBoxes, EnterAnswersTheDefaultButtonAndEscapeOnlyWhereItMayCancel)
{
    for (const SetCase& set : kSets)
        for (UINT def = 0; def < 4; ++def)
        {
            SCOPED_TRACE("type " + std::to_string(set.type) + " default " + std::to_string(def));
            // The default button number sits in bits 8 and up, so 1 gives 0x100, which is
            // MB_DEFBUTTON2.
            const UINT type = set.type | (def << 8);
            // A default beyond the last button falls back to the first. With MB_YESNO, 1 gives
            // IDNO while 2 and 3 give IDYES.
            const int expected = def < set.answers.size() ? set.answers[def] : set.answers[0];
            EXPECT_EQ(win32::DefaultMessageBoxButton(type), expected);
            Script({Key(VK_RETURN)});
            EXPECT_EQ(MessageBoxA(nullptr, "Text", "Caption", type), expected);
            // Escape first: where the box cannot be cancelled it stays, and Enter answers.
            Script({Key(VK_ESCAPE), Key(VK_RETURN)});
            EXPECT_EQ(MessageBoxA(nullptr, "Text", "Caption", type), set.escape ? set.escape : expected);
        }
}

TEST_F(MessageBoxes, HelpSendsWmHelpToTheOwnerAndTheBoxStays)
{
    HWND owner = Make(100, 100, 300, 200);
    Script({Click(IDHELP), Click(IDNO)});
    EXPECT_EQ(MessageBoxA(owner, "Text", "Caption", MB_YESNO | MB_HELP), IDNO);
    const std::vector<Record> helps = Of(owner, {WM_HELP});
    // Help comes before No in the script, so one WM_HELP together with the answer IDNO shows that
    // the box stayed open after it.
    EXPECT_EQ(helps.size(), 1u);
    EXPECT_TRUE(IsWindowEnabled(owner)); // given back after the box

    // MessageBoxIndirect calls its callback instead, with the context id.
    static DWORD_PTR s_context = 0;
    MSGBOXPARAMSA p{};
    p.cbSize = sizeof p;
    p.hwndOwner = owner;
    p.lpszText = "Indirect";
    p.lpszCaption = "Caption";
    p.dwStyle = MB_OKCANCEL | MB_HELP | MB_DEFBUTTON2;
    p.dwContextHelpId = 4711;
    // The callback is a plain function pointer, so the lambda cannot capture and passes the id out
    // through a static.
    p.lpfnMsgBoxCallback = [](LPHELPINFO info) { s_context = info->dwContextId; };
    Script({Click(IDHELP), Key(VK_RETURN)});
    EXPECT_EQ(MessageBoxIndirectA(&p), IDCANCEL);
    EXPECT_EQ(s_context, 4711u);
    // The records were not cleared, so this is still the message from the first box; the callback
    // took the place of a second one.
    EXPECT_EQ(Of(owner, {WM_HELP}).size(), 1u);
    // A wrong structure size or a null pointer gives 0, which is no button's id.
    p.cbSize = 3;
    EXPECT_EQ(MessageBoxIndirectA(&p), 0);
    EXPECT_EQ(MessageBoxIndirectA(nullptr), 0);
}

TEST_F(MessageBoxes, TheBoxIsSizedToItsTextAndCentredOnItsOwner)
{
    HWND owner = Make(200, 150, 600, 400);
    Script({Key(VK_RETURN)});
    MessageBoxA(owner, "Short", "Caption", MB_OK);
    const RECT small = m_seen.window;
    // The owner's centre is (500, 350). The tolerance of 1 allows for halving odd sizes.
    EXPECT_NEAR((small.left + small.right) / 2, 200 + 300, 1);
    EXPECT_NEAR((small.top + small.bottom) / 2, 150 + 200, 1);

    MessageBoxA(owner, "A much longer line of text that needs a wider box to hold it", "Caption", MB_OK);
    const RECT wide = m_seen.window;
    EXPECT_GT(wide.right - wide.left, small.right - small.left + 150);
    // Both texts fit on one line, so only the width may differ.
    EXPECT_EQ(wide.bottom - wide.top, small.bottom - small.top);

    MessageBoxA(owner, "One\nTwo\nThree\nFour\nFive", "Caption", MB_OK);
    EXPECT_GT(m_seen.window.bottom - m_seen.window.top, small.bottom - small.top + 30);

    // A paragraph wider than the screen breaks into lines and stays on it.
    std::string huge;
    for (int i = 0; i < 200; ++i)
        huge += "word ";
    MessageBoxA(owner, huge.c_str(), "Caption", MB_OK);
    RECT work;
    SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0);
    EXPECT_LE(m_seen.window.right - m_seen.window.left, work.right - work.left);
    EXPECT_GE(m_seen.window.left, work.left);
    EXPECT_GT(m_seen.window.bottom - m_seen.window.top, small.bottom - small.top + 30);
}

TEST_F(MessageBoxes, ButtonsClickAndMnemonicsAnswer)
{
    if (!HaveButtons())
        GTEST_SKIP() << "no Button class in this build";
    Script({});
    win32::SetScriptedAnswers(
        [this](HWND h, win32::ModalKind) -> std::optional<INT_PTR>
        {
            m_seen.box = h;
            EXPECT_NE(GetDlgItem(h, IDYES), nullptr);
            EXPECT_NE(GetDlgItem(h, IDCANCEL), nullptr);
            EXPECT_EQ(GetFocus(), GetDlgItem(h, IDNO)); // the default button has the focus
            // The character goes to the No button, which has the focus, so the answer IDYES can
            // only come from the mnemonic of another button.
            PostMessageA(GetDlgItem(h, IDNO), WM_CHAR, 'y', 0);
            return std::nullopt;
        });
    EXPECT_EQ(MessageBoxA(nullptr, "Save?", "Caption", MB_YESNOCANCEL | MB_DEFBUTTON2), IDYES);
    win32::SetScriptedAnswers(
        [](HWND h, win32::ModalKind) -> std::optional<INT_PTR>
        {
            // The click is sent, not posted, so the answer is given while the hook is still
            // running and has to be kept until the box ends.
            SendMessageA(GetDlgItem(h, IDRETRY), BM_CLICK, 0, 0);
            return std::nullopt;
        });
    EXPECT_EQ(MessageBoxA(nullptr, "Failed", "Caption", MB_RETRYCANCEL), IDRETRY);
}

TEST_F(MessageBoxes, AHookAnswerEndsAnyModalDialogAtOnce)
{
    win32::SetScriptedAnswers([](HWND, win32::ModalKind kind) -> std::optional<INT_PTR>
                              { return kind == win32::ModalKind::MessageBox ? IDABORT : 42; });
    EXPECT_EQ(MessageBoxA(nullptr, "Text", "Caption", MB_ABORTRETRYIGNORE), IDABORT);
    // A dialog of the program's own: ended by the hook before any input.
    std::vector<DWORD> t(16, 0);
    // The DWORD vector gives the template its alignment. Its zeroed rest means no controls and an
    // empty menu, class and title.
    DLGTEMPLATE* d = reinterpret_cast<DLGTEMPLATE*>(t.data());
    d->style = WS_POPUP | WS_CAPTION;
    d->cx = 50;
    d->cy = 20;
    // The dialog procedure handles nothing and never ends the dialog, so 42 can only be the hook's
    // value.
    EXPECT_EQ(DialogBoxIndirectParamA(
                  nullptr, d, nullptr, [](HWND, UINT, WPARAM, LPARAM) -> INT_PTR { return FALSE; }, 0),
              42);
}

TEST_F(MessageBoxes, EachIconShows)
{
    // The final 0 is a box without an icon, the control for the colour count below.
    const UINT icons[] = {MB_ICONHAND, MB_ICONQUESTION, MB_ICONEXCLAMATION, MB_ICONASTERISK, 0};
    const std::string dir = testenv::MakeScratchDir("msgbox");
    for (UINT icon : icons)
    {
        Script({Key(VK_RETURN)}, true);
        MessageBoxA(nullptr, "The picture could not be saved.\nTry another folder.", "Brovista",
                    MB_YESNOCANCEL | icon);
        ASSERT_GT(m_seen.pixels.width, 0);
        // The variable is put directly before the file name, so a directory given there needs its
        // trailing separator.
        ASSERT_TRUE(display::SavePng(
            m_seen.pixels,
            (std::getenv("BROVISTA_SHOTS") ? std::string(std::getenv("BROVISTA_SHOTS")) : dir) + "box" +
                std::to_string(icon) + ".png",
            display::PngAlpha::Opaque));
        // The icon is drawn left of the text: coloured pixels there.
        int coloured = 0;
        const int face = win32::PixelOf(GetSysColor(COLOR_3DFACE)) & 0xFFFFFF;
        // Client pixels only: the caption is coloured too.
        const int border = ((m_seen.window.right - m_seen.window.left) - m_seen.client.right) / 2;
        // The frame is equally wide on the left, right and bottom, so what remains of the height
        // is the top frame with the caption. With a border of 3 and 28 rows outside the client
        // area, the client starts at row 25.
        const int top = (m_seen.window.bottom - m_seen.window.top) - m_seen.client.bottom - border;
        for (int y = top; y < m_seen.pixels.height - border; ++y)
            for (int x = border; x < border + 60 && x < m_seen.pixels.width; ++x)
            {
                const uint32_t p = PixelAt(m_seen.pixels, x, y);
                const int r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
                // Grey has equal channels, so black text and its smoothed edges do not count. A
                // pixel of (200, 30, 30) does, with 170 between red and green.
                if (p != static_cast<uint32_t>(face) && (std::abs(r - g) > 40 || std::abs(g - b) > 40))
                    ++coloured;
            }
        if (icon)
            EXPECT_GT(coloured, 50) << "icon " << icon;
        else
            EXPECT_EQ(coloured, 0);
    }
}
