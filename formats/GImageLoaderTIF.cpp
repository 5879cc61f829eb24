#include "GImageLoaderTIF.h"

#include "GImage.h"
#include "GLayerDecode.h"
#include "GProgressListener.h"
#include "GStreamReader.h"
#include "RgbRow.h"
#include "TiffLibrary.h"

#include <tiffio.h>

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <sys/stat.h>

namespace
{
// The library's calls; the loader's entry points have made sure it is loaded.
const TiffLibrary& Lib()
{
    return *TiffLibrary::Get();
}

// No single allocation of the library beyond a gigabyte, whatever a damaged tag asks for.
constexpr tmsize_t kMaxSingleAlloc = tmsize_t(1) << 30;
// The library maps the file for reading: its reading without the map refuses the padded edge tiles
// that common writers leave.
const char* const kReadMode = "rb";
// Plain RGB strips are read without the map: the mapped file would count twice in the process's
// memory, beside the picture.
const char* const kUnmappedReadMode = "rm";
// The largest strip read whole on that way; a picture in fewer, larger strips takes the general one.
constexpr tmsize_t kMaxPlainStrip = tmsize_t(8) << 20;

// What the decoders may produce beyond the ratio of their codec.
constexpr uint64_t kDecodedSlack = 1 << 16;

// Where the library's messages about one file go.
struct TiffMessages
{
    int errors = 0;
    char text[200] = {};
};

int TiffErrorSink(TIFF*, void* user, const char*, const char* format, va_list args)
{
    TiffMessages* messages = static_cast<TiffMessages*>(user);
    ++messages->errors;
    vsnprintf(messages->text, sizeof messages->text, format, args);
    // Handled here: the handlers the rest of the program installed are not called.
    return 1;
}

int TiffWarningSink(TIFF*, void*, const char*, const char*, va_list)
{
    return 1;
}

// A file opened through libtiff with message handlers of its own, so the library's messages about
// this file reach the loader and the program-wide handlers are never changed.
class TiffFile
{
  public:
    TiffFile() = default;
    TiffFile(const TiffFile&) = delete;
    TiffFile& operator=(const TiffFile&) = delete;
    ~TiffFile() { Discard(); }

    // Closes without writing anything; the object can open a file again.
    void Discard()
    {
        if (m_tif)
            Lib().Close(m_tif);
        m_tif = nullptr;
        if (m_options)
            Lib().OpenOptionsFree(m_options);
        m_options = nullptr;
        m_messages = TiffMessages();
    }

    bool Open(const GString& fileName, const char* mode)
    {
        m_options = Lib().OpenOptionsAlloc();
        if (!m_options)
            return false;
        Lib().OpenOptionsSetErrorHandlerExtR(m_options, TiffErrorSink, &m_messages);
        Lib().OpenOptionsSetWarningHandlerExtR(m_options, TiffWarningSink, nullptr);
        Lib().OpenOptionsSetMaxSingleMemAlloc(m_options, kMaxSingleAlloc);
        m_tif = Lib().OpenExt(fileName.GetData(), mode, m_options);
        return m_tif != nullptr;
    }

    // Writes what is pending and closes; false when the library reported an error on the way.
    bool Close()
    {
        const int before = m_messages.errors;
        const bool flushed = Lib().Flush(m_tif) != 0;
        Lib().Close(m_tif);
        m_tif = nullptr;
        return flushed && m_messages.errors == before;
    }

    TIFF* Get() const { return m_tif; }
    TiffMessages& Messages() { return m_messages; }

  private:
    TIFFOpenOptions* m_options = nullptr;
    TIFF* m_tif = nullptr;
    TiffMessages m_messages;
};

// What the loader takes from the tags of the first picture.
struct TiffInfo
{
    uint32_t width = 0; // as stored
    uint32_t height = 0;
    uint16_t orientation = ORIENTATION_TOPLEFT;
    uint16_t samples = 1;
    bool tiled = false;
    uint32_t hResolution = 0;
    uint32_t vResolution = 0;

