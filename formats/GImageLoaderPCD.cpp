/*
 * Reads Photo CD pictures into 32-bit blue, green, red pixels, turned as the file's orientation
 * asks. ReadHeader and Decode open the file by name and pass it through CheckFile before anything
 * else. Resolutions 1 to 3 are then read by DecodeBase, which converts and rotates in one pass; 4
 * and up go to DecodeHigher and the Photo CD decoder. The caller owns the pixel buffer and must
 * have sized it for the chosen resolution, as both paths refuse any other size. Previews are
 * sampled from a plain resolution decoded into scratch memory.
 */
#include "GImageLoaderPCD.h"

#include "GEx.h"
#include "GFileStream.h"
#include "GImage.h"
#include "GProgressListener.h"
#include "GStreamReader.h"
#include "PhotoCdDecoder.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

namespace
{
// Where the rows of resolution 3 end: 0x30000 + 768 * 512 * 3 / 2 = 786432. A file of exactly this
// size has no room for anything larger.
constexpr int64_t kBaseOnlySize = 786432;
constexpr int64_t kSignatureOffset = 2048;
constexpr int64_t kOrientationOffset = 72;
// These three tables are indexed by resolution, 1 to 3; entry 0 only fills the place. Sizes are as
// stored, before any turning.
const int kWidths[4] = {0, 192, 384, 768};
const int kHeights[4] = {0, 128, 256, 512};
const int64_t kOffsets[4] = {0, 0x2000, 0xB800, 0x30000};
// "Resolution" 0 or below.
constexpr unsigned char kBadResolution = 17;

// The loader's own Photo YCC conversion, in floating point as the products appear in the
// formulas; the tables only spare the multiplications.
struct YccTables
{
    // The offsets 156 and 137 are the neutral chroma values, where the colour terms vanish. Luma
    // 100 with neutral chroma gives 140.7488 in each channel, stored as 141.
    double y[256], redFromC2[256], greenFromC1[256], greenFromC2[256], blueFromC1[256];
    YccTables()
    {
        for (int i = 0; i < 256; ++i)
        {
            y[i] = 1.407488 * i;
            redFromC2[i] = 1.3230336 * (i - 137);
            greenFromC1[i] = 0.3954176 * (i - 156);
            greenFromC2[i] = 0.67392 * (i - 137);
            blueFromC1[i] = 2.0360448 * (i - 156);
        }
    }
};

const YccTables& Ycc()
{
    // Built on the first call and shared by later ones; the language makes this initialisation
    // happen once even with several threads.
    static const YccTables tables;
    return tables;
}

inline unsigned char ToByte(double value)
{
    // Sums can leave the byte range, so clamping is needed: neutral luma 200 gives 281.5 and
    // becomes 255.
    return static_cast<unsigned char>(std::clamp(static_cast<int>(value + 0.5), 0, 255));
}

// Reads one of the plain resolutions into a 32-bit picture of its oriented size (blue, green, red;
// alpha left as it is). False when the file cannot deliver the rows.
bool DecodeBase(GStreamReader& reader, int resolution, int orientation, unsigned char* pixels,
                GProgressListener* listener)
{
    const int w = kWidths[resolution], h = kHeights[resolution];
    if (!reader.Seek(kOffsets[resolution]))
        return false;
    // One read covers two picture rows: two luma rows of w bytes, then w / 2 bytes of each chroma.
    // For w = 768 that is 2304 bytes, with c1 at 1536 and c2 at 1920.
    std::vector<unsigned char> pair(size_t(3) * w);
    const YccTables& t = Ycc();
    if (listener)
        listener->progressBegin(h);
    for (int r = 0; r < h / 2; ++r)
    {
        if (!reader.ReadExact(pair.data(), int64_t(pair.size())))
            return false;
        const unsigned char* c1 = pair.data() + 2 * w;
        const unsigned char* c2 = c1 + w / 2;
        for (int half = 0; half < 2; ++half)
        {
            const int y = 2 * r + half;
            const unsigned char* luma = pair.data() + half * w;
            // Where column x of stored row y lands, and how far the next column is.
            int64_t start, step;
            // Orientations 1 and 3 give a picture h pixels wide, so a stored row becomes a column:
            // 1 turns counterclockwise, 3 clockwise, 2 is a half turn. With w = 192, h = 128 and
            // orientation 1, row 0 starts at pixel 191 * 128 = 24448 and climbs 128 pixels a
            // column to pixel 0.
            switch (orientation)
            {
            case 0:
                start = int64_t(y) * w, step = 1;
                break;
            case 1:
                start = int64_t(w - 1) * h + y, step = -h;
                break;
            case 2:
                start = int64_t(h - 1 - y) * w + w - 1, step = -1;
                break;
            default:
                start = h - 1 - y, step = h;
                break;
            }
            unsigned char* out = pixels + start * 4;
            for (int x = 0; x < w; ++x, out += step * 4)
            {
                const double yy = t.y[luma[x]];
                // Each chroma pair serves a block of two by two pixels, without interpolation.
                const int u = c1[x / 2], v = c2[x / 2];
                out[0] = ToByte(yy + t.blueFromC1[u]);
                out[1] = ToByte(yy - t.greenFromC1[u] - t.greenFromC2[v]);
                out[2] = ToByte(yy + t.redFromC2[v]);
            }
            if (listener)
                listener->progressStep(y);
        }
    }
    return true;
}

unsigned char ReadOrientation(GStreamReader& reader, int& orientation)
{
    uint8_t byte;
    if (!reader.Seek(kOrientationOffset) || !reader.ReadU8(byte))
        return LoaderStreamError;
    // Keeping two bits limits the value to 0 to 3, which the default case in DecodeBase relies on
    // to mean 3.
    orientation = byte & 3;
    return LoaderOk;
}

// The first description must carry a buffer of exactly the picture's size.
bool BufferFits(GImage& image, uint32_t width, uint32_t height)
{
    if (image.GetLayerDescs().empty())
        return false;
    const GLayerDesc& desc = image.GetLayerDescs()[0];
    // The match must be exact: the decoding loops write unpadded rows of width * 4 bytes and do no
    // bounds checks of their own.
    return desc.pixels && desc.width == width && desc.height == height;
}

unsigned char RenderPcdPreview(GStreamReader& reader, int orientation, GPreviewRequest& request)
{
    if (!request.pixels || request.maxWidth == 0 || request.maxHeight == 0)
        return LoaderBadHeader;
    // Only the box width decides: below 512 the 192 by 128 picture is enough, otherwise the 768 by
    // 512 one is used.
    const int resolution = request.maxWidth < 512 ? 1 : 3;
    uint32_t sw, sh;
    GImageLoaderPCD::GetResolutionSize(resolution, orientation, sw, sh);
    std::unique_ptr<unsigned char[]> scratch(new (std::nothrow) unsigned char[size_t(sw) * sh * 4]);
    if (!scratch)
        return LoaderNoMemory;
    if (!DecodeBase(reader, resolution, orientation, scratch.get(), nullptr))
        return LoaderStreamError;
    FitPreviewBox(sw, sh, request);
    // Steps in 16.16 fixed point for nearest-pixel sampling. From 768 to 256 columns the step is 3
    // << 16, so target column 10 takes source column 30. Both divisors must be nonzero by now.
    const uint32_t xstep = uint32_t((uint64_t(sw) << 16) / request.width);
    const uint32_t ystep = uint32_t((uint64_t(sh) << 16) / request.height);
    for (uint32_t ty = 0; ty < request.height; ++ty)
    {
        const uint32_t sy = uint32_t((uint64_t(ty) * ystep) >> 16);
        // Target rows are maxWidth pixels apart, not the fitted width; pixels to the right of the
        // fitted picture are left untouched.
        unsigned char* out = request.pixels + size_t(ty) * request.maxWidth * 4;
        for (uint32_t tx = 0; tx < request.width; ++tx, out += 4)
        {
            const uint32_t sx = uint32_t((uint64_t(tx) * xstep) >> 16);
            if (sx < sw && sy < sh)
                std::memcpy(out, scratch.get() + (size_t(sy) * sw + sx) * 4, 3);
            else
                out[0] = out[1] = out[2] = 0;
            // DecodeBase never sets alpha in the scratch picture, so three bytes are copied and
            // alpha is written here.
            out[3] = 0;
        }
    }
    return LoaderOk;
}
} // namespace

