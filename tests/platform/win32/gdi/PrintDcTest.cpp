// Printer DCs: the printer list without CUPS, the page geometry a DEVMODE asks for, jobs written
// as PDF files (checked with poppler's pdfinfo and pdftoppm), file names that never overwrite,
// and jobs that end without a file.
#include "printdc.h"
#include "bitblt.h"
#include "bitmap.h"
#include "brush.h"
#include "dc.h"
#include "devcaps.h"
#include "error.h"
#include "font.h"
#include "text.h"
#include "winspool.h"

#include "OracleTools.h"
#include "ScopedEnv.h"
#include "TestEnv.h"

#include <cups/cups.h>
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>
#include <sys/stat.h>
#include <vector>

namespace
{

// True for whatever stat can reach, a folder as well as a file; an error of another kind also
// counts as not there.
bool FileExists(const std::string& path)
{
    struct stat st;
    return ::stat(path.c_str(), &st) == 0;
}

// An RGB image read from a binary PPM (what pdftoppm writes).
struct Ppm
{
    int width = 0;
    int height = 0;
    // Three bytes a pixel, rows from the top with no padding. At() does not check its range, so
    // tests compare the size first; a failed read gives an image of 0 x 0.
    std::vector<unsigned char> rgb;
    COLORREF At(int x, int y) const
    {
        const size_t i = (size_t(y) * size_t(width) + size_t(x)) * 3;
        return RGB(rgb[i], rgb[i + 1], rgb[i + 2]);
    }
};

// Reads the text header (magic, width, height, maximum value) and then the raw bytes. A missing
// file, another format or a short read all give an empty image.
Ppm ReadPpm(const std::string& path)
{
    Ppm img;
    std::ifstream in(path, std::ios::binary);
    std::string magic;
    int maxval = 0;
    in >> magic >> img.width >> img.height >> maxval;
    // Exactly one whitespace byte separates the header from the pixels. Skipping whitespace with
    // >> instead could swallow first pixels whose values happen to be 9, 10 or 32.
    in.get();
    if (magic != "P6" || maxval != 255 || img.width <= 0 || img.height <= 0)
        return Ppm{};
    img.rgb.resize(size_t(img.width) * size_t(img.height) * 3);
    in.read(reinterpret_cast<char*>(img.rgb.data()), std::streamsize(img.rgb.size()));
    return in ? img : Ppm{};
}

// The value of a "Key:   value" line of pdfinfo's output.
std::string InfoValue(const std::string& info, const std::string& key)
{
    // The key is matched with its colon at the start of the line, so "Pages" does not take the
    // "Page size:" line. For "Pages:   1" the search for the value begins at index 6, behind the
    // colon, and passes over the blanks. A missing key and an empty value both give an empty
    // string.
    std::istringstream in(info);
    for (std::string line; std::getline(in, line);)
        if (line.rfind(key + ":", 0) == 0)
        {
            const size_t start = line.find_first_not_of(' ', key.size() + 1);
            return start == std::string::npos ? std::string() : line.substr(start);
        }
    return std::string();
}

// dmFields tells which members count. DM_YRESOLUTION is not among them, so the one dpi value holds
// for both directions.
DEVMODEA Mode(short paper, short orientation, short dpi)
{
    DEVMODEA dm{};
    dm.dmSize = sizeof dm;
    dm.dmFields = DM_PAPERSIZE | DM_ORIENTATION | DM_PRINTQUALITY;
    dm.dmPaperSize = paper;
    dm.dmOrientation = orientation;
    dm.dmPrintQuality = dpi;
    return dm;
}

// Gives each test its own documents folder and a CUPS address where no server answers, so that the
// PDF printer is what remains. DCs made through Printer() belong to the fixture.
class PrintDc : public ::testing::Test
{
  protected:
    // The members are set up in the order of their declaration: m_docs has to come before
    // m_docsEnv, which takes its text. Both variables are in place before the test body asks for a
    // printer.
    PrintDc()
        : m_docs(testenv::MakeScratchDir("documents")),
          m_cups("CUPS_SERVER", "/nonexistent/brovista/cups.sock"),
          m_docsEnv("XDG_DOCUMENTS_DIR", m_docs.c_str())
    {
    }
    // Runs also when a failed ASSERT has left a test in the middle of a job, and before the
    // members with the environment and the folder name are destroyed.
    void TearDown() override
    {
        for (HDC dc : m_dcs)
            DeleteDC(dc);
    }
    // A null dm asks for the printer's defaults. A DC from here must not be deleted by the test,
    // since TearDown deletes it.
    HDC Printer(const DEVMODEA* dm)
    {
        HDC dc = CreateDCA("winspool", "PDF", nullptr, dm);
        if (dc)
            m_dcs.push_back(dc);
        return dc;
    }
    std::string m_docs; // with a trailing "/"
    testenv::ScopedEnv m_cups;
    testenv::ScopedEnv m_docsEnv;
    std::vector<HDC> m_dcs;
};

TEST_F(PrintDc, WithoutCupsThePdfPrinterIsTheOnlyAndDefaultPrinter)
{
    const std::vector<win32::PrinterInfo> list = win32::ListPrinters();
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].name, "PDF");
    EXPECT_TRUE(list[0].isFile);
    EXPECT_TRUE(list[0].isDefault);

    char name[8] = {};
    // "PDF" needs 4 characters with its terminator, so a size of 3 is one short; the call fails
    // and writes the 4 it needs into size.
    DWORD size = 3;
    EXPECT_FALSE(GetDefaultPrinterA(name, &size));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INSUFFICIENT_BUFFER));
    EXPECT_EQ(size, 4u);
    size = sizeof name;
    ASSERT_TRUE(GetDefaultPrinterA(name, &size));
    EXPECT_STREQ(name, "PDF");
    EXPECT_EQ(size, 4u);

    // The size first, then the records with their texts behind them in the caller's buffer.
    DWORD needed = 0, count = 0;
    EXPECT_FALSE(EnumPrintersA(PRINTER_ENUM_LOCAL, nullptr, 4, nullptr, 0, &needed, &count));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INSUFFICIENT_BUFFER));
    // One record and the 4 bytes of "PDF" with its terminator; nothing is counted for a server
    // name.
    ASSERT_EQ(needed, sizeof(PRINTER_INFO_4A) + 4);
    std::vector<BYTE> buffer(needed);
    ASSERT_TRUE(EnumPrintersA(PRINTER_ENUM_LOCAL, nullptr, 4, buffer.data(), needed, &needed, &count));
    ASSERT_EQ(count, 1u);
    const auto* info = reinterpret_cast<const PRINTER_INFO_4A*>(buffer.data());
    EXPECT_STREQ(info->pPrinterName, "PDF");
    // The name has to lie behind the record in the caller's own buffer, not point to memory of the
    // library.
    EXPECT_GE(reinterpret_cast<const BYTE*>(info->pPrinterName), buffer.data() + sizeof(PRINTER_INFO_4A));
    EXPECT_TRUE(info->Attributes & PRINTER_ATTRIBUTE_DEFAULT);
    // The buffer is large enough here, so the failure comes from the level, and the error code
    // says so.
    EXPECT_FALSE(EnumPrintersA(PRINTER_ENUM_LOCAL, nullptr, 3, buffer.data(), needed, &needed, &count));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_LEVEL));
}

