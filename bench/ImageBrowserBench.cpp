// The picture browser on the headless display: a folder of 2000 JPEGs opened in thumbnail view,
// the time to the first paint (goal: under 1 s) and then the rate at which thumbnails come (goal:
// at least 40 a second), beside `vipsthumbnail` making 100 thumbnails on one thread; and a
// sequence rename of 500 files (goal: under 1 s) beside Python renaming them one by one.
#include "BenchScratch.h"
#include "Core.h"
#include "FileDescBase.h"
#include "Headless.h"
#include "LoaderSrv.h"
#include "TBatchrenaming.h"
#include "TEdit.h"
#include "TFileListView.h"
#include "TImageBrowser.h"
#include "TIntEdit.h"
#include "TListItem.h"
#include "TListItems.h"
#include "clock.h"
#include "windows.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <string>

namespace
{

// Measures how fast the picture browser lists, paints, makes thumbnails and renames, with
// command-line tools doing like work for comparison. One lazily built fixture holds the generated
// folders and the browser, and every benchmark fetches it and checks its ok flag before going on.
// The browser cases drive the real window by setting its path, forcing repaints and pumping
// messages. The two rename cases work on the same 500 files, so the names one leaves behind are
// the input of the next.
struct Setup
{
    std::string folder;  // 2000 JPEGs of 640 x 480
    std::string renames; // 500 small files
    // Declared before the browser so that it is destroyed after it. Core keeps the raw pointer,
    // which stays valid when the Setup is moved because the object itself is on the heap.
    std::unique_ptr<LoaderSrv> loader;
    std::unique_ptr<TImageBrowser> browser;
    // Stays false when there is no scratch folder or a command fails; in the first case browser is
    // null too, so test this before using it.
    bool ok = false;
};

Setup& Get()
{
    // Built on the first call only, so the cost of making the files falls outside the timed loops,
    // and a failed setup is not tried again.
    static Setup s = []
    {
        Setup t;
        const std::string& scratch = benchscratch::ScratchFolder("browser-bench");
        if (scratch.empty())
            return t;
        // The browser's settings and albums go to the scratch folder.
        setenv("XDG_DATA_HOME", (scratch + "data").c_str(), 1);
        // Both variables must be set before the browser is constructed below, or it could pick up
        // the user's own folders.
        setenv("XDG_CONFIG_HOME", (scratch + "config").c_str(), 1);
        t.folder = scratch + "jpegs/";
        t.renames = scratch + "renames/";
        // The chain stops at the first command that fails. Only p0000.jpg is rendered; copies 1 to
        // 1999 bring the folder to 2000 files of equal content, so each costs the same to decode.
        t.ok =
            benchscratch::Run("mkdir -p '" + t.folder + "' '" + t.renames + "'") &&
            benchscratch::Run(
                "convert-im6.q16 -size 640x480 gradient:red-blue -attenuate 0.2 +noise Gaussian '" +
                t.folder + "p0000.jpg'") &&
            benchscratch::Run("cd '" + t.folder +
                              "' && for i in $(seq 1 1999); do cp p0000.jpg p$(printf %04d $i).jpg; done") &&
            benchscratch::Run("cd '" + t.renames +
                              "' && for i in $(seq 0 499); do echo $i > f$(printf %03d $i).txt; done");
        display::UseHeadless();
        t.loader = std::make_unique<LoaderSrv>(GFileName((scratch + "ImportExport.ini").c_str()));
        Core::SetLoaderSrv(t.loader.get());
        t.browser = std::make_unique<TImageBrowser>(nullptr);
        t.browser->SetBounds(0, 0, 1024, 768);
        t.browser->Show();
        return t;
    }();
    return s;
}

void Pump()
{
    MSG msg;
    // Empties the queue and returns without waiting, so the caller keeps control between timer
    // ticks.
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE))
        DispatchMessageA(&msg);
}

int ThumbnailsMade(TFileListView* view)
{
    int n = 0;
    TListItems* items = view->GetItems();
    // Walks the whole list on each call, 2000 items for the picture folder; items without a
    // descriptor or a bitmap are not counted.
    for (int i = 0; i < items->GetCount(); ++i)
        if (const FileDescBase* d = TFileListView::DescOf(items->GetItem(i)); d && d->GetThumbnailBitmap())
            ++n;
    return n;
}

void Browse(Setup& s, const std::string& folder)
{
    s.browser->SetFolder(folder.c_str());
    s.browser->FileViewer->SetPath(folder.c_str());
}

