#include "GImageLoaderPNG.h"

#include "GImage.h"
#include "GLayerDecode.h"
#include "GProgressListener.h"
#include "GStreamReader.h"

#include <png.h>

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>

namespace
{
// libpng refuses larger sides itself, so its own row buffers stay within what the program accepts.
constexpr png_uint_32 kMaxSide = (1u << 17) - 1;
// Deflate gives at most 1032 bytes for one byte of compressed data.
constexpr uint64_t kMaxInflateRatio = 1032;
constexpr double kInchesPerMetre = 0.0254000514892096;
constexpr double kMetresPerInch = 39.370078740157481916;

// Everything one read or write through libpng works on. libpng reports errors by longjmp, which
// must never skip a destructor: the functions that call libpng therefore keep only plain data,
// here or in plain locals, and PngSession frees what they made once they have returned.
struct PngJob
{
    FILE* file = nullptr;
    png_structp png = nullptr;
    png_infop info = nullptr;
    bool writing = false;
    // libpng's last error text.
    char message[200] = {};

    png_uint_32 width = 0;
    png_uint_32 height = 0;
    int bitDepth = 0;
    int colorType = 0;
    int interlace = 0;
    bool hasResolution = false;
    uint32_t hResolution = 0;
    uint32_t vResolution = 0;

    // Preview rows, made while libpng may still jump.
    unsigned char* rows = nullptr;
    unsigned char* scratch = nullptr;
};

void PngError(png_structp png, png_const_charp message)
{
    if (PngJob* job = static_cast<PngJob*>(png_get_error_ptr(png)))
        snprintf(job->message, sizeof job->message, "%s", message ? message : "");
    png_longjmp(png, 1);
}

// Warnings about harmless oddities of a file are not worth anyone's attention.
void PngWarning(png_structp, png_const_charp) {}

class PngSession
{
  public:
    PngSession() = default;
    PngSession(const PngSession&) = delete;
    PngSession& operator=(const PngSession&) = delete;
    ~PngSession()
    {
        if (job.png)
        {
            if (job.writing)
                png_destroy_write_struct(&job.png, job.info ? &job.info : nullptr);
            else
                png_destroy_read_struct(&job.png, job.info ? &job.info : nullptr, nullptr);
        }
        free(job.rows);
        free(job.scratch);
        if (job.file)
            fclose(job.file);
    }

    PngJob job;
};

// Opens the file, checks the start of the signature and makes libpng's records.
unsigned char OpenForReading(PngJob& job, const GString& fileName)
{
    job.file = fopen(fileName.GetData(), "rb");
    if (!job.file)
        return LoaderWrongFormat;
    unsigned char signature[4];
    if (fread(signature, 1, 4, job.file) != 4 || png_sig_cmp(signature, 0, 4) != 0)
        return LoaderWrongFormat;
    job.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &job, PngError, PngWarning);
    if (!job.png)
        return LoaderCodecError;
    job.info = png_create_info_struct(job.png);
    if (!job.info)
        return LoaderCodecError;
    return LoaderOk;
}

// Chunks the loader never uses whose handlers in libpng take a buffer of the size the chunk
// declares, clear it and only then read: a few bytes declaring 2 GiB of text would cost 2 GiB and
// seconds before the read fails. Skipped, they are read past in small pieces, so a declared size
// the file does not hold ends the read at the file's end. (libpng's own chunk-size limit only
// warns about such chunks.)
const png_byte kUnusedChunks[] = "tEXt\0zTXt\0iTXt\0sPLT\0pCAL\0sCAL\0eXIf\0iCCP";
constexpr int kUnusedChunkCount = 8;
static_assert(sizeof kUnusedChunks == 5 * kUnusedChunkCount);

// Reads up to the image data. Plain data only from here on (see PngJob).
unsigned char ReadInfo(PngJob& job)
{
    if (setjmp(png_jmpbuf(job.png)))
        return LoaderCodecError;
    png_init_io(job.png, job.file);
    png_set_sig_bytes(job.png, 4);
    png_set_user_limits(job.png, kMaxSide, kMaxSide);
    png_set_keep_unknown_chunks(job.png, PNG_HANDLE_CHUNK_NEVER, kUnusedChunks, kUnusedChunkCount);
    png_read_info(job.png, job.info);
    png_get_IHDR(job.png, job.info, &job.width, &job.height, &job.bitDepth, &job.colorType, &job.interlace,
                 nullptr, nullptr);
    png_uint_32 xppm = 0, yppm = 0;
    int unit = 0;
    if (png_get_pHYs(job.png, job.info, &xppm, &yppm, &unit) && unit == PNG_RESOLUTION_METER)
    {
        job.hasResolution = true;
        job.hResolution = uint32_t(double(xppm) * kInchesPerMetre + 0.5);
        job.vResolution = uint32_t(double(yppm) * kInchesPerMetre + 0.5);
    }
    return LoaderOk;
}

