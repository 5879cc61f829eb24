// The print run of a layout: one job of one page on the layout's printer device context, the
// header and footer first, then every picture at its rectangle with its text under it. Pictures
// go out in bands of at most 64 KiB of pixels, each band stretched onto the page by the printer's
// halftone stretching under an anisotropic mapping whose origin is the picture's corner, so no
// picture is ever resampled or copied whole and each covers its rectangle exactly. A spooler call that fails
// is told to the user, and the job is ended as far as it got.
#pragma once
#include "GString.h"
#include "wintypes.h"

#include <functional>

class PrintLayout;
struct PrintImgDef;
struct LayoutTextStyle;

class LayoutPrinter
{
  public:
    // What the run tells its window; each may be left empty.
    struct Hooks
    {
        // A warning with an OK button.
        std::function<void(const GString& text)> warn;
        // The progress window: shown with its maximum, set to a position, and closed.
        std::function<void(int maximum)> progressBegin;
        std::function<void(int position)> progressSet;
        std::function<int()> progressGet;
        std::function<void()> progressEnd;
    };
    // How far the run got.
    enum Result
    {
        NoPrinter,
        StartDocFailed,
        StartPageFailed,
        EndPageFailed,
        EndDocFailed,
        Printed,
    };

    LayoutPrinter(PrintLayout& layout, Hooks hooks);

    // The whole run on the layout's printer device context.
    Result Print();

    // The parts of the run, on a printer device context P.
    void PrintHeader(HDC printer) const;
    void PrintFooter(HDC printer) const;
    void PrintItem(const PrintImgDef& item, HDC printer);
    // One source row of the item as blue, green and red bytes in 4-byte cells (the fourth byte is
    // not written); nothing for a row outside the source.
    // File items read the pixels the item holds, when they are the whole picture.
    static void GetPrintRow(const PrintImgDef& item, int row, unsigned char* out);
    // The same with a file item's full pixels given (those read again for the print).
    static void GetPrintRow(const PrintImgDef& item, const unsigned char* filePixels, int row,
                            unsigned char* out);
    // The rows a band of a picture sw pixels wide holds.
    static int BandRows(int sourceWidth);
    // The extents of the mapping that makes a source pixel one logical unit: the source's size
    // as window extents and the destination's as viewport extents, halved together while either
    // viewport extent is above 16000.
    struct Extents
    {
        int windowX = 0, windowY = 0, viewportX = 0, viewportY = 0;
    };
    static Extents PictureExtents(int destWidth, int destHeight, int sourceWidth, int sourceHeight);
    // The job's name: "%s Picture" with the program title.
    static GString JobName();

  private:
    void PrintPicture(const PrintImgDef& item, HDC printer);
    void PrintItemText(const PrintImgDef& item, HDC printer) const;
    // The header (from the printable rectangle's top down) or the footer (up to its bottom) in
    // its style at printer resolution.
    void PrintStyledText(HDC printer, const LayoutTextStyle& style, const GString& text, bool footer) const;
    void Warn(const GString& text) const;
    int ProgressPosition() const;
    void SetProgress(int position) const;

    PrintLayout& m_layout;
    Hooks m_hooks;
};