TEST_F(PrintDc, DeviceCapsAnswerThePageTheDevModeAsksFor)
{
    struct Case
    {
        short paper;
        short orientation;
        short dpi;
        int width, height; // pixels
        int mmWidth, mmHeight;
    };
    // Pixels are the paper's size at the dpi, rounded to the nearest: A4 at 300 dpi is 210 / 25.4
    // * 300 = 2480.3, so 2480, and 297 mm give 3507.9, so 3508. Letter is 8.5 x 11 inches, 5100 x
    // 6600 pixels at 600 dpi, and its 215.9 x 279.4 mm round to 216 x 279. Landscape swaps both
    // pairs.
    const Case cases[] = {
        {DMPAPER_A4, DMORIENT_PORTRAIT, 300, 2480, 3508, 210, 297},
        {DMPAPER_A4, DMORIENT_LANDSCAPE, 300, 3508, 2480, 297, 210},
        {DMPAPER_LETTER, DMORIENT_PORTRAIT, 600, 5100, 6600, 216, 279},
        {DMPAPER_A5, DMORIENT_PORTRAIT, 150, 874, 1240, 148, 210},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "paper " << c.paper << " orientation " << c.orientation);
        const DEVMODEA dm = Mode(c.paper, c.orientation, c.dpi);
        HDC dc = Printer(&dm);
        ASSERT_NE(dc, nullptr);
        EXPECT_EQ(GetDeviceCaps(dc, TECHNOLOGY), DT_RASPRINTER);
        EXPECT_EQ(GetDeviceCaps(dc, HORZRES), c.width);
        EXPECT_EQ(GetDeviceCaps(dc, VERTRES), c.height);
        EXPECT_EQ(GetDeviceCaps(dc, PHYSICALWIDTH), c.width);
        EXPECT_EQ(GetDeviceCaps(dc, PHYSICALHEIGHT), c.height);
        // The whole sheet is printable: no offset, and the printable size above equals the
        // physical one.
        EXPECT_EQ(GetDeviceCaps(dc, PHYSICALOFFSETX), 0);
        EXPECT_EQ(GetDeviceCaps(dc, PHYSICALOFFSETY), 0);
        EXPECT_EQ(GetDeviceCaps(dc, LOGPIXELSX), c.dpi);
        EXPECT_EQ(GetDeviceCaps(dc, LOGPIXELSY), c.dpi);
        EXPECT_EQ(GetDeviceCaps(dc, HORZSIZE), c.mmWidth);
        EXPECT_EQ(GetDeviceCaps(dc, VERTSIZE), c.mmHeight);
        EXPECT_TRUE(GetDeviceCaps(dc, RASTERCAPS) & RC_STRETCHDIB);
        EXPECT_FALSE(GetDeviceCaps(dc, RASTERCAPS) & RC_BANDING);
    }
    // A custom size and separate vertical resolution.
    DEVMODEA custom{};
    // Sizes are in tenths of a millimetre. With a vertical resolution given, dmPrintQuality is the
    // horizontal one: 100 / 25.4 * 254 = 1000 pixels across and 150 / 25.4 * 127 = 750 down.
    custom.dmSize = sizeof custom;
    custom.dmFields = DM_PAPERWIDTH | DM_PAPERLENGTH | DM_PRINTQUALITY | DM_YRESOLUTION;
    custom.dmPaperWidth = 1000;  // 100 mm
    custom.dmPaperLength = 1500; // 150 mm
    custom.dmPrintQuality = 254;
    custom.dmYResolution = 127;
    HDC dc = Printer(&custom);
    ASSERT_NE(dc, nullptr);
    EXPECT_EQ(GetDeviceCaps(dc, PHYSICALWIDTH), 1000);
    EXPECT_EQ(GetDeviceCaps(dc, PHYSICALHEIGHT), 750);
    EXPECT_EQ(GetDeviceCaps(dc, LOGPIXELSY), 127);
    // The screen's answers stay the screen's.
    HDC mem = CreateCompatibleDC(nullptr);
    EXPECT_EQ(GetDeviceCaps(mem, TECHNOLOGY), DT_RASDISPLAY);
    EXPECT_EQ(GetDeviceCaps(mem, LOGPIXELSX), 96);
    DeleteDC(mem);
}

