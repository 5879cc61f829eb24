// Six 12-megapixel photos of a turning camera stitched by the panorama library (goal: under 20 s
// on two cores), beside the chain of Hugin's tools that does the same job: pto_gen, cpfind,
// autooptimiser, nona and enblend. Run it on two cores: `taskset -c 0,1 bench_panorama`. The
// views are made once: a wide generated photo cut into six overlapping crops, each turned from
// the cylinder onto the plane a camera sees.
#include "BenchScratch.h"
#include "PanoFunctions.h"

#include <dlfcn.h>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace
{

// Paints one wide synthetic picture, cuts it into six overlapping BMP views on disk, then times
// two stitchers on those same files. Views() makes the files on its first call and hands both
// benchmarks the same list, which is empty if any step failed. One benchmark drives a shared
// library through a table of callbacks and entry points; the other runs a chain of shell commands
// in the folder of the views.
constexpr int kViews = 6;
constexpr int kViewWidth = 4000, kViewHeight = 3000;
constexpr int kStep = 2800; // 30 % overlap
constexpr int kFov = 60;

// A photo-like picture, rows of RGB: colour waves with grain and scattered shapes.
std::vector<uint8_t> MakePhoto(int width, int height)
{
    // The fixed seed and the fixed order of the draws give the same picture in each run, so
    // timings stay comparable.
    std::mt19937 random(17);
    std::vector<uint8_t> rgb(size_t(width) * height * 3);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
        {
            uint8_t* p = &rgb[(size_t(y) * width + x) * 3];
            // The grain adds -8 to 8, so a bright peak can reach 128 + 60 + 40 + 20 + 8 = 256, one
            // more than a byte holds; the clamp stops it at 255.
            for (int c = 0; c < 3; ++c)
                p[c] = uint8_t(std::clamp(128 + 60 * std::sin(x / (300.0 + 70 * c)) +
                                              40 * std::sin(y / (210.0 + 50 * c) + c) +
                                              20 * std::sin((x + y) / 61.0) + double(random() % 17) - 8,
                                          0.0, 255.0));
        }
    // An 18000 x 3000 picture gets 27000 shapes, later ones painted over earlier ones: squares for
    // odd i, discs for even i. The loop bounds cut them off at the picture's border.
    for (int i = 0; i < width * height / 2000; ++i)
    {
        const int cx = int(random() % width), cy = int(random() % height);
        const int r = 4 + int(random() % 30);
        const uint8_t colour[3] = {uint8_t(random()), uint8_t(random()), uint8_t(random())};
        for (int y = std::max(0, cy - r); y <= std::min(height - 1, cy + r); ++y)
            for (int x = std::max(0, cx - r); x <= std::min(width - 1, cx + r); ++x)
                if (i % 2 || (x - cx) * (x - cx) + (y - cy) * (y - cy) <= r * r)
                    std::memcpy(&rgb[(size_t(y) * width + x) * 3], colour, 3);
    }
    return rgb;
}

// What a camera turned to the crop at `left` sees: the cylinder of the photo (its width seen over
// kFov degrees per view) projected onto the plane, sampled bilinearly; written as a 24-bit BMP.
bool WriteView(const std::string& path, const std::vector<uint8_t>& photo, int photoWidth, int left)
{
    // Pixels per radian on the cylinder and, equally, the distance of the image plane: 4000 / (60
    // * pi / 180), about 3820.
    const double f = kViewWidth / (kFov * M_PI / 180);
    const double cx = kViewWidth / 2.0, cy = kViewHeight / 2.0;
    const int stride = (kViewWidth * 3 + 3) & ~3;
    std::vector<uint8_t> rows(size_t(stride) * kViewHeight);
    for (int y = 0; y < kViewHeight; ++y)
        for (int x = 0; x < kViewWidth; ++x)
        {
            // Works backwards from the output pixel to the photo, so no output pixel is left
            // unfilled. In the last column theta is about 0.482, which gives u of about left +
            // 3842; the top row there reads v of about 171, since cos(theta) shrinks heights away
            // from the middle. The halves convert between pixel indices and pixel centres.
            const double theta = std::atan((x + 0.5 - cx) / f);
            const double u = left + cx + f * theta - 0.5;
            const double v = cy + (y + 0.5 - cy) * std::cos(theta) - 0.5;
            // Stopping at the last but one column and row keeps the neighbours u0 + 1 and v0 + 1
            // inside the photo.
            const int u0 = std::clamp(int(std::floor(u)), 0, photoWidth - 2);
            const int v0 = std::clamp(int(std::floor(v)), 0, kViewHeight - 2);
            const double fu = std::clamp(u - u0, 0.0, 1.0), fv = std::clamp(v - v0, 0.0, 1.0);
            // A BMP with a positive height stores its bottom row first, so y = 0 goes to the last
            // row of the buffer.
            uint8_t* d = &rows[size_t(kViewHeight - 1 - y) * stride + size_t(x) * 3];
            for (int c = 0; c < 3; ++c)
            {
                const auto at = [&](int px, int py)
                { return double(photo[(size_t(py) * photoWidth + px) * 3 + c]); };
                const double value = (1 - fv) * ((1 - fu) * at(u0, v0) + fu * at(u0 + 1, v0)) +
                                     fv * ((1 - fu) * at(u0, v0 + 1) + fu * at(u0 + 1, v0 + 1));
                // BMP wants blue first, hence 2 - c. The value is a weighted mean of four bytes,
                // so it stays within 0 to 255 without a clamp.
                d[2 - c] = uint8_t(std::lround(value));
            }
        }
    // 14 bytes of file header and 40 of info header; fields not set below stay zero. put32 copies
    // the host's byte order, which matches the format on a little-endian machine.
    uint8_t header[54] = {'B', 'M'};
    const auto put32 = [&](int at, uint32_t v) { std::memcpy(header + at, &v, 4); };
    put32(2, uint32_t(54 + rows.size()));
    put32(10, 54);
    put32(14, 40);
    put32(18, uint32_t(kViewWidth));
    put32(22, uint32_t(kViewHeight));
    header[26] = 1;
    header[28] = 24;
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file)
        return false;
    const bool ok = std::fwrite(header, 1, 54, file) == 54 &&
                    std::fwrite(rows.data(), 1, rows.size(), file) == rows.size();
    // fclose comes first in the test so that the file is closed after a failed write too.
    return std::fclose(file) == 0 && ok;
}

