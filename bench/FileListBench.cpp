// The file list view on the headless display: listing a folder of 2000 JPEGs with their headers
// (goal: under 1 s warm) beside `exiftool -fast2 -ImageSize` on the same folder; adding the 2000
// as one bulk AddFile update (goal: under 1 s); and the thumbnail of a 12-megapixel JPEG (goal:
// within 1.5 times) beside `vipsthumbnail` on one thread.
#include "BenchScratch.h"
#include "Core.h"
#include "FileDesc.h"
#include "Headless.h"
#include "LoaderSrv.h"
#include "TFileListView.h"
#include "TWinControl.h"
#include "windows.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

namespace
{

// Members are destroyed in reverse order, so the form goes before the loader. The view is a plain
// pointer made with the form as its constructor argument, and nothing here deletes it.
struct Setup
{
    std::string folder; // 2000 JPEGs of 640 x 480
    // Like folder, this holds a folder path ending in "/"; the picture in it is photo.jpg.
    std::string big;    // one JPEG of 4000 x 3000
    std::unique_ptr<LoaderSrv> loader;
    HWND host = nullptr;
    std::unique_ptr<TWinControl> form;
    TFileListView* view = nullptr;
    bool ok = false;
};

// Built once, on the first call, and shared by all the benchmarks, so each must leave the view fit
// for the next. When there is no scratch folder it returns early with ok false and view null,
// which is why every caller tests ok before touching the view.
Setup& Get()
{
    static Setup s = []
    {
        Setup t;
        const std::string& scratch = benchscratch::ScratchFolder("filelist-bench");
        if (scratch.empty())
            return t;
        t.folder = scratch + "jpegs/";
        t.big = scratch + "big/";
        const std::string c = "convert-im6.q16 ";
        // The chain stops at the first command that fails and leaves ok false. One JPEG is
        // rendered and copied 1999 times, p0001.jpg to p1999.jpg, which makes 2000 with p0000.jpg.
        t.ok =
            benchscratch::Run("mkdir -p '" + t.folder + "' '" + t.big + "'") &&
            benchscratch::Run(c + "-size 640x480 gradient:red-blue -attenuate 0.2 +noise Gaussian '" +
                              t.folder + "p0000.jpg'") &&
            benchscratch::Run("cd '" + t.folder +
                              "' && for i in $(seq 1 1999); do cp p0000.jpg p$(printf %04d $i).jpg; done") &&
            benchscratch::Run(
                c + "-size 4000x3000 gradient:orange-navy -attenuate 0.3 +noise Gaussian -quality 90 '" +
                t.big + "photo.jpg'");
        // Chosen before the first window is created below.
        display::UseHeadless();
        t.loader = std::make_unique<LoaderSrv>(GFileName((scratch + "ImportExport.ini").c_str()));
        // Core gets a plain pointer; the static Setup keeps the loader alive for the benchmarks.
        Core::SetLoaderSrv(t.loader.get());
        WNDCLASSA wc{};
        wc.lpfnWndProc = DefWindowProcA;
        wc.hInstance = GetModuleHandleA(nullptr);
        wc.lpszClassName = "FileListBenchHost";
        RegisterClassA(&wc);
        t.host = CreateWindowExA(0, wc.lpszClassName, "", WS_POPUP | WS_VISIBLE, 0, 0, 800, 600, nullptr,
                                 nullptr, nullptr, nullptr);
        t.form = std::make_unique<TWinControl>(nullptr);
        t.form->SetBounds(0, 0, 800, 600);
        // The windows are joined from the outside in: the form to the host window, then the view
        // to the form.
        t.form->SetParentWindow(t.host);
        t.view = new TFileListView(t.form.get());
        t.view->SetBounds(0, 0, 800, 600);
        t.view->SetParent(t.form.get());
        t.view->SetViewStyle(vsReport);
        // The view is given its maker of descriptions before any benchmark sets a path or adds a
        // file.
        t.view->CreateDesc = NewFileDesc;
        t.view->InitColumns();
        t.view->SetSortForward(false);
        t.view->SetSortCat(scrName);
        return t;
    }();
    return s;
}

// Handles what is waiting in the queue and returns; PeekMessageA, unlike GetMessageA, does not
// block when the queue is empty.
void Pump()
{
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE))
        DispatchMessageA(&msg);
}