    // Orientations 5 to 8 store the picture's columns as rows.
    bool Transposed() const { return orientation >= ORIENTATION_LEFTTOP; }
    uint32_t ShownWidth() const { return Transposed() ? height : width; }
    uint32_t ShownHeight() const { return Transposed() ? width : height; }
};

uint32_t ToDpi(double value)
{
    return value >= 0 && value < 4294967295.0 ? uint32_t(value) : 0;
}

void ReadInfo(TIFF* tif, TiffInfo& info)
{
    Lib().GetField(tif, TIFFTAG_IMAGEWIDTH, &info.width);
    Lib().GetField(tif, TIFFTAG_IMAGELENGTH, &info.height);
    Lib().GetFieldDefaulted(tif, TIFFTAG_ORIENTATION, &info.orientation);
    if (info.orientation < ORIENTATION_TOPLEFT || info.orientation > ORIENTATION_LEFTBOT)
        info.orientation = ORIENTATION_TOPLEFT;
    Lib().GetFieldDefaulted(tif, TIFFTAG_SAMPLESPERPIXEL, &info.samples);
    info.tiled = Lib().IsTiled(tif) != 0;

    // Without a unit the standard's inch applies; without a resolution it stays unknown.
    uint16_t unit = RESUNIT_INCH;
    Lib().GetFieldDefaulted(tif, TIFFTAG_RESOLUTIONUNIT, &unit);
    float x = 0, y = 0;
    if (!Lib().GetField(tif, TIFFTAG_XRESOLUTION, &x))
        x = 0;
    if (!Lib().GetField(tif, TIFFTAG_YRESOLUTION, &y))
        y = 0;
    if (unit == RESUNIT_INCH)
    {
        info.hResolution = ToDpi(x);
        info.vResolution = ToDpi(y);
    }
    else if (unit == RESUNIT_CENTIMETER)
    {
        info.hResolution = ToDpi(double(x) * 2.54 + 0.5);
        info.vResolution = ToDpi(double(y) * 2.54 + 0.5);
    }
}

uint64_t SaturatingProduct(uint64_t a, uint64_t b)
{
    uint64_t product;
    return __builtin_mul_overflow(a, b, &product) ? UINT64_MAX : product;
}

// The most a codec can make of one byte of the file.
uint64_t MaxExpansion(uint16_t compression, uint64_t rowBytes)
{
    switch (compression)
    {
    case COMPRESSION_NONE:
        return 1;
    case COMPRESSION_PACKBITS:
        return 64;
    case COMPRESSION_LZW:
        return 4096;
    case COMPRESSION_ADOBE_DEFLATE:
    case COMPRESSION_DEFLATE:
        return 1032;
    case COMPRESSION_JPEG:
    case COMPRESSION_OJPEG:
        return 1024;
    case COMPRESSION_CCITTRLE:
    case COMPRESSION_CCITTRLEW:
    case COMPRESSION_CCITTFAX3:
    case COMPRESSION_CCITTFAX4:
        // A row repeating the one above takes a single bit.
        return SaturatingProduct(std::max<uint64_t>(rowBytes, 1), 8);
    default:
        return 1 << 16;
    }
}

// Whether the file holds data enough for the picture its tags describe, so that a few bytes cannot
// make the caller allocate and the codecs work for a gigabyte. truncated tells whether the strips
// or tiles reach beyond the file's end.
bool HasDataFor(TIFF* tif, const TiffInfo& info, bool& truncated)
{
    truncated = false;
    struct stat st;
    if (fstat(Lib().Fileno(tif), &st) != 0)
        return false;
    const uint64_t fileSize = uint64_t(st.st_size);

    uint16_t compression = COMPRESSION_NONE, planar = PLANARCONFIG_CONTIG;
    Lib().GetFieldDefaulted(tif, TIFFTAG_COMPRESSION, &compression);
    Lib().GetFieldDefaulted(tif, TIFFTAG_PLANARCONFIG, &planar);
    const uint64_t rowBytes = uint64_t(Lib().ScanlineSize64(tif));
    uint64_t decoded;
    uint32_t striles;
    if (info.tiled)
    {
        decoded = SaturatingProduct(uint64_t(Lib().TileSize64(tif)), Lib().NumberOfTiles(tif));
        striles = Lib().NumberOfTiles(tif);
    }
    else
    {
        decoded = SaturatingProduct(SaturatingProduct(rowBytes, info.height),
                                    planar == PLANARCONFIG_SEPARATE ? info.samples : 1);
        striles = Lib().NumberOfStrips(tif);
    }

    // Every strip or tile takes an offset and a byte count in the file.
    if (striles > fileSize)
        return false;
    uint64_t available = 0;
    for (uint32_t i = 0; i < striles; ++i)
    {
        const uint64_t offset = Lib().GetStrileOffset(tif, i);
        const uint64_t count = Lib().GetStrileByteCount(tif, i);
        const uint64_t inFile = offset < fileSize ? fileSize - offset : 0;
        if (count > inFile)
            truncated = true;
        available += std::min(count, inFile);
    }
    // The library trims a single uncompressed strip to the file by itself; it is short all the same.
    if (compression == COMPRESSION_NONE && available < decoded)
        truncated = true;
    const uint64_t most = SaturatingProduct(available, MaxExpansion(compression, rowBytes));
    return decoded <= most || decoded - most <= kDecodedSlack;
}

// Where the shown pixel (x, y) lies in the stored raster of width w and height h.
inline void StoredPosition(uint16_t orientation, uint32_t w, uint32_t h, uint32_t x, uint32_t y,
                           uint32_t& row, uint32_t& column)
{
    switch (orientation)
    {
    case ORIENTATION_TOPRIGHT:
        row = y;
        column = w - 1 - x;
        break;
    case ORIENTATION_BOTRIGHT:
        row = h - 1 - y;
        column = w - 1 - x;
        break;
    case ORIENTATION_BOTLEFT:
        row = h - 1 - y;
        column = x;
        break;
    case ORIENTATION_LEFTTOP:
        row = x;
        column = y;
        break;
    case ORIENTATION_RIGHTTOP:
        row = h - 1 - x;
        column = y;
        break;
    case ORIENTATION_RIGHTBOT:
        row = h - 1 - x;
        column = w - 1 - y;
        break;
    case ORIENTATION_LEFTBOT:
        row = x;
        column = w - 1 - y;
        break;
    default:
        row = y;
        column = x;
        break;
    }
}

// The library packs red in the lowest byte; the picture keeps blue there, and alpha 255 (the format
// keeps no alpha in the picture).
inline uint32_t SwapRedBlueOpaque(uint32_t p)
{
    return 0xff000000u | (p & 0x0000ff00u) | ((p & 0xffu) << 16) | ((p >> 16) & 0xffu);
}

class RgbaImage
{
  public:
    RgbaImage() { memset(&m_image, 0, sizeof m_image); }
    RgbaImage(const RgbaImage&) = delete;
    RgbaImage& operator=(const RgbaImage&) = delete;
    ~RgbaImage()
    {
        if (m_begun)
            Lib().RGBAImageEnd(&m_image);
    }
    bool Begin(TIFF* tif)
    {
        char message[1024];
        m_begun = Lib().RGBAImageOK(tif, message) && Lib().RGBAImageBegin(&m_image, tif, 0, message);
        return m_begun;
    }
    TIFFRGBAImage& Get() { return m_image; }

