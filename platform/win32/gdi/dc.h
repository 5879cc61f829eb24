// Device contexts. A DC draws into a 32-bit raster surface: a window's surface (made by the
// window system for GetDC and BeginPaint), or, for a memory DC, the bitmap selected into it.
// Device point (0, 0) lies at the DC's origin in that surface; logical points become device
// points through the window and viewport origins. Drawing reaches the pixels that are in the
// visible region (the window system's part of the surface that belongs to the window), in the
// surface, and in the application's clip region when one is selected.
#pragma once
#include "brush.h"
#include "gdiobj.h"
#include "raster/Region.h"
#include "raster/Surface.h"
#include "region.h"

#include <optional>
#include <vector>

// Background modes.
#define TRANSPARENT 1
#define OPAQUE 2
// Binary raster operations (SetROP2).
#define R2_BLACK 1
#define R2_NOTMERGEPEN 2
#define R2_MASKNOTPEN 3
#define R2_NOTCOPYPEN 4
#define R2_MASKPENNOT 5
#define R2_NOT 6
#define R2_XORPEN 7
#define R2_NOTMASKPEN 8
#define R2_MASKPEN 9
#define R2_NOTXORPEN 10
#define R2_NOP 11
#define R2_MERGENOTPEN 12
#define R2_COPYPEN 13
#define R2_MERGEPENNOT 14
#define R2_MERGEPEN 15
#define R2_WHITE 16
// Mapping modes.
#define MM_TEXT 1
#define MM_LOMETRIC 2
#define MM_HIMETRIC 3
#define MM_LOENGLISH 4
#define MM_HIENGLISH 5
#define MM_TWIPS 6
#define MM_ISOTROPIC 7
#define MM_ANISOTROPIC 8
// Stretch modes.
#define BLACKONWHITE 1
#define WHITEONBLACK 2
#define COLORONCOLOR 3
#define HALFTONE 4
#define STRETCH_ANDSCANS BLACKONWHITE
#define STRETCH_ORSCANS WHITEONBLACK
#define STRETCH_DELETESCANS COLORONCOLOR
#define STRETCH_HALFTONE HALFTONE
// Text alignment (the default is TA_LEFT | TA_TOP | TA_NOUPDATECP, all 0).
#define TA_NOUPDATECP 0
#define TA_UPDATECP 1
#define TA_LEFT 0
#define TA_RIGHT 2
#define TA_CENTER 6
#define TA_TOP 0
#define TA_BOTTOM 8
#define TA_BASELINE 24
// Arc directions.
#define AD_COUNTERCLOCKWISE 1
#define AD_CLOCKWISE 2

// A memory DC compatible with hdc (null: with the screen), holding a 1 x 1 default bitmap until
// a bitmap is selected into it. Null (ERROR_INVALID_HANDLE) when hdc is neither null nor a DC.
HDC CreateCompatibleDC(HDC hdc);
// Frees a memory DC. The DCs of windows are given back with ReleaseDC or EndPaint: FALSE here.
BOOL DeleteDC(HDC hdc);

// Saves the DC's state (selected objects, colours, modes, origins, clip region) on its stack and
// returns the new depth (1 for the first save), 0 on failure.
int SaveDC(HDC hdc);
// Goes back to the state saved at depth nSavedDC (or, when negative, that many saves back) and
// drops it and every later save. FALSE, and no change, for a depth that does not exist.
BOOL RestoreDC(HDC hdc, int nSavedDC);

// Selects a pen, brush, font or bitmap (returns the one selected before) or a region (as
// SelectClipRgn; returns the region kind). Null on failure.
HGDIOBJ SelectObject(HDC hdc, HGDIOBJ h);
// The selected object of an OBJ_ kind; null when none is selected or the kind has none.
HGDIOBJ GetCurrentObject(HDC hdc, UINT type);

// Clipping. Clip regions are in device units; IntersectClipRect and ExcludeClipRect take logical
// coordinates. Each returns the kind of the region drawing is now clipped to (what GetClipBox
// answers), or ERROR.
int SelectClipRgn(HDC hdc, HRGN hrgn);
// hrgn null with RGN_COPY removes the clip region; with other modes it is an error. Without a
// clip region, the other modes combine with the whole device.
int ExtSelectClipRgn(HDC hdc, HRGN hrgn, int mode);
int IntersectClipRect(HDC hdc, int left, int top, int right, int bottom);
int ExcludeClipRect(HDC hdc, int left, int top, int right, int bottom);
int OffsetClipRgn(HDC hdc, int x, int y);
// The bounds of what drawing reaches, in logical coordinates, and its region kind.
int GetClipBox(HDC hdc, LPRECT lprect);
// Copies the application clip region into hrgn (an existing region): 1; 0 when the DC has no
// clip region; -1 on error.
int GetClipRgn(HDC hdc, HRGN hrgn);
// Whether drawing at the logical point, or into the logical rectangle, would reach any pixel.
BOOL PtVisible(HDC hdc, int x, int y);
BOOL RectVisible(HDC hdc, const RECT* lprect);

