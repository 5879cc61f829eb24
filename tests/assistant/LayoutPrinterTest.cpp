// The print run on the file printer: four pictures arranged 2 x 2 with a header, a footer and
// their names and sizes, read back from the PDF with poppler and checked by a script beside the
// tests (picture edges within a pixel, contents against ImageMagick's scaling, the texts' lines
// where the engine broke them); a small picture stretched far past the mapping's limit; open
// pictures with their layers; and the warnings of a job that could not be started or written.
#include "LayoutPrinter.h"
#include "BrowserTestSupport.h"
#include "FileDesc.h"
#include "Layer.h"
#include "LayoutTestSupport.h"
#include "LayoutText.h"
#include "Object.h"
#include "OracleTools.h"
#include "Picture.h"
#include "PixMapARGB32.h"
#include "PixelMemory.h"
#include "gdiobj.h"
#include "globalmem.h"

#include <dirent.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

namespace
{

using browsertest::Quote;
using browsertest::RunOk;

// The same name goes to REQUIRE_TOOLS in SetUp and into the commands that make the source
// pictures, so the tool checked is the tool run.
const char* const kConvert = "convert-im6.q16";

// The files of a folder that end in ".pdf".
std::vector<std::string> Pdfs(const std::string& folder)
{
    // The folder must end in "/", because the names are appended to it as they are. A folder that
    // cannot be opened gives the same empty list as one without PDFs, and the order is that of
    // readdir.
    std::vector<std::string> out;
    if (DIR* dir = opendir(folder.c_str()))
    {
        while (dirent* e = readdir(dir))
        {
            const std::string name = e->d_name;
            // The size test comes first so that size() - 4 cannot wrap around for short names; it
            // also leaves out a file called just ".pdf".
            if (name.size() > 4 && name.compare(name.size() - 4, 4, ".pdf") == 0)
                out.push_back(folder + name);
        }
        closedir(dir);
    }
    return out;
}

// Collects what the printer reports through its hooks, so that a test can check the warnings and
// the progress after Print() has returned.
class LayoutPrintTest : public layouttest::PrinterFixture
{
  protected:
    void SetUp() override
    {
        testenv::UsePixelMemory();
        REQUIRE_TOOLS(kConvert, "pdfinfo", "pdftoppm");
    }

    // The lambdas capture the fixture, so a LayoutPrinter using them must not outlive the test.
    // progressGet hands back the last position that progressSet stored.
    LayoutPrinter::Hooks Hooks()
    {
        LayoutPrinter::Hooks hooks;
        hooks.warn = [this](const GString& text) { m_warnings.emplace_back(text.GetData()); };
        hooks.progressBegin = [this](int maximum) { m_progressMax = maximum; };
        hooks.progressSet = [this](int position) { m_progress = position; };
        hooks.progressGet = [this] { return m_progress; };
        hooks.progressEnd = [this] { ++m_progressEnds; };
        return hooks;
    }

    // The page of the one PDF the job left in the documents folder, rendered at dpi, with the
    // part given (pdftoppm's -x -y -W -H) when w > 0.
    std::string RenderPage(int dpi, int x = 0, int y = 0, int w = 0, int h = 0)
    {
        const std::vector<std::string> pdfs = Pdfs(m_docs);
        // An ASSERT cannot be used in a function that returns a value, so the count is expected
        // here and then tested again to leave with an empty path.
        EXPECT_EQ(pdfs.size(), 1u);
        if (pdfs.size() != 1)
            return std::string();
        m_pdf = pdfs.front();
        const std::string out = m_docs + "page";
        std::string crop;
        // The crop is counted in pixels at the chosen dpi: 3400 x 3400 from the corner becomes "
        // -x 0 -y 0 -W 3400 -H 3400".
        if (w > 0)
            crop = " -x " + std::to_string(x) + " -y " + std::to_string(y) + " -W " + std::to_string(w) +
                   " -H " + std::to_string(h);
        // With -singlefile pdftoppm adds no page number to the name, so the result is known to be
        // page.ppm. A second call in the same test overwrites it.
        EXPECT_TRUE(RunOk("pdftoppm -r " + std::to_string(dpi) + crop + " -singlefile " + Quote(m_pdf) + " " +
                          Quote(out)));
        return out + ".ppm";
    }

