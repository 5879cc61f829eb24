// Device-independent bitmaps: the header records and the pixel formats GDI reads and writes.
// A DIB is a header (BITMAPINFOHEADER, or the older 12-byte BITMAPCOREHEADER), a colour table
// or three colour masks, and rows of pixels, each row padded to a multiple of 4 bytes. A
// positive height stores the bottom row first (bottom-up), a negative one the top row first.
//
// Formats read and written: 1, 4 and 8 bits through a colour table; 16 bits as 5-5-5 (BI_RGB)
// or with any three contiguous colour masks (BI_BITFIELDS, e.g. 5-6-5); 24 bits blue, green,
// red; 32 bits blue, green, red and a fourth byte (BI_RGB), or with masks. Run-length encoded
// and embedded JPEG or PNG data are not taken: no caller hands them to GDI.
#pragma once
#include "wintypes.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>

#define BI_RGB 0
#define BI_RLE8 1
#define BI_RLE4 2
#define BI_BITFIELDS 3
#define BI_JPEG 4
#define BI_PNG 5

// Colour table use: RGBQUAD entries, or 16-bit indices into the DC's logical palette (not taken:
// no palettes are realised, every DC is a true-colour one).
#define DIB_RGB_COLORS 0
#define DIB_PAL_COLORS 1

struct RGBQUAD
{
    BYTE rgbBlue;
    BYTE rgbGreen;
    BYTE rgbRed;
    BYTE rgbReserved;
};

struct RGBTRIPLE
{
    BYTE rgbtBlue;
    BYTE rgbtGreen;
    BYTE rgbtRed;
};

struct BITMAPINFOHEADER
{
    DWORD biSize;
    LONG biWidth;
    LONG biHeight;
    WORD biPlanes;
    WORD biBitCount;
    DWORD biCompression;
    DWORD biSizeImage;
    LONG biXPelsPerMeter;
    LONG biYPelsPerMeter;
    DWORD biClrUsed;
    DWORD biClrImportant;
};
typedef BITMAPINFOHEADER* LPBITMAPINFOHEADER;
typedef BITMAPINFOHEADER* PBITMAPINFOHEADER;

struct BITMAPINFO
{
    BITMAPINFOHEADER bmiHeader;
    RGBQUAD bmiColors[1];
};
typedef BITMAPINFO* LPBITMAPINFO;
typedef BITMAPINFO* PBITMAPINFO;

struct BITMAPCOREHEADER
{
    DWORD bcSize;
    WORD bcWidth;
    WORD bcHeight;
    WORD bcPlanes;
    WORD bcBitCount;
};

// The header of a .bmp file, 14 bytes without padding; bfType is "BM" (0x4D42).
#pragma pack(push, 2)
struct BITMAPFILEHEADER
{
    WORD bfType;
    DWORD bfSize;
    WORD bfReserved1;
    WORD bfReserved2;
    DWORD bfOffBits;
};
#pragma pack(pop)
typedef BITMAPFILEHEADER* LPBITMAPFILEHEADER;

static_assert(sizeof(BITMAPINFOHEADER) == 40);
static_assert(sizeof(BITMAPCOREHEADER) == 12);
static_assert(sizeof(BITMAPFILEHEADER) == 14);
static_assert(sizeof(RGBQUAD) == 4);

namespace win32
{

// The largest DIB width and height GDI takes (the raster core's coordinate range).
constexpr LONG kMaxDibDimension = 1 << 27;

// The layout and colours of a DIB, checked, with its rows converted to and from 32-bit surface
// pixels (0xAARRGGBB). Conversions of palette and 16-bit formats follow the common readers of
// .bmp files: channels of fewer than 8 bits widen by repeating their bits (5-bit 31 gives 255),
// so drawing a DIB gives the pixels an image viewer shows for the same data saved as a file.
// Writing narrows by keeping the high bits; table formats take the nearest table colour.
class DibFormat
{
  public:
    // The format a header describes, or nothing (ERROR_INVALID_PARAMETER) for a header GDI does
    // not take: unknown size or bit count, width below 1, height 0 or sizes beyond
    // kMaxDibDimension, compression other than BI_RGB (and BI_BITFIELDS for 16 and 32 bits),
    // masks that are not contiguous or overlap, or DIB_PAL_COLORS. The colour table is read
    // from behind the header (and its masks): biClrUsed entries, or 2^bits when that is 0 (at
    // most 2^bits are kept).
    static std::optional<DibFormat> FromInfo(const BITMAPINFO* info, UINT usage);
    // The same without reading a colour table: for headers that describe a format to be written
    // (GetDIBits), whose table is output. 1-, 4- and 8-bit formats get no palette.
    static std::optional<DibFormat> FromHeader(const BITMAPINFO* info);
    // A format made from parts, rows padded to 4 bytes. Palette entries are pixels (0x00RRGGBB);
    // masks are used for 16 and 32 bits when given (BI_BITFIELDS), else the BI_RGB ones.
    static std::optional<DibFormat> Make(int width, int height, bool topDown, int bitCount,
                                         const uint32_t* palette = nullptr, int paletteSize = 0,
                                         const uint32_t* masks = nullptr);