// Asks libpng for rows of 8-bit blue, green, red, alpha. Without keepAlpha the file's alpha and
// transparency are dropped. The filler is the alpha of files without one. Returns the passes,
// 0 when libpng would not deliver four bytes a pixel. Runs under the caller's setjmp.
int SetTransforms(PngJob& job, bool keepAlpha, png_byte filler)
{
    png_structp png = job.png;
    png_infop info = job.info;
    const int type = job.colorType;
    const bool grey = type == PNG_COLOR_TYPE_GRAY || type == PNG_COLOR_TYPE_GRAY_ALPHA;
    const bool transparency = png_get_valid(png, info, PNG_INFO_tRNS) != 0;
    if (job.bitDepth < 8)
        png_set_packing(png);
    if (type == PNG_COLOR_TYPE_PALETTE)
        png_set_palette_to_rgb(png);
    if (grey && job.bitDepth < 8)
        png_set_expand_gray_1_2_4_to_8(png);
    if (transparency && keepAlpha)
        png_set_tRNS_to_alpha(png);
    if (job.bitDepth == 16)
        png_set_scale_16(png);
    const bool fileAlpha = (type & PNG_COLOR_MASK_ALPHA) != 0 || transparency;
    if (fileAlpha && !keepAlpha)
        png_set_strip_alpha(png);
    png_set_bgr(png);
    if (!fileAlpha || !keepAlpha)
        png_set_filler(png, filler, PNG_FILLER_AFTER);
    if (grey)
        png_set_gray_to_rgb(png);
    const int passes = job.interlace != PNG_INTERLACE_NONE ? png_set_interlace_handling(png) : 1;
    png_read_update_info(png, info);
    if (png_get_rowbytes(png, info) != size_t(job.width) * 4 || png_get_bit_depth(png, info) != 8)
        return 0;
    return passes;
}

// Samples the picture into the request's box: the rows it needs are kept whole, so the passes of
// an interlaced file complete them as they do the full picture.
unsigned char ReadPreview(PngJob& job, GPreviewRequest* request)
{
    if (setjmp(png_jmpbuf(job.png)))
        return LoaderCodecError;
    const int passes = SetTransforms(job, true, 0);
    if (passes == 0)
        return LoaderCodecError;
    FitPreviewBox(job.width, job.height, *request);
    const uint32_t pw = request->width, ph = request->height;
    const size_t rowBytes = size_t(job.width) * 4;
    job.rows = static_cast<unsigned char*>(calloc(ph, rowBytes));
    job.scratch = static_cast<unsigned char*>(malloc(rowBytes));
    if (!job.rows || !job.scratch)
        return LoaderNoMemory;
    const uint64_t sx = uint64_t(job.width) * 65536 / pw;
    const uint64_t sy = uint64_t(job.height) * 65536 / ph;
    const uint32_t lastRow = uint32_t(((ph - 1) * sy) >> 16);
    for (int pass = 0; pass < passes; ++pass)
    {
        // The last pass ends at the last sampled row; earlier ones must run through.
        const uint32_t end = pass == passes - 1 ? lastRow + 1 : job.height;
        uint32_t next = 0;
        for (uint32_t row = 0; row < end; ++row)
        {
            unsigned char* target = job.scratch;
            if (next < ph && uint32_t((next * sy) >> 16) == row)
                target = job.rows + size_t(next++) * rowBytes;
            png_read_row(job.png, target, nullptr);
        }
    }
    for (uint32_t y = 0; y < ph; ++y)
    {
        const unsigned char* source = job.rows + size_t(y) * rowBytes;
        unsigned char* out = request->pixels + size_t(y) * request->maxWidth * 4;
        for (uint32_t x = 0; x < pw; ++x)
        {
            const uint64_t column = (x * sx) >> 16;
            if (column < job.width)
                memcpy(out + size_t(x) * 4, source + column * 4, 4);
            else
                memset(out + size_t(x) * 4, 0, 4);
        }
    }
    return LoaderOk;
}