TEST_F(PrintDc, BadPrinterNamesAndDevModesMakeNoDc)
{
    EXPECT_EQ(CreateDCA("winspool", "No such printer", nullptr, nullptr), nullptr);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PRINTER_NAME));
    EXPECT_EQ(CreateDCA("winspool", nullptr, nullptr, nullptr), nullptr);

    DEVMODEA ok = Mode(DMPAPER_A4, DMORIENT_PORTRAIT, 300);
    // Six copies of a DEVMODE that would be accepted, each spoiled in one respect, so a DC that
    // does get made points to the check that let it through.
    std::vector<DEVMODEA> bad(6, ok);
    bad[0].dmSize = 20;           // shorter than the fields it marks
    // At 5000 dpi an A4 page would be about 41339 x 58465 pixels.
    bad[1].dmPrintQuality = 5000; // a page of gigabytes
    bad[2].dmOrientation = 7;
    bad[3].dmPaperSize = 77; // no such paper
    bad[4].dmFields |= DM_PAPERWIDTH;
    bad[4].dmPaperWidth = -30;
    // 1200 / 25.4 * 600 is about 28346 pixels a side, or 803 million pixels, which at 4 bytes each
    // is 3.2 GB. Paper and resolution are each plausible by themselves; their product is what has
    // to be refused.
    bad[5].dmFields |= DM_PAPERWIDTH | DM_PAPERLENGTH; // a 1.2 m poster at 600 dpi: 3 GB a page
    bad[5].dmPaperWidth = 12000;
    bad[5].dmPaperLength = 12000;
    bad[5].dmPrintQuality = 600;
    for (size_t i = 0; i < bad.size(); ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_EQ(CreateDCA(nullptr, "PDF", nullptr, &bad[i]), nullptr);
        EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER));
    }
    // Without a DEVMODE the printer's defaults: A4 at 300 dpi.
    HDC dc = Printer(nullptr);
    ASSERT_NE(dc, nullptr);
    EXPECT_EQ(GetDeviceCaps(dc, PHYSICALWIDTH), 2480);
}

