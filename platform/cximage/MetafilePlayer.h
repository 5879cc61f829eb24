// Plays the drawing of a metafile into a DC through GDI. The records' readers (WMF and EMF) call
// it in the metafile's logical coordinates; the player keeps the metafile's own mapping (map
// mode, window and viewport, world transform, and the frame that maps the recording device onto
// the picture), its object table, its saved states and its path, and draws in device pixels of
// a DC left in MM_TEXT. Pens and fonts are made at drawing time for the mapping then in force.
// Work is counted against a budget, so a small file cannot keep the player busy for long.
#pragma once
#include "windows.h"

#include <cstdint>
#include <memory>
#include <set>
#include <span>
#include <string>
#include <variant>
#include <vector>

struct MetaPoint
{
    double x = 0;
    double y = 0;
};

// x' = a x + c y + e, y' = b x + d y + f (the XFORM layout: eM11 = a, eM12 = b, eM21 = c,
// eM22 = d, eDx = e, eDy = f).
struct MetaAffine
{
    double a = 1, b = 0, c = 0, d = 1, e = 0, f = 0;
    MetaPoint Apply(MetaPoint p) const { return {a * p.x + c * p.y + e, b * p.x + d * p.y + f}; }
    // this after first.
    MetaAffine After(const MetaAffine& first) const;
    double Det() const { return a * d - b * c; }
    bool AxisAligned() const { return b == 0 && c == 0; }
};

struct MetaPen
{
    uint32_t style = PS_SOLID;
    double width = 0; // logical units; 0 draws one pixel wide
    bool cosmetic = false;
    COLORREF colour = 0;
    bool operator==(const MetaPen&) const = default;
};

struct MetaBrush
{
    uint32_t style = BS_SOLID; // BS_SOLID, BS_NULL, BS_HATCHED or BS_PATTERN (with a bitmap)
    COLORREF colour = 0xFFFFFF;
    uint32_t hatch = 0;
    // BS_PATTERN: a packed bitmap (header, colours, rows), checked.
    std::shared_ptr<const std::vector<uint8_t>> pattern;
};

struct MetaFont
{
    LOGFONTA font{};
};

// Palettes and regions take a slot in the table but are not played.
struct MetaPlaceholder
{
};

using MetaObject = std::variant<std::monostate, MetaPen, MetaBrush, MetaFont, MetaPlaceholder>;

// A bitmap of a record, checked against the record's bytes and copied: a BITMAPINFO block
// (40-byte header, then masks or colours) and the rows.
struct MetaDib
{
    std::vector<uint32_t> info; // aligned storage of the BITMAPINFO block
    std::vector<uint8_t> bits;
    int width = 0;
    int height = 0; // rows (positive)
    const BITMAPINFO* Info() const { return reinterpret_cast<const BITMAPINFO*>(info.data()); }
    // Reads a bitmap from its header block (header, masks, colours) and its rows; bits null: the
    // rows follow the header block within infoSize. False for anything GDI would not take or the
    // bytes do not hold.
    static bool Read(const uint8_t* info, size_t infoSize, const uint8_t* bits, size_t bitsSize,
                     MetaDib& out);
};

class MetafilePlayer
{
  public:
    // Draws into hdc (a DC showing width x height pixels). budget: units of work (about one per
    // pixel touched) before the player stops.
    MetafilePlayer(HDC hdc, int width, int height, uint64_t budget);
    ~MetafilePlayer();
    MetafilePlayer(const MetafilePlayer&) = delete;
    MetafilePlayer& operator=(const MetafilePlayer&) = delete;

    // True once the budget ran out; nothing is drawn any more.
    bool Exhausted() const { return m_exhausted; }

