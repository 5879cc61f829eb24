// The layout window's printer: the program-wide chosen printer, the window's device context on
// it, the printer set-up, the print run and the font dialogs of the three text styles.
#include "LayoutPrinter.h"
#include "RStr.h"
#include "TLayoutPrint.h"
#include "TProgressDialog.h"
#include "devcaps.h"
#include "devmode.h"
#include "muldiv.h"
#include "printdc.h"
#include "windows.h"
#include "winspool.h"

#include "dialogs/colorfontdialogs.h"
#include "dialogs/printdialog.h"

#include <algorithm>
#include <memory>

namespace
{

constexpr int kPrintCaption = 49401;

// The printer chosen in this run, as the print dialog handed it back.
HGLOBAL s_devMode = nullptr;
HGLOBAL s_devNames = nullptr;

// Makes the given blocks the chosen printer and frees the ones they replace. A handle passed in
// again is kept, since freeing it would leave the statics pointing at released memory. Two nulls
// clear the choice.
void TakeBlocks(HGLOBAL devMode, HGLOBAL devNames)
{
    if (s_devMode && s_devMode != devMode)
        GlobalFree(s_devMode);
    if (s_devNames && s_devNames != devNames)
        GlobalFree(s_devNames);
    s_devMode = devMode;
    s_devNames = devNames;
}

} // namespace

HGLOBAL TLayoutPrint::ChosenDevMode()
{
    return s_devMode;
}

HGLOBAL TLayoutPrint::ChosenDevNames()
{
    return s_devNames;
}

void TLayoutPrint::ForgetChosenPrinter()
{
    TakeBlocks(nullptr, nullptr);
}

// Asks twice: the first call has no buffer and yields the byte count, the second fills a buffer of
// that size. Zero bytes needed means there is nothing to list.
bool TLayoutPrint::HasPrinter()
{
    DWORD needed = 0;
    DWORD count = 0;
    EnumPrintersA(PRINTER_ENUM_LOCAL | PRINTER_ENUM_CONNECTIONS, nullptr, 4, nullptr, 0, &needed, &count);
    if (needed == 0)
        return false;
    std::unique_ptr<BYTE[]> buffer(new BYTE[needed]);
    return EnumPrintersA(PRINTER_ENUM_LOCAL | PRINTER_ENUM_CONNECTIONS, nullptr, 4, buffer.get(), needed,
                         &needed, &count) &&
           count > 0;
}

// Returns a new device context that the caller owns, or null. When no names are stored or they
// cannot be read, the default printer is asked for and becomes the chosen one, so a later call
// takes the first path. If CreateDCA fails, null is returned without trying the default.
HDC TLayoutPrint::GetPrinterDC()
{
    if (s_devNames)
    {
        const std::optional<win32::DevNamesText> names = win32::ReadDevNames(s_devNames);
        if (names)
        {
            const auto* mode = s_devMode ? static_cast<const DEVMODEA*>(GlobalLock(s_devMode)) : nullptr;
            HDC dc = CreateDCA(names->driver.c_str(), names->device.c_str(), names->output.c_str(), mode);
            if (s_devMode)
                GlobalUnlock(s_devMode);
            return dc;
        }
    }
    PRINTDLGA pd{};
    pd.lStructSize = sizeof(pd);
    // PD_RETURNDEFAULT shows no dialog and requires both block handles to be null, as the zeroed
    // structure has them.
    pd.Flags = PD_RETURNDEFAULT | PD_RETURNDC;
    if (!PrintDlgA(&pd))
        return nullptr;
    TakeBlocks(pd.hDevMode, pd.hDevNames);
    return pd.hDC;
}

// Takes ownership of dc. The layout gets the new context before the old one is deleted, so it is
// not left holding a dead handle, and the page size is read last because it depends on the new
// printer.
void TLayoutPrint::SetPrinterDC(HDC dc)
{
    m_layout.SetPrinterDC(dc);
    if (m_printerDC && m_printerDC != dc)
        DeleteDC(m_printerDC);
    m_printerDC = dc;
    m_layout.ReadPageSize();
}