GImageLoaderPCD::GImageLoaderPCD()
{
    // The same resolution whose size ReadHeader reports.
    m_decodeOptions.SetInt("Resolution", 3);
    m_decodeOptions.SetBool("LimitResolution", false);
}

bool GImageLoaderPCD::GetResolutionSize(int resolution, int orientation, uint32_t& width, uint32_t& height)
{
    if (resolution < 1 || resolution > 5)
        return false;
    // Each resolution doubles both sides of the one before: 5 gives 3072 by 2048, or 2048 by 3072
    // when turned.
    const uint32_t w = 192u << (resolution - 1), h = 128u << (resolution - 1);
    const bool turned = orientation % 2 == 1;
    width = turned ? h : w;
    height = turned ? w : h;
    return true;
}

unsigned char GImageLoaderPCD::CheckFile(GStreamReader& reader)
{
    char signature[7];
    if (!reader.Seek(kSignatureOffset) || !reader.ReadExact(signature, 7))
        return LoaderStreamError;
    if (std::memcmp(signature, "PCD_IPI", 7) != 0)
        return LoaderWrongFormat;
    const int64_t size = reader.GetSize();
    // A negative size, from a stream that cannot tell it, is refused here too.
    if (size < kBaseOnlySize)
        return LoaderUnsupported;
    // Tells the caller that nothing above resolution 3 is present; Decode does not consult it.
    m_decodeOptions.SetBool("LimitResolution", size == kBaseOnlySize);
    if (!reader.Seek(0) || !reader.ReadExact(signature, 7))
        return LoaderStreamError;
    // Overview packs hold only thumbnails.
    if (std::memcmp(signature, "PCD_OPA", 7) == 0)
        return LoaderUnsupported;
    return LoaderOk;
}

