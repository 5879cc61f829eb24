// The print layout: an A4 page at 600 dpi with four 12-megapixel photos arranged 2 x 2 printed to
// the file printer's PDF (goal: under 5 s, peak memory under 200 MB), beside ImageMagick laying
// the same four photos, scaled, onto a white page of that size and writing it as a PNG; and a
// repaint of the preview at 400 % over a 12-megapixel picture (goal: under 30 ms), beside vips
// sampling the same visible part with its nearest-pixel kernel.
#include "BenchScratch.h"
#include "Core.h"
#include "FileDescBase.h"
#include "LayoutPreview.h"
#include "LayoutPrinter.h"
#include "LoaderSrv.h"
#include "MemSrv.h"
#include "PixChannel.h"
#include "PixMapARGB32.h"
#include "PrintLayout.h"
#include "devcaps.h"
#include "devmode.h"
#include "printdc.h"
#include "windows.h"

#include <benchmark/benchmark.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace
{

constexpr int kW = 4000, kH = 3000;

const std::string& Folder()
{
    static const std::string folder = []
    {
        const std::string& dir = benchscratch::ScratchFolder("printlayout-bench");
        if (dir.empty())
            return std::string();
        const char* colours[4] = {"navy-orange", "darkred-teal", "gold-darkgreen", "purple-olive"};
        for (int i = 0; i < 4; ++i)
            if (!benchscratch::Run("convert-im6.q16 -size " + std::to_string(kW) + "x" + std::to_string(kH) +
                                   " gradient:" + colours[i] +
                                   " -swirl 120 -density 300 -units PixelsPerInch "
                                   "-quality 90 '" +
                                   dir + "photo" + std::to_string(i) + ".jpg'"))
                return std::string();
        // The same photo as vips's own format, for the preview's reference.
        if (!benchscratch::Run("vips copy '" + dir + "photo0.jpg' '" + dir + "photo0.v'"))
            return std::string();
        setenv("XDG_DOCUMENTS_DIR", (dir + "docs").c_str(), 1);
        setenv("CUPS_SERVER", "/nonexistent/brovista/cups.sock", 1);
        std::filesystem::create_directories(dir + "docs");
        return dir;
    }();
    return folder;
}

// A file entry of a list: the layout only asks it for its path and description.
class PathDesc : public FileDescBase
{
  public:
    explicit PathDesc(const std::string& path) : FileDescBase(nullptr) { m_path = path.c_str(); }
};

HDC Printer600()
{
    DEVMODEA dm{};
    dm.dmSize = sizeof dm;
    dm.dmFields = DM_PAPERSIZE | DM_ORIENTATION | DM_PRINTQUALITY | DM_YRESOLUTION;
    dm.dmPaperSize = DMPAPER_A4;
    dm.dmOrientation = DMORIENT_PORTRAIT;
    dm.dmPrintQuality = 600;
    dm.dmYResolution = 600;
    return CreateDCA("winspool", "PDF", nullptr, &dm);
}

struct Memory
{
    MemSrv srv;
    Memory()
    {
        PixMapARGB32::SetMemSrv(&srv);
        PixChannel::SetMemSrv(&srv);
    }
};

// The four photos read into a layout on the 600 dpi page and arranged.
struct Page
{
    Memory memory;
    HDC printer = Printer600();
    LoaderSrv loader{GFileName((Folder() + "ImportExport.ini").c_str())};
    PrintLayout layout;
    explicit Page(int photos = 4)
    {
        Core::SetLoaderSrv(&loader);
        layout.SetPrinterDC(printer);
        layout.ReadPageSize();
        layout.headerText = "Four photos";
        layout.Settings().defaultText = "<name> (<size>)";
        for (int i = 0; i < photos; ++i)
            layout.AddFileItem(PathDesc(Folder() + "photo" + std::to_string(i) + ".jpg"), POINT{0, 0}, false);
        layout.ArrangeAll();
    }
    ~Page()
    {
        layout.DeleteAllItems();
        Core::SetLoaderSrv(nullptr);
        if (printer)
            DeleteDC(printer);
    }
    bool Print()
    {
        LayoutPrinter run(layout, {});
        const bool ok = run.Print() == LayoutPrinter::Printed;
        for (const auto& entry : std::filesystem::directory_iterator(Folder() + "docs"))
            std::filesystem::remove(entry.path());
        return ok;
    }
};

// Reading the photos and printing them in a process of its own: its peak resident memory in MB,
// and that before the print run; negative when the run failed.
std::pair<double, double> PeakMegabytes()
{
    int pipe_[2];
    if (pipe(pipe_) != 0)
        return {-1, -1};
    const pid_t child = fork();
    if (child == 0)
    {
        double peaks[2] = {-1, -1};
        {
            Page page;
            rusage usage{};
            getrusage(RUSAGE_SELF, &usage);
            peaks[1] = usage.ru_maxrss / 1024.0;
            const bool ok = page.layout.Items().size() == 4 && page.Print();
            getrusage(RUSAGE_SELF, &usage);
            peaks[0] = ok ? usage.ru_maxrss / 1024.0 : -1;
        }
        [[maybe_unused]] ssize_t written = write(pipe_[1], peaks, sizeof peaks);
        _exit(0);
    }
    close(pipe_[1]);
    double peaks[2] = {-1, -1};
    [[maybe_unused]] ssize_t got = read(pipe_[0], peaks, sizeof peaks);
    close(pipe_[0]);
    waitpid(child, nullptr, 0);
    return {peaks[0], peaks[1]};
}

void BM_PrintA4At600With4Photos(benchmark::State& state)
{
    if (Folder().empty())
        return state.SkipWithError("the photos could not be made (ImageMagick and vips are needed)");
    static const std::pair<double, double> peak = PeakMegabytes();
    Page page;
    if (page.layout.Items().size() != 4)
        return state.SkipWithError("the photos were not read");
    for (auto _ : state)
        if (!page.Print())
            return state.SkipWithError("the page was not printed");
    state.counters["peak_MB"] = peak.first;
    state.counters["before_print_MB"] = peak.second;
}
BENCHMARK(BM_PrintA4At600With4Photos)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

// Reading the four photos into the layout, which the print run needs first.
void BM_ReadFourPhotos(benchmark::State& state)
{
    if (Folder().empty())
        return state.SkipWithError("the photos could not be made");
    for (auto _ : state)
    {
        Page page;
        benchmark::DoNotOptimize(page.layout.Items().size());
    }
}
BENCHMARK(BM_ReadFourPhotos)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

// ImageMagick's page: the four photos scaled into the same rectangles on a white A4 page at 600
// dpi, written as a PNG.
void BM_ImageMagickA4Page(benchmark::State& state)
{
    if (Folder().empty())
        return state.SkipWithError("the photos could not be made");
    Page page;
    std::string command = "convert-im6.q16 -size " + std::to_string(page.layout.GetPageWidth()) + "x" +
                          std::to_string(page.layout.GetPageHeight()) + " xc:white";
    for (size_t i = 0; i < page.layout.Items().size(); ++i)
    {
        const RECT& r = page.layout.Items()[i]->rect;
        command += " \\( '" + Folder() + "photo" + std::to_string(i) + ".jpg' -resize " +
                   std::to_string(r.right - r.left + 1) + "x" + std::to_string(r.bottom - r.top + 1) +
                   "! \\) -geometry +" + std::to_string(r.left) + "+" + std::to_string(r.top) + " -composite";
    }
    // The PDF writer is barred by the usual ImageMagick security policy: a deflated PNG instead,
    // the same compression a PDF page's pixels get.
    command += " -density 600 'PNG24:" + Folder() + "magick.png'";
    for (auto _ : state)
        if (!benchscratch::Run(command))
            return state.SkipWithError("ImageMagick failed");
    // Its peak memory, by the time program.
    const std::string timed = "/usr/bin/time -f %M -o '" + Folder() + "magick.mem' " + command;
    if (benchscratch::Run(timed))
        if (FILE* f = std::fopen((Folder() + "magick.mem").c_str(), "r"))
        {
            long kb = 0;
            if (std::fscanf(f, "%ld", &kb) == 1)
                state.counters["peak_MB"] = kb / 1024.0;
            std::fclose(f);
        }
}
BENCHMARK(BM_ImageMagickA4Page)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

// The preview at 400 % of a 1000 x 700 view into a page whose one picture is the 12-megapixel
// photo: the visible part repainted into a memory device context.
struct PreviewView
{
    Page page{1};
    LayoutPreview preview{page.layout};
    HDC dc = CreateCompatibleDC(nullptr);
    HBITMAP bitmap = nullptr;
    RECT clip{0, 0, 1000, 700};
    PreviewView()
    {
        preview.ZoomIn();
        preview.ZoomIn();
        const PrintLayout::Scroll s =
            page.layout.ComputePreviewPage(RECT{0, 0, 1000, 700}, preview.GetZoom());
        // The view scrolled to the page's centre, as the window opens it.
        clip = RECT{s.horzPos, s.vertPos, s.horzPos + 1000, s.vertPos + 700};
        BITMAPINFO bmi{};
        bmi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
        bmi.bmiHeader.biWidth = s.horzRange;
        bmi.bmiHeader.biHeight = -s.vertRange;
        bmi.bmiHeader.biPlanes = 1;
        bmi.bmiHeader.biBitCount = 32;
        void* bits = nullptr;
        bitmap = CreateDIBSection(dc, &bmi, DIB_RGB_COLORS, &bits, nullptr, 0);
        SelectObject(dc, bitmap);
        IntersectClipRect(dc, clip.left, clip.top, clip.right, clip.bottom);
    }
    ~PreviewView()
    {
        DeleteDC(dc);
        if (bitmap)
            DeleteObject(bitmap);
    }
};

void BM_PreviewRepaintAt400(benchmark::State& state)
{
    if (Folder().empty())
        return state.SkipWithError("the photos could not be made");
    PreviewView view;
    if (view.page.layout.Items().empty() || !view.bitmap)
        return state.SkipWithError("the photo was not read");
    for (auto _ : state)
        view.preview.Paint(view.dc, view.clip);
    const PrintLayout::PreviewPage& p = view.page.layout.GetPreviewPage();
    state.counters["preview_width"] = p.width;
}
BENCHMARK(BM_PreviewRepaintAt400)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();

// vips sampling the same visible part of the photo with the nearest pixel, from its own format.
void BM_VipsNearestView(benchmark::State& state)
{
    if (Folder().empty())
        return state.SkipWithError("the photos could not be made");
    PreviewView view;
    if (view.page.layout.Items().empty())
        return state.SkipWithError("the photo was not read");
    const PrintImgDef& item = *view.page.layout.Items().front();
    const RECT shown = view.page.layout.PrinterToPreview(item.rect);
    const double scale = double(shown.right - shown.left) / kW;
    const int left = std::max(0, int((view.clip.left - shown.left) / scale));
    const int top = std::max(0, int((view.clip.top - shown.top) / scale));
    const int width = std::min(kW - left, int(1000 / scale));
    const int height = std::min(kH - top, int(700 / scale));
    const std::string command = "vips extract_area '" + Folder() + "photo0.v' '" + Folder() + "crop.v' " +
                                std::to_string(left) + " " + std::to_string(top) + " " +
                                std::to_string(width) + " " + std::to_string(height) + " && vips resize '" +
                                Folder() + "crop.v' '" + Folder() + "view.v' " + std::to_string(scale) +
                                " --kernel nearest";
    for (auto _ : state)
        if (!benchscratch::Run(command))
            return state.SkipWithError("vips failed");
}
BENCHMARK(BM_VipsNearestView)->Unit(benchmark::kMillisecond)->Iterations(10)->UseRealTime();

} // namespace