void BM_OpenFolder2000FirstPaint(benchmark::State& state)
{
    Setup& s = Get();
    if (!s.ok)
        return state.SkipWithError("the pictures could not be made");
    s.browser->SetViewStyle(4);
    Browse(s, s.folder); // warm
    for (auto _ : state)
    {
        s.browser->FileViewer->SetPath(s.folder.c_str());
        s.browser->FileViewerChange();
        // RDW_UPDATENOW paints before the call returns, which puts the paint itself inside the
        // measured time.
        RedrawWindow(s.browser->GetHandle(), nullptr, nullptr,
                     RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
        benchmark::DoNotOptimize(s.browser->FileViewer->GetItems()->GetCount());
    }
    // A short listing would look fast, so the result is marked as an error unless all 2000 files
    // are there.
    if (s.browser->FileViewer->GetItems()->GetCount() != 2000)
        state.SkipWithError("not every picture was listed");
}

void BM_ThumbnailsPerSecond(benchmark::State& state)
{
    Setup& s = Get();
    if (!s.ok)
        return state.SkipWithError("the pictures could not be made");
    s.browser->SetViewStyle(4);
    constexpr int kThumbs = 100;
    double rate = 0;
    for (auto _ : state)
    {
        // Listing the folder and its first paint are kept out of the figure; only the wait for
        // thumbnails counts.
        state.PauseTiming();
        s.browser->FileViewer->SetPath(s.folder.c_str());
        RedrawWindow(s.browser->GetHandle(), nullptr, nullptr,
                     RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        // The list's own timer decodes them, one per tick, as the window runs.
        while (ThumbnailsMade(s.browser->FileViewer) < kThumbs)
        {
            // Dispatching is what lets the timer messages reach the list; without it the count
            // would not rise and the loop would run into the 60-second limit.
            Pump();
            if (std::chrono::steady_clock::now() - start > std::chrono::seconds(60))
                return state.SkipWithError("the thumbnails did not come");
            Sleep(1);
        }
        // Overwritten in each iteration, so the counter shows the last one. 100 thumbnails in 2.5
        // seconds give 40 a second, just the goal.
        rate = kThumbs / std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    state.counters["thumbs_per_s"] = rate;
}

void BM_VipsThumbnail100(benchmark::State& state)
{
    Setup& s = Get();
    if (!s.ok)
        return state.SkipWithError("the pictures could not be made");
    // The pattern matches p0000.jpg to p0099.jpg, 100 files. vipsthumbnail itself replaces %s with
    // each file's base name, and removing the output is part of the timed command.
    const std::string command =
        "cd '" + s.folder +
        "' && VIPS_CONCURRENCY=1 vipsthumbnail --size 90x74 p00[0-9][0-9].jpg -o '/tmp/"
        "bv-bench-vips-%s.png' && rm -f /tmp/bv-bench-vips-*.png";
    // An untimed run first, so that the timed ones find the program and pictures already in the
    // file cache.
    benchscratch::Run(command);
    double seconds = 0;
    for (auto _ : state)
    {
        const auto start = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(benchscratch::Run(command));
        seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    state.counters["thumbs_per_s"] = 100 / seconds;
}

// Renames the 500 files to "Seq_###" from the start given.
void RenameAll(Setup& s, const char* templ, int start)
{
    TListItems* items = s.browser->FileViewer->GetItems();
    for (int i = 0; i < items->GetCount(); ++i)
        items->GetItem(i)->SetSelected(true);
    // Stands in for showing the dialog: it fills in the fields and answers OK, so the rename runs
    // unattended. The handler stays installed after this function returns and holds templ as a
    // bare pointer, so pass a string that lives on, such as a literal.
    s.browser->RunDialog = [templ, start](TCustomForm& form)
    {
        // The cast to a reference throws if some other form is opened, rather than filling in the
        // wrong one.
        auto& dialog = dynamic_cast<TBatchrenaming&>(form);
        dialog.TemplateEdit->SetText(templ);
        dialog.StartEdit->SetPosition(start);
        return int(mrOk);
    };
    s.browser->BatchrenameItemClick();
}

void BM_SequenceRename500(benchmark::State& state)
{
    Setup& s = Get();
    if (!s.ok)
        return state.SkipWithError("the files could not be made");
    s.browser->SetViewStyle(0);
    s.browser->FileViewer->SetTypeFilter(15);
    Browse(s, s.renames);
    // Keeps a partial listing from being timed as if it were the full 500 renames.
    if (s.browser->FileViewer->GetItems()->GetCount() != 500)
        return state.SkipWithError("not every file was listed");
    bool flip = false;
    for (auto _ : state)
    {
        // The prefix alternates, B first and then A, so that every round has new names to give
        // instead of the ones the files already bear.
        RenameAll(s, flip ? "A_###" : "B_###", 0);
        flip = !flip;
    }
}

void BM_PythonRename500(benchmark::State& state)
{
    Setup& s = Get();
    if (!s.ok)
        return state.SkipWithError("the files could not be made");
    // The files are numbered in sorted order and keep their extensions: with prefix D, f000.txt
    // becomes D_000.txt. The folder is the first argument and the prefix, appended per run, the
    // second.
    const std::string script =
        "python3 -c \"import os,sys\nd=sys.argv[1]\nfor i,n in enumerate(sorted(os.listdir(d))):\n"
        "  os.rename(os.path.join(d,n), os.path.join(d,'%s_%03d%s' % (sys.argv[2], i, "
        "os.path.splitext(n)[1])))\" '" +
        s.renames + "' ";
    bool flip = false;
    for (auto _ : state)
    {
        // The time includes starting the shell and the Python interpreter, not just the renames.
        benchmark::DoNotOptimize(benchscratch::Run(script + (flip ? "C" : "D")));
        flip = !flip;
    }
}

} // namespace

BENCHMARK(BM_OpenFolder2000FirstPaint)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ThumbnailsPerSecond)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_VipsThumbnail100)->Unit(benchmark::kMillisecond)->Iterations(3);
// Benchmarks run in the order registered, so in a full run the Python case starts from the names
// this one leaves. Both change names only, and the folder still holds 500 files.
BENCHMARK(BM_SequenceRename500)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PythonRename500)->Unit(benchmark::kMillisecond);