TEST_F(PrintDc, APageWithTextAndABitmapBecomesAPdfPageOfTheAskedSize)
{
    REQUIRE_TOOLS("pdfinfo", "pdftoppm");
    const DEVMODEA dm = Mode(DMPAPER_A5, DMORIENT_PORTRAIT, 150);
    HDC dc = Printer(&dm);
    ASSERT_NE(dc, nullptr);

    // A 20 x 20 bitmap, red left half and blue right half, drawn 4 times as large.
    HDC mem = CreateCompatibleDC(dc);
    HBITMAP bmp = CreateCompatibleBitmap(dc, 20, 20);
    HGDIOBJ oldBmp = SelectObject(mem, bmp);
    HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
    HBRUSH blue = CreateSolidBrush(RGB(0, 0, 255));
    // FillRect leaves out the right and bottom edges, so the halves meet at x = 10 without
    // overlapping.
    const RECT left{0, 0, 10, 20}, right{10, 0, 20, 20};
    FillRect(mem, &left, red);
    FillRect(mem, &right, blue);

    DOCINFOA di{sizeof di, "Holiday", nullptr, nullptr, 0};
    ASSERT_GT(StartDocA(dc, &di), 0);
    ASSERT_GT(StartPage(dc), 0);
    ASSERT_TRUE(StretchBlt(dc, 300, 500, 80, 80, mem, 0, 0, 20, 20, SRCCOPY));
    // A negative height asks for the character height without the internal leading: 60 pixels,
    // which at 150 dpi are 28.8 points.
    HFONT font = CreateFontA(-60, 0, 0, 0, FW_BOLD, 0, 0, 0, 0, 0, 0, 0, 0, "Arial");
    HGDIOBJ oldFont = SelectObject(dc, font);
    ASSERT_TRUE(TextOutA(dc, 100, 100, "Brovista", 8));
    SelectObject(dc, oldFont);
    ASSERT_GT(EndPage(dc), 0);
    ASSERT_GT(EndDoc(dc), 0);
    // The bitmap is selected out before it is deleted, as GDI does not delete one that a DC still
    // holds.
    SelectObject(mem, oldBmp);
    DeleteObject(bmp);
    DeleteDC(mem);
    DeleteObject(red);
    DeleteObject(blue);
    DeleteObject(font);

    const std::string pdf = m_docs + "Holiday.pdf";
    ASSERT_TRUE(FileExists(pdf));
    int status = -1;
    const std::string info = testenv::RunCommand("pdfinfo '" + pdf + "'", &status);
    ASSERT_EQ(status, 0) << info;
    EXPECT_EQ(InfoValue(info, "Pages"), "1") << info;
    // The sheet comes from the paper's millimetres, not from its rounded pixels: 148 / 25.4 * 72 =
    // 419.528 points, while 874 pixels at 150 dpi would give 419.52.
    EXPECT_EQ(InfoValue(info, "Page size"), "419.528 x 595.276 pts") << info;
    EXPECT_EQ(InfoValue(info, "Title"), "Holiday") << info;

    const std::string out = m_docs + "page";
    // Rendering at the DC's own 150 dpi makes one pixel of the image one device pixel, so the
    // coordinates drawn at can be checked directly. With -singlefile the output is named page.ppm,
    // without a page number.
    testenv::RunCommand("pdftoppm -r 150 -singlefile '" + pdf + "' '" + out + "'", &status);
    ASSERT_EQ(status, 0);
    const Ppm page = ReadPpm(out + ".ppm");
    // The renderer rounds the sheet's size up to whole pixels.
    ASSERT_NEAR(page.width, 874, 1);
    ASSERT_NEAR(page.height, 1240, 1);
    // The bitmap where it was drawn: red at 300..340, blue at 340..380, rows 500..580.
    for (int y : {502, 540, 577})
    {
        // Each 10-pixel half becomes 40 wide, so the colours meet at x = 340. The samples lie two
        // or three pixels inside the edges, and those further down four pixels outside, to leave
        // room for smoothing at the borders.
        EXPECT_EQ(page.At(302, y), RGB(255, 0, 0)) << y;
        EXPECT_EQ(page.At(337, y), RGB(255, 0, 0)) << y;
        EXPECT_EQ(page.At(343, y), RGB(0, 0, 255)) << y;
        EXPECT_EQ(page.At(377, y), RGB(0, 0, 255)) << y;
    }
    EXPECT_EQ(page.At(296, 540), RGB(255, 255, 255));
    EXPECT_EQ(page.At(384, 540), RGB(255, 255, 255));
    EXPECT_EQ(page.At(340, 584), RGB(255, 255, 255));
    // The text: black pixels right of and below its start, none above it.
    int dark = 0, darkAbove = 0;
    // The area ends well above the bitmap at row 500. That matters because its blue half has a red
    // value of 0 and would count as dark text.
    for (int y = 80; y < 200; ++y)
        for (int x = 90; x < 500; ++x)
            if (GetRValue(page.At(x, y)) < 80)
                ++(y < 100 ? darkAbove : dark);
    EXPECT_GT(dark, 1000);
    EXPECT_EQ(darkAbove, 0);
}

// A taken name gets a number before its extension, counting up from 2 until one is free. In a
// document name slashes become underscores and leading dots go, so "../../etc/passwd" turns into
// "_.._etc_passwd".
TEST_F(PrintDc, JobsNeverOverwriteAFileAndTakeTheNextFreeName)
{
    ASSERT_TRUE(testenv::WriteFile(m_docs + "Report.pdf", "keep me"));
    ASSERT_TRUE(testenv::WriteFile(m_docs + "Report (2).pdf", "keep me too"));
    HDC dc = Printer(nullptr);
    ASSERT_NE(dc, nullptr);
    // Prints one empty page and returns the path the job really took, which the DC still knows
    // after EndDoc. The checks are EXPECTs because an ASSERT returns without a value and would not
    // compile here.
    const auto printOnePage = [dc](const char* name, const char* output)
    {
        DOCINFOA di{sizeof di, name, output, nullptr, 0};
        EXPECT_GT(StartDocA(dc, &di), 0);
        EXPECT_GT(StartPage(dc), 0);
        EXPECT_GT(EndPage(dc), 0);
        EXPECT_GT(EndDoc(dc), 0);
        return win32::PrinterDCOf(dc)->OutputPath();
    };
    EXPECT_EQ(printOnePage("Report", nullptr), m_docs + "Report (3).pdf");
    EXPECT_EQ(testenv::ReadFile(m_docs + "Report.pdf"), "keep me");
    EXPECT_EQ(testenv::ReadFile(m_docs + "Report (2).pdf"), "keep me too");
    EXPECT_EQ(testenv::ReadFile(m_docs + "Report (3).pdf").substr(0, 5), "%PDF-");

    // A name with folders in it stays in the documents folder.
    EXPECT_EQ(printOnePage("../../etc/passwd", nullptr), m_docs + "_.._etc_passwd.pdf");
    // A job without a name is called "Document".
    EXPECT_EQ(printOnePage(nullptr, nullptr), m_docs + "Document.pdf");

    // The caller's own file name, under the same rule.
    const std::string dir = testenv::MakeScratchDir("out");
    ASSERT_TRUE(testenv::WriteFile(dir + "card.pdf", "old"));
    EXPECT_EQ(printOnePage("x", (dir + "card.pdf").c_str()), dir + "card (2).pdf");
    EXPECT_EQ(testenv::ReadFile(dir + "card.pdf"), "old");
}

