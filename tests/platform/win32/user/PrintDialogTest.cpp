// The print dialog: the default printer without showing anything, the dialog driven by injected
// input (printer set-up of a layout window, page ranges and copies with their checks), the blocks
// and DC it hands back, and its error codes.
#include "dialogs/printdialog.h"
#include "Png.h"
#include "ScopedEnv.h"
#include "TestEnv.h"
#include "WindowTestSupport.h"
#include "devcaps.h"
#include "dialogs/commdlgerror.h"
#include "dialogs/pagesetupdialog.h"
#include "globalmem.h"
#include "printdc.h"
#include "windows.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <functional>
#include <string>

namespace
{
using namespace wndtest;

// Drives PrintDlgA and PageSetupDlgA with injected mouse and keyboard input and checks the
// records, blocks and DC they return. A test installs a callback with Script and then calls the
// dialog function; the callback runs inside that call, once the dialog is shown, and reads
// controls or queues input. What it saw comes back through captured locals and the fixture's
// counters and picture. Print records kept in m_pd are released by TearDown, while page-setup
// records are locals that each test frees with FreeBlocks.
DEVMODEA ReadDevMode(HGLOBAL h)
{
    DEVMODEA dm{};
    const void* p = GlobalLock(h);
    // A block that cannot be locked, or is smaller than a DEVMODEA, leaves dm all zero, so a later
    // check for a real paper size fails instead of the copy reading past the block's end.
    if (p && GlobalSize(h) >= sizeof dm)
        std::memcpy(&dm, p, sizeof dm);
    GlobalUnlock(h);
    return dm;
}

// Shared by the print and page-setup tests. The counters and m_shot are filled by the callback
// that Script installs, so they only change for dialogs shown after a Script call.
class PrintDialogs : public WindowFixture
{
  protected:
    // Both variables are set here, before SetUp and the test body run. The CUPS path names a
    // socket that does not exist, so the tests can expect the "PDF" printer whatever printers the
    // machine has.
    PrintDialogs()
        : m_cups("CUPS_SERVER", "/nonexistent/brovista/cups.sock"),
          m_docs("XDG_DOCUMENTS_DIR", testenv::MakeScratchDir("documents").c_str())
    {
    }
    void TearDown() override
    {
        // The installed callback holds this fixture and, through act, references to the test's
        // locals, which are gone by now; it has to be dropped before anything else happens.
        win32::SetScriptedAnswers(nullptr);
        // Each field may still be null: a test can stop early, not ask for a DC, or be cancelled.
        if (m_pd.hDC)
            DeleteDC(m_pd.hDC);
        if (m_pd.hDevMode)
            GlobalFree(m_pd.hDevMode);
        if (m_pd.hDevNames)
            GlobalFree(m_pd.hDevNames);
        WindowFixture::TearDown();
    }
    // The dialog gets `act` once it is shown; input it injects and does not Settle is read by the
    // dialog's loop. Each message box is answered OK.
    void Script(std::function<void(HWND)> act)
    {
        // act is copied into the callback, but what act itself captures by reference has to
        // outlive the dialog call. The returned value decides what happens: an id answers the
        // window at once, nullopt leaves it open for the injected input.
        win32::SetScriptedAnswers(
            [this, act](HWND h, win32::ModalKind kind) -> std::optional<INT_PTR>
            {
                // Message boxes are counted apart and return early, so they neither raise
                // m_dialogs nor replace m_dialog and m_shot.
                if (kind == win32::ModalKind::MessageBox)
                {
                    ++m_boxes;
                    return IDOK;
                }
                m_dialog = h;
                ++m_dialogs;
                // Painted first so that the picture has content. It is taken before act runs and
                // so shows the dialog as it came up, not after the input.
                UpdateWindow(h);
                m_shot = win32::ReadWindowPixels(h);
                if (act)
                    act(h);
                return std::nullopt;
            });
    }
    void Click(HWND dlg, int id)
    {
        // Aims at the middle of the control in screen coordinates. The press and release are only
        // queued; nothing has changed in the dialog when this returns. The click is sent for a
        // disabled control too.
        RECT r;
        GetWindowRect(GetDlgItem(dlg, id), &r);
        const int x = (r.left + r.right) / 2, y = (r.top + r.bottom) / 2;
        m_display->InjectButton(x, y, 1, true);
        m_display->InjectButton(x, y, 1, false);
    }
    // Lets the dialog take in what was injected, as a person waits for a click to take effect
    // before typing.
    void Settle(HWND dlg)
    {
        MSG m;
        // The window is tested again on each round because a handled message, such as the click on
        // OK, may close the dialog. IsDialogMessageA goes first so that Tab and the arrow keys
        // work as dialog navigation.
        while (IsWindow(dlg) && PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE))
            if (!IsDialogMessageA(dlg, &m))
            {
                TranslateMessage(&m);
                DispatchMessageA(&m);
            }
    }
    // text is what the key types, given with the press only; it stays empty for keys such as Tab
    // or Backspace.
    void Key(UINT vk, const std::string& text = {})
    {
        m_display->InjectKey(vk, true, text);
        m_display->InjectKey(vk, false);
    }
    // Replaces an edit's number by clicking it and typing.
    void TypeNumber(HWND dlg, int id, const std::string& digits)
    {
        Click(dlg, id);
        // The click must be handled first, or the keys would go to the control that had the focus
        // before.
        Settle(dlg);
        // The click may put the caret in the middle of the text, so End comes before the deleting.
        // Six Backspaces clear at most six characters, just enough for the longest entry typed in
        // these tests, "12.345". Empty digits simply leave the edit empty.
        Key(VK_END);
        for (int i = 0; i < 6; ++i)
            Key(VK_BACK);
        // A digit's virtual-key code equals its character code, so '7' serves as both key and
        // text.
        for (char c : digits)
            Key(UINT(c), std::string(1, c));
        Settle(dlg);
    }
    void Shot(const char* name)
    {
        // Pictures are saved only when the variable names a directory; otherwise this does nothing
        // and checks nothing.
        if (const char* dir = std::getenv("BROVISTA_SHOTS"))
        {
            EXPECT_TRUE(display::SavePng(m_shot, std::string(dir) + "/" + name, display::PngAlpha::Opaque));
        }
    }
    // All else is zero, so the record starts without blocks or a DC, and its size passes the size
    // check.
    PRINTDLGA Fresh(DWORD flags)
    {
        PRINTDLGA pd{};
        pd.lStructSize = sizeof pd;
        pd.Flags = flags;
        return pd;
    }

