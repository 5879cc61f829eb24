// The program's start as a user meets it on a private Xvfb: from starting the process to its main
// window painted, and to its window showing a picture beside an image viewer of Debian
// (ImageMagick's display) on the same picture, the resident memory then, and the time a second
// instance takes to hand a file over and end. The screen is read every 20 ms, which the figures
// include.
//
//   build-bench/bin/bench-startup [RUNS]      (default 7; medians are printed, and the smallest
//                                             and largest ratio of the pairs)
// With BENCH_STARTUP_BEFORE naming another build's program, that program is started on the picture
// in the same rounds, between ours and display, and gets a line of its own.
#include "BenchScratch.h"
#include "ScenarioSupport.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

namespace
{

constexpr uint32_t kPhoto = 0xD82020;

struct Run
{
    long shownMs = -1;
    long residentKb = 0;
};

// Starts the command, waits for the picture's colour on screen, reads the memory, kills it.
Run Measure(scenario::Scenario& s, const std::function<pid_t()>& start)
{
    Run run;
    const scenario::Clock::time_point t0 = scenario::Clock::now();
    const pid_t pid = start();
    if (pid <= 0)
        return run;
    if (scenario::WaitFor(
            [&]
            { return scenario::Scenario::CountColour(s.Screen(), kPhoto, 24) > 20000 || !s.Running(pid); },
            20000) &&
        s.Running(pid))
    {
        run.shownMs = scenario::MillisecondsSince(t0);
        run.residentKb = scenario::Scenario::ResidentKb(pid);
    }
    s.Kill(pid);
    scenario::WaitFor([&] { return s.TopWindows(50, 50).empty(); }, 5000);
    return run;
}

// Starts the program without a file and waits until its main window is mapped and painted (no
// longer the black of the empty screen where it lies); reads the memory, kills it.
Run MeasureEmptyStart(scenario::Scenario& s)
{
    Run run;
    const scenario::Clock::time_point t0 = scenario::Clock::now();
    const pid_t pid = s.Start({});
    if (pid <= 0)
        return run;
    const bool painted = scenario::WaitFor(
        [&]
        {
            const auto windows = s.TopWindows(600, 400);
            if (windows.empty())
                return !s.Running(pid);
            const scenario::TopWindow& w = windows.front();
            const raster::OwnedSurface screen = s.Screen();
            const int area = w.width * w.height;
            const int black =
                scenario::Scenario::CountColour(screen, 0x000000, 0, w.x, w.y, w.x + w.width, w.y + w.height);
            return black < area / 100;
        },
        20000);
    if (painted && s.Running(pid))
    {
        run.shownMs = scenario::MillisecondsSince(t0);
        run.residentKb = scenario::Scenario::ResidentKb(pid);
    }
    s.Kill(pid);
    scenario::WaitFor([&] { return s.TopWindows(50, 50).empty(); }, 5000);
    return run;
}

// The smallest and largest ratio a[i] / b[i] of the runs both sides finished.
std::pair<double, double> Spread(const std::vector<long>& a, const std::vector<long>& b)
{
    double lo = 0, hi = 0;
    for (size_t i = 0; i < a.size() && i < b.size(); ++i)
    {
        if (a[i] < 0 || b[i] <= 0)
            continue;
        const double r = double(a[i]) / double(b[i]);
        lo = lo == 0 ? r : std::min(lo, r);
        hi = std::max(hi, r);
    }
    return {lo, hi};
}

long Median(std::vector<long> values)
{
    if (values.empty())
        return -1;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace

int main(int argc, char** argv)
{
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 7;
    benchscratch::Scratch scratch("bench-startup");
    scenario::Scenario s(scratch.dir, "1280x800x24");
    if (!s.Ready())
    {
        std::fprintf(stderr, "bench-startup: Xvfb is missing\n");
        return 1;
    }
    raster::OwnedSurface photo(360, 240, 0xFF000000u | kPhoto);
    display::SavePng(photo, s.Home() + "photo.png", display::PngAlpha::Opaque);
    raster::OwnedSurface other(300, 200, 0xFF2040D0u);
    display::SavePng(other, s.Home() + "other.png", display::PngAlpha::Opaque);

    const char* beforeEnv = std::getenv("BENCH_STARTUP_BEFORE");
    const std::string beforeProgram = beforeEnv ? beforeEnv : "";
    std::vector<long> emptyMs, emptyKb, oursMs, oursKb, theirsMs, theirsKb, handOverMs, beforeMs, beforeKb;
    // Per round, -1 where a side did not show the picture: the ratios pair the same rounds.
    std::vector<long> pairOurs, pairBefore, pairTheirs;
    for (int i = 0; i <= runs; ++i) // the first pair warms the caches and is not counted
    {
        const Run empty = MeasureEmptyStart(s);
        const Run ours = Measure(s, [&] { return s.Start({"photo.png"}); });
        Run before;
        if (!beforeProgram.empty())
        {
            s.SetProgram(beforeProgram);
            before = Measure(s, [&] { return s.Start({"photo.png"}); });
            s.SetProgram("");
        }
        const Run theirs = Measure(s,
                                   [&]
                                   {
                                       const pid_t pid = fork();
                                       if (pid == 0)
                                       {
                                           if (chdir(s.Home().c_str()) != 0)
                                               _exit(126);
                                           setenv("DISPLAY", s.DisplayName().c_str(), 1);
                                           execlp("display-im6.q16", "display-im6.q16", "photo.png",
                                                  static_cast<char*>(nullptr));
                                           _exit(127);
                                       }
                                       return pid;
                                   });
        // A second instance handing a file to a running first.
        const pid_t first = s.Start({});
        long handOver = -1;
        if (scenario::WaitFor([&] { return !s.TopWindows(600, 400).empty(); }, 20000))
        {
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
            const scenario::Clock::time_point t0 = scenario::Clock::now();
            const pid_t second = s.Start({"other.png"});
            if (s.WaitExit(second, 5000) == 0)
                handOver = scenario::MillisecondsSince(t0);
        }
        s.Kill(first);
        scenario::WaitFor([&] { return s.TopWindows(50, 50).empty(); }, 5000);
        if (i == 0)
            continue;
        if (empty.shownMs >= 0)
        {
            emptyMs.push_back(empty.shownMs);
            emptyKb.push_back(empty.residentKb);
        }
        if (ours.shownMs >= 0)
        {
            oursMs.push_back(ours.shownMs);
            oursKb.push_back(ours.residentKb);
        }
        if (theirs.shownMs >= 0)
        {
            theirsMs.push_back(theirs.shownMs);
            theirsKb.push_back(theirs.residentKb);
        }
        if (handOver >= 0)
            handOverMs.push_back(handOver);
        if (before.shownMs >= 0)
        {
            beforeMs.push_back(before.shownMs);
            beforeKb.push_back(before.residentKb);
        }
        pairOurs.push_back(ours.shownMs);
        pairBefore.push_back(before.shownMs);
        pairTheirs.push_back(theirs.shownMs);
    }
    std::printf(
        "start to main window painted, no file (median of %zu runs): Brovista %ld ms, resident %.1f MB\n",
        emptyMs.size(), Median(emptyMs), Median(emptyKb) / 1024.0);
    const long om = Median(oursMs), tm = Median(theirsMs);
    std::printf(
        "start to picture shown (median of %zu / %zu runs): Brovista %ld ms, display %ld ms, ratio %.2f\n",
        oursMs.size(), theirsMs.size(), om, tm, tm > 0 ? double(om) / double(tm) : 0.0);
    const auto [lo, hi] = Spread(pairOurs, pairTheirs);
    std::printf("ratios of the pairs: %.2f-%.2f\n", lo, hi);
    std::printf("resident memory then: Brovista %.1f MB, display %.1f MB\n", Median(oursKb) / 1024.0,
                Median(theirsKb) / 1024.0);
    if (!beforeProgram.empty())
    {
        const long bm = Median(beforeMs);
        const auto [blo, bhi] = Spread(pairBefore, pairTheirs);
        std::printf(
            "before (%s, median of %zu runs): %ld ms, ratio %.2f, pairs %.2f-%.2f, resident %.1f MB\n",
            beforeProgram.c_str(), beforeMs.size(), bm, tm > 0 ? double(bm) / double(tm) : 0.0, blo, bhi,
            Median(beforeKb) / 1024.0);
    }
    std::printf("second instance handing a file over and ending (median of %zu): %ld ms\n", handOverMs.size(),
                Median(handOverMs));
    return oursMs.empty() ? 1 : 0;
}
