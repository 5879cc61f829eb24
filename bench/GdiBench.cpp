// GDI blits at full-HD size: BitBlt of a 1920 x 1080 32-bit picture beside a plain memcpy of the
// same bytes, and StretchDIBits of 256 x 256 blocks filling 1920 x 1080 at zoom 2, 1 and 0.5
// (the way picture windows draw tiles), nearest-pixel and area-averaged.
#include "windows.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <vector>

namespace
{

// Times full-HD pixel copies into memory bitmaps and a window surface, with a bare memory copy as
// the yardstick. The blit cases draw from or into Canvas objects, whose pixels and device contexts
// are made before the timed loop and released after it, so only the copying is measured. Both
// block-stretching cases share one routine and differ only in the stretch mode they pass and the
// zooms they are registered with.
constexpr int kWidth = 1920, kHeight = 1080;

BITMAPINFO Header32(int width, int height)
{
    // Value-initialised, so the colour table entry is zero; a 32-bit BI_RGB picture needs none,
    // and its image size may stay 0. A negative height makes the rows run top-down.
    BITMAPINFO bi{};
    bi.bmiHeader = {sizeof(BITMAPINFOHEADER), width, height, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    return bi;
}

// A 32-bit top-down section in its own memory DC.
struct Canvas
{
    HDC dc = nullptr;
    HBITMAP bitmap = nullptr;
    HGDIOBJ old = nullptr;
    uint32_t* bits = nullptr;

    Canvas(int width, int height)
    {
        dc = CreateCompatibleDC(nullptr);
        BITMAPINFO bi = Header32(width, -height);
        void* pv = nullptr;
        // The section owns its pixels: the pointer stored in bits is valid only until the bitmap
        // is deleted.
        bitmap = CreateDIBSection(dc, &bi, DIB_RGB_COLORS, &pv, nullptr, 0);
        bits = static_cast<uint32_t*>(pv);
        old = SelectObject(dc, bitmap);
        // Writing every pixel here also means the memory has been touched before any timing
        // starts.
        for (size_t i = 0; i < size_t(width) * size_t(height); ++i)
            bits[i] = uint32_t(i * 2654435761u);
    }
    ~Canvas()
    {
        // The first bitmap goes back in before the deletion, because a bitmap still selected into
        // a DC cannot be deleted.
        SelectObject(dc, old);
        DeleteObject(bitmap);
        DeleteDC(dc);
    }
};

void BM_Memcpy1080p(benchmark::State& state)
{
    std::vector<uint32_t> a(size_t(kWidth) * kHeight, 1), b(a.size(), 2);
    for (auto _ : state)
    {
        std::memcpy(b.data(), a.data(), a.size() * 4);
        // Without these two barriers the compiler could drop the copy, as nothing reads b
        // afterwards.
        benchmark::DoNotOptimize(b.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(a.size()) * 4);
}
BENCHMARK(BM_Memcpy1080p)->Unit(benchmark::kMillisecond);

void BM_BitBlt1080p(benchmark::State& state)
{
    Canvas src(kWidth, kHeight), dst(kWidth, kHeight);
    for (auto _ : state)
    {
        BitBlt(dst.dc, 0, 0, kWidth, kHeight, src.dc, 0, 0, SRCCOPY);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * kWidth * kHeight * 4);
}
BENCHMARK(BM_BitBlt1080p)->Unit(benchmark::kMillisecond);

// Into a window's surface, as painting does (a window DC of the window system).
void BM_BitBlt1080pToWindowSurface(benchmark::State& state)
{
    Canvas src(kWidth, kHeight);
    raster::OwnedSurface surface(kWidth, kHeight);
    HDC window =
        win32::CreateSurfaceDC(&surface, POINT{0, 0}, raster::Region(raster::Rect(0, 0, kWidth, kHeight)));
    for (auto _ : state)
    {
        BitBlt(window, 0, 0, kWidth, kHeight, src.dc, 0, 0, SRCCOPY);
        benchmark::ClobberMemory();
    }
    // The DC draws into surface, so it is destroyed while surface is still in scope.
    win32::DestroySurfaceDC(window);
    state.SetBytesProcessed(int64_t(state.iterations()) * kWidth * kHeight * 4);
}
BENCHMARK(BM_BitBlt1080pToWindowSurface)->Unit(benchmark::kMillisecond);

// 256 x 256 blocks at zoom (percent) filling the full-HD canvas.
void StretchBlocks(benchmark::State& state, int mode)
{
    const int zoom = int(state.range(0));
    // Zoom 200 gives 512 pixels, 100 gives 256 and 50 gives 128. The result must stay above 0,
    // since it is also the step of both loops below.
    const int block = 256, size = block * zoom / 100;
    std::vector<uint32_t> tile(size_t(block) * block);
    for (size_t i = 0; i < tile.size(); ++i)
        tile[i] = uint32_t(i * 40503u);
    const BITMAPINFO bi = Header32(block, -block);
    Canvas dst(kWidth, kHeight);
    SetStretchBltMode(dst.dc, mode);
    for (auto _ : state)
    {
        // Blocks at the right and bottom edges may overhang and are clipped: at 512 pixels, 4 x 3
        // blocks span 2048 x 1536. At 128 pixels it takes 15 x 9 calls, so smaller zooms also
        // measure more call overhead.
        for (int y = 0; y < kHeight; y += size)
            for (int x = 0; x < kWidth; x += size)
                StretchDIBits(dst.dc, x, y, size, size, 0, 0, block, block, tile.data(), &bi, DIB_RGB_COLORS,
                              SRCCOPY);
        benchmark::ClobberMemory();
    }
    // Counts canvas bytes, not source or clipped ones, so the rates of different zooms compare
    // directly.
    state.SetBytesProcessed(int64_t(state.iterations()) * kWidth * kHeight * 4);
}

void BM_StretchDIBitsBlocks(benchmark::State& state)
{
    StretchBlocks(state, COLORONCOLOR);
}
BENCHMARK(BM_StretchDIBitsBlocks)->Arg(200)->Arg(100)->Arg(50)->Unit(benchmark::kMillisecond);

void BM_StretchDIBitsBlocksHalftone(benchmark::State& state)
{
    StretchBlocks(state, HALFTONE);
}
BENCHMARK(BM_StretchDIBitsBlocksHalftone)->Arg(200)->Arg(50)->Unit(benchmark::kMillisecond);

} // namespace