const std::vector<std::string>& Views()
{
    // Initialised once per process, and a failure is kept as well: later calls get the same empty
    // list and do not try again.
    static const std::vector<std::string> views = []
    {
        std::vector<std::string> out;
        const std::string& dir = benchscratch::ScratchFolder("panorama-bench");
        if (dir.empty())
            return out;
        // 4000 + 5 * 2800 = 18000, so the last crop, starting at 14000, ends exactly at the
        // photo's edge.
        const int width = kViewWidth + (kViews - 1) * kStep;
        const std::vector<uint8_t> photo = MakePhoto(width, kViewHeight);
        for (int i = 0; i < kViews; ++i)
        {
            const std::string view = dir + "view" + std::to_string(i + 1) + ".bmp";
            if (!WriteView(view, photo, width, i * kStep))
                return std::vector<std::string>();
            out.push_back(view);
        }
        return out;
    }();
    return views;
}

// The program's side of the table: no progress shown, never cancelled.
void Progress(int, int) {}
int NotCancelled()
{
    return 0;
}
void Nothing() {}
void Status(const char*) {}
const char* TempPath()
{
    return "/tmp";
}
// Row() receives just the buffer and a row number, so the width reaches it through this variable,
// which must be set before GetResult.
int s_resultWidth = 0;
unsigned char* Row(void* picture, int row)
{
    return static_cast<unsigned char*>(picture) + size_t(row) * size_t(s_resultWidth) * 4;
}

void BM_NvpanoSixTwelveMegapixelViews(benchmark::State& state)
{
    const std::vector<std::string>& views = Views();
    void* module = dlopen(NVPANO_LIBRARY, RTLD_NOW | RTLD_LOCAL);
    // dlsym is not called with a null module, because on Linux a null handle means a search of the
    // global scope.
    auto init = module ? reinterpret_cast<InitPanoFunc>(dlsym(module, "InitPano")) : nullptr;
    if (views.size() != kViews || !init)
    {
        state.SkipWithError("the views or the library are missing");
        return;
    }
    int width = 0, height = 0;
    for (auto _ : state)
    {
        // A fresh table each time: the callbacks go in before init, and the entry points called
        // afterwards are expected from init. Loading the views and fetching the pixels count in
        // the time, and Release ends both the failed and the successful path.
        PanoFunctions table{};
        table.PanoProgress = Progress;
        table.PanoIsCancelled = NotCancelled;
        table.PanoReset = Nothing;
        table.PanoStatusText = Status;
        table.PanoSpare = Nothing;
        table.PanoGetTempPath = TempPath;
        init(&table);
        for (const std::string& view : views)
            table.AddImage(view.c_str());
        if (!table.Stitch(&width, &height))
        {
            table.Release();
            state.SkipWithError("no panorama");
            break;
        }
        std::vector<unsigned char> pixels(size_t(width) * height * 4);
        s_resultWidth = width;
        table.GetResult(pixels.data(), Row);
        table.Release();
    }
    state.counters["width"] = width;
    state.counters["height"] = height;
}

void BM_HuginChainSixTwelveMegapixelViews(benchmark::State& state)
{
    const std::vector<std::string>& views = Views();
    if (views.size() != kViews)
    {
        state.SkipWithError("the views are missing");
        return;
    }
    // Taking views[0] relies on the size check above.
    const std::string dir = views[0].substr(0, views[0].rfind('/') + 1);
    std::string files;
    for (const std::string& view : views)
        files += " '" + view + "'";
    // The cd lets the steps use relative names. Old output is removed first, or the hugin_*.tif
    // pattern could pick up tiles of an earlier run. The && links stop the chain at the first step
    // that fails.
    const std::string chain =
        "cd '" + dir + "' && rm -f hugin*.pto hugin*.tif && pto_gen -p 1 -f " + std::to_string(kFov) +
        " -o hugin0.pto" + files +
        " && cpfind --multirow -o hugin1.pto hugin0.pto && cpclean -o hugin2.pto hugin1.pto" +
        " && autooptimiser -a -m -l -s -o hugin3.pto hugin2.pto" +
        " && nona -m TIFF_m -o hugin_ hugin3.pto && enblend -o hugin.tif hugin_*.tif";
    for (auto _ : state)
        if (!benchscratch::Run("(" + chain + ") > /dev/null 2>&1"))
        {
            state.SkipWithError("the Hugin chain failed (hugin-tools and enblend are needed)");
            break;
        }
}

} // namespace

// Wall-clock time counts work done in other threads and, for the chain below, in child processes,
// which the CPU time of this thread would miss.
BENCHMARK(BM_NvpanoSixTwelveMegapixelViews)->Unit(benchmark::kSecond)->Iterations(2)->UseRealTime();
BENCHMARK(BM_HuginChainSixTwelveMegapixelViews)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();
