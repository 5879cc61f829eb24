// Batch conversion: the run window's work on 50 JPEGs of 12 megapixels (4000 x 3000) to PNG
// 800 wide (the scale action as the dialog offers it, keeping the aspect ratio), tick by tick
// without the pause between files, beside `convert-im6.q16 -limit thread 1 <in> -resize 800x
// <out>` for each file (goal: within 1.2 times; peak memory under 3 times one picture's pixels).
#include "BatchAction.h"
#include "BatchJob.h"
#include "BenchScratch.h"
#include "EffectSrv.h"
#include "EffectTable.h"
#include "GImageLoaderPNG.h"
#include "Headless.h"
#include "LoaderSrv.h"
#include "MemSrv.h"
#include "PixChannel.h"
#include "PixMapARGB32.h"
#include "TBatchStatusDialog.h"
#include "TForm.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace
{

constexpr int kFiles = 50;
constexpr int kW = 4000, kH = 3000;

class Job : public BatchJob
{
  public:
    GString GetDestinationText() override { return destination.c_str(); }
    int GetInputCount() override { return int(inputs.size()); }
    GString GetInputName(int index) override { return inputs[size_t(index)].c_str(); }
    const BatchActionVector& GetActions() override { return actions; }
    bool IsOverwriteWarned() override { return false; }
    std::string destination;
    std::vector<std::string> inputs;
    BatchActionVector actions;
};

const std::string& Folder()
{
    static const std::string folder = []
    {
        const std::string& dir = benchscratch::ScratchFolder("batch-bench");
        if (dir.empty() || !benchscratch::Run("mkdir -p '" + dir + "in' '" + dir + "out' '" + dir + "im'") ||
            !benchscratch::Run("convert-im6.q16 -size 1000x750 plasma:fractal -seed 3 -resize 4000x3000! "
                               "-quality 90 '" +
                               dir + "in/p00.jpg'"))
            return std::string();
        for (int i = 1; i < kFiles; ++i)
        {
            char name[32];
            std::snprintf(name, sizeof name, "p%02d.jpg", i);
            benchscratch::Run("cp '" + dir + "in/p00.jpg' '" + dir + "in/" + name + "'");
        }
        return dir;
    }();
    return folder;
}

struct Run
{
    std::unique_ptr<LoaderSrv> loader;
    EffectSrv effects{GetLibraryEffects()};
    std::unique_ptr<TForm> owner;
    Job job;
    explicit Run(int files)
    {
        display::UseHeadless();
        // The pixel maps' memory service, as the Core sets it at start-up.
        static MemSrv memory;
        PixMapARGB32::SetMemSrv(&memory);
        PixChannel::SetMemSrv(&memory);
        loader = std::make_unique<LoaderSrv>(GFileName((Folder() + "ImportExport.ini").c_str()));
        owner = std::make_unique<TForm>(nullptr);
        job.destination = Folder() + "out";
        for (int i = 0; i < files; ++i)
        {
            char name[32];
            std::snprintf(name, sizeof name, "in/p%02d.jpg", i);
            job.inputs.push_back(Folder() + name);
        }
        job.actions.push_back(BatchAction::MakeScale());
        job.actions.back()->SetInt(BatchAction::kWidthPixels, 800);
    }
    // The whole job, the ticks one after the other; the files written.
    unsigned Once()
    {
        TBatchStatusDialog dialog(owner.get(), ImageFormatPNG, *loader, effects);
        dialog.SetJob(&job);
        dialog.StartBatch();
        while (!dialog.IsFinished())
            dialog.TimerTimer(nullptr);
        return dialog.GetConverted();
    }
};

// A job of three files in a process of its own: its peak resident memory against one picture's
// 32-bit pixels; negative when the run failed.
double PeakTimesPicture()
{
    int fds[2];
    if (pipe(fds) != 0)
        return -1;
    const pid_t child = fork();
    if (child == 0)
    {
        Run run(3);
        const bool ok = run.Once() == 3;
        rusage usage{};
        getrusage(RUSAGE_SELF, &usage);
        const long peak = ok ? usage.ru_maxrss : -1;
        [[maybe_unused]] ssize_t written = write(fds[1], &peak, sizeof peak);
        _exit(0);
    }
    close(fds[1]);
    long peak = -1;
    [[maybe_unused]] ssize_t got = read(fds[0], &peak, sizeof peak);
    close(fds[0]);
    waitpid(child, nullptr, 0);
    return peak < 0 ? -1 : double(peak) * 1024 / (double(kW) * kH * 4);
}

void BM_Batch50JpegsToPng800(benchmark::State& state)
{
    if (Folder().empty())
        return state.SkipWithError("the pictures could not be made (ImageMagick is needed)");
    static const double peak = PeakTimesPicture();
    Run run(kFiles);
    for (auto _ : state)
        if (run.Once() != unsigned(kFiles))
            return state.SkipWithError("not every file was converted");
    state.SetItemsProcessed(state.iterations() * kFiles);
    state.counters["peak_x_picture"] = peak;
}

void BM_ConvertResize50JpegsToPng800(benchmark::State& state)
{
    if (Folder().empty())
        return state.SkipWithError("the pictures could not be made (ImageMagick is needed)");
    const std::string dir = Folder();
    std::string command = "for f in '" + dir +
                          "in/'*.jpg; do convert-im6.q16 -limit thread 1 \"$f\" -resize 800x '" + dir +
                          "im/'$(basename \"$f\" .jpg).png || exit 1; done";
    for (auto _ : state)
        if (!benchscratch::Run(command))
            return state.SkipWithError("convert failed");
    state.SetItemsProcessed(state.iterations() * kFiles);
}

} // namespace

BENCHMARK(BM_Batch50JpegsToPng800)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_ConvertResize50JpegsToPng800)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