    testenv::ScopedEnv m_cups;
    testenv::ScopedEnv m_docs;
    // A member and not a local, so TearDown still frees its handles when an ASSERT leaves the test
    // early.
    PRINTDLGA m_pd{};
    HWND m_dialog = nullptr;
    int m_dialogs = 0;
    // Runs on over all dialogs of a test; a test that counts afresh for a second dialog sets it to
    // 0 itself.
    int m_boxes = 0;
    raster::OwnedSurface m_shot;
    // The preview control's place measured from the dialog window's top left corner, which is also
    // the origin of m_shot.
    RECT m_previewInWindow{};
};

TEST_F(PrintDialogs, ReturnDefaultWithoutCupsGivesThePdfPrinterAndItsDc)
{
    m_pd = Fresh(PD_RETURNDEFAULT | PD_RETURNDC);
    ASSERT_TRUE(PrintDlgA(&m_pd));
    EXPECT_EQ(CommDlgExtendedError(), 0u);
    const std::optional<win32::DevNamesText> names = win32::ReadDevNames(m_pd.hDevNames);
    ASSERT_TRUE(names);
    EXPECT_EQ(names->device, "PDF");
    EXPECT_TRUE(names->isDefault);
    const DEVMODEA dm = ReadDevMode(m_pd.hDevMode);
    EXPECT_STREQ(reinterpret_cast<const char*>(dm.dmDeviceName), "PDF");
    EXPECT_EQ(dm.dmPaperSize, DMPAPER_A4);
    EXPECT_EQ(dm.dmOrientation, DMORIENT_PORTRAIT);
    ASSERT_NE(m_pd.hDC, nullptr);
    EXPECT_EQ(GetDeviceCaps(m_pd.hDC, TECHNOLOGY), DT_RASPRINTER);
    // A4 is 210 mm wide: 210 / 25.4 * 300 dpi is 2480 pixels.
    EXPECT_EQ(GetDeviceCaps(m_pd.hDC, HORZRES), 2480);
    EXPECT_EQ(m_dialogs, 0); // nothing shown

    // Only for a caller that holds no printer yet.
    PRINTDLGA again = Fresh(PD_RETURNDEFAULT);
    // The handle is lent, not handed over: m_pd still owns the block, so the refused call must
    // leave it alive for TearDown.
    again.hDevNames = m_pd.hDevNames;
    EXPECT_FALSE(PrintDlgA(&again));
    EXPECT_EQ(CommDlgExtendedError(), DWORD(PDERR_RETDEFFAILURE));
    EXPECT_TRUE(win32::globalmem::IsLive(m_pd.hDevNames));
}

