// The savers write the files they wrote before, and GIF files read into the pixels, previews and
// kit images they gave before, byte for byte: hashes against tests/data/formats/identity.txt (see
// IdentityTable.h). The GIF files are written here with giflib, so that no outside tool's version
// changes them.
#include "CxImage.h"
#include "FormatTestSupport.h"
#include "GImage.h"
#include "GImageLoaderGIF.h"
#include "GImageLoaderJPG.h"
#include "GImageLoaderPNG.h"
#include "GImageLoaderPool.h"
#include "GParamSet.h"
#include "GPreviewRequest.h"
#include "IdentityTable.h"
#include "TestEnv.h"

#include <gif_lib.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace
{

// One step of a linear congruential generator; the state lives in the caller's variable and wraps
// modulo 2^32. The low 8 bits are shifted away because they repeat soonest, which leaves a 24-bit
// value. Starting from 11 the first state is 1032213998 and the result 4032085. The pictures and
// colour maps hashed below come from this sequence, so other constants would change the hashes.
uint32_t Next(uint32_t& s)
{
    s = s * 1664525u + 1013904223u;
    return s >> 8;
}

// Blue, green, red, alpha: ramps with noise and flat patches; translucent adds an alpha ramp and
// a transparent patch.
std::vector<unsigned char> Pixels(uint32_t w, uint32_t h, bool translucent)
{
    // Widened to size_t before the multiplication, so that the byte count is not worked out in 32
    // bits.
    std::vector<unsigned char> bgra(size_t(w) * h * 4);
    uint32_t s = 11;
    for (uint32_t y = 0; y < h; ++y)
        for (uint32_t x = 0; x < w; ++x)
        {
            unsigned char* p = &bgra[(size_t(y) * w + x) * 4];
            // Drawn for flat pixels too, so the noise of a pixel depends on its position in the
            // sequence and not on where the patches lie.
            const uint32_t n = Next(s);
            // Tiles of 32 x 24 pixels; those whose tile column and row add up to 1, 4, 7 and so on
            // are flat, which gives diagonal bands of patches.
            const bool flat = (x / 32 + y / 24) % 3 == 1;
            // The ramp ends just below 255 and the noise can carry it over, where the cast wraps:
            // at x 300 of 301 the ramp is 254, and noise of 15 gives 269, stored as 13. For the
            // first pixel the draw 4032085 gives blue 5, green 5 and red 6.
            p[0] = flat ? 200 : uint8_t(x * 255 / w + (n & 15));
            p[1] = flat ? 40 : uint8_t(y * 255 / h + (n >> 4 & 15));
            p[2] = flat ? 90 : uint8_t((x ^ y) + (n >> 8 & 7));
            // The ramp stays below 255, so a translucent picture has no fully opaque pixel; 301 x
            // 207 ends at 253. At 1 x 1 the ramp is 0 and the single pixel is wholly transparent.
            p[3] = translucent ? uint8_t(x > w / 2 && y < h / 3 ? 0 : (x + y) * 255 / (w + h)) : 255;
        }
    return bgra;
}

// One GIF file to write. A colour count other than 0 must be a power of two up to 256, since
// giflib makes no map of another size. With 0 colours global must be true, because it is the
// global table that MakeGif cuts out.
struct GifSpec
{
    const char* name;
    int width, height;
    int colours; // entries of the colour map, 0 for no map at all
    bool global; // the map is the global one, else the picture's own
    bool interlaced;
    int transparent; // -1 for none
    int left, top;   // the picture's place on the screen
    int frames;
};

// The output callback of giflib: UserData is the string given to EGifOpen. A returned count other
// than length would tell giflib that the write failed.
int WriteToString(GifFileType* gif, const GifByteType* data, int length)
{
    static_cast<std::string*>(gif->UserData)->append(reinterpret_cast<const char*>(data), size_t(length));
    return length;
}

// A GIF file of the spec: indices from a pattern, each frame its own.
std::string MakeGif(const GifSpec& g)
{
    // Has to live until EGifCloseFile, which still writes through the callback.
    std::string out;
    int error = 0;
    GifFileType* gif = EGifOpen(&out, WriteToString, &error);
    // EXPECT with a return of its own, because the ASSERT macros return without a value and so fit
    // only void functions.
    EXPECT_NE(gif, nullptr);
    if (!gif)
        return out;
    const int count = g.colours ? g.colours : 256;
    std::vector<GifColorType> colours(static_cast<size_t>(count));
    uint32_t s = 5;
    for (GifColorType& c : colours)
    {
        // One draw fills a whole map entry, as its 24 bits make exactly three bytes.
        const uint32_t n = Next(s);
        c = GifColorType{uint8_t(n), uint8_t(n >> 8), uint8_t(n >> 16)};
    }
    // giflib writes no picture without a colour map: one without is written with a global map of
    // 256 colours, which is cut out of the file below.
    ColorMapObject* map = GifMakeMapObject(count, colours.data());
    // The version is part of the signature that goes out with the screen descriptor, so it is set
    // first. Graphics control extensions belong to GIF89a.
    EGifSetGifVersion(gif, true);
    // The screen grows by the offset so that the picture lies wholly inside it: "offset" puts 50 x
    // 40 at 13,7 on a screen of 63 x 47.
    bool ok = EGifPutScreenDesc(gif, g.width + g.left, g.height + g.top, 8, 0, g.global ? map : nullptr) !=
              GIF_ERROR;
    for (int frame = 0; ok && frame < g.frames; ++frame)
    {
        // The extension applies to the picture that follows it, so it is written before the
        // descriptor of each frame. The other fields of the block stay zero: no delay and no
        // disposal method.
        if (g.transparent >= 0)
        {
            GraphicsControlBlock gcb{};
            gcb.TransparentColor = g.transparent;
            GifByteType ext[4];
            EGifGCBToExtension(&gcb, ext);
            ok = EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, 4, ext) != GIF_ERROR;
        }
        ok = ok && EGifPutImageDesc(gif, g.left, g.top, g.width, g.height, g.interlaced,
                                    g.global ? nullptr : map) != GIF_ERROR;
        std::vector<GifPixelType> line(size_t(g.width));
        for (int row = 0; ok && row < g.height; ++row)
        {
            // Interlaced files carry their rows in the order of the passes.
            int y = row;
            // Turns the row's position in the file into its row in the picture by taking off the
            // size of each pass until the rest falls inside one. With height 19 the passes hold 3,
            // 2, 5 and 9 rows; file row 7 leaves 4 after the first pass and 2 after the second, so
            // it is picture row 2 + 2 * 4 = 10.
            if (g.interlaced)
            {
                static const int start[4] = {0, 4, 2, 1}, step[4] = {8, 8, 4, 2};
                int n = row;
                for (int pass = 0; pass < 4; ++pass)
                {
                    // Rounds up, and gives 0 when the picture is too low to reach the first row of
                    // the pass.
                    const int rows = (g.height - start[pass] + step[pass] - 1) / step[pass];
                    if (n < rows)
                    {
                        y = start[pass] + n * step[pass];
                        break;
                    }
                    n -= rows;
                }
            }
            // The pattern uses the picture row y, not the file row, so "opaque256" and
            // "interlaced256" hold the same picture in different row order. The remainder keeps
            // the index inside the map: in "twoframes", x 10, y 2 of the second frame gives 3 + 14
            // + 5 + 9 = 31 of 32 colours.
            for (int x = 0; x < g.width; ++x)
                line[size_t(x)] = GifPixelType((x / 3 + y * 7 + frame * 5 + (x * y) % 11) % count);
            ok = EGifPutLine(gif, line.data(), g.width) != GIF_ERROR;
        }
    }
    EXPECT_TRUE(ok) << g.name;
    // Closing writes the trailer, so the string is a whole file only from here on. giflib keeps
    // its own copies of the map, which is why ours is freed separately.
    EGifCloseFile(gif, &error);
    GifFreeMapObject(map);
    // The signature takes 6 bytes and the screen descriptor 7, so the table begins at 13 and 256
    // entries of 3 bytes make 768. The flag is the top bit of byte 10, behind the signature and
    // the two screen sizes.
    if (!g.colours && out.size() > 13 + 768)
    {
        // The screen descriptor's flag of the global table, and the table itself.
        out[10] = char(out[10] & 0x7F);
        out.erase(13, 768);
    }
    return out;
}

