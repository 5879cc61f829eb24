// The 32-bit pixel map of layers, objects, clipboard blocks, effect sources and destinations and
// loaded pictures. A pixel is 4 bytes blue, green, red, alpha: read as a little-endian word it is
// 0xAARRGGBB, the packed form of GColor::GetARGB. Alpha 255 is opaque.
#pragma once
#include "GColor.h"
#include "GRect.h"
#include "PixMap.h"

#include <cstdint>
#include <memory>

class GStream;
class MemSrv;
class PixChannel;
class PixMapARGB32SubPixChannel;

class PixMapARGB32 : public PixMap
{
  public:
    // Mix operations of layers and effects (a signed byte); any other value acts as MixNormal.
    enum : signed char
    {
        MixNormal = 0,
        MixAddition = 1,
        MixSubtraction = 2,
        MixMultiplication = 3,
        MixDivision = 4,
        MixDifference = 5,
        MixIfBrighter = 6,
        MixIfDarker = 7,
        MixColor = 8,
        MixHue = 9,
        MixSaturation = 10,
        MixBrightness = 11,
        MixInvert = 12,
        MixAnd = 13,
        MixOr = 14,
        MixXor = 15,
        MixRed = 16,
        MixGreen = 17,
        MixBlue = 18
    };

    // Storage of GetByteSize() bytes from the class-wide service, contents undefined. Throws
    // GExNoMemory when the service is not set, the size cannot be held or memory is exhausted.
    explicit PixMapARGB32(const GPoint& size);
    // The same, then a copy of width * height * 4 bytes from pixels.
    PixMapARGB32(const void* pixels, int width, int height);
    // Size and a copy of the storage from the service that owns the source's storage; throws
    // GExNoMemory when the copy fails.
    PixMapARGB32(const PixMapARGB32& other);
    PixMapARGB32& operator=(const PixMapARGB32&) = delete;
    ~PixMapARGB32() override;

    // A new copy owned by the caller; throws GExNoMemory as the copy constructor does.
    static PixMapARGB32* Clone(const PixMapARGB32& source);

    // The class-wide memory service; set by the Core before any map is made.
    static void SetMemSrv(MemSrv* srv);
    static MemSrv* GetMemSrv();

    unsigned char* GetBits() const { return GetData(); }
    // Pixel (x, y) as a packed word; the point must lie inside the map.
    uint32_t* GetPixelPtr(int x, int y) const;

    // False for a null source or when the size cannot be taken; else the source's size and pixels.
    bool Assign(const PixMapARGB32* source);
    // CopyRect of the whole source to (0, 0).
    void Copy(const PixMapARGB32& source);
    // The source rectangle clipped to the source, placed at the destination and clipped to this
    // map; the source may be this map (overlapping rows are moved safely).
    void CopyRect(const PixMapARGB32& source, const GRect& sourceRect, const GPoint& destination);
    // Each source pixel whose place (position + its coordinates) lies inside this map replaces the
    // pixel there by BlendPixelARGB(pixel there, source pixel, mixOp, transparency).
    void BlendFrom(const PixMapARGB32& source, const GPoint& position, int transparency, signed char mixOp);

    // A quarter turn anticlockwise: new row 0 is the old last column, top to bottom. False when
    // no storage is had.
    bool Rotate90() override;
    // In place; true.
    bool FlipHorizontal() override;
    bool FlipVertical() override;
    // Turns by an angle in radians (positive turns clockwise on the screen) with bilinear
    // sampling; without cropToFit the output covers the whole turned map, with it the largest
    // centred rectangle of the map's aspect ratio inside. Uncovered pixels take the background;
    // a given mask turns along (outside it reads 0); maskIsZero tells that it holds only zeros,
    // which turn into zeros: the turned mask is then made without reading or writing a byte.
    // Progress runs from progressFrom to progressTo. False, map and mask unchanged, when no
    // storage is had.
    bool Rotate(bool cropToFit, double angle, int progressFrom, int progressTo, const GColor& background,
                PixChannel* mask, bool maskIsZero = false);
    // Keeps the pixels inside the rectangle (clipped to the map).
    bool Crop(const GRect& rect);
    // New size with the old pixels placed by the anchor (0 to 8: horizontal part anchor / 3, 0 left
    // to 2 right; vertical part anchor % 3, 0 top to 2 bottom) and the rest filled.
    bool ResizeCanvas(const GPoint& newSize, int anchor, const GColor& fill);

    // The whole map with the colour's red and blue exchanged (callers build colours packed
    // 0x00RRGGBB through the GColor constructor that takes red in the low byte).
    void Fill(const GColor& color);
    // The normalised rectangle clipped to the map, set to the colour's packed form.
    void FillRect(const GRect& rect, const GColor& color);

    // Alpha byte of a pixel; 0 outside the map.
    int GetAlphaAt(const GPoint& p) const;
    // The pixel's colour; opaque black outside the map.
    GColor GetColorAt(const GPoint& p) const;
    // Integer mean of red, green and blue over the rectangle's pixels inside the map, alpha 255;
    // opaque black when none lies inside.
    GColor GetAverageColor(const GRect& rect) const;
    // counts[0..255] red, [256..511] green, [512..767] blue, over all pixels.
    void GetHistogram(int counts[768]) const;
    // The alpha view for channel 3 (made once and owned by the map); null for any other channel.
    PixMapARGB32SubPixChannel* GetSubChannel(int channel);

    // The rectangle's rows, top to bottom, (right - left) * 4 bytes each, without header. False,
    // nothing transferred, when the rectangle is not wholly inside the map; false at the first
    // short row or stream error (rows already transferred stay).
    bool WriteRect(GStream& stream, const GRect& rect) const;
    bool ReadRect(GStream& stream, const GRect& rect);

    // Stretch of the colour channels from their common 2% points; true.
    bool AutoContrast();
    // Stretch of each colour channel from its own 2% points; true.
    bool AutoLevels();

    // Writes into this map, inside the rectangle, the effect pixels mixed over the base pixels
    // by the mix operation, weighted by the mask (null: fully) and the transparency (percent,
    // 0 the mix, 100 the base). The rectangle is clipped to all three maps (and rows of a smaller
    // mask read as 0). Any of the maps may be this one.
    void Compose(const PixMapARGB32& base, const PixMapARGB32& effect, const PixChannel* mask,
                 int transparency, signed char mixOp, int left, int top, int right, int bottom);

    // Rubber bands: every pixel touched has all its 32 bits inverted, so drawing twice restores.
    void InvertPixel(int x, int y);
    // From the first point to the second, the end point excluded.
    void DrawLine(int x0, int y0, int x1, int y1);
    void DrawLine(const GRect& rect);
    void DrawLine(const GPoint& from, const GPoint& to);
    void DrawRect(const GRect& rect);
    void DrawEllipse(const GRect& rect);

  protected:
    MemSrv* GetStorageSrv() const override;
    void SizeChanged() override;

  private:
    std::unique_ptr<PixMapARGB32SubPixChannel> m_alphaView;
};

// Half size (halfWidth, halfHeight) of the output of PixMapARGB32::Rotate with cropToFit.
void GetRotationCropSize(int width, int height, double angle, double* halfWidth, double* halfHeight);