// An abort procedure that returns FALSE asks for the job to be cancelled.
BOOL CALLBACK StopPrinting(HDC, int)
{
    return FALSE;
}

TEST_F(PrintDc, JobsThatEndWithoutAPageLeaveNoFile)
{
    HDC dc = Printer(nullptr);
    ASSERT_NE(dc, nullptr);
    // Used for every job in this test. As each one must leave nothing behind, the name is free
    // again every time and the one path serves all the checks.
    DOCINFOA di{sizeof di, "Empty", nullptr, nullptr, 0};
    const std::string path = m_docs + "Empty.pdf";

    // Order of calls.
    EXPECT_EQ(StartPage(dc), SP_ERROR);
    EXPECT_EQ(EndPage(dc), SP_ERROR);
    EXPECT_EQ(EndDoc(dc), SP_ERROR);
    EXPECT_EQ(AbortDoc(dc), SP_ERROR);

    // No page at all: no file.
    ASSERT_GT(StartDocA(dc, &di), 0);
    // The second StartDocA is refused while a job is open, and the first job lives on: EndDoc
    // still succeeds.
    EXPECT_EQ(StartDocA(dc, &di), SP_ERROR);
    EXPECT_GT(EndDoc(dc), 0);
    EXPECT_FALSE(FileExists(path));

    // Aborted after a page.
    ASSERT_GT(StartDocA(dc, &di), 0);
    ASSERT_GT(StartPage(dc), 0);
    ASSERT_GT(EndPage(dc), 0);
    EXPECT_GT(AbortDoc(dc), 0);
    EXPECT_FALSE(FileExists(path));

    // The abort procedure says stop.
    EXPECT_GT(SetAbortProc(dc, StopPrinting), 0);
    ASSERT_GT(StartDocA(dc, &di), 0);
    ASSERT_GT(StartPage(dc), 0);
    // EndPage is where the procedure's answer takes effect. The job is over from then on, so
    // EndDoc finds none to end.
    EXPECT_EQ(EndPage(dc), SP_APPABORT);
    EXPECT_EQ(EndDoc(dc), SP_ERROR);
    EXPECT_FALSE(FileExists(path));
    SetAbortProc(dc, nullptr);

    // Deleting the DC in the middle of a job.
    HDC other = CreateDCA(nullptr, "PDF", nullptr, nullptr);
    // This DC was made without Printer() because the test deletes it itself; in m_dcs it would be
    // deleted a second time.
    ASSERT_GT(StartDocA(other, &di), 0);
    ASSERT_GT(StartPage(other), 0);
    EXPECT_TRUE(DeleteDC(other));
    EXPECT_FALSE(FileExists(path));

    // Calls on DCs that are no printer DCs.
    HDC mem = CreateCompatibleDC(nullptr);
    EXPECT_EQ(StartDocA(mem, &di), SP_ERROR);
    EXPECT_EQ(StartPage(mem), SP_ERROR);
    DeleteDC(mem);
}

