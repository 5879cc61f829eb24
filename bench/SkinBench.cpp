// Reading every skin at start-up: the skin service over the generated set, decoding each sheet through
// the loader service and cutting its pieces, beside libjpeg decoding the same sheets and nothing else
// (the least any reader of this set must do).
#include "GFileName.h"
#include "LoaderImageSource.h"
#include "LoaderSrv.h"
#include "MemSrv.h"
#include "PixChannel.h"
#include "PixMapARGB32.h"
#include "SkinSrv.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <jpeglib.h>
#include <memory>
#include <string>
#include <vector>

namespace
{

// Two benchmarks read the same skin folder, so their times can be set side by side. The first
// builds a whole SkinSrv in each iteration, with pixel memory, loader and image source put in
// place before the timed loop. The second lists the .jpg files beforehand, then opens, decodes and
// closes them itself, keeping no picture.
const std::string kSkins = std::string(BROVISTA_SKINS_DIR) + "/";

void BM_SkinServiceLoadsEverySkin(benchmark::State& state)
{
    // Static because the pixel classes are handed its address and keep it after this function
    // returns.
    static MemSrv memory;
    PixMapARGB32::SetMemSrv(&memory);
    PixChannel::SetMemSrv(&memory);
    const std::string settings = std::filesystem::temp_directory_path() / "bench-skins-ImportExport.ini";
    LoaderSrv loader{GFileName(settings.c_str())};
    LoaderImageSource images(loader);
    GImageSource::SetInstance(&images);
    for (auto _ : state)
    {
        SkinSrv srv{GFileName(kSkins.c_str())};
        benchmark::DoNotOptimize(srv.GetMainSkin());
    }
    // The image source is a local, so it is unregistered before it goes out of scope.
    GImageSource::SetInstance(nullptr);
}
BENCHMARK(BM_SkinServiceLoadsEverySkin)->Unit(benchmark::kMillisecond);

void BM_LibjpegDecodesEverySheet(benchmark::State& state)
{
    std::vector<std::string> sheets;
    for (const auto& entry : std::filesystem::directory_iterator(kSkins))
        if (entry.path().extension() == ".jpg")
            sheets.push_back(entry.path());
    for (auto _ : state)
        for (const std::string& path : sheets)
        {
            FILE* f = std::fopen(path.c_str(), "rb");
            if (!f)
                continue;
            jpeg_decompress_struct info;
            jpeg_error_mgr err;
            info.err = jpeg_std_error(&err);
            jpeg_create_decompress(&info);
            jpeg_stdio_src(&info, f);
            jpeg_read_header(&info, TRUE);
            // Reading the header sets a default output colour space, so this choice comes after it
            // and before decompression starts.
            info.out_color_space = JCS_EXT_BGRA;
            jpeg_start_decompress(&info);
            // The start call settles the output width; a sheet 100 pixels wide needs 400 bytes
            // here. Each scanline overwrites the last.
            std::vector<unsigned char> row(static_cast<size_t>(info.output_width) * 4);
            JSAMPROW rows[1] = {row.data()};
            while (info.output_scanline < info.output_height)
                jpeg_read_scanlines(&info, rows, 1);
            jpeg_finish_decompress(&info);
            jpeg_destroy_decompress(&info);
            std::fclose(f);
        }
}
BENCHMARK(BM_LibjpegDecodesEverySheet)->Unit(benchmark::kMillisecond);

} // namespace