// The names are both file names and keys of the identity table, so renaming an entry loses its
// stored hash. The first entry also supplies the file that is cut short at the end of the GIF
// test.
const GifSpec kGifs[] = {
    {"opaque256", 233, 157, 256, true, false, -1, 0, 0, 1},
    {"interlaced256", 233, 157, 256, true, true, -1, 0, 0, 1},
    {"transparent16", 120, 81, 16, true, false, 3, 0, 0, 1},
    {"local2", 77, 45, 2, false, false, -1, 0, 0, 1},
    {"local8interlaced", 64, 19, 8, false, true, 5, 0, 0, 1},
    {"offset", 50, 40, 64, true, false, -1, 13, 7, 1},
    {"nomap", 40, 30, 0, true, false, -1, 0, 0, 1},
    {"twoframes", 90, 60, 32, true, false, -1, 0, 0, 2},
    {"onepixel", 1, 1, 4, true, false, -1, 0, 0, 1},
    {"tall", 3, 500, 128, true, true, -1, 0, 0, 1},
};

// Chains the fields into one hash, each call continuing from the last. They are taken one by one
// because a layer description also holds a pointer to its pixels, which differs from run to run.
// For a refused header the layers are empty and the decode result is still 255.
uint64_t HashDecoded(const fmt_test::Decoded& d)
{
    uint64_t h = identity::Fnv1a(&d.headerResult, 1);
    h = identity::Fnv1a(&d.decodeResult, 1, h);
    h = identity::Fnv1a(&d.pixelFormat, sizeof d.pixelFormat, h);
    h = identity::Fnv1a(&d.hResolution, sizeof d.hResolution, h);
    h = identity::Fnv1a(&d.vResolution, sizeof d.vResolution, h);
    for (const fmt_test::Layer& layer : d.layers)
    {
        h = identity::Fnv1a(&layer.desc.width, sizeof layer.desc.width, h);
        h = identity::Fnv1a(&layer.desc.height, sizeof layer.desc.height, h);
        h = identity::Fnv1a(layer.pixels.data(), layer.pixels.size(), h);
    }
    return h;
}