TEST_F(PrintDialogs, BadRecordsFailWithTheirCodes)
{
    struct Case
    {
        DWORD size;
        DWORD flags;
        DWORD error;
    };
    // One record is four bytes short; the other two ask for a hook or a template without supplying
    // one.
    const Case cases[] = {
        {sizeof(PRINTDLGA) - 4, PD_RETURNDEFAULT, CDERR_STRUCTSIZE},
        {sizeof(PRINTDLGA), PD_ENABLEPRINTHOOK, CDERR_INITIALIZATION},
        {sizeof(PRINTDLGA), PD_ENABLESETUPTEMPLATE, CDERR_INITIALIZATION},
    };
    for (const Case& c : cases)
    {
        PRINTDLGA pd = Fresh(c.flags);
        // Overrides the right size that Fresh has set.
        pd.lStructSize = c.size;
        EXPECT_FALSE(PrintDlgA(&pd));
        EXPECT_EQ(CommDlgExtendedError(), c.error) << c.flags;
    }
    PRINTDLGA pages = Fresh(0);
    // The lowest page lies above the highest, so no page could be chosen.
    pages.nMinPage = 5;
    pages.nMaxPage = 2;
    EXPECT_FALSE(PrintDlgA(&pages));
    EXPECT_EQ(CommDlgExtendedError(), DWORD(CDERR_INITIALIZATION));
    EXPECT_FALSE(PrintDlgA(nullptr));

    // A DEVNAMES block whose names run past its end.
    PRINTDLGA broken = Fresh(PD_NOPAGENUMS);
    // DEVNAMES is four WORDs, so the block asks for 10 bytes, zeroed by GHND. A device name at
    // offset 400 lies far outside it.
    broken.hDevNames = GlobalAlloc(GHND, sizeof(DEVNAMES) + 2);
    auto* dn = static_cast<DEVNAMES*>(GlobalLock(broken.hDevNames));
    dn->wDeviceOffset = 400;
    GlobalUnlock(broken.hDevNames);
    // An empty callback still counts dialogs, which lets the check below show that the record was
    // refused before anything appeared.
    Script(nullptr);
    EXPECT_FALSE(PrintDlgA(&broken));
    EXPECT_EQ(CommDlgExtendedError(), DWORD(PDERR_DNDMMISMATCH));
    EXPECT_EQ(m_dialogs, 0);
    GlobalFree(broken.hDevNames);

    // With nobody to answer, the dialog ends at once as if cancelled.
    win32::SetScriptedAnswers(nullptr);
    PRINTDLGA unattended = Fresh(PD_NOPAGENUMS);
    EXPECT_FALSE(PrintDlgA(&unattended));
    EXPECT_EQ(CommDlgExtendedError(), 0u);
}

