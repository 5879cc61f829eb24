// Decoding 6000 x 4000 pictures of the simple picture formats through GImage (header, buffers,
// decode: what the loader service does), beside ImageMagick decoding the same file into raw RGBA
// (the whole command timed, process start included); the Photo CD file holds at most the Base
// picture (768 x 512), which is what ImageMagick writes. LBM beside netpbm's ilbmtoppm, since
// ImageMagick reads no ILBM. HNI is the program's own format: its save and its read, no counterpart.
//
// Run: `make bench` builds every bench program in $(BUILD)-bench and runs them all; for this one
// alone:
//   cmake -S . -B build-bench -G Ninja -DBROVISTA_BENCH=ON -DBROVISTA_TESTS=OFF
//   cmake --build build-bench --target bench_formats && build-bench/bin/bench_formats
// (--benchmark_filter=TGA and the like pick formats). The pictures are made once with ImageMagick
// and netpbm (a plasma fractal, about a minute in all) and kept in the build folder's
// bench-formats/ (remove that folder to make them anew). A format whose decoder fails is reported
// as an error, not measured.
#include "GImage.h"
#include "GImageLoader.h"
#include "GImageLoaderHNI.h"
#include "GImageLoaderPCD.h"
#include "GImageLoaderPool.h"
#include "GParamSet.h"
#include "GStreamReader.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#ifndef BENCH_FORMATS_DATA
#error "BENCH_FORMATS_DATA names the folder for the generated pictures"
#endif