unsigned char GImageLoaderPCD::ReadHeader(const GLoaderFile& source, GImage& image, GPreviewRequest* request)
{
    const GString& fileName = source.Name();
    try
    {
        GFileStream file(fileName, GFileStream::OpenExisting, GStream::AccessRead);
        GStreamReader reader(file);
        if (unsigned char result = CheckFile(reader))
            return result;
        int orientation;
        if (unsigned char result = ReadOrientation(reader, orientation))
            return result;
        image.SetPixelFormat(24);
        GLayerDesc desc;
        // The size reported is that of resolution 3 whatever "Resolution" holds, so a caller
        // wanting another must resize the description before Decode.
        GetResolutionSize(3, orientation, desc.width, desc.height);
        image.AddLayerDesc(desc);
        if (!request)
            return LoaderOk;
        return RenderPcdPreview(reader, orientation, *request);
    }
    catch (const GEx&)
    {
        return LoaderStreamError;
    }
}

unsigned char GImageLoaderPCD::Decode(const GLoaderFile& source, GImage& image)
{
    const GString& fileName = source.Name();
    int resolution = 3;
    m_decodeOptions.GetInt("Resolution", resolution);
    try
    {
        GFileStream file(fileName, GFileStream::OpenExisting, GStream::AccessRead);
        GStreamReader reader(file);
        if (unsigned char result = CheckFile(reader))
            return result;
        // Tested after CheckFile, so a file of the wrong format is reported as such even when the
        // option is bad too.
        if (resolution <= 0)
            return kBadResolution;
        // The decoder opens the file by name itself while the stream above is still open. Values
        // over 5 also go this way, and a negative answer from PcdSelectResolution ends in
        // LoaderStreamError.
        if (resolution >= 4)
            return DecodeHigher(fileName, image, resolution);
        int orientation;
        if (unsigned char result = ReadOrientation(reader, orientation))
            return result;
        uint32_t width, height;
        GetResolutionSize(resolution, orientation, width, height);
        if (!BufferFits(image, width, height))
            return LoaderNoBuffer;
        if (!DecodeBase(reader, resolution, orientation, image.GetLayerDescs()[0].pixels,
                        image.GetProgressListener()))
            return LoaderStreamError;
        return LoaderOk;
    }
    catch (const GEx&)
    {
        return LoaderStreamError;
    }
}

unsigned char GImageLoaderPCD::DecodeHigher(const GString& fileName, GImage& image, int resolution)
{
    PhotoCdImage pcd;
    if (PcdOpen(&pcd, fileName.GetData()) != 0)
        return LoaderStreamError;
    const int orientation = PcdGetOrientation(&pcd, 0);
    int left = 0, top = 0, width = 0, height = 0;
    if (PcdSelectResolution(&pcd, resolution, 0, orientation, &left, &top, &width, &height) < 0)
        return LoaderStreamError;
    // The size comes from the decoder for the given orientation; checking it first refuses an
    // unsuitable buffer before the picture is decoded.
    if (!BufferFits(image, uint32_t(width), uint32_t(height)))
        return LoaderNoBuffer;
    if (PcdDecode(&pcd) < 0)
        return LoaderStreamError;
    std::unique_ptr<unsigned char[]> row(new (std::nothrow) unsigned char[size_t(width) * 3]);
    if (!row)
        return LoaderNoMemory;
    unsigned char* pixels = image.GetLayerDescs()[0].pixels;
    GProgressListener* listener = image.GetProgressListener();
    if (listener)
        listener->progressBegin(height);
    for (int y = 0; y < height; ++y)
    {
        if (PcdGetRow(&pcd, y, row.get()) < 0)
            return LoaderStreamError;
        unsigned char* out = pixels + size_t(y) * width * 4;
        const unsigned char* in = row.get();
        for (int x = 0; x < width; ++x, out += 4, in += 3)
        {
            // Decoder rows are three bytes a pixel in the opposite channel order; alpha stays as
            // the caller left it, as in DecodeBase.
            out[0] = in[2];
            out[1] = in[1];
            out[2] = in[0];
        }
        if (listener)
            listener->progressStep(y);
    }
    return LoaderOk;
}