    std::vector<std::string> m_warnings;
    // Starts at -1 so that a job that never began its progress differs from one that began it with
    // a maximum of 0.
    int m_progressMax = -1;
    int m_progress = 0;
    int m_progressEnds = 0;
    std::string m_pdf;
};

TEST_F(LayoutPrintTest, FourPicturesWithTheirTextsLandWhereTheLayoutPutsThem)
{
    // The page is rendered at this same 300 dpi further down, so the layout's printer coordinates
    // can be compared with image pixels without any conversion.
    PrintLayout& layout = MakeLayout(300);
    browsertest::ScopedLoaderSrv loader;
    const std::string dir = testenv::MakeScratchDir("sources");
    const std::string c = std::string(kConvert) + " -size ";
    // Pictures larger than their cells, without white, each of its own shape.
    // The long name above, so that its lines stay clear of the footer.
    const std::vector<std::string> names = {"a_very_long_picture_name_of_the_summer_at_the_sea.png",
                                            "dunes.png", "lighthouse.png", "harbour.png"};
    ASSERT_TRUE(RunOk(c + "1600x1200 gradient:navy-orange -density 300 -units PixelsPerInch " +
                      Quote(dir + names[0])));
    ASSERT_TRUE(RunOk(c + "1200x1700 gradient:darkred-teal -swirl 90 -density 300 -units PixelsPerInch " +
                      Quote(dir + names[1])));
    ASSERT_TRUE(RunOk(c + "1500x1500 radial-gradient:gold-darkgreen -density 150 -units PixelsPerInch " +
                      Quote(dir + names[2])));
    ASSERT_TRUE(RunOk(c + "2000x1100 gradient:purple-olive -rotate 90 -density 300 -units PixelsPerInch " +
                      Quote(dir + names[3])));
    browsertest::DescMap descs = browsertest::ListFolder(dir, NewFileDesc);

    layout.Settings().defaultText = "<name> (<size>)";
    layout.headerText = "Summer\t2024 at the sea";
    layout.footerText = "Printed from a layout";
    // The pictures are added in the order of names, and the expectations below rely on it when
    // they pair Items()[i] with names[i].
    for (const std::string& name : names)
    {
        ASSERT_TRUE(descs.count(name)) << name;
        ASSERT_NE(layout.AddFileItem(*descs[name], POINT{0, 0}, false), nullptr) << name;
    }
    layout.ArrangeAll();

    LayoutPrinter printer(layout, Hooks());
    ASSERT_EQ(printer.Print(), LayoutPrinter::Printed);
    EXPECT_TRUE(m_warnings.empty());
    EXPECT_EQ(m_progressMax, 400);
    EXPECT_EQ(m_progressEnds, 1);

    // This has to come before pdfinfo, since RenderPage is what finds the PDF and fills m_pdf.
    const std::string page = RenderPage(300);
    int status = 0;
    const std::string info = testenv::RunCommand("pdfinfo " + Quote(m_pdf), &status);
    std::istringstream lines(info);
    std::string pages;
    // rfind at position 0 tests for a line that begins with the label; the search from index 6
    // skips the label and its padding, so "Pages:     1" yields "1".
    for (std::string line; std::getline(lines, line);)
        if (line.rfind("Pages:", 0) == 0)
            pages = line.substr(line.find_first_not_of(' ', 6));
    EXPECT_EQ(pages, "1") << info;
    EXPECT_NE(info.find("(A4)"), std::string::npos) << info;

    // What the page must show, worked out from the layout.
    std::ostringstream expect;
    // Each line written to this stream is one check for the script. A "pic" line gives left, top,
    // right, bottom and the source file; the "ink", "blank" and "centre" lines give the two column
    // limits first and then the two row limits.
    expect << "page " << layout.GetPageWidth() << " " << layout.GetPageHeight() << "\n";
    HDC dc = m_printer;
    // BreakTextLines measures with the font selected in the device context, so the layout's own
    // font at the page's resolution must be in place before the loop, or the lines would break
    // elsewhere than on the page.
    HFONT font = layout.Settings().sub.CreateFontAt(300);
    HGDIOBJ old = SelectObject(dc, font);
    int linesSeen = 0;
    for (size_t i = 0; i < layout.Items().size(); ++i)
    {
        const PrintImgDef& item = *layout.Items()[i];
        const RECT& r = item.rect;
        expect << "pic " << r.left << " " << r.top << " " << r.right << " " << r.bottom << " "
               << dir + names[i] << "\n";
        const std::vector<LayoutTextLine> lines = BreakTextLines(dc, item.text, r);
        double y = r.bottom;
        for (const LayoutTextLine& line : lines)
        {
            // The middle half of each line holds ink.
            expect << "ink " << r.left << " " << r.right + 1 << " " << int(y + line.height / 4) << " "
                   << int(y + line.height * 3 / 4) << "\n";
            y += line.height;
            ++linesSeen;
        }
        // The band of 28 rows starting two below the last line must stay empty, so an additional
        // printed line would show up here.
        expect << "blank " << r.left << " " << r.right + 1 << " " << int(y) + 2 << " " << int(y) + 30 << "\n";
    }
    // Four names need at least four lines, so a fifth proves that one of them was broken.
    EXPECT_GE(linesSeen, 5) << "the long name takes more than one line";
    // The old font goes back first, because a font must not be deleted while it is selected in a
    // device context.
    SelectObject(dc, old);
    DeleteObject(font);

    // The header at the top of the printable area, centred; the footer ending 4 pixels above
    // its bottom.
    const RECT R = layout.GetPrintableRect();
    const int centre = R.left + (R.right - R.left) / 2;
    // A block's height is its lines plus a gap of 4, so taking 4 off leaves the height of the text
    // alone.
    const int header = layout.HeaderBlockHeight() - 4;
    const int footer = layout.FooterBlockHeight() - 4;
    expect << "ink " << R.left << " " << R.right << " " << R.top + header / 4 << " " << R.top + header * 3 / 4
           << "\n";
    expect << "centre " << R.left << " " << R.right << " " << R.top << " " << R.top + header << " " << centre
           << "\n";
    expect << "blank " << R.left << " " << R.right << " " << R.top - 30 << " " << R.top - 2 << "\n";
    // With R.bottom at 3400 and a text height of 50, the footer runs from 3346 to 3396, and the
    // blank band checked last begins at 3397, inside the gap.
    const int footerTop = R.bottom - (footer + 4);
    expect << "ink " << R.left << " " << R.right << " " << footerTop + footer / 4 << " "
           << footerTop + footer * 3 / 4 << "\n";
    expect << "centre " << R.left << " " << R.right << " " << footerTop << " " << footerTop + footer << " "
           << centre << "\n";
    expect << "blank " << R.left << " " << R.right << " " << R.bottom - 3 << " " << R.bottom + 30 << "\n";
    ASSERT_TRUE(testenv::WriteFile(m_docs + "expect.txt", expect.str()));
    // The script's verdict comes back as its exit status; its output is the failure message and is
    // printed on success too.
    const std::string out =
        testenv::RunCommand(std::string("python3 ") + ASSISTANT_TEST_DIR + "/check_print.py " + Quote(page) +
                                " " + Quote(m_docs + "expect.txt"),
                            &status);
    EXPECT_EQ(status, 0) << out;
    std::cout << out;
}

TEST_F(LayoutPrintTest, ASmallPictureStretchedPastTheMappingsLimitStillCoversItsRectangle)
{
    PrintLayout& layout = MakeLayout(600);
    BV::Picture picture(GPoint(100, 100));
    // The pixels are ARGB values, so 0xFF2040C0 has to come back from the page as RGB(0x20, 0x40,
    // 0xC0).
    PixMapARGB32* pixels = picture.GetLayer(0)->GetPixels(false);
    // Two halves, so that the stretch's direction shows.
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 100; ++x)
            *pixels->GetPixelPtr(x, y) = x < 50 ? 0xFF2040C0u : 0xFFC04020u;
    PrintImgDef* item = layout.AddSinglePicture(&picture);
    ASSERT_NE(item, nullptr);
    // Right and bottom belong to the rectangle: 3199 - 200 + 1 = 3000, which makes each of the 100
    // source columns 30 printer pixels wide.
    item->rect = RECT{200, 300, 3199, 3299}; // 3000 x 3000 printer pixels
    LayoutPrinter printer(layout, Hooks());
    ASSERT_EQ(printer.Print(), LayoutPrinter::Printed);
    // The crop reaches past column 3199 and row 3299, so the white just outside the picture can be
    // checked as well.
    const std::string page = RenderPage(600, 0, 0, 3400, 3400);
    std::ifstream in(page, std::ios::binary);
    std::string magic;
    int w = 0, h = 0, maxval = 0;
    in >> magic >> w >> h >> maxval;
    // Exactly one whitespace byte separates the PPM header from the pixels. Formatted reading
    // would skip further bytes that happen to look like whitespace.
    in.get();
    std::vector<unsigned char> rgb(size_t(w) * h * 3);
    in.read(reinterpret_cast<char*>(rgb.data()), std::streamsize(rgb.size()));
    // If the file could not be read, w and h are still 0 and the buffer is empty; stopping here
    // keeps the lookups below from indexing into it.
    ASSERT_EQ(w, 3400);
    const auto at = [&](int x, int y)
    {
        const size_t i = (size_t(y) * w + x) * 3;
        return RGB(rgb[i], rgb[i + 1], rgb[i + 2]);
    };
    // The checks go in pairs around each edge: the last pixel outside must be white and the first
    // inside must be coloured, so a shift of one pixel fails.
    EXPECT_EQ(at(199, 1000), RGB(255, 255, 255));
    EXPECT_EQ(at(200, 1000), RGB(0x20, 0x40, 0xC0));
    // The halves meet at 200 + 50 * 30 = 1700. The two samples lie 10 pixels to either side, which
    // shows the direction of the stretch without depending on the seam itself.
    EXPECT_EQ(at(1690, 1000), RGB(0x20, 0x40, 0xC0));
    EXPECT_EQ(at(1710, 1000), RGB(0xC0, 0x40, 0x20));
    EXPECT_EQ(at(3199, 1000), RGB(0xC0, 0x40, 0x20));
    EXPECT_EQ(at(3200, 1000), RGB(255, 255, 255));
    EXPECT_EQ(at(1000, 299), RGB(255, 255, 255));
    EXPECT_EQ(at(1000, 300), RGB(0x20, 0x40, 0xC0));
    EXPECT_EQ(at(1000, 3299), RGB(0x20, 0x40, 0xC0));
    EXPECT_EQ(at(1000, 3300), RGB(255, 255, 255));
}