// Reads each file in three ways, as a full decode, as previews and directly through CxImage, and
// gives each its own key, so that a changed hash shows which path changed.
TEST(FormatIdentity, GifFilesReadAsTheyReadBefore)
{
    identity::Table table("formats/identity-gif.txt");
    const std::string dir = testenv::MakeScratchDir("gifidentity");
    GImageLoaderPool pool;
    for (const GifSpec& spec : kGifs)
    {
        SCOPED_TRACE(spec.name);
        const std::string path = dir + spec.name + ".gif";
        ASSERT_TRUE(testenv::WriteFile(path, MakeGif(spec)));
        const fmt_test::Decoded decoded = fmt_test::DecodeFile(path, &pool);
        EXPECT_TRUE(decoded.Ok());
        table.Check(std::string(spec.name) + "/decoded", HashDecoded(decoded));

        // The preview of the open dialog, smaller and larger than the picture.
        for (const uint32_t box : {32u, 640u})
        {
            // The whole box is hashed, including what the preview leaves alone, so it needs a
            // fixed filling. A write outside the preview then changes the hash as well.
            std::vector<unsigned char> buffer(size_t(box) * box * 4, 0x5A);
            GPreviewRequest request;
            request.maxWidth = request.maxHeight = box;
            request.pixels = buffer.data();
            std::unique_ptr<GImage> image(pool.NewImage());
            const unsigned char result = image->ReadHeader(path.c_str(), &request);
            uint64_t h = identity::Fnv1a(&result, 1);
            h = identity::Fnv1a(&request.width, sizeof request.width, h);
            h = identity::Fnv1a(&request.height, sizeof request.height, h);
            table.Check(std::string(spec.name) + "/preview" + std::to_string(box),
                        identity::Fnv1a(buffer.data(), buffer.size(), h));
        }

        // The kit's own picture, as its other users see it.
        CxImage kit(path.c_str(), CXIMAGE_FORMAT_GIF);
        // Hashed in either case, so a file that the kit refuses still has an entry in the table.
        const int valid = kit.IsValid() ? 1 : 0;
        uint64_t h = identity::Fnv1a(&valid, sizeof valid);
        if (kit.IsValid())
        {
            const long trans = kit.GetTransIndex();
            h = identity::Fnv1a(&trans, sizeof trans, h);
            // Header, palette and rows lie in one block. GetEffWidth is the row length padded to a
            // multiple of 4: 233 pixels at 8 bits take 236 bytes, which with 256 colours and 157
            // rows makes 40 + 1024 + 37052 = 38116.
            const size_t size = sizeof(BITMAPINFOHEADER) + kit.GetNumColors() * sizeof(RGBQUAD) +
                                size_t(kit.GetEffWidth()) * kit.GetHeight();
            h = identity::Fnv1a(kit.GetDIB(), size, h);
        }
        table.Check(std::string(spec.name) + "/kit", h);
    }
    // Files cut short or damaged are refused as before.
    const std::string whole = MakeGif(kGifs[0]);
    // The cuts fall inside the screen descriptor, in the picture data just behind the colour table
    // that ends at 781, in the middle, and before the closing empty block and trailer. The header
    // read must already refuse all four.
    for (const size_t cut : {size_t(10), size_t(800), whole.size() / 2, whole.size() - 2})
    {
        const std::string path = dir + "cut.gif";
        ASSERT_TRUE(testenv::WriteFile(path, whole.substr(0, cut)));
        const fmt_test::Decoded decoded = fmt_test::DecodeFile(path, &pool);
        EXPECT_EQ(decoded.headerResult, LoaderWrongFormat);
        table.Check("cut" + std::to_string(cut), HashDecoded(decoded));
    }
    table.Finish();
}