// Fills the whole sheet black twice, once before the job and once between StartDoc and the first
// StartPage. Neither may show on a page, and a page must not keep what the one before it held.
TEST_F(PrintDc, DrawingOutsideAPageReachesNoPage)
{
    REQUIRE_TOOLS("pdftoppm");
    const DEVMODEA dm = Mode(DMPAPER_A5, DMORIENT_LANDSCAPE, 72);
    HDC dc = Printer(&dm);
    ASSERT_NE(dc, nullptr);
    // Larger than the 595 x 420 pixel page, so a fill that got through would blacken every sampled
    // point.
    const RECT all{0, 0, 2000, 2000};
    FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    DOCINFOA di{sizeof di, "Twice", nullptr, nullptr, 0};
    ASSERT_GT(StartDocA(dc, &di), 0);
    FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    for (int i = 0; i < 2; ++i)
    {
        ASSERT_GT(StartPage(dc), 0);
        // The marks lie at x 10 to 20 on the first page and 110 to 120 on the second.
        const RECT mark{10 + 100 * i, 10, 20 + 100 * i, 20};
        FillRect(dc, &mark, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
        ASSERT_GT(EndPage(dc), 0);
    }
    ASSERT_GT(EndDoc(dc), 0);
    int status = -1;
    const std::string pdf = m_docs + "Twice.pdf";
    testenv::RunCommand("pdftoppm -r 72 '" + pdf + "' '" + m_docs + "p'", &status);
    ASSERT_EQ(status, 0);
    for (int i = 0; i < 2; ++i)
    {
        SCOPED_TRACE(i);
        // Without -singlefile pdftoppm numbers its output from 1: p-1.ppm and p-2.ppm.
        const Ppm page = ReadPpm(m_docs + "p-" + std::to_string(i + 1) + ".ppm");
        ASSERT_NEAR(page.width, 595, 1); // landscape A5 at 72 dpi
        ASSERT_NEAR(page.height, 420, 1);
        // Each page holds only its own mark on white.
        EXPECT_EQ(page.At(15 + 100 * i, 15), RGB(0, 0, 0));
        // Samples the place of the other page's mark: x = 115 on the first page and x = 15 on the
        // second, where a mark left over from the first would show.
        EXPECT_EQ(page.At(115 - 100 * i, 15), RGB(255, 255, 255));
        EXPECT_EQ(page.At(300, 300), RGB(255, 255, 255));
    }
}

TEST_F(PrintDc, BandsBlitUnderAnisotropicMappingCoverTheirRectangle)
{
    // A 10 x 10 picture sent in two bands of 5 rows to a 1000 x 1000 pixel rectangle at 300 dpi:
    // the viewport extent 30000 is halved to 15000 and one logical unit is one picture pixel.
    REQUIRE_TOOLS("pdftoppm");
    const DEVMODEA dm = Mode(DMPAPER_A5, DMORIENT_PORTRAIT, 300);
    HDC dc = Printer(&dm);
    ASSERT_NE(dc, nullptr);
    const RECT item{200, 300, 1199, 1299};
    // The rectangle's corners are both inclusive, hence the + 1: 1199 - 200 + 1 = 1000 pixels.
    const int sw = 10, sh = 10, dw = item.right - item.left + 1, dh = item.bottom - item.top + 1;
    const double scaleX = double(dw) / sw, scaleY = double(dh) / sh;
    HDC band = CreateCompatibleDC(dc);
    HBITMAP bits = CreateCompatibleBitmap(dc, sw, 5);
    HGDIOBJ old = SelectObject(band, bits);

    DOCINFOA di{sizeof di, "Bands", nullptr, nullptr, 0};
    ASSERT_GT(StartDocA(dc, &di), 0);
    ASSERT_GT(StartPage(dc), 0);
    SetStretchBltMode(dc, HALFTONE);
    SetMapMode(dc, MM_ANISOTROPIC);
    int wx = GetDeviceCaps(dc, LOGPIXELSX), wy = GetDeviceCaps(dc, LOGPIXELSY);
    int vx = dw * wx / sw, vy = wy * dh / sh;
    // Window and viewport extents are halved together, which keeps their ratio: 300 to 30000
    // becomes 150 to 15000, still 100 pixels for one logical unit.
    while (vx > 16000 || vy > 16000)
    {
        wx >>= 1;
        wy >>= 1;
        vx >>= 1;
        vy >>= 1;
    }
    EXPECT_EQ(vx, 15000);
    SetWindowExtEx(dc, wx, wy, nullptr);
    SetViewportExtEx(dc, vx, vy, nullptr);
    for (int e = 0; e < sh; e += 5)
    {
        // The first band black, the second red.
        const RECT all{0, 0, sw, 5};
        // FillRect takes the brush as an argument and it is not selected into the DC, so it can be
        // deleted straight away.
        HBRUSH b = CreateSolidBrush(e == 0 ? RGB(0, 0, 0) : RGB(255, 0, 0));
        FillRect(band, &all, b);
        DeleteObject(b);
        // In logical units the rectangle starts at 200 / 100 = 2 and 300 / 100 = 3. The first band
        // covers rows 3 to 8, which are pixels 300 to 800, and the second 8 to 13, pixels 800 to
        // 1300, so the two meet without a gap.
        ASSERT_TRUE(
            BitBlt(dc, int(item.left / scaleX), int(item.top / scaleY) + e, sw, 5, band, 0, 0, SRCCOPY));
    }
    ASSERT_GT(EndPage(dc), 0);
    ASSERT_GT(EndDoc(dc), 0);
    SelectObject(band, old);
    DeleteObject(bits);
    DeleteDC(band);

    int status = -1;
    testenv::RunCommand("pdftoppm -r 300 -singlefile '" + m_docs + "Bands.pdf' '" + m_docs + "bands'",
                        &status);
    ASSERT_EQ(status, 0);
    const Ppm page = ReadPpm(m_docs + "bands.ppm");
    ASSERT_GT(page.width, 1300);
    // Samples lie three or four pixels on either side of each edge: 203 and 1196 inside, 196 and
    // 1203 outside. Rows 796 and 803 stand on both sides of the seam between the bands at 800.
    EXPECT_EQ(page.At(203, 303), RGB(0, 0, 0));
    EXPECT_EQ(page.At(1196, 796), RGB(0, 0, 0));
    EXPECT_EQ(page.At(203, 803), RGB(255, 0, 0));
    EXPECT_EQ(page.At(1196, 1296), RGB(255, 0, 0));
    EXPECT_EQ(page.At(196, 700), RGB(255, 255, 255));
    EXPECT_EQ(page.At(1203, 700), RGB(255, 255, 255));
    EXPECT_EQ(page.At(700, 296), RGB(255, 255, 255));
    EXPECT_EQ(page.At(700, 1303), RGB(255, 255, 255));
}

// CUPS's own calls for making destinations, from its library: the program loads it only when it
// prints, and this test program is such a program.
struct DestCalls
{
    // decltype takes just the type from the CUPS header and makes no reference to the function, so
    // the test needs no linking against the library.
    decltype(&::cupsAddDest) cupsAddDest = nullptr;
    decltype(&::cupsGetDest) cupsGetDest = nullptr;
    decltype(&::cupsAddOption) cupsAddOption = nullptr;
    decltype(&::cupsFreeDests) cupsFreeDests = nullptr;
    DestCalls()
    {
        // The library stays loaded, as the pointers taken from it are used after the constructor
        // ends. If it or one of the functions is missing, a pointer stays null and Ok() is false.
        void* cups = dlopen("libcups.so.2", RTLD_NOW | RTLD_LOCAL);
        if (!cups)
            return;
        cupsAddDest = reinterpret_cast<decltype(cupsAddDest)>(dlsym(cups, "cupsAddDest"));
        cupsGetDest = reinterpret_cast<decltype(cupsGetDest)>(dlsym(cups, "cupsGetDest"));
        cupsAddOption = reinterpret_cast<decltype(cupsAddOption)>(dlsym(cups, "cupsAddOption"));
        cupsFreeDests = reinterpret_cast<decltype(cupsFreeDests)>(dlsym(cups, "cupsFreeDests"));
    }
    bool Ok() const { return cupsAddDest && cupsGetDest && cupsAddOption && cupsFreeDests; }
};

TEST(PrinterList, CupsQueuesComeFirstWithTheirDefaultAndPaper)
{
    const DestCalls calls;
    ASSERT_TRUE(calls.Ok());
    // These names hide the functions of the same name from the CUPS header, so the calls below go
    // through the loaded pointers. The binding is by position: it has to follow the order and
    // number of DestCalls's members.
    const auto& [cupsAddDest, cupsGetDest, cupsAddOption, cupsFreeDests] = calls;
    cups_dest_t* dests = nullptr;
    int n = 0;
    // cupsAddDest returns the new count and may move the array, which is why it gets the address
    // of dests and n is replaced each time.
    n = cupsAddDest("Office", nullptr, n, &dests);
    n = cupsAddDest("Office", "duplex", n, &dests); // an instance: not another printer
    n = cupsAddDest("Photo", nullptr, n, &dests);
    n = cupsAddDest("PDF", nullptr, n, &dests); // would shadow the file printer
    // Looked up after the last cupsAddDest, because a pointer into the array would not survive its
    // being moved by another.
    cups_dest_t* office = cupsGetDest("Office", nullptr, n, dests);
    cups_dest_t* photo = cupsGetDest("Photo", nullptr, n, dests);
    ASSERT_TRUE(office && photo);
    // cupsAddOption may move the option array in the same way, so the count and the pointer both
    // go back into the destination. The two queues name their paper differently, by a full media
    // name and by the short "A5", and both must be understood.
    office->num_options = cupsAddOption("media", "na_letter_8.5x11in", office->num_options, &office->options);
    office->num_options =
        cupsAddOption("printer-location", "Second floor", office->num_options, &office->options);
    photo->num_options = cupsAddOption("media", "A5", photo->num_options, &photo->options);
    photo->is_default = 1;

    std::vector<win32::PrinterInfo> list = win32::PrintersFrom(dests, n);
    // Four destinations make three printers: the instance and the queue called PDF are left out,
    // and the built-in file printer comes last.
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[0].name, "Office");
    EXPECT_EQ(list[0].location, "Second floor");
    EXPECT_EQ(list[0].defaults.paper, DMPAPER_LETTER);
    EXPECT_FALSE(list[0].isDefault);
    EXPECT_EQ(list[1].name, "Photo");
    EXPECT_EQ(list[1].defaults.paper, DMPAPER_A5);
    EXPECT_TRUE(list[1].isDefault);
    EXPECT_EQ(list[2].name, "PDF");
    EXPECT_TRUE(list[2].isFile);
    EXPECT_FALSE(list[2].isDefault);

    // No queue marked default: the first queue is.
    photo->is_default = 0;
    list = win32::PrintersFrom(dests, n);
    EXPECT_TRUE(list[0].isDefault);
    // Exactly one printer is the default, even when no queue is marked.
    EXPECT_EQ(std::count_if(list.begin(), list.end(), [](const auto& p) { return p.isDefault; }), 1);
    cupsFreeDests(n, dests);

    // No queues: the file printer alone, and the default.
    list = win32::PrintersFrom(nullptr, 0);
    ASSERT_EQ(list.size(), 1u);
    EXPECT_TRUE(list[0].isDefault && list[0].isFile);
}

