// Extracting a 200 MB installer package (three large files and 5,000 small ones, appended to a
// copy of a small program) with the unzip thread, beside `unzip -qo` of the same file. The
// counter peak_growth_KiB is how much the process's peak memory grew during the extractions: the
// data moves through one 64 KiB chunk, so it stays flat.
#include "BenchScratch.h"
#include "CUnzipThread.h"

#include <benchmark/benchmark.h>

#include <sys/resource.h>

namespace
{
// Both benchmarks take their archive from Package(), which builds it on the first call and gives
// an empty path on failure, so each checks for that before timing. They extract into separate
// folders, deleted with the clock paused before each pass, so no pass meets files left by the
// last. The thread's outcome arrives as a window message, so its benchmark owns a window and pumps
// messages until the window procedure has stored the outcome; the unzip benchmark just waits for
// its child process's exit status.
const std::string& Package()
{
    // The lambda runs once per process; a failure is kept too, as the empty path, and is not tried
    // again.
    static const std::string path = []
    {
        const std::string& dir = benchscratch::ScratchFolder("unzip-bench");
        if (dir.empty())
            return std::string();
        // The random bytes hardly compress while the text does, so both kinds of data are covered.
        // Small files are slices of one 1 MiB text: for i = 1, n is 2000 + 3761 = 5761 and o is
        // 7919, and o + n stays below 1 MiB for every i.
        const std::string script = "import os, random\n"
                                   "random.seed(7)\n"
                                   "root = '" +
                                   dir +
                                   "tree'\n"
                                   "os.makedirs(root + '/big', exist_ok=True)\n"
                                   "words = [bytes(random.choice(b'abcdefghijklmnopqrstuvwxyz ') for _ in "
                                   "range(random.randint(2, 9))) for _ in range(5000)]\n"
                                   "def text(n):\n"
                                   "    out = bytearray()\n"
                                   "    while len(out) < n:\n"
                                   "        out += b' '.join(random.choices(words, k=4096)) + b'\\n'\n"
                                   "    return bytes(out[:n])\n"
                                   "open(root + '/big/photos.raw', 'wb').write(os.urandom(70 << 20))\n"
                                   "open(root + '/big/manual.txt', 'wb').write(text(60 << 20))\n"
                                   "open(root + '/big/data.bin', 'wb').write(text(40 << 20))\n"
                                   "chunk = text(1 << 20)\n"
                                   "for i in range(5000):\n"
                                   "    d = root + '/small/%02d' % (i % 50)\n"
                                   "    os.makedirs(d, exist_ok=True)\n"
                                   "    n = 2000 + (i * 2654435761) % 8000\n"
                                   "    o = (i * 7919) % ((1 << 20) - n)\n"
                                   "    open(d + '/file%04d.txt' % i, 'wb').write(chunk[o:o + n])\n";
        // The quoted PYEOF keeps the shell from expanding anything inside the script.
        benchscratch::Run("python3 -c \"$(cat <<'PYEOF'\n" + script + "PYEOF\n)\"");
        if (!benchscratch::Run("cd '" + dir + "tree' && zip -qr ../package.zip . && cp /bin/true '" + dir +
                               "installer' && cat '" + dir + "package.zip' >> '" + dir + "installer'"))
            return std::string();
        return dir + "installer";
    }();
    return path;
}

// ru_maxrss is a high-water mark that never falls, in KiB on Linux.
long PeakKiB()
{
    struct rusage usage;
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

void BM_UnzipThreadExtract200MB(benchmark::State& state)
{
    const std::string& package = Package();
    if (package.empty())
        return state.SkipWithError("the package could not be made (zip, python3)");
    const std::string out = benchscratch::ScratchFolder("unzip-bench") + "out-thread";

    bool ended = false;
    UINT final = 0;
    WNDCLASSA wc{};
    // A lambda without captures converts to a plain function pointer, so it reaches the local
    // result through the window's user data.
    wc.lpfnWndProc = [](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT
    {
        if (m == WM_SFX_UNZIP_DONE || m == WM_SFX_UNZIP_CANCELLED || m == WM_SFX_UNZIP_ERROR)
        {
            *reinterpret_cast<UINT*>(GetWindowLongPtrA(h, GWLP_USERDATA)) = m;
            return 0;
        }
        // Messages sent during creation, before the user data is set, end here and never touch
        // that pointer.
        return DefWindowProcA(h, m, w, l);
    };
    wc.lpszClassName = "UnzipBenchSink";
    RegisterClassA(&wc);
    HWND sink =
        CreateWindowExA(0, "UnzipBenchSink", "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
    SetWindowLongPtrA(sink, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&final));

    long startPeak = 0;
    for (auto _ : state)
    {
        state.PauseTiming();
        benchscratch::Run("rm -rf '" + out + "'");
        // Taken once, after the package is built, so the counter spans all the passes.
        if (!startPeak)
            startPeak = PeakKiB();
        // Without this reset the previous pass's outcome would end the wait at once.
        final = 0;
        state.ResumeTiming();
        CUnzipThread thread;
        thread.Configure(sink, package.c_str(), out.c_str());
        thread.m_overwriteAll = true;
        thread.Start();
        MSG msg;
        // WM_QUIT (0) or an error (-1) also ends the loop, leaving final at 0, which counts as a
        // failure below.
        while (final == 0 && GetMessageA(&msg, nullptr, 0, 0) > 0)
            DispatchMessageA(&msg);
        thread.Stop(true);
        ended = final == WM_SFX_UNZIP_DONE;
        if (!ended)
            return state.SkipWithError("the extraction failed");
    }
    state.counters["peak_growth_KiB"] = static_cast<double>(PeakKiB() - startPeak);
    DestroyWindow(sink);
}

void BM_UnzipQo200MB(benchmark::State& state)
{
    const std::string& package = Package();
    if (package.empty())
        return state.SkipWithError("the package could not be made (zip, python3)");
    const std::string out = benchscratch::ScratchFolder("unzip-bench") + "out-unzip";
    for (auto _ : state)
    {
        state.PauseTiming();
        benchscratch::Run("rm -rf '" + out + "'");
        state.ResumeTiming();
        // Exit status 1 is unzip's warning about the program in front of the archive.
        const int rc = std::system(("unzip -qo '" + package + "' -d '" + out + "' 2>/dev/null").c_str());
        // A child killed by a signal has no exit status, so that is tested first.
        if (!WIFEXITED(rc) || WEXITSTATUS(rc) > 1)
            return state.SkipWithError("unzip failed");
    }
}
} // namespace

// Real time is needed because the work runs outside the benchmark's own thread, whose CPU time
// would miss it.
BENCHMARK(BM_UnzipThreadExtract200MB)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();
BENCHMARK(BM_UnzipQo200MB)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();
