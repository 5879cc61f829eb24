// Photo CD: the loader's plain resolutions against ImageMagick's reading of packs it wrote itself,
// 4Base and 16Base (made by the test, since ImageMagick writes only the plain resolutions) against
// ImageMagick's reading of the same packs, orientation, the "Resolution" option, previews, the
// result codes, and the decoder's handling of damaged tables and sequences.
//
// ImageMagick's oracle is asked for the raw Photo YCC samples (the image's colour space relabelled
// as sRGB, so nothing is converted): its own YCC to sRGB rendering differs from ours by 33 levels
// on average and up to 93 on a plasma picture (its grey is Y itself, ours 1.4 Y), so comparing RGB
// would need a tolerance that tests nothing. Instead the expected RGB is computed from
// ImageMagick's samples with the conversion of each path, and must match exactly:
// - plain resolutions through the loader: floating point, chroma of the 2 x 2 block (the
//   oracle's chroma at the block's even column and row is the stored sample);
// - 4Base and 16Base through the decoder: its integer tables, chroma interpolated; ImageMagick
//   interpolates identically (luma and chroma), except that its upsampler takes column 3 of the
//   first row from column 2 — the test pictures are flat in their top-left corner so that this
//   one spot does not differ.
#include "FormatTestSupport.h"
#include "GImage.h"
#include "GImageLoader.h"
#include "GImageLoaderPCD.h"
#include "GImageLoaderPool.h"
#include "GParamSet.h"
#include "GProgressListener.h"
#include "OracleTools.h"
#include "PcdTestFile.h"
#include "PhotoCdDecoder.h"
#include "TestEnv.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace
{
using pcd_test::MakePcdFile;
using pcd_test::PcdContent;

// ---- test pictures ------------------------------------------------------------------------------

// Full-range luma and chroma (so that every clamp of both conversions is reached), flat in the
// top-left corner; level 1..3, coordinates in Base pixels.
int Luma(int level, int x, int y)
{
    const int s = 1 << (3 - level);
    x *= s, y *= s;
    if (x < 16 && y < 16)
        return 90;
    return ((x * 7 + y * 3) ^ ((x * y) >> 6)) & 255;
}
int First(int level, int x, int y)
{
    const int s = 2 << (3 - level);
    x *= s, y *= s;
    if (x < 16 && y < 16)
        return 140;
    return (x * 5 + y * 2 + ((x >> 5) * 40)) & 255;
}
int Second(int level, int x, int y)
{
    const int s = 2 << (3 - level);
    x *= s, y *= s;
    if (x < 16 && y < 16)
        return 120;
    return ((x * 3) ^ (y * 7)) & 255;
}

int Pick(const std::vector<int>& values, int plane, int row, int column)
{
    uint32_t h = uint32_t(row) * 73856093u ^ uint32_t(column) * 19349663u ^ uint32_t(plane + 1) * 83492791u;
    h ^= h >> 13;
    h *= 0x5bd1e995u;
    h ^= h >> 15;
    return values[h % values.size()];
}

PcdContent Content(int layers, int rotation = 0)
{
    PcdContent content;
    content.layers = layers;
    content.rotation = rotation;
    content.luma = Luma;
    content.first = First;
    content.second = Second;
    const std::vector<int> values = content.code4.Values();
    content.residual4 = [values](int plane, int row, int column) { return Pick(values, plane, row, column); };
    content.residual5 = [values](int plane, int row, int column)
    { return Pick(values, plane + 7, row, column); };
    return content;
}

std::string Write(const std::string& name, const std::string& bytes)
{
    static const std::string dir = testenv::MakeScratchDir("pcd");
    const std::string path = dir + name;
    EXPECT_TRUE(testenv::WriteFile(path, bytes));
    return path;
}

// ---- oracle and expected colours ------------------------------------------------------------

// ImageMagick's Y, C1, C2 samples (chroma interpolated to full size) of a resolution.
std::string RawYcc(const std::string& path, int width, int height)
{
    int status = 0;
    std::string bytes = testenv::RunCommand("convert-im6.q16 -size " + std::to_string(width) + "x" +
                                                std::to_string(height) + " " + fmt_test::Quote(path) +
                                                " -set colorspace sRGB -depth 8 rgb:- 2>/dev/null",
                                            &status);
    return status == 0 && bytes.size() == size_t(width) * height * 3 ? bytes : std::string();
}

unsigned char Round(double v)
{
    return static_cast<unsigned char>(std::clamp(static_cast<int>(v + 0.5), 0, 255));
}

// The loader's floating-point conversion.
void FloatRgb(int y, int c1, int c2, unsigned char* rgb)
{
    rgb[0] = Round(1.407488 * y + 1.3230336 * (c2 - 137));
    rgb[1] = Round(1.407488 * y - 0.3954176 * (c1 - 156) - 0.67392 * (c2 - 137));
    rgb[2] = Round(1.407488 * y + 2.0360448 * (c1 - 156));
}

// The decoder's integer conversion.
void TableRgb(int y, int c1, int c2, unsigned char* rgb)
{
    auto clamp = [](int v) { return static_cast<unsigned char>(std::clamp(v, 0, 255)); };
    const int l = (y * 360) >> 8;
    rgb[0] = clamp(l + ((c2 * 512 - 70144) >> 8));
    rgb[1] = clamp(l + ((35072 - c2 * 256) >> 8) + ((13312 - c1 * 85) >> 8));
    rgb[2] = clamp(l + ((c1 * 512 - 79872) >> 8));
}

// Expected RGB of a plain resolution: each pixel with the chroma of its 2 x 2 block.
std::string ExpectedPlain(const std::string& ycc, int w, int h)
{
    std::string rgb(ycc.size(), '\0');
    auto at = [&](int x, int y, int c)
    { return static_cast<unsigned char>(ycc[(size_t(y) * w + x) * 3 + c]); };
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            FloatRgb(at(x, y, 0), at(x & ~1, y & ~1, 1), at(x & ~1, y & ~1, 2),
                     reinterpret_cast<unsigned char*>(&rgb[(size_t(y) * w + x) * 3]));
    return rgb;
}

std::string ExpectedInterpolated(const std::string& ycc)
{
    std::string rgb(ycc.size(), '\0');
    for (size_t i = 0; i < ycc.size(); i += 3)
        TableRgb(static_cast<unsigned char>(ycc[i]), static_cast<unsigned char>(ycc[i + 1]),
                 static_cast<unsigned char>(ycc[i + 2]), reinterpret_cast<unsigned char*>(&rgb[i]));
    return rgb;
}

// ---- decoding ------------------------------------------------------------------------------

struct Decoded
{
    unsigned char header = 255, decode = 255;
    fmt_test::Layer layer;
};

using RowCounter = fmt_test::ProgressRecorder;

// What the loader service does: header, the resolution dialog's choice (which sizes the layer for
// the chosen resolution in the picture's orientation), a buffer, decode.
Decoded DecodeAt(const std::string& path, int resolution, GProgressListener* listener = nullptr)
{
    GImageLoaderPool pool;
    std::unique_ptr<GImage> image(pool.NewImage());
    Decoded out;
    out.header = image->ReadHeader(path.c_str(), nullptr);
    if (out.header != LoaderOk)
        return out;
    image->GetDecodeOptions()->SetInt("Resolution", resolution);
    GLayerDesc& desc = image->GetLayerDescs()[0];
    const int orientation = desc.width < desc.height ? 1 : 0;
    GImageLoaderPCD::GetResolutionSize(resolution, orientation, desc.width, desc.height);
    out.layer.pixels.assign(size_t(desc.width) * desc.height * 4, 0);
    desc.pixels = out.layer.pixels.data();
    desc.bitsPerPixel = 32;
    out.layer.desc = desc;
    image->SetProgressListener(listener);
    out.decode = image->Decode(path.c_str());
    return out;
}

// The decoder alone: RGB rows of a resolution and window.
struct DecoderRun
{
    int open = -2, select = -2, decode = -2;
    int left = 0, top = 0, width = 0, height = 0;
    std::string rgb;
};

DecoderRun RunDecoder(const std::string& path, int resolution, int rotation, int left = 0, int top = 0,
                      int width = 0, int height = 0)
{
    DecoderRun run;
    PhotoCdImage pcd;
    run.open = PhotoCdOpen(&pcd, path.c_str());
    if (run.open < 0)
        return run;
    run.left = left, run.top = top, run.width = width, run.height = height;
    run.select = PhotoCdSelect(&pcd, resolution, 0, rotation, &run.left, &run.top, &run.width, &run.height);
    if (run.select < 0)
        return run;
    run.decode = PhotoCdDecode(&pcd);
    if (run.decode < 0)
        return run;
    run.rgb.assign(size_t(run.width) * run.height * 3, '\0');
    for (int y = 0; y < run.height; ++y)
        EXPECT_EQ(
            PhotoCdGetLine(&pcd, y, reinterpret_cast<unsigned char*>(&run.rgb[size_t(y) * run.width * 3])),
            0);
    return run;
}

fmt_test::Layer RgbLayer(const std::string& rgb, int w, int h)
{
    std::vector<unsigned char> bgra(size_t(w) * h * 4);
    for (size_t i = 0; i < size_t(w) * h; ++i)
    {
        bgra[i * 4] = static_cast<unsigned char>(rgb[i * 3 + 2]);
        bgra[i * 4 + 1] = static_cast<unsigned char>(rgb[i * 3 + 1]);
        bgra[i * 4 + 2] = static_cast<unsigned char>(rgb[i * 3]);
        bgra[i * 4 + 3] = 255;
    }
    return fmt_test::MakeLayer(uint32_t(w), uint32_t(h), bgra);
}

// The picture as shown for an orientation, from the stored (orientation 0) picture: 1 turns by 90
// degrees (stored column x becomes display row w - 1 - x), 2 by 180, 3 by 270.
std::string Orient(const std::string& rgb, int w, int h, int orientation)
{
    std::string out(rgb.size(), '\0');
    const bool turned = orientation % 2 == 1;
    const int dw = turned ? h : w;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
        {
            int dx = x, dy = y;
            switch (orientation)
            {
            case 1:
                dx = y, dy = w - 1 - x;
                break;
            case 2:
                dx = w - 1 - x, dy = h - 1 - y;
                break;
            case 3:
                dx = h - 1 - y, dy = x;
                break;
            }
            std::copy_n(&rgb[(size_t(y) * w + x) * 3], 3, &out[(size_t(dy) * dw + dx) * 3]);
        }
    return out;
}

const int kWidth[6] = {0, 192, 384, 768, 1536, 3072};
const int kHeight[6] = {0, 128, 256, 512, 1024, 2048};

// Packs shared by several tests, made once.
const std::string& FullPack()
{
    static const std::string path = Write("full.pcd", MakePcdFile(Content(2)));
    return path;
}

#define REQUIRE_IMAGEMAGICK() REQUIRE_TOOLS("convert-im6.q16")

// ---- the loader ----------------------------------------------------------------------------

TEST(PCD, Answers)
{
    GImageLoaderPCD loader;
    EXPECT_EQ(loader.GetFormat(), 8);
    EXPECT_EQ(loader.GetDescription(), "Kodak Photo CD");
    EXPECT_EQ(loader.GetExtensions(), "pcd");
    EXPECT_FALSE(loader.SupportsAlpha());
    EXPECT_FALSE(loader.CanStoreLayers());
    EXPECT_FALSE(loader.IsStreamLoader());
    EXPECT_TRUE(loader.IsListedForOpen());
    EXPECT_TRUE(loader.HasDecodeOptions());
    EXPECT_FALSE(loader.CanSave());
    EXPECT_FALSE(loader.HasEncodeOptions());
    int resolution = 0;
    bool limit = true;
    EXPECT_TRUE(loader.GetDecodeOptions().GetInt("Resolution", resolution));
    EXPECT_TRUE(loader.GetDecodeOptions().GetBool("LimitResolution", limit));
    EXPECT_EQ(resolution, 3);
    EXPECT_FALSE(limit);
    GImageLoaderPool pool;
    std::unique_ptr<GImage> image(pool.NewImage());
    EXPECT_EQ(loader.Encode(Write("never.pcd", "").c_str(), *image), LoaderNoEncode);
}

// ImageMagick writes Base/16, Base/4 and Base (788480 bytes: nothing of 4Base); each reads back as
// ImageMagick reads it.
TEST(PCD, PlainResolutionsOfImageMagickPacksMatchTheOracle)
{
    REQUIRE_IMAGEMAGICK();
    const std::string dir = testenv::MakeScratchDir("pcd-im");
    // A flat corner as for the test's own packs; the rest of the picture has edges and gradients.
    ASSERT_TRUE(
        fmt_test::Convert("-seed 7 -size 768x512 plasma:fractal -fill '#406080' -draw 'rectangle 0,0 63,63' "
                          "-fill '#e0f020' -draw 'circle 400,260 470,330' " +
                          fmt_test::Quote(dir + "in.png")));
    ASSERT_TRUE(
        fmt_test::Convert(fmt_test::Quote(dir + "in.png") + " PCD:" + fmt_test::Quote(dir + "im.pcd")));
    const std::string path = dir + "im.pcd";
    const std::string bytes = testenv::ReadFile(path);
    ASSERT_GT(bytes.size(), 786431u);
    for (int resolution = 1; resolution <= 3; ++resolution)
    {
        SCOPED_TRACE(resolution);
        const int w = kWidth[resolution], h = kHeight[resolution];
        const std::string ycc = RawYcc(path, w, h);
        ASSERT_FALSE(ycc.empty());
        Decoded d = DecodeAt(path, resolution);
        ASSERT_EQ(d.header, LoaderOk);
        ASSERT_EQ(d.decode, LoaderOk);
        EXPECT_TRUE(fmt_test::PixelsMatch(d.layer, ExpectedPlain(ycc, w, h), 3));
        // The decoder reads the same pictures with interpolated chroma, as ImageMagick does.
        DecoderRun run = RunDecoder(path, resolution, 0);
        ASSERT_EQ(run.decode, 0);
        EXPECT_TRUE(fmt_test::PixelsMatch(RgbLayer(run.rgb, w, h), ExpectedInterpolated(ycc), 3));
    }
    // No 4Base data: a result code, not a picture.
    for (int resolution : {4, 5})
        EXPECT_EQ(DecodeAt(path, resolution).decode, LoaderStreamError) << resolution;
}

TEST(PCD, FourBaseAndSixteenBaseMatchTheOracle)
{
    REQUIRE_IMAGEMAGICK();
    // ImageMagick reads no chroma residuals of 16Base: its copy of the pack leaves them out, ours
    // is checked against it with the residuals added where they fall on a chroma sample.
    PcdContent content = Content(2);
    content.chroma16 = false;
    const std::string lumaOnly = Write("luma-only.pcd", MakePcdFile(content));
    for (int resolution : {4, 5})
    {
        SCOPED_TRACE(resolution);
        const int w = kWidth[resolution], h = kHeight[resolution];
        const std::string ycc = RawYcc(lumaOnly, w, h);
        ASSERT_FALSE(ycc.empty());
        Decoded d = DecodeAt(lumaOnly, resolution);
        ASSERT_EQ(d.decode, LoaderOk);
        EXPECT_TRUE(fmt_test::PixelsMatch(d.layer, ExpectedInterpolated(ycc), 3));
        if (resolution == 4)
        {
            // 4Base has no chroma layer: both packs give the same picture.
            Decoded full = DecodeAt(FullPack(), 4);
            ASSERT_EQ(full.decode, LoaderOk);
            EXPECT_EQ(full.layer.pixels, d.layer.pixels);
            continue;
        }
        Decoded full = DecodeAt(FullPack(), 5);
        ASSERT_EQ(full.decode, LoaderOk);
        EXPECT_NE(full.layer.pixels, d.layer.pixels);
        int checked = 0, wrong = 0;
        for (int y = 0; y < h; y += 2)
            for (int x = 0; x < w; x += 2)
            {
                const unsigned char* s =
                    reinterpret_cast<const unsigned char*>(&ycc[(size_t(y) * w + x) * 3]);
                auto add = [&](int value, int plane)
                { return std::clamp(value + content.residual5(plane, y / 2, x / 2), 0, 255); };
                unsigned char rgb[3];
                TableRgb(s[0], add(s[1], 2), add(s[2], 3), rgb);
                const unsigned char* p = &full.layer.pixels[(size_t(y) * w + x) * 4];
                wrong += p[2] != rgb[0] || p[1] != rgb[1] || p[0] != rgb[2];
                ++checked;
            }
        EXPECT_EQ(wrong, 0) << "of " << checked << " chroma sample positions";
    }
}

// Every orientation, through the loader's own plain path and through the decoder.
TEST(PCD, OrientationTurnsThePicture)
{
    const std::string upright = MakePcdFile(Content(1, 0));
    Decoded base3 = DecodeAt(Write("o0.pcd", upright), 3);
    Decoded base4 = DecodeAt(Write("o0.pcd", upright), 4);
    ASSERT_EQ(base3.decode, LoaderOk);
    ASSERT_EQ(base4.decode, LoaderOk);
    auto rgbOf = [](const fmt_test::Layer& layer)
    {
        std::string rgb(size_t(layer.desc.width) * layer.desc.height * 3, '\0');
        for (size_t i = 0; i < size_t(layer.desc.width) * layer.desc.height; ++i)
            for (int c = 0; c < 3; ++c)
                rgb[i * 3 + c] = char(layer.pixels[i * 4 + 2 - c]);
        return rgb;
    };
    for (int orientation = 1; orientation <= 3; ++orientation)
    {
        SCOPED_TRACE(orientation);
        std::string bytes = upright;
        // Only the low two bits count.
        bytes[72] = char(orientation | 0x5C);
        const std::string path = Write("o.pcd", bytes);
        for (int resolution : {3, 4})
        {
            const Decoded& upright0 = resolution == 3 ? base3 : base4;
            Decoded d = DecodeAt(path, resolution);
            ASSERT_EQ(d.decode, LoaderOk);
            const bool turned = orientation % 2 == 1;
            EXPECT_EQ(d.layer.desc.width, uint32_t(turned ? kHeight[resolution] : kWidth[resolution]));
            const std::string expected =
                Orient(rgbOf(upright0.layer), kWidth[resolution], kHeight[resolution], orientation);
            EXPECT_TRUE(fmt_test::PixelsMatch(d.layer, expected, 3)) << "resolution " << resolution;
        }
    }
}

TEST(PCD, HeaderGivesTheBaseSizeInTheShownOrientation)
{
    for (int orientation = 0; orientation < 4; ++orientation)
    {
        const std::string path = Write("h.pcd", MakePcdFile(Content(0, orientation)));
        fmt_test::Decoded d = fmt_test::DecodeFile(path);
        ASSERT_EQ(d.headerResult, LoaderOk);
        ASSERT_EQ(d.layers.size(), 1u);
        EXPECT_EQ(d.layers[0].desc.width, orientation % 2 ? 512u : 768u);
        EXPECT_EQ(d.layers[0].desc.height, orientation % 2 ? 768u : 512u);
        EXPECT_EQ(d.pixelFormat, 24);
        EXPECT_EQ(d.decodeResult, LoaderOk);
    }
}

// "LimitResolution" follows the file size; resolutions beyond what the option allows, or that the
// file does not hold, fail with a code.
TEST(PCD, ResolutionOptionAndLimit)
{
    PcdContent exact = Content(0);
    exact.exactBaseSize = true;
    const std::string small = Write("exact.pcd", MakePcdFile(exact));
    ASSERT_EQ(testenv::ReadFile(small).size(), 786432u);
    struct Case
    {
        const std::string* path;
        int resolution;
        unsigned char result;
        bool limit;
    };
    const Case cases[] = {
        {&small, 1, LoaderOk, true},
        {&small, 3, LoaderOk, true},
        {&small, 4, LoaderStreamError, true},
        {&small, 5, LoaderStreamError, true},
        {&small, 0, 17, true},
        {&small, -3, 17, true},
        {&FullPack(), 2, LoaderOk, false},
        {&FullPack(), 5, LoaderOk, false},
        {&FullPack(), 6, LoaderStreamError, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << *c.path << " resolution " << c.resolution);
        GImageLoaderPool pool;
        std::unique_ptr<GImage> image(pool.NewImage());
        ASSERT_EQ(image->ReadHeader(c.path->c_str(), nullptr), LoaderOk);
        bool limit = !c.limit;
        EXPECT_TRUE(image->GetDecodeOptions()->GetBool("LimitResolution", limit));
        EXPECT_EQ(limit, c.limit);
        Decoded d = DecodeAt(*c.path, c.resolution);
        EXPECT_EQ(d.decode, c.result);
        if (c.result == LoaderOk)
        {
            EXPECT_EQ(d.layer.desc.width, uint32_t(kWidth[c.resolution]));
        }
    }
    // A buffer that does not fit the chosen resolution is refused, not overrun.
    GImageLoaderPool pool;
    std::unique_ptr<GImage> image(pool.NewImage());
    ASSERT_EQ(image->ReadHeader(FullPack().c_str(), nullptr), LoaderOk);
    std::vector<unsigned char> pixels(768 * 512 * 4);
    image->GetLayerDescs()[0].pixels = pixels.data();
    image->GetDecodeOptions()->SetInt("Resolution", 4);
    EXPECT_EQ(image->Decode(FullPack().c_str()), LoaderNoBuffer);
    image->GetDecodeOptions()->SetInt("Resolution", 1);
    EXPECT_EQ(image->Decode(FullPack().c_str()), LoaderNoBuffer);
}

TEST(PCD, ProgressCountsEveryRow)
{
    for (int resolution : {2, 4})
    {
        RowCounter counter;
        Decoded d = DecodeAt(FullPack(), resolution, &counter);
        ASSERT_EQ(d.decode, LoaderOk);
        ASSERT_EQ(counter.begins, std::vector<int>{kHeight[resolution]});
        ASSERT_EQ(counter.steps.size(), size_t(kHeight[resolution]));
        for (int i = 0; i < kHeight[resolution]; ++i)
            EXPECT_EQ(counter.steps[i], i);
        EXPECT_EQ(counter.ends, 1);
    }
}

// A request narrower than 512 pixels is served from Base/16, a wider one from Base, each sampled
// from the picture in its shown orientation.
TEST(PCD, PreviewComesFromBaseSixteenthOrBase)
{
    for (int orientation : {0, 3})
    {
        const std::string path = Write("p.pcd", MakePcdFile(Content(0, orientation)));
        struct Case
        {
            uint32_t maxWidth, maxHeight;
            int source; // resolution sampled
            uint32_t width, height;
        };
        const bool turned = orientation % 2 == 1;
        const Case cases[] = {
            {192, 192, 1, turned ? 128u : 192u, turned ? 192u : 128u},
            {100, 100, 1, turned ? 66u : 100u, turned ? 100u : 66u},
            {800, 800, 3, turned ? 512u : 768u, turned ? 768u : 512u},
            {600, 300, 3, turned ? 200u : 450u, 300u},
        };
        for (const Case& c : cases)
        {
            SCOPED_TRACE(testing::Message() << "orientation " << orientation << " box " << c.maxWidth);
            Decoded full = DecodeAt(path, c.source);
            ASSERT_EQ(full.decode, LoaderOk);
            GImageLoaderPool pool;
            std::unique_ptr<GImage> image(pool.NewImage());
            std::vector<unsigned char> box(size_t(c.maxWidth) * c.maxHeight * 4, 0xAB);
            GPreviewRequest request;
            request.maxWidth = c.maxWidth;
            request.maxHeight = c.maxHeight;
            request.pixels = box.data();
            ASSERT_EQ(image->ReadHeader(path.c_str(), &request), LoaderOk);
            ASSERT_EQ(request.width, c.width);
            ASSERT_EQ(request.height, c.height);
            const uint32_t sw = full.layer.desc.width, sh = full.layer.desc.height;
            const uint32_t xstep = (sw << 16) / c.width, ystep = (sh << 16) / c.height;
            int wrong = 0;
            for (uint32_t y = 0; y < c.height; ++y)
                for (uint32_t x = 0; x < c.width; ++x)
                {
                    const unsigned char* p = &box[(size_t(y) * c.maxWidth + x) * 4];
                    const unsigned char* s =
                        &full.layer.pixels[(size_t((y * ystep) >> 16) * sw + ((x * xstep) >> 16)) * 4];
                    wrong += p[0] != s[0] || p[1] != s[1] || p[2] != s[2] || p[3] != 0;
                }
            EXPECT_EQ(wrong, 0);
            // Nothing beyond the preview's rows and columns is touched.
            EXPECT_EQ(box.back(), 0xAB);
        }
    }
}

// The loader's conversion at its documented points: neutral chroma, black and white.
TEST(PCD, PlainConversionEdgePoints)
{
    struct Case
    {
        int y, c1, c2;
        unsigned char r, g, b;
    };
    const Case cases[] = {
        {0, 156, 137, 0, 0, 0},         {182, 156, 137, 255, 255, 255}, {255, 156, 137, 255, 255, 255},
        {100, 156, 137, 141, 141, 141}, {100, 0, 255, 255, 123, 0},     {0, 255, 0, 0, 53, 202},
    };
    for (const Case& c : cases)
    {
        PcdContent content = Content(0);
        content.luma = [&](int, int, int) { return c.y; };
        content.first = [&](int, int, int) { return c.c1; };
        content.second = [&](int, int, int) { return c.c2; };
        Decoded d = DecodeAt(Write("c.pcd", MakePcdFile(content)), 1);
        ASSERT_EQ(d.decode, LoaderOk);
        const unsigned char* p = &d.layer.pixels[(37 * 192 + 55) * 4];
        EXPECT_EQ(int(p[2]), c.r) << c.y << "," << c.c1 << "," << c.c2;
        EXPECT_EQ(int(p[1]), c.g) << c.y << "," << c.c1 << "," << c.c2;
        EXPECT_EQ(int(p[0]), c.b) << c.y << "," << c.c1 << "," << c.c2;
    }
}

struct FileCase
{
    const char* name;
    std::string bytes;
    unsigned char header, decode;
};

std::string Sized(size_t size, bool signature, bool overview)
{
    std::string bytes(size, '\0');
    if (signature && size >= 2055)
        bytes.replace(2048, 7, "PCD_IPI");
    if (overview)
        bytes.replace(0, 7, "PCD_OPA");
    return bytes;
}

TEST(PCD, ResultCodesOfTheFileCheck)
{
    const FileCase cases[] = {
        {"empty", "", LoaderStreamError, LoaderStreamError},
        {"no room for the signature", Sized(2054, false, false), LoaderStreamError, LoaderStreamError},
        {"small with signature", Sized(5000, true, false), LoaderUnsupported, LoaderUnsupported},
        {"one byte short", Sized(786431, true, false), LoaderUnsupported, LoaderUnsupported},
        {"no signature", Sized(786432, false, false), LoaderWrongFormat, LoaderWrongFormat},
        {"overview pack", Sized(786432 * 2, true, true), LoaderUnsupported, LoaderUnsupported},
        {"overview without signature", Sized(786432, false, true), LoaderWrongFormat, LoaderWrongFormat},
        {"plain pack", Sized(786432, true, false), LoaderOk, LoaderOk},
    };
    for (const FileCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        const std::string path = Write("e.pcd", c.bytes);
        GImageLoaderPool pool;
        std::unique_ptr<GImage> image(pool.NewImage());
        EXPECT_EQ(image->ReadHeader(path.c_str(), nullptr), c.header);
        // Decode checks the file again on its own.
        image->SetFormat(ImageFormatPCD);
        image->GetLayerDescs().clear();
        GLayerDesc desc;
        std::vector<unsigned char> pixels(768 * 512 * 4);
        desc.width = 768, desc.height = 512, desc.bitsPerPixel = 32, desc.pixels = pixels.data();
        image->AddLayerDesc(desc);
        EXPECT_EQ(image->Decode(path.c_str()), c.decode);
    }
    GImageLoaderPool pool;
    std::unique_ptr<GImage> image(pool.NewImage());
    EXPECT_EQ(image->ReadHeader((testenv::MakeScratchDir() + "missing.pcd").c_str(), nullptr),
              LoaderStreamError);
}

// ---- the decoder ---------------------------------------------------------------------------

TEST(PhotoCdDecoder, SelectionSizesWindowsAndLimits)
{
    PcdContent exact = Content(0);
    exact.exactBaseSize = true;
    const std::string small = Write("exact.pcd", MakePcdFile(exact));
    PhotoCdImage pcd;
    ASSERT_EQ(PhotoCdOpen(&pcd, small.c_str()), 0);
    int l = 0, t = 0, w = 0, h = 0;
    for (int resolution = 1; resolution <= 3; ++resolution)
    {
        l = t = w = h = 0;
        EXPECT_EQ(PhotoCdSelect(&pcd, resolution, 0, 0, &l, &t, &w, &h), 0);
        EXPECT_EQ(w, kWidth[resolution]);
    }
    for (int resolution : {0, 4, 5, 6})
        EXPECT_EQ(PhotoCdSelect(&pcd, resolution, 0, 0, &l, &t, &w, &h), -1) << resolution;
    EXPECT_EQ(pcd.resolution, 0);

    ASSERT_EQ(PhotoCdOpen(&pcd, FullPack().c_str()), 0);
    l = t = w = h = 0;
    ASSERT_EQ(PhotoCdSelect(&pcd, 5, 0, 1, &l, &t, &w, &h), 0);
    EXPECT_EQ(w, 2048);
    EXPECT_EQ(h, 3072);
    EXPECT_EQ(pcd.width, 3072);
    EXPECT_EQ(pcd.height, 2048);
    struct Rounding
    {
        int resolution, left, expected;
    };
    for (Rounding r : {Rounding{4, 13, 12}, Rounding{5, 13, 8}, Rounding{3, 13, 12}, Rounding{1, 7, 6}})
    {
        l = r.left, t = 0, w = 64, h = 64;
        ASSERT_EQ(PhotoCdSelect(&pcd, r.resolution, 0, 0, &l, &t, &w, &h), 0);
        EXPECT_EQ(l, r.expected) << r.resolution;
    }
    // Windows outside the picture, negative or empty, and unknown rotations are refused.
    struct Bad
    {
        int resolution, rotation, left, top, width, height;
    };
    for (Bad b : {Bad{4, 0, 1536, 0, 8, 8}, Bad{4, 0, 1532, 0, 8, 8}, Bad{4, 1, 0, 0, 1028, 8},
                  Bad{3, 0, -2, 0, 4, 4}, Bad{3, 0, 0, 0, 1, 4}, Bad{3, 4, 0, 0, 0, 0},
                  Bad{3, -1, 0, 0, 0, 0}, Bad{5, 0, 8, 0, 0, 0}})
    {
        l = b.left, t = b.top, w = b.width, h = b.height;
        EXPECT_EQ(PhotoCdSelect(&pcd, b.resolution, 0, b.rotation, &l, &t, &w, &h), -1)
            << b.resolution << " " << b.rotation << " " << b.left << " " << b.width;
    }
    unsigned char row[3 * 3072];
    EXPECT_EQ(PhotoCdGetLine(&pcd, 0, row), -1);
    EXPECT_EQ(PhotoCdDecode(&pcd), -1);
    PhotoCdClose(&pcd);
    EXPECT_EQ(pcd.size, 0);
    EXPECT_EQ(PhotoCdOpen(&pcd, (testenv::MakeScratchDir() + "none.pcd").c_str()), -1);
    EXPECT_EQ(PhotoCdOpen(&pcd, Write("short.pcd", Sized(786431, true, false)).c_str()), -1);
}

// A window decodes the same pixels as the whole picture, but at its right and bottom edges, where
// the interpolation has no further sample.
TEST(PhotoCdDecoder, WindowsMatchTheWholePicture)
{
    struct Case
    {
        int resolution, rotation, left, top, width, height;
    };
    for (Case c :
         {Case{4, 0, 256, 128, 512, 256}, Case{5, 0, 1000, 600, 400, 320}, Case{5, 1, 200, 1000, 800, 96},
          Case{4, 2, 100, 100, 300, 200}, Case{3, 3, 10, 20, 100, 60}})
    {
        SCOPED_TRACE(testing::Message() << "resolution " << c.resolution << " rotation " << c.rotation);
        DecoderRun whole = RunDecoder(FullPack(), c.resolution, c.rotation);
        DecoderRun part = RunDecoder(FullPack(), c.resolution, c.rotation, c.left, c.top, c.width, c.height);
        ASSERT_EQ(whole.decode, 0);
        ASSERT_EQ(part.decode, 0);
        const int margin = c.resolution == 5 ? 16 : 8;
        int wrong = 0;
        for (int y = 0; y < part.height - margin; ++y)
            for (int x = 0; x < part.width - margin; ++x)
            {
                // Window edges next to the picture's start are exact too, except after turning,
                // where they are the stored picture's far edges.
                if (c.rotation != 0 && (x < margin || y < margin))
                    continue;
                const char* p = &part.rgb[(size_t(y) * part.width + x) * 3];
                const char* q = &whole.rgb[(size_t(y + part.top) * whole.width + x + part.left) * 3];
                wrong += !std::equal(p, p + 3, q);
            }
        EXPECT_EQ(wrong, 0) << "window " << part.left << "," << part.top << " " << part.width << "x"
                            << part.height;
    }
}

// Overview files: thumbnails are Base/16 pictures at fixed places, with a rotation byte each.
TEST(PhotoCdDecoder, OverviewThumbnails)
{
    std::string bytes(0x2800 + 3 * 0x9000 + 100, '\0');
    bytes.replace(0, 7, "PCD_OPA");
    bytes[10] = 0, bytes[11] = 5; // claims five, holds three
    bytes[12 + 2] = 3;
    for (int n = 0; n < 3; ++n)
        for (int i = 0; i < 0x9000; ++i)
            bytes[0x2800 + n * 0x9000 + i] = char(n * 50 + 60);
    const std::string path = Write("overview.pcd", bytes);
    PhotoCdImage pcd;
    ASSERT_EQ(PhotoCdOpen(&pcd, path.c_str()), 3);
    EXPECT_EQ(PhotoCdGetRotation(&pcd, 2), 3);
    EXPECT_EQ(PhotoCdGetRotation(&pcd, 1), 0);
    int l = 0, t = 0, w = 0, h = 0;
    ASSERT_EQ(PhotoCdSelect(&pcd, 1, 2, 0, &l, &t, &w, &h), 0);
    EXPECT_EQ(w, 192);
    unsigned char row[192 * 3];
    ASSERT_EQ(PhotoCdGetLine(&pcd, 127, row), 0);
    unsigned char expected[3];
    TableRgb(160, 160, 160, expected);
    EXPECT_TRUE(std::equal(expected, expected + 3, row + 3 * 191));
    l = t = w = h = 0;
    EXPECT_EQ(PhotoCdSelect(&pcd, 1, 3, 0, &l, &t, &w, &h), -1);
    EXPECT_EQ(PhotoCdSelect(&pcd, 3, 0, 0, &l, &t, &w, &h), -1);
    // An overview whose thumbnails are all missing is nothing to read.
    bytes.resize(0x2800 + 0x8000);
    EXPECT_EQ(PhotoCdOpen(&pcd, Write("overview-cut.pcd", bytes).c_str()), -1);
}

// The decoder's conversion at its documented points, through a plain resolution.
TEST(PhotoCdDecoder, ConversionEdgePoints)
{
    struct Case
    {
        int y, c1, c2;
        unsigned char r, g, b;
    };
    // Full luma with the highest second chroma sums to 594 before clamping.
    const Case cases[] = {{0, 156, 137, 0, 0, 0},
                          {255, 156, 137, 255, 255, 255},
                          {255, 255, 255, 255, 207, 255},
                          {0, 0, 0, 0, 189, 0},
                          {128, 100, 200, 255, 135, 68}};
    for (const Case& c : cases)
    {
        PcdContent content = Content(0);
        content.luma = [&](int, int, int) { return c.y; };
        content.first = [&](int, int, int) { return c.c1; };
        content.second = [&](int, int, int) { return c.c2; };
        DecoderRun run = RunDecoder(Write("c.pcd", MakePcdFile(content)), 2, 0);
        ASSERT_EQ(run.decode, 0);
        const unsigned char* p = reinterpret_cast<const unsigned char*>(&run.rgb[(40 * 384 + 17) * 3]);
        EXPECT_EQ(int(p[0]), c.r) << c.y << "," << c.c1 << "," << c.c2;
        EXPECT_EQ(int(p[1]), c.g) << c.y << "," << c.c1 << "," << c.c2;
        EXPECT_EQ(int(p[2]), c.b) << c.y << "," << c.c1 << "," << c.c2;
    }
}

// Damaged tables and sequences end in -1 (the loader's code 1), never in a picture read from
// outside the file.
TEST(PhotoCdDecoder, DamagedLayersFail)
{
    const std::string good = MakePcdFile(Content(2));
    const size_t table4 = 0xC2000;
    const size_t layer4 = 0xC2800; // the 4Base table is 45 bytes
    auto findSequence = [&](int plane, int row, size_t from)
    {
        // Sequences start anywhere in a byte: search the header's bits after the sync.
        for (size_t byte = from; byte + 6 < good.size(); ++byte)
            for (int bit = 0; bit < 8; ++bit)
            {
                uint64_t v = 0;
                for (int i = 0; i < 6; ++i)
                    v = v << 8 | static_cast<unsigned char>(good[byte + i]);
                const uint64_t bits = (v >> (8 - bit)) & 0xFFFFFFFFFFull;
                if (bits == (0xFFFFFEull << 16 | unsigned(plane << 14 | row << 1)))
                    return std::pair<size_t, int>(byte, bit);
            }
        return std::pair<size_t, int>(0, -1);
    };
    // Rewrites the 16 header bits of a sequence.
    auto withHeader = [&](std::pair<size_t, int> at, unsigned header)
    {
        std::string bytes = good;
        const size_t bitPos = at.first * 8 + at.second + 24;
        for (int i = 0; i < 16; ++i)
        {
            const size_t b = (bitPos + i) / 8;
            const int shift = 7 - int((bitPos + i) % 8);
            const int bit = (header >> (15 - i)) & 1;
            bytes[b] = char((static_cast<unsigned char>(bytes[b]) & ~(1 << shift)) | bit << shift);
        }
        return bytes;
    };
    const auto row700 = findSequence(0, 700, layer4);
    ASSERT_GE(row700.second, 0);
    struct Case
    {
        const char* name;
        std::string bytes;
        int resolution;
    };
    std::vector<Case> cases;
    auto patched = [&](size_t at, std::initializer_list<int> values)
    {
        std::string bytes = good;
        for (int v : values)
            bytes[at++] = char(v);
        return bytes;
    };
    cases.push_back({"pattern given twice", patched(table4 + 1 + 4 * 3, {1, 0x40, 0x00, 5}), 4});
    cases.push_back({"code longer than 16 bits", patched(table4 + 1, {16, 0, 0, 0}), 4});
    cases.push_back({"table beyond the file", good.substr(0, table4 + 20), 4});
    cases.push_back({"row beyond the layer", withHeader(row700, 1025 << 1), 4});
    cases.push_back({"plane 1", withHeader(row700, 1 << 14 | 700 << 1), 4});
    cases.push_back({"cut inside a sequence", good.substr(0, layer4 + 300000), 4});
    const auto end4 = findSequence(0, 1024, layer4 + 800000);
    ASSERT_GE(end4.second, 0);
    cases.push_back({"cut before the end sequence", good.substr(0, end4.first), 4});
    cases.push_back({"16Base cut", good.substr(0, good.size() - 500000), 5});
    {
        // No two 0xFF bytes in the next 10240 bytes: the rows that follow are lost.
        std::string bytes = good;
        for (size_t i = row700.first; i < row700.first + 12000; ++i)
            if (bytes[i] == char(0xFF))
                bytes[i] = 0x7F;
        cases.push_back({"sync search runs out", bytes, 4});
    }
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        DecoderRun run = RunDecoder(Write("damaged.pcd", c.bytes), c.resolution, 0);
        EXPECT_EQ(run.open, 0);
        EXPECT_EQ(run.select, 0);
        EXPECT_EQ(run.decode, -1);
        EXPECT_EQ(DecodeAt(Write("damaged.pcd", c.bytes), c.resolution).decode, LoaderStreamError);
    }
    // A plane-1 sequence outside the window is passed over; an unassigned code ends its sequence
    // with the samples left as they are.
    DecoderRun windowed =
        RunDecoder(Write("plane1.pcd", withHeader(row700, 1 << 14 | 700 << 1)), 4, 0, 0, 0, 64, 64);
    EXPECT_EQ(windowed.decode, 0);
    DecoderRun unassigned =
        RunDecoder(Write("unassigned.pcd", patched(table4 + 1 + 4 * 10, {6, 0xC0, 0, 5})), 4, 0);
    EXPECT_EQ(unassigned.decode, 0);
}
} // namespace