// Reads every row straight into the picture; the passes of an interlaced file fill in the rows
// in place.
unsigned char ReadPixels(PngJob& job, unsigned char* pixels, bool keepAlpha, GProgressListener* listener)
{
    if (setjmp(png_jmpbuf(job.png)))
        return LoaderCodecError;
    const int passes = SetTransforms(job, keepAlpha, 255);
    if (passes == 0)
        return LoaderCodecError;
    const size_t rowBytes = size_t(job.width) * 4;
    if (listener)
        listener->progressBegin(int(job.height) * passes);
    for (int pass = 0; pass < passes; ++pass)
    {
        for (png_uint_32 row = 0; row < job.height; ++row)
        {
            if (listener)
                listener->progressStep(int(pass * job.height + row));
            png_read_row(job.png, pixels + row * rowBytes, nullptr);
        }
    }
    return LoaderOk;
}

struct PngWriteSettings
{
    const unsigned char* pixels;
    png_uint_32 width;
    png_uint_32 height;
    bool alpha;
    bool setLevel;
    int level;
    png_uint_32 xppm;
    png_uint_32 yppm;
    GProgressListener* listener;
};

unsigned char WritePixels(PngJob& job, const PngWriteSettings& s)
{
    if (setjmp(png_jmpbuf(job.png)))
        return LoaderCodecError;
    png_init_io(job.png, job.file);
    if (s.setLevel)
        png_set_compression_level(job.png, s.level);
    png_set_IHDR(job.png, job.info, s.width, s.height, 8,
                 s.alpha ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_set_pHYs(job.png, job.info, s.xppm, s.yppm, PNG_RESOLUTION_METER);
    png_write_info(job.png, job.info);
    // The buffer's rows go out as they are: blue-green-red order, the alpha byte dropped for RGB.
    if (!s.alpha)
        png_set_filler(job.png, 0, PNG_FILLER_AFTER);
    png_set_bgr(job.png);
    const size_t rowBytes = size_t(s.width) * 4;
    if (s.listener)
        s.listener->progressBegin(int(s.height));
    for (png_uint_32 row = 0; row < s.height; ++row)
    {
        if (s.listener)
            s.listener->progressStep(int(row));
        png_write_row(job.png, s.pixels + row * rowBytes);
    }
    png_write_end(job.png, job.info);
    return LoaderOk;
}

int Channels(int colorType)
{
    switch (colorType)
    {
    case PNG_COLOR_TYPE_RGB:
        return 3;
    case PNG_COLOR_TYPE_GRAY_ALPHA:
        return 2;
    case PNG_COLOR_TYPE_RGB_ALPHA:
        return 4;
    default:
        return 1;
    }
}

int16_t PixelFormatCode(int colorType, int bitDepth)
{
    switch (colorType)
    {
    case PNG_COLOR_TYPE_GRAY:
        return bitDepth <= 16 ? int16_t(200 + bitDepth) : 0;
    case PNG_COLOR_TYPE_RGB:
        return bitDepth == 8 ? 24 : bitDepth == 16 ? 48 : 0;
    case PNG_COLOR_TYPE_PALETTE:
        return bitDepth <= 8 ? int16_t(100 + bitDepth) : 0;
    case PNG_COLOR_TYPE_GRAY_ALPHA:
        return bitDepth <= 16 ? int16_t(300 + bitDepth) : 0;
    case PNG_COLOR_TYPE_RGB_ALPHA:
        return bitDepth == 8 ? 32 : bitDepth == 16 ? 64 : 0;
    default:
        return 0;
    }
}

uint32_t DotsToPixelsPerMetre(uint32_t dpi)
{
    return uint32_t(std::min(double(dpi) * kMetresPerInch, double(PNG_UINT_31_MAX)));
}
} // namespace

GImageLoaderPNG::GImageLoaderPNG()
{
    m_decodeOptions.SetBool("DecodeAlpha", true);
    m_encodeOptions.SetInt("CompressionLevel", -1);
    m_encodeOptions.SetBool("EncodeAlpha", true);
}

