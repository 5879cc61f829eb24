// The imaging kit: one picture held as a device-independent bitmap (a 40-byte information
// header, the colour table of 1-, 4- and 8-bit pictures and the rows, bottom row first, each
// padded to 4 bytes), with an optional alpha plane and an optional transparent palette index.
// It reads GIF (first frame), Windows icons and metafiles (WMF and EMF, played through GDI),
// writes GIF and icons, reduces pictures to a given palette and draws them into a DC. A GIF file
// is read as far as its picture's header and kept open; its pixels are decoded when something
// first needs the bitmap, or straight into 32-bit rows by CopyIndexedRows without one.
#pragma once
#include "CxImageCodecs.h"
#include "dib.h"
#include "wintypes.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// The kit's file type codes.
#define CXIMAGE_FORMAT_UNKNOWN 0
#define CXIMAGE_FORMAT_GIF 1
#define CXIMAGE_FORMAT_ICO 2
#define CXIMAGE_FORMAT_WMF 3 // Windows and enhanced metafiles alike

// GIF writer options (SetCodecOption with CXIMAGE_FORMAT_GIF).
#define CXIMAGE_GIF_UNCOMPRESSED 0 // every pixel its own code
#define CXIMAGE_GIF_LZW 1
#define CXIMAGE_GIF_RLE 2 // codes only for runs of one colour

class CxImage
{
  public:
    // The largest picture the kit makes: sides below 2^17, at most 2^28 pixels.
    static constexpr uint32_t kMaxSide = (1u << 17) - 1;
    static constexpr uint64_t kMaxPixels = uint64_t(1) << 28;
    // The resolution of pictures whose file tells none.
    static constexpr long kDefaultDpi = 96;

    explicit CxImage(uint32_t imageType = CXIMAGE_FORMAT_UNKNOWN);
    // Reads the file; IsValid tells whether it worked, GetLastError why not.
    CxImage(const char* fileName, uint32_t imageType);
    CxImage(const CxImage&) = delete;
    CxImage& operator=(const CxImage&) = delete;

    bool Load(const char* fileName, uint32_t imageType);
    // From bytes already in memory (what Load reads the file into).
    bool Decode(const uint8_t* data, size_t size, uint32_t imageType);
    // False with the reason in GetLastError when the file cannot be written.
    bool Save(const char* fileName, uint32_t imageType);

    // An empty picture of the size and depth (1, 4, 8 or 24 bits); palettes start grey.
    bool Create(uint32_t width, uint32_t height, uint32_t bpp, uint32_t imageType = CXIMAGE_FORMAT_UNKNOWN);
    // A picture from rows of 1, 4, 8, 24 or 32 bits (32: blue, green, red, alpha; kept as 24 bits
    // with an alpha plane when any alpha is below 255). flip: the array holds the top row first.
    bool CreateFromArray(const uint8_t* array, uint32_t width, uint32_t height, uint32_t bpp,
                         uint32_t bytesPerLine, bool flip);
    void Destroy();

    bool IsValid() const { return !m_dib.empty() || m_gif != nullptr; }
    uint32_t GetWidth() const { return m_width; }
    uint32_t GetHeight() const { return m_height; }
    uint16_t GetBpp() const { return m_bpp; }
    long GetXDPI() const { return m_xDpi; }
    long GetYDPI() const { return m_yDpi; }
    void SetXDPI(long dpi);
    void SetYDPI(long dpi);
    const char* GetLastError() const { return m_lastError.c_str(); }
    uint32_t GetType() const { return m_type; }

