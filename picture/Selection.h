// A selection: an 8-bit channel (255 selected, 0 not) with the bounding rectangle of its non-zero
// bytes, and the shape operations of the selection tools and menu commands. Every operation ends
// by recomputing the bounds; code that writes the bytes directly calls UpdateBounds afterwards.
#pragma once
#include "GColor.h"
#include "GPolygon.h"
#include "MagicWandParams.h"
#include "PixChannel.h"

class PixMapARGB32;
namespace BV
{
class Layer;
}

class Selection : public PixChannel
{
  public:
    // How a shape combines with the selection ("New", "Add", "Subtract").
    enum : int
    {
        ModeNew = 0,
        ModeAdd = 1,
        ModeSubtract = 2
    };

    // All bytes 0, bounds empty, seed colour black with alpha 0. Throws GExNoMemory.
    explicit Selection(const GPoint& size);
    // Size, bytes and bounds; the copy of an empty selection writes no byte.
    Selection(const Selection& other);
    // A 1 x 1 selection that then reads itself; *ok (when given) tells whether the read worked.
    Selection(GStream& stream, bool* ok);
    ~Selection() override;

    // A copy owned by the caller (size, bytes and bounds). Throws GExNoMemory.
    Selection* Clone() const;

    // The bounds (16 bytes: left, top, right, bottom big-endian), then the channel's map form.
    bool Write(GStream& stream) const override;
    // Reads the form of Write. On failure the bounds are recomputed from whatever bytes the
    // channel holds, so they always describe them.
    bool Read(GStream& stream) override;

    // The bounding rectangle of the non-zero bytes, as last computed; empty when none.
    const GRect& GetBoundingRect() const { return m_bounds; }
    // For code that changed a known area of the bytes directly and widens the bounds itself.
    void SetBoundingRect(const GRect& bounds) { m_bounds = bounds; }
    void UpdateBounds();
    bool IsEmpty() const { return m_bounds.right <= m_bounds.left || m_bounds.bottom <= m_bounds.top; }

    // Every byte 0, 255, or 255 - v; true.
    bool Clear();
    // Every byte 0 at a new size, bounds empty: the storage is new and not written. False,
    // selection unchanged, without memory.
    bool ClearToSize(const GPoint& size);
    bool SelectAll();
    bool Invert();

    // The channel operations, then UpdateBounds (false, bounds untouched, when they fail).
    bool Blur(int radius, bool showProgress) override;
    bool Grow(int n) override;

    // Columns left .. right - 1 and rows top .. bottom - 1 (feather 0), or a soft-edged rectangle
    // whose ideal shape includes the right column and bottom row (feather > 0). Any feather
    // works. False only when a soft edge finds no scratch memory.
    bool SelectRect(int mode, const GRect& rect, int feather);
    // The ellipse inscribed in the normalised rectangle, hard or soft-edged as SelectRect.
    bool SelectEllipse(int mode, const GRect& rect, int feather);
    // Closes the polygon in place (appends its first point) and fills it: a span runs from the
    // column of its left crossing up to the column before its right crossing. Any int
    // coordinates work. False when the edge tables find no memory.
    bool SelectPolygon(int mode, GPolygon& points);
    // Selects (with 255) the 4-connected area around the seed whose colours lie within the
    // tolerances of the seed's colour; the selection is cleared first unless add is set. Set
    // bytes stop the fill. Pixels are the layer's current pixels; the selection should have
    // their size (the fill stays inside both). A seed outside selects nothing. False when the
    // fill's queue finds no memory.
    bool SelectByColor(const PixMapARGB32& pixels, bool add, const GPoint& seed,
                       const MagicWandParams& params);
    // The same over the layer's current pixels.
    bool SelectByColor(const BV::Layer& layer, bool add, const GPoint& seed, const MagicWandParams& params);

    // The colour picked by the last selection by colour.
    const GColor& GetSeedColor() const { return m_seedColor; }

  private:
    bool SelectShape(int mode, const GRect& rect, int feather, bool ellipse);
    bool ColorMatches(const unsigned char* bgra) const;

    GRect m_bounds;
    GColor m_seedColor;
    // Working state of the selection by colour.
    int m_seedRed = 0;
    int m_seedGreen = 0;
    int m_seedBlue = 0;
    double m_seedHue = 0;
    double m_seedSaturation = 0;
    double m_seedBrightness = 0;
    int m_tolerance[3] = {0, 0, 0};
    double m_toleranceD[3] = {0, 0, 0};
    unsigned char m_hsbMode = 0;
};