TEST_F(PrintDialogs, LayoutPrinterSetUpChoosesPaperAndOrientationAndReturnsItsDc)
{
    // The blocks of the default printer, as a layout window holds them.
    m_pd = Fresh(PD_RETURNDEFAULT);
    ASSERT_TRUE(PrintDlgA(&m_pd));
    // Kept to check later that the dialog freed these blocks when it put new ones in their place.
    const HGLOBAL oldMode = m_pd.hDevMode, oldNames = m_pd.hDevNames;

    m_pd.Flags = PD_RETURNDC | PD_NOSELECTION | PD_NOPAGENUMS;
    // 0x100 for the DC, 0x4 for no selection and 0x8 for no page numbers make 0x10C.
    EXPECT_EQ(m_pd.Flags, 0x10Cu);
    // Both start as true, so the checks for false also prove that the callback ran.
    bool selectionEnabled = true, pagesEnabled = true;
    std::string paperShown;
    Script(
        [&](HWND dlg)
        {
            selectionEnabled = IsWindowEnabled(GetDlgItem(dlg, win32::kPrintSelection));
            pagesEnabled = IsWindowEnabled(GetDlgItem(dlg, win32::kPrintPages));
            char text[32] = {};
            GetDlgItemTextA(dlg, win32::kPrintPaper, text, sizeof text);
            paperShown = text;
            // The printer list has the focus; Tab to the paper list, where Letter follows A4;
            // landscape; OK.
            Key(VK_TAB);
            // Tab has to move the focus before Down is sent, or Down would change the printer
            // list.
            Settle(dlg);
            Key(VK_DOWN);
            Settle(dlg);
            Click(dlg, win32::kPrintLandscape);
            Click(dlg, IDOK);
        });
    ASSERT_TRUE(PrintDlgA(&m_pd));
    Shot("print-dialog.png");
    EXPECT_EQ(m_dialogs, 1);
    EXPECT_FALSE(selectionEnabled);
    EXPECT_FALSE(pagesEnabled);
    EXPECT_EQ(paperShown, "A4");
    EXPECT_FALSE(IsWindow(m_dialog));
    // New blocks; the old ones are freed.
    EXPECT_FALSE(win32::globalmem::IsLive(oldMode));
    EXPECT_FALSE(win32::globalmem::IsLive(oldNames));
    const DEVMODEA dm = ReadDevMode(m_pd.hDevMode);
    EXPECT_EQ(dm.dmPaperSize, DMPAPER_LETTER);
    EXPECT_EQ(dm.dmOrientation, DMORIENT_LANDSCAPE);
    ASSERT_NE(m_pd.hDC, nullptr);
    EXPECT_EQ(GetDeviceCaps(m_pd.hDC, HORZRES), 3300); // 11 inches at 300 dpi
    // Landscape swaps the sides of Letter: the 8.5 inch side is now the height, 8.5 * 300 = 2550.
    EXPECT_EQ(GetDeviceCaps(m_pd.hDC, VERTRES), 2550);

    // The same blocks bring the dialog up with that choice; Cancel changes nothing.
    const HGLOBAL mode = m_pd.hDevMode;
    const HDC dc = m_pd.hDC;
    // Cleared so that the null check after Cancel shows that no new DC was made, and so that
    // TearDown does not delete the old one twice.
    m_pd.hDC = nullptr;
    DeleteDC(dc);
    Script(
        [&](HWND dlg)
        {
            char text[32] = {};
            GetDlgItemTextA(dlg, win32::kPrintPaper, text, sizeof text);
            paperShown = text;
            // The variable is reused here: it now tells whether landscape is checked.
            selectionEnabled = IsDlgButtonChecked(dlg, win32::kPrintLandscape) == BST_CHECKED;
            Click(dlg, IDCANCEL);
        });
    EXPECT_FALSE(PrintDlgA(&m_pd));
    // Cancel and failure both return FALSE; the error code 0 is what marks a cancel.
    EXPECT_EQ(CommDlgExtendedError(), 0u);
    EXPECT_EQ(paperShown, "Letter");
    EXPECT_TRUE(selectionEnabled);
    EXPECT_EQ(m_pd.hDevMode, mode);
    EXPECT_EQ(m_pd.hDC, nullptr);
}