// Saves a generated picture and hashes the result code first, then the bytes of the file, so a
// changed code shows even if the file is the same.
uint64_t EncodeAndHash(const std::string& path, GImageFormat format, uint32_t w, uint32_t h, bool translucent,
                       const GParamSet& options, uint32_t dpi)
{
    std::vector<fmt_test::Layer> layers{fmt_test::MakeLayer(w, h, Pixels(w, h, translucent))};
    const unsigned char result = fmt_test::EncodeFile(path, format, layers, &options, dpi, dpi);
    return identity::Fnv1a(testenv::ReadFile(path), identity::Fnv1a(&result, 1));
}

TEST(FormatIdentity, SaversWriteTheFilesTheyWroteBefore)
{
    identity::Table table("formats/identity-savers.txt");
    const std::string dir = testenv::MakeScratchDir("saveridentity");
    struct Size
    {
        uint32_t w, h;
    };
    // Neither 301 nor 207 is a multiple of 8, so JPEG has partly filled blocks on both edges; the
    // others are the smallest picture and a narrow, tall one. Each size gives 12 JPEG, 20 PNG and
    // 3 GIF cases.
    for (const Size size : {Size{301, 207}, Size{1, 1}, Size{17, 1000}})
    {
        const std::string dims = std::to_string(size.w) + "x" + std::to_string(size.h);
        for (const int quality : {90, 50, 100})
            for (const bool progressive : {false, true})
            {
                GParamSet options;
                options.SetInt("Quality", quality);
                options.SetBool("Progressive", progressive);
                const std::string name =
                    "jpeg/" + dims + "/q" + std::to_string(quality) + (progressive ? "p" : "");
                table.Check(name,
                            EncodeAndHash(dir + "a.jpg", ImageFormatJPG, size.w, size.h, false, options, 72));
                table.Check(name + "/translucent/nodpi",
                            EncodeAndHash(dir + "b.jpg", ImageFormatJPG, size.w, size.h, true, options, 0));
            }
        for (const bool alpha : {true, false})
            for (const int level : {-1, 0, 1, 6, 9})
                for (const bool translucent : {false, true})
                {
                    GParamSet options;
                    options.SetBool("EncodeAlpha", alpha);
                    options.SetInt("CompressionLevel", level);
                    const std::string name = "png/" + dims + (alpha ? "/rgba" : "/rgb") + "/l" +
                                             std::to_string(level) + (translucent ? "/translucent" : "");
                    // Level 1 is saved at 300 dpi and the others at 96, which covers a second
                    // resolution without more cases. A key reads like
                    // png/17x1000/rgb/l6/translucent.
                    table.Check(name, EncodeAndHash(dir + "a.png", ImageFormatPNG, size.w, size.h,
                                                    translucent, options, level == 1 ? 300 : 96));
                }
        for (const int compression : {0, 1, 2})
        {
            GParamSet options;
            options.SetInt("Compression", compression);
            table.Check("gif/" + dims + "/c" + std::to_string(compression),
                        EncodeAndHash(dir + "a.gif", ImageFormatGIF, size.w, size.h, false, options, 0));
        }
    }
    table.Finish();
}

} // namespace
