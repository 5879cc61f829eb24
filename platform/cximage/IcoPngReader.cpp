/*
 * Decodes a PNG held in memory in two calls: ReadInfo checks the header, sets up the conversion to
 * four bytes per pixel and reports the size, and ReadPixels then fills a buffer the caller sized
 * from it. Both share the libpng handles and m_source, which carries the read position and the
 * last error text. The input bytes are pointed to, not copied, so they must outlive ReadPixels.
 */
#include "IcoPngReader.h"

#include <png.h>

#include <csetjmp>
#include <cstring>
#include <memory>
#include <new>

namespace
{
// Hands libpng the next bytes. pos never passes size, so the subtraction can't wrap: with size 100
// and pos 96 a request for 8 is refused, as 4 remain. png_error doesn't return.
void ReadData(png_structp png, png_bytep out, png_size_t length)
{
    auto* src = static_cast<IcoPngReader::Source*>(png_get_io_ptr(png));
    if (length > src->size - src->pos)
        png_error(png, "the PNG data is cut short");
    memcpy(out, src->data + src->pos, length);
    src->pos += length;
}

// libpng requires that an error handler doesn't return; the jump lands in the setjmp of the
// running step, which then returns false. The text is cut to 127 characters and a final zero.
void OnError(png_structp png, png_const_charp message)
{
    auto* src = static_cast<IcoPngReader::Source*>(png_get_error_ptr(png));
    if (src && message)
    {
        strncpy(src->message, message, sizeof src->message - 1);
        src->message[sizeof src->message - 1] = 0;
    }
    png_longjmp(png, 1);
}

void OnWarning(png_structp, png_const_charp) {}

// The two steps below hold no C++ objects, so libpng's long jump out of them is harmless.
bool InfoStep(png_structp png, png_infop info, uint32_t* width, uint32_t* height)
{
    if (setjmp(png_jmpbuf(png)))
        return false;
    png_set_read_fn(png, png_get_error_ptr(png), ReadData);
    png_read_info(png, info);
    png_uint_32 w = 0, h = 0;
    int depth = 0, colour = 0;
    png_get_IHDR(png, info, &w, &h, &depth, &colour, nullptr, nullptr, nullptr);
    // Everything becomes 8-bit blue, green, red, alpha.
    if (colour == PNG_COLOR_TYPE_PALETTE)
        png_set_palette_to_rgb(png);
    if (colour == PNG_COLOR_TYPE_GRAY && depth < 8)
        png_set_expand_gray_1_2_4_to_8(png);
    // Transparency turns into a real alpha channel here; the filler set below adds 255 just to
    // pictures that have none.
    if (png_get_valid(png, info, PNG_INFO_tRNS))
        png_set_tRNS_to_alpha(png);
    if (depth == 16)
        png_set_scale_16(png); // rounded, as 16-bit values are meant
    if (colour == PNG_COLOR_TYPE_GRAY || colour == PNG_COLOR_TYPE_GRAY_ALPHA)
        png_set_gray_to_rgb(png);
    png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
    png_set_bgr(png);
    png_set_interlace_handling(png);
    png_read_update_info(png, info);
    *width = w;
    *height = h;
    // ReadPixels places rows width * 4 bytes apart, so a picture with another row size is refused.
    return png_get_rowbytes(png, info) == png_size_t(w) * 4;
}

bool PixelStep(png_structp png, png_bytepp rows)
{
    if (setjmp(png_jmpbuf(png)))
        return false;
    png_read_image(png, rows);
    return true;
}
} // namespace

IcoPngReader::IcoPngReader() = default;

IcoPngReader::~IcoPngReader()
{
    if (m_png)
    {
        png_structp png = static_cast<png_structp>(m_png);
        png_infop info = static_cast<png_infop>(m_info);
        png_destroy_read_struct(&png, info ? &info : nullptr, nullptr);
    }
}

bool IcoPngReader::ReadInfo(const uint8_t* data, size_t size, IcoPngInfo& out)
{
    m_source.data = data;
    m_source.size = size;
    m_source.pos = 0;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &m_source, OnError, OnWarning);
    if (!png)
    {
        out.error = "out of memory";
        return false;
    }
    m_png = png;
    png_infop info = png_create_info_struct(png);
    if (!info)
    {
        out.error = "out of memory";
        return false;
    }
    m_info = info;
    // Icons are small; this also keeps damaged headers from asking for much.
    png_set_user_limits(png, 4096, 4096);
    if (!InfoStep(png, info, &out.width, &out.height))
    {
        out.error = m_source.message[0] ? m_source.message : "damaged PNG icon picture";
        return false;
    }
    return true;
}

bool IcoPngReader::ReadPixels(uint8_t* bgra, IcoPngInfo& out)
{
    if (!m_png || !m_info || out.height == 0)
        return false;
    std::unique_ptr<png_bytep[]> rows(new (std::nothrow) png_bytep[out.height]);
    if (!rows)
    {
        out.error = "out of memory";
        return false;
    }
    // Row y starts at y * width * 4, so for width 16 row 2 starts at byte 128.
    for (uint32_t y = 0; y < out.height; ++y)
        rows[y] = bgra + size_t(y) * out.width * 4;
    if (!PixelStep(static_cast<png_structp>(m_png), rows.get()))
    {
        out.error = m_source.message[0] ? m_source.message : "damaged PNG icon picture";
        return false;
    }
    return true;
}
