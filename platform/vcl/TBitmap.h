// The class library's bitmap: a top-down DIB section of the pixel format asked for, with rows the
// program reaches through ScanLine and a canvas (a memory DC with the bitmap selected) that draws
// on the same pixels. Reads and writes BMP files and BITMAP resources.
#pragma once
#include "EInvalidGraphic.h"
#include "TCanvas.h"
#include "TGraphic.h"
#include "TStream.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

// pfDevice makes a 32-bit bitmap (the screen's depth); pfCustom is what a loaded format that is
// none of the others reports (16- or 32-bit with other colour masks).
enum TPixelFormat
{
    pfDevice,
    pf1bit,
    pf4bit,
    pf8bit,
    pf15bit,
    pf16bit,
    pf24bit,
    pf32bit,
    pfCustom,
};

// tmAuto: the bottom-left pixel is the transparent colour; tmFixed: TransparentColor as set.
enum TTransparentMode
{
    tmAuto,
    tmFixed,
};

class TBitmap : public TGraphic
{
  public:
    TBitmap();
    ~TBitmap() override;

    int GetWidth() const override { return m_width; }
    int GetHeight() const override { return m_height; }
    // Resizing keeps the pixels that still fit; new pixels take the canvas's brush colour.
    void SetWidth(int width) override { SetSize(width, m_height); }
    void SetHeight(int height) override { SetSize(m_width, height); }
    void SetSize(int width, int height);
    bool GetEmpty() const override { return m_width == 0 || m_height == 0; }

    TPixelFormat GetPixelFormat() const { return m_pixelFormat; }
    // Converts the pixels to the format (pfCustom: no change).
    void SetPixelFormat(TPixelFormat format);

    // Row y (0 = top) of the pixels, as the pixel format lays them out, after what the canvas drew.
    // EInvalidGraphic for a row outside the bitmap.
    void* GetScanLine(int row);

    TCanvas* GetCanvas();
    // The DIB section; null while the bitmap is empty.
    HBITMAP GetHandle() const { return m_handle; }
    // Takes over a bitmap (and frees it): its pixels are copied into a section of its depth
    // (1 and 24 bits kept, others as 32 bits). Null empties the bitmap.
    void SetHandle(HBITMAP bitmap);
    bool HandleAllocated() const { return m_handle != nullptr; }

    // BMP files: a BITMAPFILEHEADER and a DIB of 1, 4, 8, 16, 24 or 32 bits (not compressed, or
    // colour masks for 16 and 32 bits), bottom-up or top-down. Raise EInvalidGraphic for a file
    // that cannot be read or is not such a BMP; the bitmap then stays as it was.
    void LoadFromFile(const AnsiString& fileName) override;
    void SaveToFile(const AnsiString& fileName) override;
    // The same DIB from memory: a whole file, or a packed DIB without file header.
    void LoadFromFileData(std::span<const uint8_t> file);
    void LoadFromDib(std::span<const uint8_t> dib);
    // The module's BITMAP resource (a packed DIB). EInvalidGraphic when missing or damaged.
    void LoadFromResourceName(HINSTANCE instance, const AnsiString& name);
    void LoadFromResourceID(HINSTANCE instance, int id);
    // The file's bytes, as SaveToFile writes them.
    std::vector<uint8_t> SaveToFileData();
    // A BMP file at the stream's position; the position ends behind it (its header's size, or the
    // stream's end when that size is missing or too large). Raises as LoadFromFile does.
    void LoadFromStream(TStream* stream);
    // Writes the file's bytes at the stream's position; EWriteError when the stream runs short.
    void SaveToStream(TStream* stream);

    TColor GetTransparentColor();
    // Sets the colour and makes the mode tmFixed.
    void SetTransparentColor(TColor color);
    TTransparentMode GetTransparentMode() const { return m_transparentMode; }
    void SetTransparentMode(TTransparentMode mode) { m_transparentMode = mode; }

    // A copy of the other bitmap's pixels, format and transparency; null empties this one.
    void Assign(const TBitmap* source);
    // The section is the only image: nothing separate to free.
    void FreeImage() {}
    // Lets go of the canvas's DC; the canvas makes a new one when next drawn on.
    void Dormant();

  protected:
    void Draw(TCanvas* canvas, const TRect& rect) override;

  private:
    class BitmapCanvas;
    friend class BitmapCanvas;

    // Makes the section of the format; throws EInvalidGraphic when it cannot.
    struct Image
    {
        HBITMAP handle = nullptr;
        uint8_t* bits = nullptr;
    };
    static Image MakeImage(const win32::DibFormat& format);
    // The format of a new bitmap of the pixel format.
    static std::optional<win32::DibFormat> FormatFor(TPixelFormat pf, int width, int height);
    static TPixelFormat PixelFormatOf(const win32::DibFormat& format);
    // Puts the image in place of the current one (freeing that), the DC following.
    void Replace(Image image, const std::optional<win32::DibFormat>& format, TPixelFormat pf);
    // A new image of the format with the current pixels drawn at (0, 0) over the brush colour.
    Image Converted(const win32::DibFormat& format);
    HDC CanvasDC();
    // A packed DIB; its pixels at bitsOffset, or right behind its colours.
    void LoadDib(std::span<const uint8_t> dib, std::optional<size_t> bitsOffset);

    int m_width = 0;
    int m_height = 0;
    TPixelFormat m_pixelFormat = pfDevice;
    std::optional<win32::DibFormat> m_format;
    HBITMAP m_handle = nullptr;
    uint8_t* m_bits = nullptr;
    HDC m_dc = nullptr;
    std::unique_ptr<TCanvas> m_canvas;
    TColor m_transparentColor = clDefault;
    TTransparentMode m_transparentMode = tmAuto;
};