  private:
    TIFFRGBAImage m_image;
    bool m_begun = false;
};

// Samples the strips into the request's box, one strip in memory at a time.
unsigned char RenderTiffPreview(TIFF* tif, const TiffInfo& info, GPreviewRequest& request)
{
    if (info.tiled)
        return LoaderUnsupported;
    uint32_t rowsPerStrip = 0;
    Lib().GetFieldDefaulted(tif, TIFFTAG_ROWSPERSTRIP, &rowsPerStrip);
    if (rowsPerStrip == 0)
        return LoaderCodecError;
    const uint32_t t = std::min(rowsPerStrip, info.height);
    std::unique_ptr<uint32_t[]> strip(new (std::nothrow) uint32_t[size_t(info.width) * t]);
    if (!strip)
        return LoaderNoMemory;
    RgbaImage rgba;
    if (!rgba.Begin(tif))
        return LoaderCodecError;
    TIFFRGBAImage& image = rgba.Get();
    // The rows as stored: the loader places them itself for every orientation.
    image.req_orientation = info.orientation;

    FitPreviewBox(info.ShownWidth(), info.ShownHeight(), request);
    const uint32_t pw = request.width, ph = request.height;
    const uint64_t sx = uint64_t(info.ShownWidth()) * 65536 / pw;
    const uint64_t sy = uint64_t(info.ShownHeight()) * 65536 / ph;
    // One stored row serves a whole preview row, or a whole preview column when transposed.
    const bool transposed = info.Transposed();
    const uint32_t outer = transposed ? pw : ph, inner = transposed ? ph : pw;
    const uint64_t outerStep = transposed ? sx : sy, innerStep = transposed ? sy : sx;
    int64_t loaded = -1;
    uint32_t loadedRows = 0;
    for (uint32_t i = 0; i < outer; ++i)
    {
        const uint32_t shownOuter = uint32_t((i * outerStep) >> 16);
        for (uint32_t j = 0; j < inner; ++j)
        {
            const uint32_t shownInner = uint32_t((j * innerStep) >> 16);
            uint32_t row, column;
            StoredPosition(info.orientation, info.width, info.height, transposed ? shownOuter : shownInner,
                           transposed ? shownInner : shownOuter, row, column);
            const int64_t start = int64_t(row / t) * t;
            if (start != loaded)
            {
                loadedRows = std::min<uint32_t>(t, info.height - uint32_t(start));
                image.row_offset = int(start);
                image.col_offset = 0;
                memset(strip.get(), 0, size_t(info.width) * t * 4);
                Lib().RGBAImageGet(&image, strip.get(), info.width, loadedRows);
                loaded = start;
            }
            const uint32_t x = transposed ? i : j, y = transposed ? j : i;
            unsigned char* out = request.pixels + (size_t(y) * request.maxWidth + x) * 4;
            const uint32_t p = strip[size_t(row - uint32_t(start)) * info.width + column];
            out[0] = (unsigned char)TIFFGetB(p);
            out[1] = (unsigned char)TIFFGetG(p);
            out[2] = (unsigned char)TIFFGetR(p);
            out[3] = 0;
        }
    }
    return LoaderOk;
}

// Copies the stored raster into the shown picture, block by block so both stay in the cache.
void PlaceOriented(const uint32_t* stored, const TiffInfo& info, uint32_t* shown)
{
    const uint32_t sw = info.ShownWidth(), sh = info.ShownHeight();
    constexpr uint32_t kBlock = 64;
    for (uint32_t by = 0; by < sh; by += kBlock)
    {
        const uint32_t ey = std::min(sh, by + kBlock);
        for (uint32_t bx = 0; bx < sw; bx += kBlock)
        {
            const uint32_t ex = std::min(sw, bx + kBlock);
            for (uint32_t y = by; y < ey; ++y)
            {
                uint32_t* out = shown + size_t(y) * sw;
                for (uint32_t x = bx; x < ex; ++x)
                {
                    uint32_t row, column;
                    StoredPosition(info.orientation, info.width, info.height, x, y, row, column);
                    out[x] = SwapRedBlueOpaque(stored[size_t(row) * info.width + column]);
                }
            }
        }
    }
}

// Whether the picture is 8-bit RGB in top-down strips of bounded size, which the library's RGBA
// interface would hand over unchanged with alpha 255: then the strips are converted straight into
// the rows.
bool IsPlainRgb(TIFF* tif, const TiffInfo& info)
{
    if (info.tiled || info.orientation != ORIENTATION_TOPLEFT || info.samples != 3)
        return false;
    uint16_t bits = 1, planar = PLANARCONFIG_CONTIG, photometric = 0, format = SAMPLEFORMAT_UINT;
    uint16_t compression = COMPRESSION_NONE, extra = 0;
    uint16_t* extraTypes = nullptr;
    Lib().GetFieldDefaulted(tif, TIFFTAG_BITSPERSAMPLE, &bits);
    Lib().GetFieldDefaulted(tif, TIFFTAG_PLANARCONFIG, &planar);
    Lib().GetFieldDefaulted(tif, TIFFTAG_SAMPLEFORMAT, &format);
    Lib().GetFieldDefaulted(tif, TIFFTAG_COMPRESSION, &compression);
    Lib().GetFieldDefaulted(tif, TIFFTAG_EXTRASAMPLES, &extra, &extraTypes);
    if (!Lib().GetField(tif, TIFFTAG_PHOTOMETRIC, &photometric))
        return false;
    // JPEG data has colour handling of its own in the RGBA interface.
    if (bits != 8 || planar != PLANARCONFIG_CONTIG || format != SAMPLEFORMAT_UINT || extra != 0 ||
        photometric != PHOTOMETRIC_RGB || compression == COMPRESSION_JPEG || compression == COMPRESSION_OJPEG)
        return false;
    const tmsize_t stripSize = Lib().StripSize(tif);
    if (stripSize <= 0 || stripSize > kMaxPlainStrip)
        return false;
    char message[1024];
    return Lib().RGBAImageOK(tif, message) != 0;
}

// Reads the strips of a plain RGB picture into the rows, one strip in memory at a time. Like the
// RGBA interface, a strip the codec gives short keeps what the buffer held. 0, 11 at a read error,
// 12.
unsigned char ReadPlainRgb(TIFF* tif, const TiffInfo& info, unsigned char* pixels)
{
    uint32_t rowsPerStrip = 0;
    Lib().GetFieldDefaulted(tif, TIFFTAG_ROWSPERSTRIP, &rowsPerStrip);
    rowsPerStrip = std::min(std::max<uint32_t>(rowsPerStrip, 1), info.height);
    const size_t rowBytes = size_t(info.width) * 3;
    const tmsize_t stripSize = Lib().StripSize(tif);
    if (stripSize <= 0 || size_t(stripSize) < rowBytes * rowsPerStrip)
        return LoaderCodecError;
    std::unique_ptr<unsigned char[]> strip(new (std::nothrow) unsigned char[size_t(stripSize)]());
    if (!strip)
        return LoaderNoMemory;
    const size_t stride = size_t(info.width) * 4;
    for (uint32_t first = 0; first < info.height; first += rowsPerStrip)
    {
        const uint32_t rows = std::min(rowsPerStrip, info.height - first);
        if (Lib().ReadEncodedStrip(tif, Lib().ComputeStrip(tif, first, 0), strip.get(),
                                   tmsize_t(rowBytes * rows)) < 0)
            return LoaderCodecError;
        for (uint32_t r = 0; r < rows; ++r)
            RgbRowToBgra(strip.get() + r * rowBytes, pixels + (first + r) * stride, info.width);
    }
    return LoaderOk;
}
} // namespace

