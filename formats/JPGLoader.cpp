#include "JPGLoader.h"

#include "CxFileJpg.h"
#include "ExifTags.h"
#include "GImage.h"
#include "GProgressListener.h"
#include "GStream.h"
#include "GStreamReader.h"
#include "JpegErrorTrap.h"
#include "UpdateExifBlock.h"

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <jerror.h>
#include <jpeglib.h>

// How the library is driven safely from C++:
// - every function that calls into the library arms the error trap with setjmp first and keeps
//   only trivially destructible locals, so the jump back from the error handler skips no
//   destructor; the codec objects live in a context owned by the caller, whose destructor
//   destroys them;
// - the stream callbacks (CxFileJpg) catch what the stream throws before the library sees it.

namespace
{
// Pixel-format codes of the component counts.
enum : int16_t
{
    PixelFormatGrey = 208,
    PixelFormatRgb = 24,
    PixelFormatCmyk = 400,
};

// The decompressor and what belongs to it; destroyed with the context, also after a jump.
struct DecompressContext
{
    jpeg_decompress_struct cinfo;
    JpegErrorTrap err;
    jpeg_progress_mgr progress;
    DecompressContext()
    {
        memset(&cinfo, 0, sizeof cinfo);
        memset(&progress, 0, sizeof progress);
        cinfo.err = JpegTrapErrors(err);
        err.armed = false;
    }
    ~DecompressContext() { jpeg_destroy_decompress(&cinfo); }
    DecompressContext(const DecompressContext&) = delete;
    DecompressContext& operator=(const DecompressContext&) = delete;
};

struct CompressContext
{
    jpeg_compress_struct cinfo;
    JpegErrorTrap err;