TEST_F(LayoutPrintTest, AnEmptyLayoutPrintsItsHeaderAndFooterOnly)
{
    PrintLayout& layout = MakeLayout(150);
    layout.headerText = "Only a header";
    LayoutPrinter printer(layout, Hooks());
    ASSERT_EQ(printer.Print(), LayoutPrinter::Printed);
    // The progress was begun, though with no pictures to count: 0 here, as against the -1 of a job
    // that never started.
    EXPECT_EQ(m_progressMax, 0);
    const std::string page = RenderPage(150);
    std::ifstream in(page, std::ios::binary);
    std::string magic;
    int w = 0, h = 0, maxval = 0;
    in >> magic >> w >> h >> maxval;
    in.get();
    std::vector<unsigned char> rgb(size_t(w) * h * 3);
    in.read(reinterpret_cast<char*>(rgb.data()), std::streamsize(rgb.size()));
    const RECT R = layout.GetPrintableRect();
    // Rows are visited from the top, so the first dark one fixes inkTop and each later one moves
    // inkBottom down. A page without ink leaves -1, which a printable top of 0 or more rejects.
    int inkTop = -1, inkBottom = -1;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (rgb[(size_t(y) * w + x) * 3] < 128)
            {
                if (inkTop < 0)
                    inkTop = y;
                inkBottom = y;
            }
    EXPECT_GE(inkTop, R.top);
    // Ink below the header's block, wherever it came from, would fail this.
    EXPECT_LT(inkBottom, R.top + layout.HeaderBlockHeight());
}