void BM_ListFolder2000Jpegs(benchmark::State& state)
{
    Setup& s = Get();
    if (!s.ok)
        return state.SkipWithError("the pictures could not be made");
    // Set explicitly because BM_BulkAddFile2000 uses the same view in album mode.
    s.view->SetUseAlbum(false);
    s.view->SetPath(s.folder.c_str()); // warm
    for (auto _ : state)
    {
        s.view->SetPath(s.folder.c_str());
        // Paints at once, so the figure covers drawing the list as well as reading it.
        UpdateWindow(s.view->GetHandle());
        benchmark::DoNotOptimize(s.view->GetItems()->GetCount());
    }
    if (s.view->GetItems()->GetCount() != 2000)
        state.SkipWithError("not every picture was listed");
    // Drains the messages left by the listing so that they do not wait for the next benchmark.
    Pump();
}

void BM_ExiftoolImageSize2000(benchmark::State& state)
{
    Setup& s = Get();
    if (!s.ok)
        return state.SkipWithError("the pictures could not be made");
    const std::string command = "exiftool -q -fast2 -ImageSize '" + s.folder + "' > /dev/null";
    benchscratch::Run(command); // warm
    for (auto _ : state)
        benchmark::DoNotOptimize(benchscratch::Run(command));
}

void BM_BulkAddFile2000(benchmark::State& state)
{
    Setup& s = Get();
    if (!s.ok)
        return state.SkipWithError("the pictures could not be made");
    // The paths are put together before the loop, which keeps the string work out of the timing.
    std::vector<std::string> paths;
    for (int i = 0; i < 2000; ++i)
    {
        char name[16];
        std::snprintf(name, sizeof name, "p%04d.jpg", i);
        paths.push_back(s.folder + name);
    }
    s.view->SetUseAlbum(true);
    for (auto _ : state)
    {
        // Emptying the list is not timed, but it is needed each round: otherwise the files of
        // earlier rounds would still be there when the count is compared with 2000.
        state.PauseTiming();
        s.view->ClearAll();
        state.ResumeTiming();
        // The pair BeginUpdate and EndUpdate encloses all 2000 calls, making them one bulk update;
        // the repaint follows inside the timing.
        s.view->BeginUpdate();
        for (const std::string& p : paths)
            s.view->AddFile(p.c_str());
        s.view->EndUpdate(true);
        UpdateWindow(s.view->GetHandle());
    }
    if (s.view->GetItems()->GetCount() != 2000)
        state.SkipWithError("not every picture was added");
    s.view->ClearAll();
    // Puts the shared view back into folder mode.
    s.view->SetUseAlbum(false);
}

void BM_Thumbnail12Mp(benchmark::State& state)
{
    Setup& s = Get();
    if (!s.ok)
        return state.SkipWithError("the pictures could not be made");
    s.view->SetUseAlbum(false);
    for (auto _ : state)
    {
        // Listing the folder again is left out of the timing, so only MakeThumbnail is measured,
        // on a description that has not made a thumbnail in an earlier round.
        state.PauseTiming();
        s.view->SetPath(s.big.c_str()); // a fresh description, its header read
        FileDescBase* desc = TFileListView::DescOf(s.view->GetItems()->GetItem(0));
        state.ResumeTiming();
        benchmark::DoNotOptimize(desc->MakeThumbnail(84, 68));
    }
}

void BM_VipsThumbnail12Mp(benchmark::State& state)
{
    Setup& s = Get();
    if (!s.ok)
        return state.SkipWithError("the pictures could not be made");
    // The %s is for vipsthumbnail, which puts the input's base name there: photo.jpg gives
    // vips-photo.png. The box is the 84 x 68 of BM_Thumbnail12Mp, so the two compare, though this
    // figure also includes starting a process and writing the PNG.
    const std::string command = "VIPS_CONCURRENCY=1 vipsthumbnail --size 84x68 '" + s.big +
                                "photo.jpg' -o '" + s.big + "vips-%s.png'";
    // An untimed run first, so that the program and the picture are in the page cache.
    benchscratch::Run(command);
    for (auto _ : state)
        benchmark::DoNotOptimize(benchscratch::Run(command));
}

} // namespace

BENCHMARK(BM_ListFolder2000Jpegs)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ExiftoolImageSize2000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BulkAddFile2000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Thumbnail12Mp)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_VipsThumbnail12Mp)->Unit(benchmark::kMillisecond);