GImageLoaderTIF::GImageLoaderTIF()
{
    m_encodeOptions.SetInt("Compression", 0);
}

unsigned char GImageLoaderTIF::ReadHeader(const GLoaderFile& source, GImage& image, GPreviewRequest* request)
{
    if (!TiffLibrary::Get())
    {
        m_lastError = TiffLibrary::LoadError().c_str();
        return LoaderWrongFormat;
    }
    const GString& fileName = source.Name();
    TiffFile file;
    if (!file.Open(fileName, kReadMode))
    {
        m_lastError = file.Messages().text;
        return LoaderWrongFormat;
    }
    TIFF* tif = file.Get();
    TiffInfo info;
    ReadInfo(tif, info);
    image.SetResolution(info.hResolution, info.vResolution);
    GLayerDesc desc;
    desc.width = info.ShownWidth();
    desc.height = info.ShownHeight();
    image.AddLayerDesc(desc);
    if (info.samples == 1)
        image.SetPixelFormat(208);
    else if (info.samples == 3)
        image.SetPixelFormat(24);

    if (info.width == 0 || info.height == 0 || !IsSanePictureSize(info.width, info.height))
        return LoaderBadHeader;
    bool truncated;
    if (!HasDataFor(tif, info, truncated))
    {
        m_lastError = "The file is too short for the picture it describes";
        return LoaderStreamError;
    }
    if (!request)
        return LoaderOk;
    if (!request->pixels || request->maxWidth == 0 || request->maxHeight == 0)
        return LoaderBadHeader;
    const unsigned char result = RenderTiffPreview(tif, info, *request);
    if (result != LoaderOk)
        m_lastError = file.Messages().text;
    return result;
}