namespace
{
constexpr int kW = 6000;
constexpr int kH = 4000;

struct FormatCase
{
    const char* name;
    const char* file;
    // Makes the file from the master picture: {in} and {out} are replaced by the paths.
    const char* make;
    // The outside decoder ({in} is the file); ImageMagick to raw RGBA unless given.
    const char* external = nullptr;
};

const FormatCase kCases[] = {
    {"BMP_24bit", "picture.bmp", "convert-im6.q16 {in} -type truecolor bmp3:{out}"},
    {"PCX_24bit", "picture.pcx", "convert-im6.q16 {in} {out}"},
    {"PPM_P6", "picture.ppm", "cp {in} {out}"},
    {"PGM_P5", "picture.pgm", "convert-im6.q16 {in} -colorspace gray {out}"},
    {"PBM_P4", "picture.pbm", "convert-im6.q16 {in} -colorspace gray -ordered-dither o4x4 {out}"},
    {"RAS_24bit", "picture.ras", "convert-im6.q16 {in} {out}"},
    {"TGA_24bit_raw", "picture.tga", "convert-im6.q16 {in} -compress none {out}"},
    {"TGA_24bit_RLE", "picture-rle.tga", "convert-im6.q16 {in} -compress RLE {out}"},
    {"LBM_24planes", "picture.lbm", "ppmtoilbm -24force {in} > {out} 2>/dev/null",
     "ilbmtoppm {in} >/dev/null 2>&1"},
    {"PCD_Base", "picture.pcd", "convert-im6.q16 {in} {out}"},
};

std::string DataFolder()
{
    return BENCH_FORMATS_DATA "/";
}

bool Run(const std::string& command)
{
    return std::system(command.c_str()) == 0;
}

std::string Quote(const std::string& text)
{
    std::string out = "'";
    for (char c : text)
        out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

std::string Substitute(std::string text, const std::string& key, const std::string& value)
{
    for (size_t at = text.find(key); at != std::string::npos; at = text.find(key, at + value.size()))
        text.replace(at, key.size(), value);
    return text;
}

bool HaveTool(const char* name)
{
    return Run(std::string("command -v ") + name + " >/dev/null 2>&1");
}

// The photo-like master picture all files are made from, 8-bit binary PPM.
const std::string& MasterPicture()
{
    static const std::string path = []
    {
        std::string master = DataFolder() + "master.ppm";
        if (std::filesystem::exists(master))
            return master;
        std::filesystem::create_directories(DataFolder());
        std::fprintf(stderr, "making the %d x %d master picture in %s\n", kW, kH, DataFolder().c_str());
        const std::string temp = master + ".part";
        if (!Run("convert-im6.q16 -seed 1 -size " + std::to_string(kW) + "x" + std::to_string(kH) +
                 " plasma:fractal -depth 8 " + Quote("ppm:" + temp)) ||
            std::rename(temp.c_str(), master.c_str()) != 0)
            return std::string();
        return master;
    }();
    return path;
}

// The file of a case, made once; empty when it cannot be made.
std::string CaseFile(const FormatCase& c)
{
    const std::string path = DataFolder() + c.file;
    if (std::filesystem::exists(path))
        return path;
    if (MasterPicture().empty())
        return std::string();
    // ImageMagick picks the format by the extension, which the partial file keeps.
    const std::string temp = DataFolder() + "partial-" + c.file;
    std::string command = Substitute(c.make, "{in}", Quote(MasterPicture()));
    command = Substitute(command, "{out}", Quote(temp));
    std::fprintf(stderr, "making %s\n", path.c_str());
    if (!Run(command) || std::rename(temp.c_str(), path.c_str()) != 0)
        return std::string();
    return path;
}

// Buffers for the layer descriptions, kept between runs so that the figure is the decoder's and
// not the first touch of fresh pages.
std::vector<unsigned char>& Buffer(size_t index, size_t bytes)
{
    static std::vector<std::vector<unsigned char>> buffers;
    if (buffers.size() <= index)
        buffers.resize(index + 1);
    if (buffers[index].size() < bytes)
        buffers[index].resize(bytes);
    return buffers[index];
}

GImageLoaderPool& Pool()
{
    static GImageLoaderPool pool;
    return pool;
}

// One load as the loader service makes it; the error text is empty on success.
std::string DecodeOnce(const std::string& path, uint64_t& pixels)
{
    std::unique_ptr<GImage> image(Pool().NewImage());
    unsigned char result = image->ReadHeader(path.c_str(), nullptr);
    if (result != LoaderOk)
        return "ReadHeader answered " + std::to_string(result);
    if (image->GetFormat() == ImageFormatPCD)
    {
        // The loader service sets the layer to the chosen resolution; Base is the largest the file
        // is sure to hold.
        if (GParamSet* options = image->GetDecodeOptions())
            options->SetInt("Resolution", 3);
    }
    pixels = 0;
    size_t index = 0;
    for (GLayerDesc& desc : image->GetLayerDescs())
    {
        if (!IsSanePictureSize(desc.width, desc.height))
            return "the header asks for " + std::to_string(desc.width) + " x " + std::to_string(desc.height);
        const size_t bytes = size_t(desc.width) * desc.height * 4;
        desc.bitsPerPixel = 32;
        desc.pixels = Buffer(index++, bytes).data();
        pixels += uint64_t(desc.width) * desc.height;
    }
    result = image->Decode(path.c_str());
    if (result != LoaderOk)
        return "Decode answered " + std::to_string(result);
    return std::string();
}

// Times decoding the file; a first load outside the timing must succeed, and it brings the file
// into the page cache. False when a load failed (the benchmark is then skipped).
bool TimeDecodes(benchmark::State& state, const std::string& path)
{
    uint64_t pixels = 0;
    const std::string error = DecodeOnce(path, pixels);
    if (!error.empty())
    {
        state.SkipWithError(error.c_str());
        return false;
    }
    for (auto _ : state)
    {
        const std::string failed = DecodeOnce(path, pixels);
        if (!failed.empty())
        {
            state.SkipWithError(failed.c_str());
            return false;
        }
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(pixels));
    return true;
}

void BM_Decode(benchmark::State& state, const FormatCase* c)
{
    const std::string path = CaseFile(*c);
    if (path.empty())
    {
        state.SkipWithError("the picture could not be made");
        return;
    }
    if (!TimeDecodes(state, path))
        return;
    state.counters["file_MB"] = double(std::filesystem::file_size(path)) / 1e6;
}

void BM_External(benchmark::State& state, const FormatCase* c)
{
    const char* tool = c->external ? "ilbmtoppm" : "convert-im6.q16";
    if (!HaveTool(tool))
    {
        state.SkipWithError((std::string(tool) + " is not available").c_str());
        return;
    }
    const std::string path = CaseFile(*c);
    if (path.empty())
    {
        state.SkipWithError("the picture could not be made");
        return;
    }
    const std::string command = c->external
                                    ? Substitute(c->external, "{in}", Quote(path))
                                    : "convert-im6.q16 " + Quote(path) + " rgba:- >/dev/null 2>/dev/null";
    for (auto _ : state)
    {
        const auto start = std::chrono::steady_clock::now();
        const bool ok = Run(command);
        const auto end = std::chrono::steady_clock::now();
        if (!ok)
        {
            state.SkipWithError((std::string(tool) + " failed").c_str());
            break;
        }
        state.SetIterationTime(std::chrono::duration<double>(end - start).count());
    }
}

// The master picture as one opaque 32-bit layer (blue, green, red, alpha).
const std::vector<unsigned char>& MasterLayer()
{
    static const std::vector<unsigned char> pixels = []
    {
        std::vector<unsigned char> out;
        const std::string& path = MasterPicture();
        FILE* f = path.empty() ? nullptr : std::fopen(path.c_str(), "rb");
        if (!f)
            return out;
        int width = 0, height = 0, maxval = 0;
        if (std::fscanf(f, "P6 %d %d %d", &width, &height, &maxval) == 3 && std::fgetc(f) != EOF &&
            width == kW && height == kH && maxval == 255)
        {
            std::vector<unsigned char> rgb(size_t(kW) * kH * 3);
            if (std::fread(rgb.data(), 1, rgb.size(), f) == rgb.size())
            {
                out.resize(size_t(kW) * kH * 4);
                for (size_t i = 0, n = size_t(kW) * kH; i < n; ++i)
                {
                    out[i * 4] = rgb[i * 3 + 2];
                    out[i * 4 + 1] = rgb[i * 3 + 1];
                    out[i * 4 + 2] = rgb[i * 3];
                    out[i * 4 + 3] = 255;
                }
            }
        }
        std::fclose(f);
        return out;
    }();
    return pixels;
}

unsigned char SaveHni(const std::string& path)
{
    std::unique_ptr<GImage> image(Pool().NewImage());
    image->SetFormat(ImageFormatHNI);
    image->SetResolution(300, 300);
    GLayerDesc desc;
    desc.width = kW;
    desc.height = kH;
    desc.visible = 1;
    desc.bitsPerPixel = 32;
    desc.pixels = const_cast<unsigned char*>(MasterLayer().data());
    image->AddLayerDesc(desc);
    return image->Encode(path.c_str());
}

void BM_HNI_Save(benchmark::State& state)
{
    if (MasterLayer().empty())
    {
        state.SkipWithError("the master picture could not be made");
        return;
    }
    const std::string path = DataFolder() + "saved.hni";
    for (auto _ : state)
    {
        const unsigned char result = SaveHni(path);
        if (result != LoaderOk)
        {
            state.SkipWithError(("Encode answered " + std::to_string(result)).c_str());
            break;
        }
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kW * kH);
    std::filesystem::remove(path);
}

void BM_HNI_Decode(benchmark::State& state)
{
    const std::string path = DataFolder() + "picture.hni";
    if (!std::filesystem::exists(path))
    {
        if (MasterLayer().empty())
        {
            state.SkipWithError("the master picture could not be made");
            return;
        }
        const unsigned char result = SaveHni(path);
        if (result != LoaderOk)
        {
            std::filesystem::remove(path);
            state.SkipWithError(("Encode answered " + std::to_string(result)).c_str());
            return;
        }
    }
    TimeDecodes(state, path);
}
} // namespace

int main(int argc, char** argv)
{
    for (const FormatCase& c : kCases)
    {
        benchmark::RegisterBenchmark((std::string("Decode/") + c.name).c_str(), BM_Decode, &c)
            ->Unit(benchmark::kMillisecond)
            ->MinTime(1.0)
            ->UseRealTime();
        benchmark::RegisterBenchmark((std::string(c.external ? "Netpbm/" : "ImageMagick/") + c.name).c_str(),
                                     BM_External, &c)
            ->Unit(benchmark::kMillisecond)
            ->Iterations(3)
            ->UseManualTime();
    }
    benchmark::RegisterBenchmark("HNI/Save", BM_HNI_Save)
        ->Unit(benchmark::kMillisecond)
        ->MinTime(1.0)
        ->UseRealTime();
    benchmark::RegisterBenchmark("HNI/Decode", BM_HNI_Decode)
        ->Unit(benchmark::kMillisecond)
        ->MinTime(1.0)
        ->UseRealTime();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