    // --- mapping ---
    // Windows metafiles: every map mode maps through the window and viewport extents.
    void SetExtentsAlwaysApply(bool on) { m_extentsAlwaysApply = on; }
    // Device pixels per millimetre for the metric map modes.
    void SetDeviceResolution(double pixelsPerMmX, double pixelsPerMmY);
    // From the recording device's pixels to the picture's.
    void SetFrame(const MetaAffine& frame);
    void SetMapMode(int mode);
    void SetWindowOrg(double x, double y);
    void SetWindowExt(double x, double y);
    void SetViewportOrg(double x, double y);
    void SetViewportExt(double x, double y);
    void OffsetWindowOrg(double dx, double dy);
    void OffsetViewportOrg(double dx, double dy);
    void ScaleWindowExt(double xNum, double xDenom, double yNum, double yDenom);
    void ScaleViewportExt(double xNum, double xDenom, double yNum, double yDenom);
    void SetWorldTransform(const MetaAffine& m);
    // Modes of ModifyWorldTransform: 1 identity, 2 m before the current, 3 m after it, 4 set.
    void ModifyWorldTransform(const MetaAffine& m, int mode);

    // --- state ---
    void SaveDC();
    // n > 0: back to that depth; n < 0: that many saves back.
    void RestoreDC(int n);
    void SetBkColor(COLORREF c);
    void SetTextColor(COLORREF c);
    void SetBkMode(int mode);
    void SetROP2(int rop);
    void SetPolyFillMode(int mode);
    void SetTextAlign(UINT align);
    void SetArcDirection(int dir);
    void SetStretchBltMode(int mode);

    // --- objects ---
    // Windows metafiles: the lowest free slot of a table of `size` entries.
    void SetTableSize(size_t size);
    void AddObject(MetaObject object);
    // Enhanced metafiles: the slot is given (1 to size - 1).
    void CreateObjectAt(size_t index, MetaObject object);
    void SelectObject(size_t index);
    // GetStockObject index (WHITE_BRUSH … DC_PEN).
    void SelectStockObject(int index);
    void DeleteObject(size_t index);

    // --- drawing, logical coordinates ---
    void MoveTo(MetaPoint p);
    void LineTo(MetaPoint p);
    void Polyline(std::span<const MetaPoint> points);
    void PolylineTo(std::span<const MetaPoint> points);
    // Cubic Bézier segments: start point then three points per segment (To: from the current
    // position, which moves to the last point).
    void PolyBezier(std::span<const MetaPoint> points);
    void PolyBezierTo(std::span<const MetaPoint> points);
    void Polygon(std::span<const MetaPoint> points);
    void PolyPolygon(std::span<const MetaPoint> points, std::span<const int> counts);
    void PolyPolyline(std::span<const MetaPoint> points, std::span<const int> counts);
    void Rectangle(double l, double t, double r, double b);
    void RoundRect(double l, double t, double r, double b, double w, double h);
    void Ellipse(double l, double t, double r, double b);
    enum class ArcKind
    {
        Arc,
        ArcTo,
        Pie,
        Chord
    };
    void ArcShape(ArcKind kind, double l, double t, double r, double b, MetaPoint start, MetaPoint end);
    void SetPixel(MetaPoint p, COLORREF colour);
    // UTF-8 text at p (or the current position with TA_UPDATECP); rect: for ETO_OPAQUE and
    // ETO_CLIPPED.
    void Text(MetaPoint p, const std::string& utf8, UINT options, const double* rect);
    void PatBlt(double l, double t, double w, double h, DWORD rop);
    // The source rectangle of the bitmap (in its pixels, y from the bottom for bottom-up bitmaps
    // as StretchDIBits takes it) into the logical destination rectangle.
    void StretchDib(double xDst, double yDst, double wDst, double hDst, int xSrc, int ySrc, int wSrc,
                    int hSrc, const MetaDib& dib, DWORD rop);

    // --- clipping ---
    void IntersectClipRect(double l, double t, double r, double b);
    void ExcludeClipRect(double l, double t, double r, double b);
    // Rectangles in the recording device's pixels, combined by RGN_… mode; none with RGN_COPY
    // removes the clip region.
    void SelectClipRects(std::span<const RECT> rects, int mode);