    // The packed bitmap: header, colour table, rows. Null when the picture is not valid.
    const BITMAPINFOHEADER* GetDIB() const;
    // Bytes per stored row.
    uint32_t GetEffWidth() const { return m_stride; }
    // Stored row `row` (0 = the bottom row of the picture).
    uint8_t* GetBits(uint32_t row = 0);
    const uint8_t* GetBits(uint32_t row = 0) const;
    uint32_t GetNumColors() const { return m_bpp <= 8 ? 1u << m_bpp : 0; }
    RGBQUAD* GetPalette();
    // Read without decoding the pixels of a GIF picture still in its file.
    const RGBQUAD* GetPalette() const;
    void SetPalette(const RGBQUAD* colours, uint32_t count);
    // The palette index of a pixel (x from the left, y from the bottom), 0 for deeper pictures.
    uint8_t GetPixelIndex(uint32_t x, uint32_t y) const;
    void SetPixelIndex(uint32_t x, uint32_t y, uint8_t index);
    // The colour of a pixel (x from the left, y from the bottom) with its alpha.
    RGBQUAD GetPixelColor(uint32_t x, uint32_t y) const;

    // The alpha plane: one byte per pixel, rows stored like the bitmap's (bottom first).
    bool AlphaIsValid() const { return !m_alpha.empty(); }
    bool AlphaCreate(); // fully opaque
    void AlphaDelete() { m_alpha.clear(); }
    uint8_t* AlphaGetPointer(uint32_t x = 0, uint32_t y = 0);
    const uint8_t* AlphaGetPointer(uint32_t x = 0, uint32_t y = 0) const;
    // The palette index drawn as transparent, -1 for none.
    long GetTransIndex() const { return m_transIndex; }
    void SetTransIndex(long index) { m_transIndex = index; }

    // Writes the palette index of every pixel through the table into 32-bit rows of `stride`
    // pixels, the top row first, telling rowDone(n) after the n-th row (n from 0). A GIF picture
    // still in its file is decoded straight into the rows, its bitmap never made. Pictures of 1,
    // 4 or 8 bits only; false with the reason in GetLastError.
    bool CopyIndexedRows(uint32_t* rows, size_t stride, const uint32_t (&table)[256],
                         const std::function<void(uint32_t)>& rowDone) const;

    // Draws the picture with its top left at (x, y), at its own size unless cx and cy are given.
    // Transparent pixels leave the DC's pixels; alpha blends over them. Non-zero on success.
    long Draw(HDC hdc, long x = 0, long y = 0, long cx = -1, long cy = -1) const;

    // Reduces the picture to nbit bits per pixel (1, 4 or 8) against the palette: each pixel
    // takes the nearest of the first clrImportant entries (all 2^nbit when 0), with
    // Floyd-Steinberg error diffusion when errorDiffusion is set. The alpha plane is kept.
    bool DecreaseBpp(uint32_t nbit, bool errorDiffusion, const RGBQUAD* palette, uint32_t clrImportant = 0);

    // Writer options per type: for GIF one of CXIMAGE_GIF_…
    void SetCodecOption(uint32_t option, uint32_t imageType);
    uint32_t GetCodecOption(uint32_t imageType) const;

    void SetLastError(const std::string& text) { m_lastError = text; }

  private:
    void SetHeaderFields();
    // Decodes a GIF picture still in its file into the bitmap; false (the image no longer valid,
    // the reason in GetLastError) when its data is damaged.
    bool MakeBitmap();
    // Load of a GIF file: its picture's header now, the pixels later.
    bool OpenGifFile(const char* fileName);

    std::vector<uint8_t> m_dib; // header, colour table, rows
    std::vector<uint8_t> m_alpha;
    uint32_t m_width = 0;
    uint32_t m_height = 0;
    uint16_t m_bpp = 0;
    uint32_t m_stride = 0;
    long m_xDpi = kDefaultDpi;
    long m_yDpi = kDefaultDpi;
    long m_transIndex = -1;
    uint32_t m_type = CXIMAGE_FORMAT_UNKNOWN;
    uint32_t m_gifOption = CXIMAGE_GIF_LZW;
    std::string m_lastError;
    // The GIF file whose picture is not decoded yet.
    cximage::GifFilePtr m_gif;
};