unsigned char GImageLoaderTIF::Decode(const GLoaderFile& source, GImage& image)
{
    if (!TiffLibrary::Get())
    {
        m_lastError = TiffLibrary::LoadError().c_str();
        return LoaderCodecError;
    }
    const GString& fileName = source.Name();
    TiffFile file;
    TiffInfo info;
    bool plain = file.Open(fileName, kUnmappedReadMode);
    if (plain)
    {
        ReadInfo(file.Get(), info);
        plain = IsPlainRgb(file.Get(), info);
    }
    if (!plain)
    {
        file.Discard();
        if (!file.Open(fileName, kReadMode))
        {
            m_lastError = file.Messages().text;
            return LoaderWrongFormat;
        }
        info = TiffInfo();
        ReadInfo(file.Get(), info);
    }
    TIFF* tif = file.Get();
    GProgressListener* listener = image.GetProgressListener();
    if (listener)
        listener->progressBegin(100);
    GLayerDecode target(image);
    if (const unsigned char result = target.CheckTarget(info.ShownWidth(), info.ShownHeight());
        result != LoaderOk)
        return result;
    if (info.width == 0 || info.height == 0)
        return LoaderBadHeader;
    bool truncated;
    if (!HasDataFor(tif, info, truncated))
        return LoaderStreamError;

    uint32_t* pixels = reinterpret_cast<uint32_t*>(target.Pixels());
    const size_t count = size_t(info.width) * info.height;
    file.Messages().errors = 0;
    if (plain)
    {
        // A strip the library reported as damaged fails below, as on the general way.
        const unsigned char result = ReadPlainRgb(tif, info, target.Pixels());
        if (result == LoaderNoMemory)
            return result;
        if (result != LoaderOk && !file.Messages().errors)
            return truncated ? LoaderStreamError : LoaderCodecError;
    }
    else if (info.Transposed())
    {
        // The library flips but never turns: it gives the rows as stored and they are turned here.
        std::unique_ptr<uint32_t[]> stored(new (std::nothrow) uint32_t[count]);
        if (!stored)
            return LoaderNoMemory;
        if (!Lib().ReadRGBAImageOriented(tif, info.width, info.height, stored.get(), info.orientation, 0))
        {
            m_lastError = file.Messages().text;
            return truncated ? LoaderStreamError : LoaderCodecError;
        }
        PlaceOriented(stored.get(), info, pixels);
    }
    else
    {
        if (!Lib().ReadRGBAImageOriented(tif, info.width, info.height, pixels, ORIENTATION_TOPLEFT, 0))
        {
            m_lastError = file.Messages().text;
            return truncated ? LoaderStreamError : LoaderCodecError;
        }
        for (size_t i = 0; i < count; ++i)
            pixels[i] = SwapRedBlueOpaque(pixels[i]);
    }
    if (listener)
        listener->progressStep(50);
    // The library goes on past damaged strips; the picture is still not what the file should hold.
    if (file.Messages().errors)
    {
        m_lastError = file.Messages().text;
        return truncated ? LoaderStreamError : LoaderCodecError;
    }
    return LoaderOk;
}