TEST_F(PrintDialogs, PageRangeAndCopiesAreCheckedBeforeTheDialogCloses)
{
    m_pd = Fresh(PD_PAGENUMS);
    m_pd.nMinPage = 1;
    m_pd.nMaxPage = 10;
    m_pd.nFromPage = 2;
    m_pd.nToPage = 3;
    m_pd.nCopies = 1;
    std::string fromShown;
    Script(
        [&](HWND dlg)
        {
            char text[8] = {};
            GetDlgItemTextA(dlg, win32::kPrintFrom, text, sizeof text);
            fromShown = text;
            TypeNumber(dlg, win32::kPrintTo, "12"); // past the last page
            TypeNumber(dlg, win32::kPrintCopies, "3");
            Click(dlg, win32::kPrintCollate);
            Click(dlg, IDOK);
            // Handles the OK click now, so the refusal and its message box have happened before
            // the checks below.
            Settle(dlg);
            // After the complaint, the dialog is still there: a page that exists.
            ASSERT_TRUE(IsWindowVisible(dlg));
            EXPECT_EQ(m_boxes, 1);
            TypeNumber(dlg, win32::kPrintTo, "5");
            Click(dlg, IDOK);
        });
    ASSERT_TRUE(PrintDlgA(&m_pd));
    EXPECT_EQ(fromShown, "2");
    // Still one: the second OK, with page 5 inside 1 to 10, brought no complaint.
    EXPECT_EQ(m_boxes, 1);
    EXPECT_EQ(m_pd.nFromPage, 2);
    EXPECT_EQ(m_pd.nToPage, 5);
    EXPECT_EQ(m_pd.nCopies, 3);
    EXPECT_EQ(m_pd.Flags & (PD_PAGENUMS | PD_SELECTION | PD_COLLATE), DWORD(PD_PAGENUMS | PD_COLLATE));
    // Without PD_USEDEVMODECOPIESANDCOLLATE the count comes back in nCopies, 3 here, and the
    // DEVMODE stays at 1, so the copies are not asked for twice.
    EXPECT_EQ(ReadDevMode(m_pd.hDevMode).dmCopies, 1);
    EXPECT_EQ(m_pd.hDC, nullptr);

    // With the DEVMODE carrying copies and collation, the printer makes the copies.
    m_pd.Flags = PD_USEDEVMODECOPIESANDCOLLATE | PD_NOPAGENUMS | PD_NOSELECTION;
    // The first dialog's complaint is still counted. The blocks in m_pd are kept and go into the
    // second call.
    m_boxes = 0;
    Script(
        [&](HWND dlg)
        {
            TypeNumber(dlg, win32::kPrintCopies, "0"); // no copies at all is refused
            Click(dlg, IDOK);
            Settle(dlg);
            EXPECT_EQ(m_boxes, 1);
            TypeNumber(dlg, win32::kPrintCopies, "4");
            Click(dlg, win32::kPrintSelection); // disabled: stays "All"
            Click(dlg, IDOK);
        });
    ASSERT_TRUE(PrintDlgA(&m_pd));
    EXPECT_EQ(m_boxes, 1);
    // The other way round from the first call: nCopies stays 1 and the DEVMODE carries the 4.
    EXPECT_EQ(m_pd.nCopies, 1);
    EXPECT_EQ(m_pd.Flags & (PD_PAGENUMS | PD_SELECTION | PD_COLLATE), 0u);
    const DEVMODEA dm = ReadDevMode(m_pd.hDevMode);
    EXPECT_EQ(dm.dmCopies, 4);
    EXPECT_EQ(dm.dmCollate, DMCOLLATE_FALSE);
}

TEST_F(PrintDialogs, APrinterThatIsGoneGivesWayToTheDefault)
{
    m_pd = Fresh(PD_PRINTSETUP | PD_NOWARNING);
    // Names a printer that is not there. The handle belongs to m_pd, so whatever block is left in
    // it after the call is freed by TearDown.
    m_pd.hDevNames = win32::MakeDevNames("winspool", "Office laser", "CUPS:", false);
    std::string printerShown;
    Script(
        [&](HWND dlg)
        {
            char text[32] = {};
            GetDlgItemTextA(dlg, win32::kPrintPrinter, text, sizeof text);
            printerShown = text;
            Click(dlg, IDOK);
        });
    ASSERT_TRUE(PrintDlgA(&m_pd));
    Shot("print-setup-dialog.png");
    EXPECT_EQ(printerShown, "PDF");
    // A warning about the missing printer would have been counted here; PD_NOWARNING keeps it
    // away.
    EXPECT_EQ(m_boxes, 0);
    EXPECT_EQ(win32::ReadDevNames(m_pd.hDevNames)->device, "PDF");
}