// Mapping modes. MM_TEXT maps one logical unit to one pixel. The metric and English modes map
// tenths and hundredths of millimetres, hundredths and thousandths of inches and twips at 96
// pixels per inch, y growing upwards. MM_ISOTROPIC and MM_ANISOTROPIC take the extents the
// application sets (MM_ISOTROPIC keeps units equal in both directions by shrinking the viewport
// extent of the direction that would scale more). The extent calls change nothing, successfully,
// in the other modes. Device = (logical - window origin) * viewport extent / window extent +
// viewport origin, rounded to the nearest pixel.
int SetMapMode(HDC hdc, int iMode);
int GetMapMode(HDC hdc);
BOOL SetWindowExtEx(HDC hdc, int x, int y, LPSIZE lpsz);
BOOL GetWindowExtEx(HDC hdc, LPSIZE lpsize);
BOOL SetViewportExtEx(HDC hdc, int x, int y, LPSIZE lpsz);
BOOL GetViewportExtEx(HDC hdc, LPSIZE lpsize);
// Logical points to device points and back, in place.
BOOL LPtoDP(HDC hdc, LPPOINT lppt, int c);
BOOL DPtoLP(HDC hdc, LPPOINT lppt, int c);

BOOL SetViewportOrgEx(HDC hdc, int x, int y, LPPOINT lppt);
BOOL GetViewportOrgEx(HDC hdc, LPPOINT lppoint);
BOOL OffsetViewportOrgEx(HDC hdc, int x, int y, LPPOINT lppt);
BOOL SetWindowOrgEx(HDC hdc, int x, int y, LPPOINT lppt);
BOOL GetWindowOrgEx(HDC hdc, LPPOINT lppoint);
BOOL OffsetWindowOrgEx(HDC hdc, int x, int y, LPPOINT lppt);

// Fills the logical rectangle (right and bottom edge excluded; an empty one fills nothing) with
// the brush, or a system colour index + 1. Non-zero on success.
int FillRect(HDC hdc, const RECT* lprc, HBRUSH hbr);
// Fills the region (logical coordinates) with the brush.
BOOL FillRgn(HDC hdc, HRGN hrgn, HBRUSH hbr);
// Fills the region with the selected brush.
BOOL PaintRgn(HDC hdc, HRGN hrgn);

namespace win32
{

// The drawing state that SaveDC keeps, with Windows' defaults. The rest of GDI reads and grows it.
struct DCState
{
    GdiRef brush;  // WHITE_BRUSH
    GdiRef pen;    // BLACK_PEN
    GdiRef font;   // SYSTEM_FONT
    GdiRef bitmap; // memory DCs: null while the default bitmap is selected
    GdiRef palette;
    COLORREF textColor = RGB(0, 0, 0);
    COLORREF bkColor = RGB(255, 255, 255);
    COLORREF dcBrushColor = RGB(255, 255, 255);
    COLORREF dcPenColor = RGB(0, 0, 0);
    int bkMode = OPAQUE;
    int rop2 = R2_COPYPEN;
    int polyFillMode = ALTERNATE;
    int stretchBltMode = BLACKONWHITE;
    int mapMode = MM_TEXT;
    int arcDirection = AD_COUNTERCLOCKWISE;
    UINT textAlign = TA_LEFT | TA_TOP | TA_NOUPDATECP;
    int textCharacterExtra = 0;
    POINT viewportOrg{0, 0};
    POINT windowOrg{0, 0};
    SIZE viewportExt{1, 1};
    SIZE windowExt{1, 1};
    POINT currentPosition{0, 0};
    POINT brushOrg{0, 0};
    std::optional<raster::Region> clip; // application clip region, device coordinates
};

class DeviceContext;

// How objects of one OBJ_ kind are selected into a DC, registered by the kind's own file.
// `select` puts the object (h, already looked up) into the DC's state and returns the object
// selected before, or null (with the last error set) when the DC cannot take it. `restored`,
// when given, runs after RestoreDC brought back a different object of the kind, so the DC can
// follow it (a memory DC's surface follows its bitmap). Pens, brushes and fonts without a
// registration just take their slot of DCState.
struct SelectHooks
{
    HGDIOBJ (*select)(DeviceContext& dc, HGDIOBJ h, GdiObject& object) = nullptr;
    void (*restored)(DeviceContext& dc) = nullptr;
    // Runs when a memory DC is deleted, so the kind can let go of the object it held.
    void (*released)(DeviceContext& dc) = nullptr;
};
void RegisterSelectHooks(DWORD objectType, SelectHooks hooks);
// Registers from a static object of the kind's file.
struct SelectHooksRegistration
{
    SelectHooksRegistration(DWORD objectType, SelectHooks hooks) { RegisterSelectHooks(objectType, hooks); }
};

class DeviceContext : public GdiObject
{
  public:
    enum class Kind
    {
        Surface, // a window's (or the screen's) surface, owned by the window system
        Memory,  // draws into the selected bitmap
        Printer, // draws into the page being printed (printdc.h)
    };