unsigned char GImageLoaderPNG::ReadHeader(const GLoaderFile& source, GImage& image, GPreviewRequest* request)
{
    const GString& fileName = source.Name();
    PngSession session;
    PngJob& job = session.job;
    unsigned char result = OpenForReading(job, fileName);
    if (result == LoaderOk)
        result = ReadInfo(job);
    if (result != LoaderOk)
    {
        m_lastError = job.message;
        return result;
    }

    GLayerDesc desc;
    desc.width = job.width;
    desc.height = job.height;
    image.AddLayerDesc(desc);
    if (int16_t code = PixelFormatCode(job.colorType, job.bitDepth))
        image.SetPixelFormat(code);
    image.SetResolution(job.hasResolution ? job.hResolution : 0, job.hasResolution ? job.vResolution : 0);

    if (!IsSanePictureSize(job.width, job.height))
        return LoaderBadHeader;
    // The compressed rows must fit in the file: a few bytes cannot make us allocate a gigabyte.
    struct stat st;
    if (fstat(fileno(job.file), &st) != 0)
        return LoaderStreamError;
    const uint64_t rowBytes = (uint64_t(job.width) * Channels(job.colorType) * job.bitDepth + 7) / 8;
    const uint64_t rawBytes = uint64_t(job.height) * (rowBytes + 1);
    if (rawBytes > uint64_t(st.st_size) * kMaxInflateRatio + kMaxInflateRatio)
    {
        m_lastError = "The file is too short for the picture it describes";
        return LoaderCodecError;
    }

    if (!request)
        return LoaderOk;
    if (!request->pixels || request->maxWidth == 0 || request->maxHeight == 0)
        return LoaderBadHeader;
    result = ReadPreview(job, request);
    if (result != LoaderOk)
        m_lastError = job.message;
    return result;
}

unsigned char GImageLoaderPNG::Decode(const GLoaderFile& source, GImage& image)
{
    const GString& fileName = source.Name();
    PngSession session;
    PngJob& job = session.job;
    unsigned char result = OpenForReading(job, fileName);
    if (result == LoaderOk)
        result = ReadInfo(job);
    if (result != LoaderOk)
    {
        m_lastError = job.message;
        return result;
    }
    GLayerDecode target(image, {.noLayer = LoaderNoMemory, .noBuffer = LoaderNoMemory});
    if (const unsigned char result = target.CheckTarget(job.width, job.height); result != LoaderOk)
        return result;
    bool keepAlpha = true;
    m_decodeOptions.GetBool("DecodeAlpha", keepAlpha);
    result = ReadPixels(job, target.Pixels(), keepAlpha, image.GetProgressListener());
    if (result != LoaderOk)
        m_lastError = job.message;
    return result;
}

unsigned char GImageLoaderPNG::Encode(const GLoaderFile& target, GImage& image)
{
    const GString& fileName = target.Name();
    GLayerDescs& descs = image.GetLayerDescs();
    if (const unsigned char result = CheckSingleLayer(descs, true); result != LoaderOk)
        return result;
    const GLayerDesc& desc = descs[0];
    if (desc.width == 0 || desc.height == 0 || desc.width > PNG_UINT_31_MAX || desc.height > PNG_UINT_31_MAX)
        return LoaderBadHeader;

    PngWriteSettings settings{};
    settings.pixels = desc.pixels;
    settings.width = desc.width;
    settings.height = desc.height;
    settings.alpha = true;
    m_encodeOptions.GetBool("EncodeAlpha", settings.alpha);
    int level = -1;
    // -1 leaves the library's own default; other values outside zlib's range are ignored.
    if (m_encodeOptions.GetInt("CompressionLevel", level) && level >= 0 && level <= 9)
    {
        settings.setLevel = true;
        settings.level = level;
    }
    settings.xppm = DotsToPixelsPerMetre(image.GetHorizontalResolution());
    settings.yppm = DotsToPixelsPerMetre(image.GetVerticalResolution());
    settings.listener = image.GetProgressListener();

    PngSession session;
    PngJob& job = session.job;
    job.writing = true;
    job.file = fopen(fileName.GetData(), "wb");
    if (!job.file)
        return LoaderStreamError;
    job.png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &job, PngError, PngWarning);
    if (!job.png)
        return LoaderCodecError;
    job.info = png_create_info_struct(job.png);
    if (!job.info)
        return LoaderCodecError;
    unsigned char result = WritePixels(job, settings);
    if (result != LoaderOk)
    {
        m_lastError = job.message;
        return result;
    }
    // Bytes still buffered must reach the disk before the save counts as done.
    FILE* file = job.file;
    job.file = nullptr;
    if (fclose(file) != 0)
    {
        m_lastError = "Write Error";
        return LoaderCodecError;
    }
    return LoaderOk;
}