    int Width() const { return m_width; }
    int Height() const { return m_height; } // rows, always positive
    bool TopDown() const { return m_topDown; }
    int BitCount() const { return m_bitCount; }
    DWORD Compression() const { return m_bitfields ? BI_BITFIELDS : BI_RGB; }
    size_t Stride() const { return m_stride; }
    size_t ImageSize() const { return m_stride * size_t(m_height); }
    int PaletteSize() const { return m_paletteSize; }
    uint32_t PaletteEntry(int i) const { return m_palette[size_t(i)]; }
    // Red, green and blue masks of 16- and 32-bit formats (BI_RGB ones when not given).
    uint32_t Mask(int channel) const { return m_channels[size_t(channel)].mask; }
    // 32 bits laid out as surface pixels (blue, green, red, fourth byte): rows convert by copy.
    bool IsSurfaceLayout() const { return m_bitCount == 32 && m_standardMasks; }

    // The stored row (0 = first in memory) of image row y (0 = top).
    int StoredRow(int y) const { return m_topDown ? y : m_height - 1 - y; }

    // Pixels x0 .. x1 - 1 of a stored row to out[0 .. x1 - x0 - 1]. Colour table formats give
    // black for indices beyond the table. The fourth byte of 32-bit BI_RGB pixels is kept; every
    // other format gives alpha 0, as GDI writes colours.
    void DecodeRow(const uint8_t* row, int x0, int x1, uint32_t* out) const;
    // The reverse: in[0 .. x1 - x0 - 1] written as pixels x0 .. x1 - 1 of a stored row; bits of
    // neighbouring pixels sharing a byte are kept.
    void EncodeRow(const uint32_t* in, int x0, int x1, uint8_t* row) const;

    // A BITMAPINFOHEADER describing this format, the height positive (bottom-up) as GDI reports
    // bitmaps, biSizeImage filled.
    BITMAPINFOHEADER Header() const;
    // Writes what follows a 40-byte header: the three masks of BI_BITFIELDS formats, or the
    // colour table of 1-, 4- and 8-bit formats (2^bits entries, unused ones black). The caller
    // provides the room (12 bytes, or 4 bytes an entry).
    void WriteColours(BITMAPINFO* info) const;
    // The same format with another palette (1-, 4- and 8-bit formats) or other rows.
    DibFormat WithPalette(const uint32_t* palette, int paletteSize) const;
    DibFormat WithOrientation(bool topDown) const;
    // Same bits per pixel, masks and colours: rows of one convert to the other by copying.
    bool SamePixels(const DibFormat& other) const;

  private:
    struct Channel
    {
        uint32_t mask = 0;
        int shift = 0; // position of the lowest bit
        int bits = 0;  // width of the mask
    };
    bool SetMasks(const uint32_t masks[3]);
    uint8_t Nearest(uint32_t pixel) const;

    int m_width = 0;
    int m_height = 0;
    bool m_topDown = false;
    int m_bitCount = 0;
    bool m_bitfields = false;
    bool m_standardMasks = false;
    size_t m_stride = 0;
    int m_paletteSize = 0;
    std::array<uint32_t, 256> m_palette{};
    std::array<Channel, 3> m_channels{};
    // Channels narrower than 8 bits widen through these tables (bits repeated).
    std::array<std::array<uint8_t, 256>, 3> m_widen{};
};

// The DIB rule: bytes per row of `width` pixels of `bitCount` bits, padded to 4 bytes.
inline size_t DibStride(int width, int bitCount)
{
    return ((size_t(width) * size_t(bitCount) + 31) / 32) * 4;
}

// The number of colour table entries a header carries: biClrUsed, or 2^bits for 1, 4 and 8 bits
// when that is 0; none for deeper formats unless biClrUsed says so.
size_t DibColourCount(const BITMAPINFOHEADER& h);
// Where the pixels of a packed DIB (header, masks, colour table, pixels in one block) begin.
size_t DibBitsOffset(const BITMAPINFOHEADER& h);

} // namespace win32