    CompressContext()
    {
        memset(&cinfo, 0, sizeof cinfo);
        cinfo.err = JpegTrapErrors(err);
        err.armed = false;
    }
    ~CompressContext() { jpeg_destroy_compress(&cinfo); }
    CompressContext(const CompressContext&) = delete;
    CompressContext& operator=(const CompressContext&) = delete;
};

// What the header says.
struct JpegHeader
{
    uint32_t width = 0;
    uint32_t height = 0;
    int components = 0;
    int16_t pixelFormat = 0;
    uint32_t hResolution = 0;
    uint32_t vResolution = 0;
    // Four components: inverted (Adobe) or plain CMYK.
    bool adobe = false;
};

// Creates the decompressor on the source and reads the header up to the first scan.
unsigned char ReadHeaderCore(DecompressContext& c, CxFileJpg& source)
{
    if (setjmp(c.err.jump))
        return LoaderCodecError;
    c.err.armed = true;
    jpeg_create_decompress(&c.cinfo);
    c.cinfo.progress = JpegScanLimit(c.progress);
    source.AttachSource(&c.cinfo);
    jpeg_read_header(&c.cinfo, TRUE);
    return LoaderOk;
}

uint32_t RoundedDpi(unsigned density)
{
    return uint32_t((density * 254u + 50u) / 100u);
}

void DescribeHeader(const jpeg_decompress_struct& cinfo, JpegHeader& h)
{
    h.width = cinfo.image_width;
    h.height = cinfo.image_height;
    h.components = cinfo.num_components;
    h.adobe = cinfo.saw_Adobe_marker != 0;
    switch (cinfo.density_unit)
    {
    case 1:
        h.hResolution = cinfo.X_density;
        h.vResolution = cinfo.Y_density;
        break;
    case 2:
        h.hResolution = RoundedDpi(cinfo.X_density);
        h.vResolution = RoundedDpi(cinfo.Y_density);
        break;
    default:
        h.hResolution = h.vResolution = 0;
        break;
    }
    switch (h.components)
    {
    case 1:
        h.pixelFormat = PixelFormatGrey;
        break;
    case 3:
        h.pixelFormat = PixelFormatRgb;
        break;
    case 4:
        h.pixelFormat = PixelFormatCmyk;
        break;
    default:
        h.pixelFormat = 0;
        break;
    }
}

// Bytes from the stream's position to its end, -1 when the stream cannot tell.
int64_t BytesFrom(GStream& stream, int64_t start)
{
    const int here = stream.Tell();
    if (here < 0 || !stream.Seek(0, GStream::SeekEnd))
        return -1;
    const int end = stream.Tell();
    stream.Seek(here, GStream::SeekStart);
    if (end < 0 || end < start)
        return -1;
    return int64_t(end) - start;
}

// Whether anything of the picture follows the header of the first scan, where the header read
// stops. A file cut short anywhere in its scans is decoded as far as it goes (the library gives
// the rest as blank blocks); one that ends right there, or whose scan holds nothing but the end
// marker, has no picture to show.
bool HasScanData(const jpeg_decompress_struct& cinfo, GStream& stream, int64_t start, int64_t available)
{
    const jpeg_source_mgr& src = *cinfo.src;
    if (src.bytes_in_buffer >= 2)
        return !(src.next_input_byte[0] == 0xFF && src.next_input_byte[1] == JPEG_EOI);
    if (src.bytes_in_buffer == 1 || available < 0)
        return true;
    const int here = stream.Tell();
    return here < 0 || int64_t(here) - start < available;
}

// What the rest of the program and the file must allow before anyone allocates for the picture.
unsigned char CheckHeader(const JpegHeader& h, bool hasScanData)
{
    if (h.components != 1 && h.components != 3 && h.components != 4)
        return LoaderUnsupported;
    if (!IsSanePictureSize(h.width, h.height))
        return LoaderBadHeader;
    if (!hasScanData)
        return LoaderStreamError;
    return LoaderOk;
}

inline unsigned char Div255(unsigned value)
{
    return static_cast<unsigned char>(value / 255);
}

// Four samples to blue, green, red: inverted CMYK (Adobe files) or plain CMYK.
inline void CmykToBgr(const unsigned char* s, unsigned char* out, bool inverted)
{
    if (inverted)
    {
        const unsigned k = s[3];
        out[0] = Div255(s[2] * k);
        out[1] = Div255(s[1] * k);
        out[2] = Div255(s[0] * k);
    }
    else
    {
        const unsigned k = 255u - s[3];
        out[0] = Div255((255u - s[2]) * k);
        out[1] = Div255((255u - s[1]) * k);
        out[2] = Div255((255u - s[0]) * k);
    }
}

// Opaque blue, green, red, alpha rows.
void CmykRowToBgr(const unsigned char* src, unsigned char* dst, uint32_t width, bool inverted)
{
    if (inverted)
        for (uint32_t x = 0; x < width; ++x, src += 4, dst += 4)
        {
            CmykToBgr(src, dst, true);
            dst[3] = 255;
        }
    else
        for (uint32_t x = 0; x < width; ++x, src += 4, dst += 4)
        {
            CmykToBgr(src, dst, false);
            dst[3] = 255;
        }
}

// The strongest reduction 1/1, 1/2, 1/4 or 1/8 that still covers the box.
unsigned PreviewDenominator(uint32_t width, uint32_t height, const GPreviewRequest& request)
{
    if (width <= request.maxWidth && height <= request.maxHeight)
        return 1;
    uint64_t num, denom;
    if (uint64_t(width) * request.maxHeight >= uint64_t(height) * request.maxWidth)
    {
        num = request.maxHeight;
        denom = height;
    }
    else
    {
        num = request.maxWidth;
        denom = width;
    }
    unsigned d = 1;
    while (d < 8 && uint64_t(d) * 2 * num <= denom)
        d *= 2;
    return d;
}

// Renders the preview with the library's fast settings. refuseSmall: an embedded thumbnail is
// only worth using when it is larger than the box.
unsigned char PreviewCore(DecompressContext& c, GPreviewRequest& request, bool refuseSmall, bool inverted)
{
    if (setjmp(c.err.jump))
        return LoaderCodecError;
    c.err.armed = true;
    jpeg_decompress_struct& cinfo = c.cinfo;
    cinfo.dct_method = JDCT_IFAST;
    cinfo.do_fancy_upsampling = FALSE;
    cinfo.do_block_smoothing = FALSE;
    cinfo.scale_num = 1;
    cinfo.scale_denom = PreviewDenominator(cinfo.image_width, cinfo.image_height, request);
    const bool cmyk = cinfo.num_components == 4;
    cinfo.out_color_space = cmyk ? JCS_CMYK : JCS_EXT_BGRX;
    jpeg_start_decompress(&cinfo);
    const uint32_t outWidth = cinfo.output_width, outHeight = cinfo.output_height;
    if (refuseSmall && outWidth <= request.maxWidth && outHeight <= request.maxHeight)
        return LoaderCodecError;
    if (outWidth == 0 || outHeight == 0)
        return LoaderCodecError;

    FitPreviewBox(outWidth, outHeight, request);
    const uint32_t pw = request.width, ph = request.height;
    const uint64_t stepX = (uint64_t(outWidth) << 16) / pw;
    const uint64_t stepY = (uint64_t(outHeight) << 16) / ph;
    if (!cmyk && pw == outWidth && ph == outHeight)
    {
        // At the decoded size every pixel is taken as it is: the rows go straight into the buffer
        // (a whole picture shown at its own size, as the slideshow asks), the pad byte cleared.
        JSAMPROW rows[16];
        while (cinfo.output_scanline < outHeight)
        {
            const JDIMENSION y = cinfo.output_scanline;
            const JDIMENSION want = std::min<JDIMENSION>(outHeight - y, 16);
            for (JDIMENSION i = 0; i < want; ++i)
                rows[i] = request.pixels + uint64_t(y + i) * request.maxWidth * 4;
            const JDIMENSION got = jpeg_read_scanlines(&cinfo, rows, want);
            if (got == 0)
                return LoaderCodecError;
            for (JDIMENSION i = 0; i < got; ++i)
                for (uint32_t x = 0; x < pw; ++x)
                {
                    uint32_t pixel;
                    std::memcpy(&pixel, rows[i] + x * 4, 4);
                    pixel &= 0x00FFFFFFu;
                    std::memcpy(rows[i] + x * 4, &pixel, 4);
                }
        }
        jpeg_finish_decompress(&cinfo);
        return LoaderOk;
    }
    JSAMPARRAY row = (*cinfo.mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(&cinfo), JPOOL_IMAGE,
                                                JDIMENSION(outWidth * 4), 1);
    for (uint32_t y = 0; y < ph; ++y)
    {
        unsigned char* out = request.pixels + uint64_t(y) * request.maxWidth * 4;
        const uint64_t sourceRow = (uint64_t(y) * stepY) >> 16;
        if (sourceRow >= outHeight)
        {
            memset(out, 0, size_t(pw) * 4);
            continue;
        }
        while (cinfo.output_scanline <= sourceRow)
            jpeg_read_scanlines(&cinfo, row, 1);
        const unsigned char* in = row[0];
        for (uint32_t x = 0; x < pw; ++x, out += 4)
        {
            const uint64_t column = (uint64_t(x) * stepX) >> 16;
            if (column >= outWidth)
            {
                out[0] = out[1] = out[2] = 0;
            }
            else if (cmyk)
                CmykToBgr(in + column * 4, out, inverted);
            else
                memcpy(out, in + column * 4, 3);
            out[3] = 0;
        }
    }
    while (cinfo.output_scanline < cinfo.output_height)
        jpeg_read_scanlines(&cinfo, row, 1);
    jpeg_finish_decompress(&cinfo);
    return LoaderOk;
}

// Decodes every row into the 32-bit buffer with the library's accurate settings.
unsigned char DecodeCore(DecompressContext& c, unsigned char* pixels, uint32_t width, uint32_t height,
                         GProgressListener* listener, bool inverted)
{
    if (setjmp(c.err.jump))
        return LoaderCodecError;
    c.err.armed = true;
    jpeg_decompress_struct& cinfo = c.cinfo;
    cinfo.dct_method = JDCT_ISLOW;
    cinfo.do_fancy_upsampling = TRUE;
    cinfo.do_block_smoothing = TRUE;
    const bool cmyk = cinfo.num_components == 4;
    // Grey and colour come out of the library as blue, green, red, pad: straight into the rows, the
    // pad byte 255.
    cinfo.out_color_space = cmyk ? JCS_CMYK : JCS_EXT_BGRX;
    jpeg_start_decompress(&cinfo);
    if (cinfo.output_width != width || cinfo.output_height != height)
        return LoaderBadHeader;
    if (listener)
        listener->progressBegin(int(height));
    const size_t stride = size_t(width) * 4;
    if (cmyk)
    {
        JSAMPARRAY row = (*cinfo.mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(&cinfo), JPOOL_IMAGE,
                                                    JDIMENSION(stride), 1);
        while (cinfo.output_scanline < height)
        {
            const JDIMENSION y = cinfo.output_scanline;
            if (listener)
                listener->progressStep(int(y));
            if (jpeg_read_scanlines(&cinfo, row, 1) != 1)
                return LoaderCodecError;
            CmykRowToBgr(row[0], pixels + y * stride, width, inverted);
        }
    }
    else
    {
        JSAMPROW rows[16];
        while (cinfo.output_scanline < height)
        {
            const JDIMENSION y = cinfo.output_scanline;
            const JDIMENSION want = std::min<JDIMENSION>(height - y, 16);
            for (JDIMENSION i = 0; i < want; ++i)
                rows[i] = pixels + (y + i) * stride;
            const JDIMENSION got = jpeg_read_scanlines(&cinfo, rows, want);
            if (got == 0)
                return LoaderCodecError;
            if (listener)
                for (JDIMENSION i = 0; i < got; ++i)
                    listener->progressStep(int(y + i));
        }
    }
    jpeg_finish_decompress(&cinfo);
    return LoaderOk;
}

// What the encoder is told besides the pixels.
struct EncodeSettings
{
    int quality;
    bool progressive;
    uint32_t hResolution;
    uint32_t vResolution;
    // APP1 data (the raw block after its length field), none without EXIF.
    const unsigned char* exif;
    unsigned exifLength;
};

unsigned char EncodeCore(CompressContext& c, CxFileJpg& destination, const unsigned char* pixels,
                         uint32_t width, uint32_t height, const EncodeSettings& s,
                         GProgressListener* listener)
{
    if (setjmp(c.err.jump))
        return LoaderCodecError;
    c.err.armed = true;
    jpeg_compress_struct& cinfo = c.cinfo;
    jpeg_create_compress(&cinfo);
    destination.AttachDestination(&cinfo);
    cinfo.image_width = width;
    cinfo.image_height = height;
    // The picture's blue, green, red, alpha pixels go in as they are; the library reads the
    // colour bytes and skips the fourth, as it would take red, green, blue rows.
    cinfo.input_components = 4;
    cinfo.in_color_space = JCS_EXT_BGRX;
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, std::clamp(s.quality, 1, 100), TRUE);
    if (s.progressive)
        jpeg_simple_progression(&cinfo);
    cinfo.write_JFIF_header = s.exif ? FALSE : TRUE;
    if (s.hResolution && s.vResolution)
    {
        cinfo.density_unit = 1;
        cinfo.X_density = UINT16(std::min<uint32_t>(s.hResolution, 65535));
        cinfo.Y_density = UINT16(std::min<uint32_t>(s.vResolution, 65535));
    }
    else
    {
        // JFIF allows no zero density: an unknown resolution is written as the square aspect.
        cinfo.density_unit = 0;
        cinfo.X_density = cinfo.Y_density = 1;
    }
    cinfo.dct_method = JDCT_ISLOW;
    for (int i = 0; i < cinfo.num_components; ++i)
    {
        cinfo.comp_info[i].h_samp_factor = 1;
        cinfo.comp_info[i].v_samp_factor = 1;
    }
    jpeg_start_compress(&cinfo, TRUE);
    if (s.exif)
        jpeg_write_marker(&cinfo, JPEG_APP0 + 1, s.exif, s.exifLength);
    if (listener)
        listener->progressBegin(int(height));
    const size_t stride = size_t(width) * 4;
    JSAMPROW rows[16];
    while (cinfo.next_scanline < height)
    {
        const JDIMENSION y = cinfo.next_scanline;
        const JDIMENSION count = std::min<JDIMENSION>(height - y, 16);
        for (JDIMENSION i = 0; i < count; ++i)
        {
            if (listener)
                listener->progressStep(int(y + i));
            rows[i] = const_cast<unsigned char*>(pixels) + (y + i) * stride;
        }
        jpeg_write_scanlines(&cinfo, rows, count);
    }
    jpeg_finish_compress(&cinfo);
    return LoaderOk;
}