TEST_F(LayoutPrintTest, OpenPicturesPrintTheirVisibleLayersOverTheBackground)
{
    testenv::UsePixelMemory();
    BV::Picture picture(GPoint(6, 2));
    PixMapARGB32* base = picture.GetLayer(0)->GetPixels(false);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 6; ++x)
            *base->GetPixelPtr(x, y) = 0xFF102030u;
    // A visible object over columns 4 to 7 of row 1 (cut at the picture), one pixel of it
    // transparent, and a hidden one over everything.
    auto* visible = new BV::Object(GPoint(4, 1), GPoint(4, 1), &picture);
    for (int x = 0; x < 4; ++x)
        *visible->GetPixels(false)->GetPixelPtr(x, 0) = x == 1 ? 0x00FFFFFFu : 0xFFA0B0C0u;
    ASSERT_TRUE(picture.InsertLayer(visible, -1));
    auto* hidden = new BV::Object(GPoint(0, 0), GPoint(6, 2), &picture);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 6; ++x)
            *hidden->GetPixels(false)->GetPixelPtr(x, y) = 0xFFFFFFFFu;
    // The hidden layer is opaque white over the whole picture, so if it were drawn every cell read
    // below would be 0xFFFFFF.
    hidden->SetVisible(false);
    ASSERT_TRUE(picture.InsertLayer(hidden, -1));

    PrintImgDef item;
    item.isOpenPicture = true;
    item.picture = &picture;
    // Four bytes for each of the six pixels. The 0xEE filling is a marker: a byte that still holds
    // it was not written.
    unsigned char row[6 * 4];
    std::fill(std::begin(row), std::end(row), 0xEE);
    LayoutPrinter::GetPrintRow(item, 1, row);
    // Puts the bytes together as blue, green, red from the lowest up, so C0 B0 A0 in memory reads
    // as 0xA0B0C0 and can be compared with the layer's value without its alpha.
    const auto cell = [&](int i)
    { return uint32_t(row[i * 4]) | uint32_t(row[i * 4 + 1]) << 8 | uint32_t(row[i * 4 + 2]) << 16; };
    EXPECT_EQ(cell(0), 0x102030u);
    EXPECT_EQ(cell(3), 0x102030u);
    EXPECT_EQ(cell(4), 0xA0B0C0u);
    EXPECT_EQ(cell(5), 0x102030u) << "an alpha of 0 leaves the pixel below";
    EXPECT_EQ(row[4 * 4 + 3], 0xEE) << "the fourth byte is not written";
    // The buffer is deliberately not refilled: column 4 still holds the object's colour from row
    // 1, so the background must really be written over it.
    LayoutPrinter::GetPrintRow(item, 0, row);
    EXPECT_EQ(cell(4), 0x102030u) << "the object covers row 1 only";
    std::fill(std::begin(row), std::end(row), 0xEE);
    LayoutPrinter::GetPrintRow(item, 2, row); // past the picture: nothing
    EXPECT_EQ(row[0], 0xEE);
}