PAGESETUPDLGA FreshSetup(DWORD flags)
{
    PAGESETUPDLGA psd{};
    psd.lStructSize = sizeof psd;
    psd.Flags = flags;
    return psd;
}

// For page-setup records, which TearDown does not know of. Call it after the last read of the
// blocks; the handles are nulled so that the record keeps no stale ones.
void FreeBlocks(PAGESETUPDLGA& psd)
{
    GlobalFree(psd.hDevMode);
    GlobalFree(psd.hDevNames);
    psd.hDevMode = psd.hDevNames = nullptr;
}

TEST_F(PrintDialogs, PageSetupDefaultsComeInTheAskedUnit)
{
    struct Case
    {
        DWORD unitFlag;
        const char* lang;
        DWORD returnedUnit;
        POINT paper;
        LONG margin;
    };
    // The first two rows pair a unit with a language of the other habit, so the flag must win; the
    // last two give no unit and let the language choose. All mean A4 with one-inch margins: 210 mm
    // is 21000 hundredths, or 210 / 25.4 = 8.268 inches, and 2540 hundredths of a millimetre equal
    // 1000 thousandths of an inch.
    const Case cases[] = {
        {PSD_INHUNDREDTHSOFMILLIMETERS, "en_US.UTF-8", PSD_INHUNDREDTHSOFMILLIMETERS, {21000, 29700}, 2540},
        {PSD_INTHOUSANDTHSOFINCHES, "de_DE.UTF-8", PSD_INTHOUSANDTHSOFINCHES, {8268, 11693}, 1000},
        {0, "en_US.UTF-8", PSD_INTHOUSANDTHSOFINCHES, {8268, 11693}, 1000},
        {0, "de_DE.UTF-8", PSD_INHUNDREDTHSOFMILLIMETERS, {21000, 29700}, 2540},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.lang + std::to_string(c.unitFlag));
        // LC_ALL and LC_MEASUREMENT take precedence over LANG, so they are given no value and LANG
        // decides.
        testenv::ScopedEnv all("LC_ALL", nullptr), measure("LC_MEASUREMENT", nullptr), lang("LANG", c.lang);
        PAGESETUPDLGA psd = FreshSetup(PSD_RETURNDEFAULT | c.unitFlag);
        ASSERT_TRUE(PageSetupDlgA(&psd));
        EXPECT_EQ(psd.Flags & (PSD_INHUNDREDTHSOFMILLIMETERS | PSD_INTHOUSANDTHSOFINCHES), c.returnedUnit);
        EXPECT_EQ(psd.ptPaperSize.x, c.paper.x);
        EXPECT_EQ(psd.ptPaperSize.y, c.paper.y);
        EXPECT_EQ(psd.rtMargin.left, c.margin);
        EXPECT_EQ(psd.rtMargin.bottom, c.margin);
        EXPECT_EQ(psd.rtMinMargin.top, 0);
        EXPECT_EQ(win32::ReadDevNames(psd.hDevNames)->device, "PDF");
        FreeBlocks(psd);
    }
    // Asking for both units at once is a contradiction and is refused.
    PAGESETUPDLGA both =
        FreshSetup(PSD_RETURNDEFAULT | PSD_INHUNDREDTHSOFMILLIMETERS | PSD_INTHOUSANDTHSOFINCHES);
    EXPECT_FALSE(PageSetupDlgA(&both));
    EXPECT_EQ(CommDlgExtendedError(), DWORD(CDERR_INITIALIZATION));
    PAGESETUPDLGA small = FreshSetup(PSD_RETURNDEFAULT);
    small.lStructSize = 8;
    EXPECT_FALSE(PageSetupDlgA(&small));
    EXPECT_EQ(CommDlgExtendedError(), DWORD(CDERR_STRUCTSIZE));
    PAGESETUPDLGA hooked = FreshSetup(PSD_ENABLEPAGEPAINTHOOK);
    EXPECT_FALSE(PageSetupDlgA(&hooked));
    EXPECT_EQ(CommDlgExtendedError(), DWORD(CDERR_INITIALIZATION));
}

