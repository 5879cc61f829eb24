// Throughput of the per-pixel blend (as used when layers are merged or drawn) and of the image
// resampler on a 24-megapixel photo. Part of bench_base, whose main comes from another file.
#include "PixelBlend.h"
#include "Resample.h"

#include <benchmark/benchmark.h>
#include <cstdint>
#include <random>
#include <vector>

namespace
{

constexpr int kWidth = 6000;
constexpr int kHeight = 4000;

// A photo-like picture: smooth gradients with some noise, so neither the blend's branches nor the
// resampler's arithmetic see one constant value.
std::vector<uint8_t> MakePicture(int channels, unsigned seed)
{
    std::mt19937 gen(seed);
    std::vector<uint8_t> p(static_cast<size_t>(kWidth) * kHeight * channels);
    size_t i = 0;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            for (int c = 0; c < channels; ++c)
                p[i++] = static_cast<uint8_t>((x * (c + 1) / 24 + y / 16 + (gen() & 15)) & 0xFF);
    return p;
}

std::vector<uint32_t> MakeLayer(unsigned seed)
{
    std::vector<uint8_t> bytes = MakePicture(4, seed);
    std::vector<uint32_t> px(static_cast<size_t>(kWidth) * kHeight);
    for (size_t i = 0; i < px.size(); ++i)
        px[i] = static_cast<uint32_t>(bytes[4 * i]) << 24 | static_cast<uint32_t>(bytes[4 * i + 1]) << 16 |
                static_cast<uint32_t>(bytes[4 * i + 2]) << 8 | bytes[4 * i + 3];
    return px;
}

// One layer of 6000 x 4000 blended onto a background of the same size: args mix operation, transparency.
void BM_BlendPixelARGB(benchmark::State& state)
{
    static const std::vector<uint32_t> base = MakeLayer(1);
    static const std::vector<uint32_t> layer = MakeLayer(2);
    std::vector<uint32_t> out(base.size());
    const signed char op = static_cast<signed char>(state.range(0));
    const int transparency = static_cast<int>(state.range(1));
    for (auto _ : state)
    {
        for (size_t i = 0; i < base.size(); ++i)
            out[i] = BlendPixelARGB(base[i], layer[i], op, transparency);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(base.size()));
}
BENCHMARK(BM_BlendPixelARGB)
    ->ArgNames({"op", "transparency"})
    ->Args({0, 0})
    ->Args({3, 30})
    ->Args({8, 30})
    ->Unit(benchmark::kMillisecond);

// 6000 x 4000 -> 3000 x 2000: args mode (1 linear, 2 cubic; both average when shrinking), channels.
void BM_ResampleImageHalf(benchmark::State& state)
{
    const int mode = static_cast<int>(state.range(0));
    const int channels = static_cast<int>(state.range(1));
    const std::vector<uint8_t> src = MakePicture(channels, 3);
    std::vector<uint8_t> dst(static_cast<size_t>(kWidth / 2) * (kHeight / 2) * channels);
    for (auto _ : state)
    {
        bool ok = ResampleImage(src.data(), dst.data(), kWidth / 2, kHeight / 2, kWidth, kHeight, channels,
                                mode, nullptr);
        benchmark::DoNotOptimize(ok);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(kWidth) * kHeight);
}
BENCHMARK(BM_ResampleImageHalf)
    ->ArgNames({"mode", "channels"})
    ->Args({1, 3})
    ->Args({2, 3})
    ->Args({1, 4})
    ->Args({2, 4})
    ->Unit(benchmark::kMillisecond);

// 3000 x 2000 -> 6000 x 4000, the enlarging paths: args mode, channels.
void BM_ResampleImageDouble(benchmark::State& state)
{
    const int mode = static_cast<int>(state.range(0));
    const int channels = static_cast<int>(state.range(1));
    const std::vector<uint8_t> big = MakePicture(channels, 4);
    std::vector<uint8_t> src(static_cast<size_t>(kWidth / 2) * (kHeight / 2) * channels);
    ResampleImage(big.data(), src.data(), kWidth / 2, kHeight / 2, kWidth, kHeight, channels, 1, nullptr);
    std::vector<uint8_t> dst(big.size());
    for (auto _ : state)
    {
        bool ok = ResampleImage(src.data(), dst.data(), kWidth, kHeight, kWidth / 2, kHeight / 2, channels,
                                mode, nullptr);
        benchmark::DoNotOptimize(ok);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(kWidth) * kHeight);
}
BENCHMARK(BM_ResampleImageDouble)
    ->ArgNames({"mode", "channels"})
    ->Args({0, 3})
    ->Args({1, 3})
    ->Args({2, 3})
    ->Unit(benchmark::kMillisecond);

} // namespace