// Header and, with a request, preview of the JPEG that starts at the stream's position; the
// EXIF tags (or none) name a thumbnail to try first.
unsigned char ReadHeaderAndPreview(GStream& stream, JpegHeader& h, GPreviewRequest* request,
                                   bool tryThumbnail, const ExifTags* exif, GString& lastError)
{
    const int start = std::max(stream.Tell(), 0);
    const int64_t available = BytesFrom(stream, start);
    CxFileJpg source(stream);
    DecompressContext c;
    unsigned char result = ReadHeaderCore(c, source);
    c.err.armed = false;
    if (result != LoaderOk)
    {
        lastError = c.err.message;
        return result;
    }
    DescribeHeader(c.cinfo, h);
    if ((result = CheckHeader(h, HasScanData(c.cinfo, stream, start, available))) != LoaderOk)
        return result;
    if (!request || !request->pixels || request->maxWidth == 0 || request->maxHeight == 0)
        return LoaderOk;

    if (tryThumbnail && exif)
    {
        const int offset = exif->GetThumbnailOffset();
        if (offset != 0)
        {
            const int resume = stream.Tell();
            if (stream.Seek(offset, GStream::SeekStart))
            {
                JpegHeader thumbnail;
                GString ignored;
                if (ReadHeaderAndPreview(stream, thumbnail, request, false, nullptr, ignored) == LoaderOk)
                    return LoaderOk;
            }
            if (!stream.Seek(resume, GStream::SeekStart))
                return LoaderStreamError;
        }
    }

    result = PreviewCore(c, *request, !tryThumbnail, h.adobe);
    c.err.armed = false;
    if (result == LoaderCodecError)
        lastError = c.err.message;
    return result;
}
} // namespace