TEST_F(PrintDialogs, PageSetupChoosesPaperOrientationAndMargins)
{
    PAGESETUPDLGA psd = FreshSetup(PSD_INTHOUSANDTHSOFINCHES | PSD_MARGINS);
    // Half an inch on each side, which the edit shows as "0.5". PSD_MARGINS makes the dialog start
    // from these values.
    psd.rtMargin = RECT{500, 500, 500, 500};
    std::string leftShown;
    Script(
        [&](HWND dlg)
        {
            char text[16] = {};
            GetDlgItemTextA(dlg, win32::kSetupLeft, text, sizeof text);
            leftShown = text;
            // The paper list has the focus: Letter follows A4.
            Key(VK_DOWN);
            Settle(dlg);
            Click(dlg, win32::kSetupLandscape);
            TypeNumber(dlg, win32::kSetupLeft, "0.75");
            // Script took its picture before any input. TypeNumber has settled everything by now,
            // so this second one shows the landscape preview; it has to be taken before OK closes
            // the dialog.
            UpdateWindow(dlg);
            m_shot = win32::ReadWindowPixels(dlg);
            RECT frame, preview;
            GetWindowRect(dlg, &frame);
            GetWindowRect(GetDlgItem(dlg, win32::kSetupPreview), &preview);
            m_previewInWindow = RECT{preview.left - frame.left, preview.top - frame.top,
                                     preview.right - frame.left, preview.bottom - frame.top};
            Click(dlg, IDOK);
        });
    ASSERT_TRUE(PageSetupDlgA(&psd));
    Shot("page-setup-dialog.png");
    EXPECT_EQ(leftShown, "0.5");
    // Letter in thousandths of an inch with its sides swapped: 11 * 1000 by 8.5 * 1000.
    EXPECT_EQ(psd.ptPaperSize.x, 11000);
    EXPECT_EQ(psd.ptPaperSize.y, 8500);
    EXPECT_EQ(psd.rtMargin.left, 750);
    EXPECT_EQ(psd.rtMargin.top, 500);
    EXPECT_EQ(psd.rtMargin.right, 500);
    const DEVMODEA dm = ReadDevMode(psd.hDevMode);
    EXPECT_EQ(dm.dmPaperSize, DMPAPER_LETTER);
    EXPECT_EQ(dm.dmOrientation, DMORIENT_LANDSCAPE);

    // The preview showed a landscape page: its white is wider than high.
    ASSERT_FALSE(m_shot.IsEmpty());
    // Starts inside out, so the first white pixel sets all four sides. With no white at all the
    // width comes to -1 - 10000 and the check for a positive width fails.
    RECT white{10000, 10000, -1, -1};
    for (int y = m_previewInWindow.top; y < m_previewInWindow.bottom; ++y)
        for (int x = m_previewInWindow.left; x < m_previewInWindow.right; ++x)
            if (PixelAt(m_shot, x, y) == 0xFFFFFF)
                white = RECT{std::min<LONG>(white.left, x), std::min<LONG>(white.top, y),
                             std::max<LONG>(white.right, x), std::max<LONG>(white.bottom, y)};
    // Both edges are inclusive, so each length is one pixel short; the tolerance on the ratio
    // leaves room for that.
    const LONG w = white.right - white.left, h = white.bottom - white.top;
    EXPECT_GT(w, 0);
    // Letter across: 11 by 8.5 inches.
    EXPECT_NEAR(double(w) / double(h), 11.0 / 8.5, 0.05);
    FreeBlocks(psd);
}