    DeviceContext(Kind kind, raster::Surface* surface, POINT origin, raster::Region visible);
    DWORD ObjectType() const override { return m_kind == Kind::Memory ? OBJ_MEMDC : OBJ_DC; }
    Kind GetKind() const { return m_kind; }

    // The surface drawn into and where device (0, 0) lies in it.
    raster::Surface* Target() const
    {
        if (m_prepare)
            m_prepare(m_prepareContext);
        return m_surface;
    }
    POINT Origin() const { return m_origin; }
    void SetTarget(raster::Surface* surface, POINT origin);
    // Memory DCs: draw into the bitmap's surface (null: back to the default 1 x 1 bitmap).
    // `prepare`, when given, runs with `context` each time drawing asks for the surface (a bitmap
    // drawn through a 32-bit copy brings the copy up to date).
    void SetBitmapSurface(raster::Surface* surface, void (*prepare)(void*) = nullptr,
                          void* context = nullptr);
    // Surface DCs: the window system's visible region, in surface coordinates.
    void SetVisible(raster::Region visible);
    const raster::Region& Visible() const { return m_visible; }

    DCState& State() { return m_state; }
    const DCState& State() const { return m_state; }
    int Save();
    bool Restore(int level);
    int SaveDepth() const { return static_cast<int>(m_saved.size()); }

    // A DC of the whole screen: blits that read it take the screen's pixels through this.
    using ScreenReader = bool (*)(const raster::Rect& area, raster::OwnedSurface& out);
    void SetScreenReader(ScreenReader reader) { m_screenReader = reader; }
    ScreenReader GetScreenReader() const { return m_screenReader; }

    // The application clip region; every change goes through here.
    const std::optional<raster::Region>& Clip() const { return m_state.clip; }
    void SetClip(std::optional<raster::Region> clip);

    // The pixels drawing reaches, in surface coordinates: visible region, surface and clip
    // region together.
    const raster::Region& Drawable();

    // Logical to device coordinates and back, through origins and extents.
    POINT LogicalToDevice(POINT p) const;
    POINT DeviceToLogical(POINT p) const;
    // True when the mapping scales or flips (extents differ), so logical and device units differ.
    bool IsScaled() const;
    // A logical length along x or y in device pixels (rounded, never negative).
    int LengthToDeviceX(int length) const;
    int LengthToDeviceY(int length) const;
    // Logical to surface coordinates: the two corners mapped, not normalised.
    raster::Rect LogicalToSurface(const RECT& r) const;
    // Device to surface coordinates.
    POINT DeviceToSurface(POINT p) const;
    // A region in logical coordinates mapped to surface coordinates: only the part that can
    // land on the drawable pixels or within `margin` pixels of them.
    raster::Region LogicalRegionToSurface(const raster::Region& r, int margin = 0);
    // The offset that takes logical coordinates to surface coordinates; exact only while the
    // mapping does not scale (MM_TEXT and equal extents).
    POINT LogicalToSurfaceOffset() const;

  private:
    Kind m_kind;
    raster::Surface* m_surface;
    POINT m_origin;
    raster::Region m_visible;
    raster::OwnedSurface m_defaultBitmap; // memory DCs
    void (*m_prepare)(void*) = nullptr;
    void* m_prepareContext = nullptr;
    ScreenReader m_screenReader = nullptr;
    DCState m_state;
    std::vector<DCState> m_saved;

    raster::Region m_drawable;
    bool m_drawableValid = false;
    raster::Rect m_drawableSurfaceRect; // the surface's bounds m_drawable was made for
    const uint32_t* m_drawablePixels = nullptr;
};

// The DC behind a handle, or null (ERROR_INVALID_HANDLE).
DeviceContext* DCOf(HDC hdc);

// A DC of the window system: draws into `surface` with device (0, 0) at `origin` (the window's
// client or window origin in that surface), reaching only `visible` (surface coordinates). The
// window system frees it with DestroySurfaceDC; DeleteDC refuses it.
HDC CreateSurfaceDC(raster::Surface* surface, POINT origin, const raster::Region& visible);
void DestroySurfaceDC(HDC hdc);
void SetDCVisibleRegion(HDC hdc, const raster::Region& visible);
// The window moved in its surface, or the surface changed.
void SetDCSurface(HDC hdc, raster::Surface* surface, POINT origin);

// The surface pixel GDI writes for a colour. GDI leaves the alpha byte 0, as on Windows, so
// drivers presenting surfaces ignore it.
inline uint32_t PixelOf(COLORREF c)
{
    return ((c & 0xFFu) << 16) | (c & 0xFF00u) | ((c >> 16) & 0xFFu);
}
// The colour of a surface pixel.
inline COLORREF ColorOfPixel(uint32_t p)
{
    return RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF);
}

} // namespace win32