unsigned char GImageLoaderTIF::Encode(const GLoaderFile& target, GImage& image)
{
    if (!TiffLibrary::Get())
    {
        m_lastError = TiffLibrary::LoadError().c_str();
        return LoaderCodecError;
    }
    const GString& fileName = target.Name();
    GLayerDescs& descs = image.GetLayerDescs();
    if (const unsigned char result = CheckSingleLayer(descs, true); result != LoaderOk)
        return result;
    const GLayerDesc& desc = descs[0];
    if (desc.width == 0 || desc.height == 0)
        return LoaderBadHeader;

    int option = 0;
    m_encodeOptions.GetInt("Compression", option);
    uint16_t compression;
    switch (option)
    {
    case 0:
        compression = COMPRESSION_NONE;
        break;
    case 1:
        compression = COMPRESSION_PACKBITS;
        break;
    case 2:
        compression = COMPRESSION_LZW;
        break;
    default:
        compression = COMPRESSION_ADOBE_DEFLATE;
        break;
    }
    const bool predictor = compression == COMPRESSION_LZW || compression == COMPRESSION_ADOBE_DEFLATE;

    TiffFile file;
    if (!file.Open(fileName, "wb"))
    {
        // Told to the program-wide handler as well: whoever installed one wants to hear of it.
        Lib().Error(fileName.GetData(), "Can not open output image");
        m_lastError = "Can not open output image";
        return LoaderStreamError;
    }
    TIFF* tif = file.Get();
    const uint32_t width = desc.width, height = desc.height;
    bool set =
        Lib().SetField(tif, TIFFTAG_IMAGEWIDTH, width) && Lib().SetField(tif, TIFFTAG_IMAGELENGTH, height) &&
        Lib().SetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB) &&
        Lib().SetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG) &&
        Lib().SetField(tif, TIFFTAG_SAMPLESPERPIXEL, 3) && Lib().SetField(tif, TIFFTAG_BITSPERSAMPLE, 8);
    const uint32_t rowsPerStrip = std::max<uint32_t>(1, Lib().DefaultStripSize(tif, 0));
    set = set && Lib().SetField(tif, TIFFTAG_ROWSPERSTRIP, rowsPerStrip) &&
          Lib().SetField(tif, TIFFTAG_COMPRESSION, compression) &&
          (!predictor || Lib().SetField(tif, TIFFTAG_PREDICTOR, PREDICTOR_HORIZONTAL)) &&
          Lib().SetField(tif, TIFFTAG_ORIENTATION, ORIENTATION_TOPLEFT) &&
          Lib().SetField(tif, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH) &&
          Lib().SetField(tif, TIFFTAG_XRESOLUTION, double(image.GetHorizontalResolution())) &&
          Lib().SetField(tif, TIFFTAG_YRESOLUTION, double(image.GetVerticalResolution()));
    if (!set)
    {
        m_lastError = file.Messages().text;
        return LoaderCodecError;
    }

    const uint32_t stripRows = std::min(height, rowsPerStrip);
    const size_t rowBytes = size_t(width) * 3;
    std::unique_ptr<unsigned char[]> strip(new (std::nothrow) unsigned char[rowBytes * stripRows]);
    if (!strip)
        return LoaderNoMemory;
    GProgressListener* listener = image.GetProgressListener();
    if (listener)
        listener->progressBegin(int(height));
    const uint32_t strips = (height + rowsPerStrip - 1) / rowsPerStrip;
    for (uint32_t s = 0; s < strips; ++s)
    {
        const uint32_t first = s * rowsPerStrip;
        // The last strip holds only the rows that are left.
        const uint32_t rows = std::min(rowsPerStrip, height - first);
        for (uint32_t r = 0; r < rows; ++r)
        {
            const unsigned char* in = desc.pixels + size_t(first + r) * width * 4;
            unsigned char* out = strip.get() + size_t(r) * rowBytes;
            for (uint32_t x = 0; x < width; ++x, in += 4, out += 3)
            {
                out[0] = in[2];
                out[1] = in[1];
                out[2] = in[0];
            }
        }
        if (Lib().WriteEncodedStrip(tif, s, strip.get(), tmsize_t(rowBytes * rows)) < 0)
        {
            m_lastError = file.Messages().text;
            return LoaderStreamError;
        }
        if (listener)
            listener->progressStep(int(std::min<uint64_t>(uint64_t(s + 1) * rowsPerStrip, height)));
    }
    if (!file.Close())
    {
        m_lastError = file.Messages().text;
        return LoaderStreamError;
    }
    return LoaderOk;
}