TEST_F(PrintDc, AQueueThatCupsDoesNotTakeFailsTheJobAndLeavesNoSpoolFile)
{
    // Built by hand, since with the fixture's CUPS address no queue would be listed.
    win32::PrinterInfo queue;
    queue.name = "Office";
    HDC dc = static_cast<HDC>(
        win32::AddGdiObject(std::make_unique<win32::PrinterDC>(queue, win32::PageSettings{})));
    ASSERT_NE(dc, nullptr);
    // Handed to the fixture, which deletes it in TearDown like the DCs from Printer().
    m_dcs.push_back(dc);
    DOCINFOA di{sizeof di, "Letter to CUPS", nullptr, nullptr, 0};
    ASSERT_GT(StartDocA(dc, &di), 0);
    const std::string spool = win32::PrinterDCOf(dc)->OutputPath();
    EXPECT_EQ(spool.find(m_docs), std::string::npos); // not in the documents folder
    ASSERT_GT(StartPage(dc), 0);
    ASSERT_GT(EndPage(dc), 0);
    // The spool file has to exist before EndDoc; otherwise its absence afterwards would not show
    // that the failed job removed it.
    EXPECT_TRUE(FileExists(spool));
    EXPECT_EQ(EndDoc(dc), SP_ERROR); // no CUPS server here
    EXPECT_FALSE(FileExists(spool));

    // Printing to a file instead keeps the file and asks nothing of CUPS.
    const std::string file = m_docs + "office.pdf";
    // The DC takes a new job after the failed one. di points into the string file, which therefore
    // has to live until StartDocA has read it.
    DOCINFOA toFile{sizeof toFile, "Letter", file.c_str(), nullptr, 0};
    ASSERT_GT(StartDocA(dc, &toFile), 0);
    ASSERT_GT(StartPage(dc), 0);
    ASSERT_GT(EndDoc(dc), 0); // ends the open page too
    EXPECT_EQ(testenv::ReadFile(file).substr(0, 5), "%PDF-");
}

} // namespace