void TLayoutPrint::PrinterSetup(GcButton*)
{
    PRINTDLGA pd{};
    pd.lStructSize = sizeof(pd);
    pd.hwndOwner = GetHandle();
    pd.hDevMode = s_devMode;
    pd.hDevNames = s_devNames;
    pd.Flags = m_printDialogFlags | PD_RETURNDC | PD_NOSELECTION | PD_NOPAGENUMS;
    // The size before the dialog decides below whether the items must be placed again or dropped;
    // an unchanged size leaves the arrangement alone.
    const int oldWidth = m_layout.GetPageWidth();
    const int oldHeight = m_layout.GetPageHeight();
    if (PrintDlgA(&pd))
    {
        // The dialog freed the blocks it was given when it made new ones.
        s_devMode = s_devNames = nullptr;
        TakeBlocks(pd.hDevMode, pd.hDevNames);
        m_printDialogFlags = pd.Flags;
        // The dialog's own context is not used: GetPrinterDC builds one from the blocks just
        // stored.
        if (pd.hDC)
            DeleteDC(pd.hDC);
        SetPrinterDC(GetPrinterDC());
        if (m_layout.GetPageWidth() != oldWidth || m_layout.GetPageHeight() != oldHeight)
        {
            if (m_singlePicture)
            {
                ComputePreviewPage();
                if (!m_layout.Items().empty())
                {
                    const RECT area = m_layout.GetPictureArea();
                    m_layout.PlaceNewItemAt(*m_layout.Items().front(), POINT{area.left, area.top});
                }
            }
            else
            {
                // The selection is dropped while its item still exists.
                SelectItem(nullptr);
                m_layout.DeleteAllItems();
                ComputePreviewPage();
            }
            UpdatePositionEdits();
        }
    }
    else
    {
        // A cancelled dialog hands the caller's blocks back as they were.
        s_devMode = pd.hDevMode;
        s_devNames = pd.hDevNames;
    }
    InvalidatePreview();
}

void TLayoutPrint::OnPrintClick(GcButton*)
{
    if (!m_layout.GetPrinterDC())
        return;
    // Declared before the hooks and the printer, which refer to it, so it is destroyed after them.
    // It is empty until progressBegin runs, hence the tests in progressSet and progressGet.
    std::unique_ptr<TProgressDialog> progress;
    LayoutPrinter::Hooks hooks;
    hooks.warn = [this](const GString& text)
    {
        if (Warn)
            Warn(text);
    };
    hooks.progressBegin = [this, &progress](int maximum)
    {
        progress = std::make_unique<TProgressDialog>(this, false);
        progress->SetCaption(LoadRStrGString(kPrintCaption) + "...");
        progress->SetMax(maximum);
        progress->Show();
    };
    hooks.progressSet = [&progress](int position)
    {
        if (progress)
            progress->SetPosition(position);
    };
    hooks.progressGet = [&progress] { return progress ? progress->GetPosition() : 0; };
    hooks.progressEnd = [&progress] { progress.reset(); };
    LayoutPrinter printer(m_layout, hooks);
    printer.Print();
}

bool TLayoutPrint::ChooseStyleFont(LayoutTextStyle& style)
{
    // A replacement dialog edits the style in place and gets the height in points, without the
    // conversion below.
    if (ChooseFontOf)
    {
        if (!ChooseFontOf(style.font, style.color))
            return false;
        InvalidatePreview();
        return true;
    }
    // The dialog works in screen pixels; the record keeps points.
    HDC screen = GetDC(nullptr);
    const int dpi = std::max(1, GetDeviceCaps(screen, LOGPIXELSY));
    ReleaseDC(nullptr, screen);
    // Working on a copy leaves the style untouched on cancel. A stored height of -12 points
    // becomes -16 pixels at 96 dpi.
    LOGFONTA font = style.font;
    font.lfHeight = MulDiv(style.font.lfHeight, dpi, 72);
    CHOOSEFONTA cf{};
    cf.lStructSize = sizeof(cf);
    cf.hwndOwner = GetHandle();
    cf.lpLogFont = &font;
    cf.Flags = CF_SCREENFONTS | CF_INITTOLOGFONTSTRUCT | CF_EFFECTS | CF_SCALABLEONLY;
    cf.nFontType = SCREEN_FONTTYPE;
    cf.rgbColors = style.color;
    if (!ChooseFontA(&cf))
        return false;
    // iPointSize counts tenths of a point, so 120 gives 12. Without it the pixel height is
    // converted back: -16 at 96 dpi also gives 12.
    const LONG points = cf.iPointSize > 0 ? MulDiv(cf.iPointSize, 1, 10) : MulDiv(-font.lfHeight, 72, dpi);
    style.font = font;
    // Stored negative, which in a LOGFONT means character height rather than cell height, and
    // never below 1 point.
    style.font.lfHeight = -std::max<LONG>(1, points < 0 ? -points : points);
    style.color = cf.rgbColors;
    InvalidatePreview();
    return true;
}

void TLayoutPrint::ChooseSubFont(GcButton*)
{
    ChooseStyleFont(m_layout.Settings().sub);
}

void TLayoutPrint::ChooseHeaderFont(GcButton*)
{
    ChooseStyleFont(m_layout.Settings().header);
}

void TLayoutPrint::ChooseFooterFont(GcButton*)
{
    ChooseStyleFont(m_layout.Settings().footer);
}