TEST_F(PrintDialogs, PageSetupRefusesMarginsThatDoNotFit)
{
    PAGESETUPDLGA psd = FreshSetup(PSD_INHUNDREDTHSOFMILLIMETERS | PSD_MINMARGINS);
    // Five millimetres on each side, in hundredths.
    psd.rtMinMargin = RECT{500, 500, 500, 500};
    // Each wrong entry brings a complaint and leaves the dialog open.
    const char* wrong[] = {"abc", "3", "12.345", "150", "-1"};
    int complaints = 0;
    Script(
        [&](HWND dlg)
        {
            // Each entry fails for its own reason: "abc" is no number, "3" is below the 5 mm
            // minimum, "12.345" has three decimals, "150" leaves no room on the page, and "-1" is
            // negative.
            for (const char* entry : wrong)
            {
                // Empties the edit and leaves the focus in it, so the keys below go there.
                TypeNumber(dlg, win32::kSetupLeft, "");
                // The character codes of '.' and '-' are the key codes of Delete and Insert, so
                // these two need their own keys. Letters use the code of their capital.
                for (const char* p = entry; *p; ++p)
                    Key(*p == '.'   ? VK_OEM_PERIOD
                        : *p == '-' ? VK_OEM_MINUS
                                    : UINT(std::toupper(*p)),
                        std::string(1, *p));
                // With "150" the right margin is 70, and 150 + 70 = 220 mm is more than the 210 mm
                // of A4. The other entries get a harmless 25, so only the left margin can be at
                // fault.
                TypeNumber(dlg, win32::kSetupRight, entry == std::string("150") ? "70" : "25");
                Click(dlg, IDOK);
                Settle(dlg);
                EXPECT_TRUE(IsWindowVisible(dlg)) << entry;
                // Exactly one more box for each entry; the count also shows that no entry was let
                // through.
                EXPECT_EQ(m_boxes, ++complaints) << entry;
            }
            TypeNumber(dlg, win32::kSetupLeft, "12.5");
            // 5 mm equals the minimum, which is still allowed.
            TypeNumber(dlg, win32::kSetupRight, "5");
            Click(dlg, IDOK);
        });
    ASSERT_TRUE(PageSetupDlgA(&psd));
    EXPECT_EQ(psd.rtMargin.left, 1250);
    EXPECT_EQ(psd.rtMargin.right, 500);
    // Never typed and given without PSD_MARGINS, so it keeps the one-inch default.
    EXPECT_EQ(psd.rtMargin.top, 2540);
    EXPECT_EQ(psd.rtMinMargin.left, 500);
    FreeBlocks(psd);
}

TEST_F(PrintDialogs, PageSetupPrinterButtonOpensThePrintSetUpOverIt)
{
    PAGESETUPDLGA psd = FreshSetup(PSD_INHUNDREDTHSOFMILLIMETERS);
    // Kept apart from m_dialog, which the second dialog overwrites.
    HWND setupDialog = nullptr;
    std::string caption, paperAfter;
    bool ownerDisabled = false;
    Script(
        [&](HWND dlg)
        {
            // The same callback serves both dialogs. Script raises m_dialogs before calling it, so
            // 1 means the page setup and 2 the print set-up opened from it.
            if (m_dialogs == 1)
            {
                setupDialog = dlg;
                Click(dlg, win32::kSetupPrinter);
                Settle(dlg); // runs the print set-up, which comes back here as the second dialog
                char text[32] = {};
                GetDlgItemTextA(dlg, win32::kSetupPaper, text, sizeof text);
                // Read after the nested dialog has ended, to see that its paper choice reached the
                // page setup.
                paperAfter = text;
                Click(dlg, IDOK);
                return;
            }
            // The print set-up: owned by the page setup, which waits disabled.
            char text[32] = {};
            GetWindowTextA(dlg, text, sizeof text);
            caption = text;
            ownerDisabled = !IsWindowEnabled(setupDialog) && GetWindow(dlg, GW_OWNER) == setupDialog;
            EXPECT_EQ(GetDlgItem(dlg, win32::kPrintCopies), nullptr); // no copies in the set-up
            Key(VK_TAB);
            Settle(dlg);
            Key(VK_DOWN); // Letter
            Settle(dlg);
            Click(dlg, win32::kPrintLandscape);
            Click(dlg, IDOK);
            // Handles the OK click here and stops once the window is gone.
            Settle(dlg);
        });
    ASSERT_TRUE(PageSetupDlgA(&psd));
    EXPECT_EQ(m_dialogs, 2);
    EXPECT_EQ(caption, "Print Setup");
    EXPECT_TRUE(ownerDisabled);
    EXPECT_EQ(paperAfter, "Letter");
    // Letter in landscape, in hundredths of a millimetre: 11 * 2540 = 27940 by 8.5 * 2540 = 21590.
    EXPECT_EQ(psd.ptPaperSize.x, 27940);
    EXPECT_EQ(psd.ptPaperSize.y, 21590);
    FreeBlocks(psd);
}

} // namespace