JPGLoader::JPGLoader()
{
    m_encodeOptions.SetBool("HoldExif", true);
    m_encodeOptions.SetBool("Progressive", false);
}

unsigned char JPGLoader::ReadJpegHeader(GStream& stream, GImage& image, GPreviewRequest* request,
                                        bool tryThumbnail, ExifTags* tags)
{
    JpegHeader h;
    const unsigned char result = ReadHeaderAndPreview(stream, h, request, tryThumbnail, tags, m_lastError);
    if (result != LoaderOk)
        return result;
    image.SetResolution(h.hResolution, h.vResolution);
    image.SetPixelFormat(h.pixelFormat);
    GLayerDesc desc;
    desc.width = h.width;
    desc.height = h.height;
    image.AddLayerDesc(desc);
    return LoaderOk;
}

unsigned char JPGLoader::DecodeJpeg(GStream& stream, GImage& image)
{
    GLayerDescs& descs = image.GetLayerDescs();
    if (const unsigned char result = CheckSingleLayer(descs); result != LoaderOk)
        return result;
    const GLayerDesc& desc = descs[0];

    const int start = std::max(stream.Tell(), 0);
    const int64_t available = BytesFrom(stream, start);
    CxFileJpg source(stream);
    DecompressContext c;
    unsigned char result = ReadHeaderCore(c, source);
    c.err.armed = false;
    if (result != LoaderOk)
    {
        m_lastError = c.err.message;
        return result;
    }
    JpegHeader h;
    DescribeHeader(c.cinfo, h);
    if ((result = CheckHeader(h, HasScanData(c.cinfo, stream, start, available))) != LoaderOk)
        return result;
    // The buffer was made for the header read before; another size would overrun it.
    if (h.width != desc.width || h.height != desc.height)
        return LoaderBadHeader;
    result = DecodeCore(c, desc.pixels, desc.width, desc.height, image.GetProgressListener(), h.adobe);
    c.err.armed = false;
    // A file cut short gives its rows as far as it goes and the library's blank rows below: the
    // picture is shown as the file holds it.
    if (result == LoaderCodecError)
        m_lastError = c.err.message;
    return result;
}

