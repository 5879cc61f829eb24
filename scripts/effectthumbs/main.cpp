// effectthumbs: renders the effect browser's samples. Each index's effect and preset is applied
// to the one sample picture, which is then halved and written as "NNN.jpg" into the output folder.
// Usage: effectthumbs <program folder> <output folder> <sample size>
// The program folder holds the painting effect's presets ("default/fx/art_presets") and its
// brushes and papers ("media/fx").
#include "SamplePicture.h"

#include "EffectSrv.h"
#include "EffectTable.h"
#include "FxBrowserEffects.h"
#include "FxCanvoria.h"
#include "GFileName.h"
#include "MemSrv.h"
#include "PixChannel.h"
#include "PixMapARGB32.h"

#include <jpeglib.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace
{

constexpr EffectId kPainting = 47;
constexpr int kQuality = 90;

// The picture halved: each pixel the mean of four.
std::vector<uint8_t> Halve(const PixMapARGB32& map)
{
    const GPoint size = map.GetSize();
    const int w = size.x / 2;
    const int h = size.y / 2;
    std::vector<uint8_t> out(size_t(w) * h * 4);
    const uint8_t* in = map.GetBits();
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            for (int c = 0; c < 4; ++c)
            {
                const auto at = [&](int dx, int dy)
                { return int(in[((size_t(2 * y + dy) * size.x) + 2 * x + dx) * 4 + c]); };
                out[(size_t(y) * w + x) * 4 + c] =
                    uint8_t((at(0, 0) + at(1, 0) + at(0, 1) + at(1, 1) + 2) / 4);
            }
    return out;
}

bool WriteJpeg(const std::filesystem::path& path, const std::vector<uint8_t>& pixels, int w, int h)
{
    // Written beside the target and renamed over it: a broken build leaves no half file.
    const std::filesystem::path temporary = path.string() + ".part";
    std::FILE* file = std::fopen(temporary.c_str(), "wb");
    if (!file)
        return false;
    jpeg_compress_struct cinfo{};
    jpeg_error_mgr error{};
    cinfo.err = jpeg_std_error(&error);
    jpeg_create_compress(&cinfo);
    jpeg_stdio_dest(&cinfo, file);
    cinfo.image_width = JDIMENSION(w);
    cinfo.image_height = JDIMENSION(h);
    cinfo.input_components = 4;
    cinfo.in_color_space = JCS_EXT_BGRX;
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, kQuality, TRUE);
    jpeg_start_compress(&cinfo, TRUE);
    while (cinfo.next_scanline < cinfo.image_height)
    {
        JSAMPROW row = const_cast<JSAMPROW>(&pixels[size_t(cinfo.next_scanline) * w * 4]);
        jpeg_write_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    const bool written = std::fclose(file) == 0;
    std::error_code ignored;
    if (!written)
    {
        std::filesystem::remove(temporary, ignored);
        return false;
    }
    std::filesystem::rename(temporary, path, ignored);
    return !ignored;
}

// The effect of the item, made as the program makes it; the painting effect reads its presets
// from the program folder's default content, where the build wrote them.
std::unique_ptr<Effect> MakeEffect(EffectSrv& service, const FxBrowserEffect& item,
                                   const std::string& program)
{
    if (item.effect != kPainting)
        return std::unique_ptr<Effect>(service.CreateEffect(item.effect, true, item.preset));
    GFileName user((program + "/default/fx/").c_str());
    GFileName media((program + "/media/fx/").c_str());
    auto painting = std::make_unique<FxCanvoria>(user, media);
    if (!painting->Init())
        return nullptr;
    painting->InitParams(false);
    if (item.preset != -1)
        painting->SelectPreset(item.preset);
    return painting;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 4)
    {
        std::fprintf(stderr, "usage: effectthumbs <program folder> <output folder> <sample size>\n");
        return 2;
    }
    const std::string program = argv[1];
    const std::filesystem::path output = argv[2];
    const int size = std::atoi(argv[3]);
    if (size <= 0 || size > 1024)
    {
        std::fprintf(stderr, "effectthumbs: the sample size must be 1 to 1024\n");
        return 2;
    }
    static MemSrv memory;
    PixMapARGB32::SetMemSrv(&memory);
    PixChannel::SetMemSrv(&memory);
    std::filesystem::create_directories(output);

    // Rendered at twice the size, so that the halving smooths what the effects make.
    const int renderSize = 2 * size;
    const std::vector<uint8_t> pixels = effectthumbs::DrawSamplePicture(renderSize, renderSize);
    const PixMapARGB32 source(pixels.data(), renderSize, renderSize);
    const GRect all(0, 0, renderSize, renderSize);
    EffectSrv service(GetLibraryEffects());
    for (int i = 0; i < FxBrowserEffects::kCount; ++i)
    {
        FxBrowserEffect item{};
        FxBrowserEffects::LookUp(i, item);
        PixMapARGB32 result(source);
        if (item.effect != FxBrowserEffects::kNoEffect)
        {
            std::unique_ptr<Effect> effect = MakeEffect(service, item, program);
            if (!effect)
            {
                std::fprintf(stderr, "effectthumbs: item %d: effect %d cannot be made\n", i,
                             int(item.effect));
                return 1;
            }
            if (const int applied = effect->Apply(all, result, source, nullptr); applied != 0)
            {
                std::fprintf(stderr, "effectthumbs: item %d: effect %d failed (%d)\n", i, int(item.effect),
                             applied);
                return 1;
            }
        }
        char name[16];
        std::snprintf(name, sizeof name, "%03d.jpg", i);
        if (!WriteJpeg(output / name, Halve(result), size, size))
        {
            std::fprintf(stderr, "effectthumbs: %s cannot be written\n", (output / name).c_str());
            return 1;
        }
    }
    return 0;
}