// A page handed to the PDF in strips renders exactly as the page handed over whole: the strips
// lie on whole pixels of the printer's resolution, so no row between them is resampled or
// blended.
TEST_F(PrintDc, APageWrittenInStripsRendersAsTheWholePage)
{
    REQUIRE_TOOLS("pdftoppm");
    // 1000 x 1400 pixels at 600 dpi: noise, so that any shifted or blended row shows, under
    // sharp-edged blocks.
    raster::OwnedSurface page(1000, 1400, 0x00FFFFFF);
    // A fixed seed gives the same noise on every run.
    uint32_t seed = 12345;
    for (int y = 0; y < page.height; ++y)
        for (int x = 0; x < page.width; ++x)
        {
            // The unsigned product wraps round at 32 bits, which is well defined. The low 8 bits
            // are shifted out because in a generator of this kind they repeat after few steps.
            seed = seed * 1664525u + 1013904223u;
            page.pixels[size_t(y) * size_t(page.stride) + size_t(x)] =
                (x / 50 + y / 50) % 3 == 0 ? 0x00FFFFFF : (seed >> 8) & 0x00FFFFFF;
        }
    // One pixel is 0.12 points, so the picture takes 120 x 168 points.
    const double pt = 72.0 / 600;
    const auto write = [&](const std::string& name, int stripRows)
    {
        win32::PdfWriter pdf;
        pdf.SetStripRows(stripRows);
        const std::string path = m_docs + name + ".pdf";
        EXPECT_TRUE(pdf.Open(path, name));
        // The sheet is 0.3 points larger than the picture, or 2.5 pixels at 600 dpi, so its size
        // is no whole number of pixels and the rendering comes out a little larger than 1000 x
        // 1400.
        EXPECT_TRUE(pdf.AddPage(page, 1000 * pt + 0.3, 1400 * pt + 0.3, pt, pt));
        EXPECT_TRUE(pdf.Close());
        return path;
    };
    // Drops the ".pdf" and adds the resolution: whole.pdf at 600 dpi is rendered to whole-600.ppm.
    // A failed run gives an empty image, which the size checks then catch.
    const auto render = [&](const std::string& pdf, int dpi)
    {
        const std::string out = pdf.substr(0, pdf.size() - 4) + "-" + std::to_string(dpi);
        int status = -1;
        testenv::RunCommand("pdftoppm -r " + std::to_string(dpi) + " -singlefile '" + pdf + "' '" + out + "'",
                            &status);
        EXPECT_EQ(status, 0);
        return ReadPpm(out + ".ppm");
    };
    const std::string whole = write("whole", 0);
    const Ppm wholePage = render(whole, 600);
    ASSERT_GE(wholePage.width, 1000);
    ASSERT_GE(wholePage.height, 1400);
    // At the printer's resolution the rendering is the page itself.
    int differing = 0;
    // Compares the picture's own area and leaves out the margin at the right and bottom. This
    // settles that the page written whole is exact before the strips are measured against it.
    for (int y = 0; y < 1400; ++y)
        for (int x = 0; x < 1000; ++x)
            differing += wholePage.At(x, y) != win32::ColorOfPixel(page.pixels[size_t(y) * page.stride + x]);
    EXPECT_EQ(differing, 0);
    // None of these divides 1400, so the last strip is a shorter one each time: 16 rows leave 8
    // over, 64 leave 56, 208 leave 152 and 999 leave 401.
    for (int rows : {16, 64, 208, 999})
    {
        const std::string strips = write("strips" + std::to_string(rows), rows);
        const Ppm stripPage = render(strips, 600);
        EXPECT_EQ(stripPage.width, wholePage.width) << rows;
        EXPECT_EQ(stripPage.height, wholePage.height) << rows;
        // Compares every byte, the margin outside the picture included.
        EXPECT_TRUE(stripPage.rgb == wholePage.rgb) << rows << " rows a strip";
    }
}