    // --- paths ---
    void BeginPath();
    void EndPath();
    void AbortPath();
    void CloseFigure();
    void FillPath();
    void StrokePath();
    void StrokeAndFillPath();
    void SelectClipPath(int mode);

  private:
    struct State
    {
        int mapMode = MM_TEXT;
        MetaPoint windowOrg{0, 0}, windowExt{1, 1}, viewportOrg{0, 0}, viewportExt{1, 1};
        MetaAffine world;
        MetaPoint current{0, 0};
        MetaPen pen;
        MetaBrush brush;
        MetaFont font;
        bool hasFont = false;
        COLORREF bkColor = 0xFFFFFF, textColor = 0;
        int bkMode = OPAQUE, rop2 = R2_COPYPEN, polyFillMode = ALTERNATE, arcDirection = AD_COUNTERCLOCKWISE,
            stretchMode = BLACKONWHITE;
        UINT textAlign = 0;
        HRGN clip = nullptr; // saved states only: the clip region then, or none
    };
    struct Figure
    {
        std::vector<MetaPoint> points; // device
        bool closed = false;
    };

    void UpdateTransform();
    MetaPoint ToDevice(MetaPoint p) const { return m_transform.Apply(p); }
    POINT ToDevicePoint(MetaPoint p) const;
    int Clamp(double v, bool vertical) const;
    // Counts work; false (and nothing drawn) once the budget is spent.
    bool Spend(uint64_t units);
    uint64_t AreaCost(double x0, double y0, double x1, double y1) const;
    uint64_t PointsCost(std::span<const POINT> points) const;
    void ApplyAttributes();
    // Selects GDI objects for the current pen, brush and font as the mapping scales them.
    void Realize(bool pen, bool brush, bool font);
    void ReleaseRealized();
    double LengthScale() const;

    // The ellipse of the box as logical points (closed, last point not repeated), or an arc of it.
    std::vector<MetaPoint> EllipsePoints(double l, double t, double r, double b) const;
    std::vector<MetaPoint> ArcPoints(double l, double t, double r, double b, MetaPoint start,
                                     MetaPoint end) const;
    std::vector<MetaPoint> RoundRectPoints(double l, double t, double r, double b, double w, double h) const;
    std::vector<MetaPoint> BezierPoints(MetaPoint from, std::span<const MetaPoint> controls) const;
    // Draws device polygons (filled and outlined) or polylines.
    void DrawPolygons(const std::vector<POINT>& points, const std::vector<int>& counts, bool outline);
    void DrawPolylines(const std::vector<POINT>& points, const std::vector<int>& counts);
    std::vector<POINT> ToDevice(std::span<const MetaPoint> points) const;
    // In a path bracket: adds the logical points as a figure of the path.
    void AddFigure(std::span<const MetaPoint> points, bool closed, bool continues);
    bool DrawPath(bool fill, bool stroke);

    HDC m_hdc;
    int m_width;
    int m_height;
    uint64_t m_budget;
    uint64_t m_spent = 0;
    bool m_exhausted = false;
    bool m_extentsAlwaysApply = false;
    double m_pixelsPerMmX = 96 / 25.4, m_pixelsPerMmY = 96 / 25.4;
    MetaAffine m_frame;
    MetaAffine m_transform;
    State m_state;
    std::vector<State> m_saved;
    std::vector<MetaObject> m_objects;
    // The free slots of the table, lowest first (Windows metafiles fill the lowest).
    std::set<size_t> m_freeSlots;

    bool m_inPath = false;
    bool m_havePath = false;
    std::vector<Figure> m_path;
    bool m_figureOpen = false;

    // What is selected into the DC now, and what it was made from.
    HPEN m_pen = nullptr;
    HBRUSH m_brush = nullptr;
    HFONT m_font = nullptr;
    bool m_penValid = false, m_brushValid = false, m_fontValid = false;
    MetaPen m_penFor;
    double m_penScale = 0;
    double m_fontScale = 0;
    HGDIOBJ m_oldPen = nullptr, m_oldBrush = nullptr, m_oldFont = nullptr;
};