unsigned char JPGLoader::EncodeJpeg(GStream& stream, GImage& image)
{
    GLayerDescs& descs = image.GetLayerDescs();
    if (const unsigned char result = CheckSingleLayer(descs); result != LoaderOk)
        return result;
    const GLayerDesc& desc = descs[0];

    EncodeSettings s{};
    s.quality = 95;
    m_encodeOptions.GetInt("Quality", s.quality);
    m_encodeOptions.GetBool("Progressive", s.progressive);
    bool holdExif = true;
    m_encodeOptions.GetBool("HoldExif", holdExif);
    s.hResolution = image.GetHorizontalResolution();
    s.vResolution = image.GetVerticalResolution();

    ExifTags* tags = image.GetExifTags();
    if (holdExif && tags && tags->GetRawBlock())
    {
        const int count =
            UpdateExifBlock(tags->RawBlock(), desc.pixels, int(desc.width), int(desc.height), 0, true);
        tags->SetRawBlock(tags->RawBlock());
        GString text;
        text.Format("%d", int(desc.width));
        tags->SetTag(40962, "ExifImageWidth", text);
        text.Format("%d", int(desc.height));
        tags->SetTag(40963, "ExifImageHeight", text);
        if (count != 0)
        {
            text.Format("%d", count);
            tags->SetTag(514, "JpegIFByteCount", text);
        }
        // The block is written from behind its length field; one too short to be EXIF is left out.
        const unsigned char* block = tags->GetRawBlock();
        const uint32_t length = tags->GetRawLength();
        if (block && length >= 8 && memcmp(block + 2, "Exif\0\0", 6) == 0)
        {
            s.exif = block + 2;
            s.exifLength = length - 2;
        }
    }

    CxFileJpg destination(stream);
    CompressContext c;
    const unsigned char result =
        EncodeCore(c, destination, desc.pixels, desc.width, desc.height, s, image.GetProgressListener());
    c.err.armed = false;
    if (result == LoaderCodecError)
        m_lastError = c.err.message;
    return result;
}