TEST_F(LayoutPrintTest, AJobThatCannotStartIsToldAndLeavesNothing)
{
    PrintLayout& layout = MakeLayout(150);
    // The documents folder cannot be made: a file stands where its parent should be.
    ASSERT_TRUE(testenv::WriteFile(m_docs + "blocker", "x"));
    // A path that leads through a regular file cannot be created even by root, whereas a folder
    // without write permission would not stop root.
    testenv::ScopedEnv docs("XDG_DOCUMENTS_DIR", (m_docs + "blocker/documents").c_str());
    LayoutPrinter printer(layout, Hooks());
    EXPECT_EQ(printer.Print(), LayoutPrinter::StartDocFailed);
    ASSERT_EQ(m_warnings.size(), 1u);
    EXPECT_EQ(m_warnings[0], "failed StartDoc");
    EXPECT_EQ(m_progressMax, -1) << "no progress window";
}

TEST_F(LayoutPrintTest, APdfThatCannotBeWrittenIsToldNotTakenForPrinted)
{
    PrintLayout& layout = MakeLayout(150);
    layout.headerText = "A header that needs more bytes than the file may have";
    // In a child whose files may not grow past 2 KiB, so that writing the page fails.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0)
    {
        // By default SIGXFSZ ends the process. Ignored, it lets the write fail with an error,
        // which the printer can then report.
        signal(SIGXFSZ, SIG_IGN);
        rlimit limit{2048, 2048};
        setrlimit(RLIMIT_FSIZE, &limit);
        std::vector<std::string> warnings;
        // Only warn is set, so this job also runs with the progress hooks left empty.
        LayoutPrinter::Hooks hooks;
        hooks.warn = [&](const GString& text) { warnings.emplace_back(text.GetData()); };
        LayoutPrinter printer(layout, hooks);
        const LayoutPrinter::Result result = printer.Print();
        // The failure may surface when the page ends or when the document does, depending on when
        // the bytes reach the file. Either message counts, but there must be exactly one.
        const bool told =
            warnings.size() == 1 && (warnings[0] == "failed EndPage" || warnings[0] == "failed EndDoc");
        // _exit skips destructors and exit handlers, so the child does not tear down its copy of
        // the fixture or go on running tests. The status is all the parent learns of the result.
        _exit(result != LayoutPrinter::Printed && told ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // A child killed by a signal stops the test here, since it has no exit status to read.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the failed write was not told";
    EXPECT_TRUE(Pdfs(m_docs).empty()) << "no partial file is left";
}

} // namespace

// A large file item keeps only a reduced copy (each pixel the mean of the block it stands for);
// the print reads the file again, so the page equals that of the item holding all its pixels.
TEST_F(LayoutPrintTest, AFileItemHoldingItsPreviewCopyPrintsAsOneHoldingTheWholePicture)
{
    PrintLayout& layout = MakeLayout(300);
    browsertest::ScopedLoaderSrv loader;
    const std::string dir = testenv::MakeScratchDir("large");
    ASSERT_TRUE(RunOk(std::string(kConvert) +
                      " -size 1200x900 xc: +noise Random -density 300 -units PixelsPerInch " +
                      Quote(dir + "noise.png")));
    browsertest::DescMap descs = browsertest::ListFolder(dir, NewFileDesc);
    ASSERT_TRUE(descs.count("noise.png"));
    PrintImgDef* item = layout.AddFileItem(*descs["noise.png"], POINT{0, 0}, false);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->info.width, 1200);
    EXPECT_EQ(item->info.height, 900);
    ASSERT_NE(item->pixels, nullptr);
    // At 1200 x 900 the picture has 1,080,000 pixels, which must be above kHeldPixels for the
    // reduced copy to be made at all.
    EXPECT_FALSE(item->HoldsFullPixels());
    EXPECT_LE(int64_t(item->pixelWidth) * item->pixelHeight, PrintImgDef::kHeldPixels);
    // One factor serves both directions: a copy 600 pixels wide would mean a factor of 2 and a
    // height of 450.
    const int factor = 1200 / item->pixelWidth;
    EXPECT_EQ(item->pixelHeight, 900 / factor);

    unsigned char* full = item->ReadFullPixels();
    ASSERT_NE(full, nullptr);
    // A held pixel is its block's mean.
    for (const auto& [hx, hy] :
         {std::pair{0, 0}, std::pair{7, 3}, std::pair{item->pixelWidth - 1, item->pixelHeight - 1}})
        for (int c = 0; c < 3; ++c)
        {
            int sum = 0;
            // With a factor of 2, held pixel (7, 3) stands for columns 14 and 15 of rows 6 and 7.
            for (int dy = 0; dy < factor; ++dy)
                for (int dx = 0; dx < factor; ++dx)
                    sum += full[(size_t(hy * factor + dy) * 1200 + size_t(hx * factor + dx)) * 4 + c];
            // Half of n is added so that the division rounds to nearest: four values summing to 10
            // give (10 + 2) / 4 = 3.
            const int n = factor * factor;
            EXPECT_EQ(item->pixels[(size_t(hy) * item->pixelWidth + hx) * 4 + c], (sum + n / 2) / n)
                << hx << "," << hy;
        }
    // The rectangle is 1200 x 900 with its last column and row included, one printer pixel for
    // each picture pixel, so the noise is printed unscaled and a print made from the reduced copy
    // would differ.
    item->rect = RECT{100, 150, 1299, 1049};

    const auto render = [&]
    {
        LayoutPrinter printer(layout, Hooks());
        EXPECT_EQ(printer.Print(), LayoutPrinter::Printed);
        std::ifstream in(RenderPage(300, 0, 0, 1400, 1100), std::ios::binary);
        std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // RenderPage insists on a single PDF in the folder, so each run removes its own before the
        // next. The rendered bytes are already in memory by then.
        for (const std::string& pdf : Pdfs(m_docs))
            std::remove(pdf.c_str());
        return bytes;
    };
    // This print must come before the swap below, while the item still holds only its reduced
    // copy.
    const std::string reread = render();
    // The same item holding the whole picture.
    GlobalFree(item->pixels);
    // The item now holds the buffer that ReadFullPixels returned, in place of the copy just freed.
    // The two sizes must change along with it, as they describe the buffer.
    item->pixels = full;
    item->pixelWidth = 1200;
    item->pixelHeight = 900;
    ASSERT_TRUE(item->HoldsFullPixels());
    const std::string held = render();
    // Two empty results would compare equal, so the size is checked first: 4,620,000 bytes of
    // pixels plus the header. It also keeps the offset counted back from the end valid.
    ASSERT_GT(held.size(), size_t(1400 * 1100 * 3));
    EXPECT_TRUE(reread == held);
    // And the picture is on the page: noise, not white, in row 600 from column 200.
    EXPECT_NE(held.substr(held.size() - size_t(500 * 1400 - 200) * 3, 300), std::string(300, '\xff'));
}
