/*
 * Implements device contexts: the drawing state behind an HDC, the mapping from logical through
 * device to surface coordinates, and the region that drawing may touch. The HDC functions find the
 * object with DCOf and then work on its DCState or call its methods. Drawable() combines surface
 * bounds, visible region and clip and caches the result, so changes to the origin, visible region
 * or clip have to go through the setters that clear m_drawableValid. Object kinds that need more
 * than a slot filled register hooks, which SelectObject, Restore and DeleteDC call. The fill
 * functions resolve a brush, map their area to the surface and paint through FillSurface.
 */
#include "dc.h"

#include "bitmap.h"
#include "error.h"
#include "gdipaint.h"
#include "raster/SurfaceOps.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <mutex>
#include <new>

namespace win32
{
namespace
{

// "The whole device" where a clip operation needs one and no clip region exists yet.
const raster::Rect kEverything(raster::kMinCoord, raster::kMinCoord, raster::kMaxCoord, raster::kMaxCoord);

raster::Rect SurfaceRect(const raster::Surface* s)
{
    return s ? raster::Bounds(*s) : raster::Rect();
}

// Selection hooks by OBJ_ kind. Registered during static initialisation and read afterwards.
struct HookTable
{
    std::mutex lock;
    std::array<SelectHooks, OBJ_ENHMETAFILE + 1> hooks{};
};

// Built on the first call, so a registration made during static initialisation finds the table
// whatever order the source files are initialised in.
HookTable& Hooks()
{
    static HookTable* table = new HookTable; // never destroyed: DCs may be freed during exit
    return *table;
}

// Returns a copy, so the lock is already released when the caller runs a hook. A type outside the
// table yields empty hooks.
SelectHooks HooksOf(DWORD type)
{
    HookTable& t = Hooks();
    std::lock_guard<std::mutex> guard(t.lock);
    return type < t.hooks.size() ? t.hooks[type] : SelectHooks{};
}

} // namespace

void RegisterSelectHooks(DWORD objectType, SelectHooks hooks)
{
    HookTable& t = Hooks();
    std::lock_guard<std::mutex> guard(t.lock);
    if (objectType < t.hooks.size())
        t.hooks[objectType] = hooks;
}

// A memory DC ignores the surface and origin passed in and starts on its own 1 x 1 bitmap.
// m_surface then points into the object itself, so the object must stay at one address.
DeviceContext::DeviceContext(Kind kind, raster::Surface* surface, POINT origin, raster::Region visible)
    : m_kind(kind), m_surface(surface), m_origin(origin), m_visible(std::move(visible))
{
    if (m_kind == Kind::Memory)
    {
        m_defaultBitmap.Resize(1, 1);
        m_surface = &m_defaultBitmap;
        m_origin = POINT{0, 0};
    }
    m_state.brush = GdiRef(GetStockObject(WHITE_BRUSH));
    m_state.pen = GdiRef(GetStockObject(BLACK_PEN));
    m_state.font = GdiRef(GetStockObject(SYSTEM_FONT));
}

void DeviceContext::SetTarget(raster::Surface* surface, POINT origin)
{
    m_surface = surface;
    m_origin = origin;
    // Drawable() notices a new surface by its bounds and pixel pointer but not a new origin, so
    // the cache has to be dropped here.
    m_drawableValid = false;
}

// A null surface goes back to the built-in bitmap. The callback and its context are cleared with
// it, so neither outlasts the bitmap it was given for.
void DeviceContext::SetBitmapSurface(raster::Surface* surface, void (*prepare)(void*), void* context)
{
    m_surface = surface ? surface : &m_defaultBitmap;
    m_prepare = surface ? prepare : nullptr;
    m_prepareContext = surface ? context : nullptr;
    m_drawableValid = false;
}

void DeviceContext::SetVisible(raster::Region visible)
{
    m_visible = std::move(visible);
    m_drawableValid = false;
}

// Returns the new depth, so levels count from 1 and 0 is free to mean failure in SaveDC.
int DeviceContext::Save()
{
    m_saved.push_back(m_state);
    return static_cast<int>(m_saved.size());
}

bool DeviceContext::Restore(int level)
{
    const int depth = static_cast<int>(m_saved.size());
    // Negative levels count back from the newest: with three saved states, -1 becomes 3 and -3
    // becomes 1. -4 becomes 0, which is refused below, as is a plain 0.
    if (level < 0)
        level = depth + 1 + level;
    if (level < 1 || level > depth)
        return false;
    // Copied so that the old selections can still be compared once m_state has been overwritten.
    const DCState before = m_state;
    m_state = std::move(m_saved[size_t(level - 1)]);
    // Drops the restored level and those saved after it: restoring level 2 of 3 leaves only level
    // 1.
    m_saved.resize(size_t(level - 1));
    m_drawableValid = false;
    // Kinds whose selection does more than fill a slot follow the object restored.
    const auto follow = [&](const GdiRef& was, const GdiRef& now)
    {
        // An unchanged or empty slot needs no hook.
        if (was.Get() == now.Get() || !now.Get())
            return;
        if (const SelectHooks hooks = HooksOf(GetObjectType(now.Get())); hooks.restored)
            hooks.restored(*this);
    };
    follow(before.pen, m_state.pen);
    follow(before.brush, m_state.brush);
    follow(before.font, m_state.font);
    follow(before.palette, m_state.palette);
    if (before.bitmap.Get() != m_state.bitmap.Get())
    {
        // Back to the default bitmap restores the default surface.
        if (!m_state.bitmap.Get())
            SetBitmapSurface(nullptr);
        else if (const SelectHooks hooks = HooksOf(OBJ_BITMAP); hooks.restored)
            hooks.restored(*this);
    }
    return true;
}

// nullopt means no clipping at all, whereas an empty region shuts out all drawing.
void DeviceContext::SetClip(std::optional<raster::Region> clip)
{
    m_state.clip = std::move(clip);
    m_drawableValid = false;
}

// Returns the drawable pixels in surface coordinates. The reference is to the cached member, so a
// later call that recomputes it changes what the caller sees.
const raster::Region& DeviceContext::Drawable()
{
    const raster::Rect surfaceRect = SurfaceRect(m_surface);
    const uint32_t* pixels = m_surface ? m_surface->pixels : nullptr;
    // Bounds and pixel pointer are compared as well as the flag, because the surface may be
    // resized or given new pixels without any setter of this class being called.
    if (m_drawableValid && surfaceRect == m_drawableSurfaceRect && pixels == m_drawablePixels)
        return m_drawable;
    // A memory DC has no visible region to respect; its whole surface counts.
    if (m_kind == Kind::Memory)
        m_drawable = raster::Region(surfaceRect);
    else
        m_drawable = m_visible.Intersect(surfaceRect);
    // The clip is kept in device coordinates, the drawable area in surface coordinates. With
    // origin (10, 20), a clip starting at device (5, 5) starts at surface (15, 25).
    if (m_state.clip && !m_drawable.IsEmpty())
    {
        // Cut the clip region to the drawable area first, so moving it cannot leave the range.
        const raster::Rect area = m_drawable.Bounds().Offset(-m_origin.x, -m_origin.y);
        raster::Region clip = m_state.clip->Intersect(area);
        clip.Offset(m_origin.x, m_origin.y);
        m_drawable = m_drawable.Intersect(clip);
    }
    // Marked valid only after the region work, together with the surface details the result
    // belongs to.
    m_drawableValid = true;
    m_drawableSurfaceRect = surfaceRect;
    m_drawablePixels = pixels;
    return m_drawable;
}

namespace
{

// Origins are the application's numbers; sums of them are kept well inside int.
LONG SumClamped(int64_t v)
{
    // The limit is 2^30 either way. The argument is 64 bits wide, so callers have to widen before
    // they add or subtract; otherwise the overflow happens before the clamp.
    return static_cast<LONG>(std::clamp<int64_t>(v, -(int64_t(1) << 30), int64_t(1) << 30));
}

} // namespace

namespace
{

// Rounds towards minus infinity, where plain division rounds towards zero: -7 / 2 gives -(8 / 2) =
// -4, not -3. Making the denominator positive first lets one formula serve both signs.
int64_t FloorDiv64(int64_t num, int64_t den)
{
    if (den < 0)
    {
        num = -num;
        den = -den;
    }
    return num >= 0 ? num / den : -((-num + den - 1) / den);
}

// v * mul / div rounded to the nearest integer (halves upwards); div is never 0.
int64_t ScaleRounded(int64_t v, int64_t mul, int64_t div)
{
    // Adding half the divisor before flooring does the rounding: 3 * 1 / 2 is (6 + 2) / 4 = 2, and
    // -3 * 1 / 2 is (-6 + 2) / 4 = -1. Flooring keeps the step between neighbouring results even
    // across zero.
    return FloorDiv64(2 * v * mul + div, 2 * div);
}

} // namespace

// Subtracts the window origin, scales by viewport over window extent, then adds the viewport
// origin. With window origin 10, extents 2 over 1 and viewport origin 5, x = 30 becomes 20 * 2 + 5
// = 45. The window extents must not be 0. The difference is clamped before scaling so that its
// product with a 32-bit extent fits in 64 bits.
POINT DeviceContext::LogicalToDevice(POINT p) const
{
    const DCState& s = m_state;
    return POINT{
        SumClamped(ScaleRounded(SumClamped(int64_t(p.x) - s.windowOrg.x), s.viewportExt.cx, s.windowExt.cx) +
                   s.viewportOrg.x),
        SumClamped(ScaleRounded(SumClamped(int64_t(p.y) - s.windowOrg.y), s.viewportExt.cy, s.windowExt.cy) +
                   s.viewportOrg.y)};
}

// Swaps the roles of the two origins and extents, so here the viewport extents must not be 0.
// Rounding means a round trip may not return the same point: at viewport 1 over window 2, logical
// 3 maps to device 2, which maps back to 4.
POINT DeviceContext::DeviceToLogical(POINT p) const
{
    const DCState& s = m_state;
    return POINT{SumClamped(ScaleRounded(SumClamped(int64_t(p.x) - s.viewportOrg.x), s.windowExt.cx,
                                         s.viewportExt.cx) +
                            s.windowOrg.x),
                 SumClamped(ScaleRounded(SumClamped(int64_t(p.y) - s.viewportOrg.y), s.windowExt.cy,
                                         s.viewportExt.cy) +
                            s.windowOrg.y)};
}

// Equal extents cancel out whatever their value, so 100 over 100 is a plain shift.
bool DeviceContext::IsScaled() const
{
    const DCState& s = m_state;
    return s.windowExt.cx != s.viewportExt.cx || s.windowExt.cy != s.viewportExt.cy;
}

// Origins play no part in a length, and the absolute value keeps it positive when the axis is
// flipped. A short length can round to 0: 1 at a scale of 1 over 4 does.
int DeviceContext::LengthToDeviceX(int length) const
{
    return SumClamped(std::llabs(ScaleRounded(length, m_state.viewportExt.cx, m_state.windowExt.cx)));
}

int DeviceContext::LengthToDeviceY(int length) const
{
    return SumClamped(std::llabs(ScaleRounded(length, m_state.viewportExt.cy, m_state.windowExt.cy)));
}

// The single shift from logical to surface coordinates. It replaces the full mapping only while
// IsScaled() is false, so test that first.
POINT DeviceContext::LogicalToSurfaceOffset() const
{
    return POINT{SumClamped(int64_t(m_state.viewportOrg.x) - m_state.windowOrg.x + m_origin.x),
                 SumClamped(int64_t(m_state.viewportOrg.y) - m_state.windowOrg.y + m_origin.y)};
}

POINT DeviceContext::DeviceToSurface(POINT p) const
{
    return POINT{SumClamped(int64_t(p.x) + m_origin.x), SumClamped(int64_t(p.y) + m_origin.y)};
}

// Maps the two corners separately and does not reorder them: a flipped axis gives left greater
// than right, so callers apply Normalized().
raster::Rect DeviceContext::LogicalToSurface(const RECT& r) const
{
    const POINT a = DeviceToSurface(LogicalToDevice(POINT{r.left, r.top}));
    const POINT b = DeviceToSurface(LogicalToDevice(POINT{r.right, r.bottom}));
    return raster::Rect(raster::ClampCoord(a.x), raster::ClampCoord(a.y), raster::ClampCoord(b.x),
                        raster::ClampCoord(b.y));
}

raster::Region DeviceContext::LogicalRegionToSurface(const raster::Region& r, int margin)
{
    const raster::Region& drawable = Drawable();
    if (drawable.IsEmpty() || r.IsEmpty())
        return raster::Region();
    // The margin keeps parts of the region lying just outside the drawable bounds. The result is
    // cut to these widened bounds only, so it can still hold pixels that are not in Drawable().
    margin = std::clamp(margin, 0, 1 << 20);
    const raster::Rect& d = drawable.Bounds();
    const raster::Rect area(d.left - margin, d.top - margin, d.right + margin, d.bottom + margin);
    if (!IsScaled())
    {
        // Only the part that can land on drawable pixels is moved, so the move stays in range.
        const POINT o = LogicalToSurfaceOffset();
        raster::Region moved = r.Intersect(area.Offset(-o.x, -o.y));
        if (!moved.Offset(o.x, o.y))
            return raster::Region();
        return moved;
    }
    // With scaling, each rectangle is mapped on its own. Two that share an edge map it to the same
    // coordinate, so no gap opens between them, and one that shrinks to nothing is dropped.
    std::vector<raster::Rect> rects;
    r.ForEachRect(
        [&](const raster::Rect& rc)
        {
            const raster::Rect m =
                LogicalToSurface(RECT{rc.left, rc.top, rc.right, rc.bottom}).Normalized().Intersect(area);
            if (!m.IsEmpty())
                rects.push_back(m);
        });
    return raster::Region::FromRects(rects);
}

// The type test has to come before the cast, since a handle may name any kind of GDI object. The
// error is set here, so callers can simply return their failure value.
DeviceContext* DCOf(HDC hdc)
{
    GdiObject* object = LookupGdiObject(hdc);
    if (!object || (object->ObjectType() != OBJ_DC && object->ObjectType() != OBJ_MEMDC))
    {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    return static_cast<DeviceContext*>(object);
}

// The surface is kept by pointer, not copied, so it has to outlive the DC or be replaced through
// SetDCSurface.
HDC CreateSurfaceDC(raster::Surface* surface, POINT origin, const raster::Region& visible)
{
    try
    {
        return static_cast<HDC>(AddGdiObject(
            std::make_unique<DeviceContext>(DeviceContext::Kind::Surface, surface, origin, visible)));
    }
    catch (const std::bad_alloc&)
    {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
}

void DestroySurfaceDC(HDC hdc)
{
    // Other kinds are left alone; a memory DC goes through DeleteDC, which also releases its
    // bitmap.
    if (DeviceContext* dc = DCOf(hdc); dc && dc->GetKind() == DeviceContext::Kind::Surface)
        DestroyGdiObject(hdc);
}

void SetDCVisibleRegion(HDC hdc, const raster::Region& visible)
{
    if (DeviceContext* dc = DCOf(hdc))
        dc->SetVisible(visible);
}

void SetDCSurface(HDC hdc, raster::Surface* surface, POINT origin)
{
    // A memory DC is skipped because its surface follows the bitmap selected into it.
    if (DeviceContext* dc = DCOf(hdc); dc && dc->GetKind() == DeviceContext::Kind::Surface)
        dc->SetTarget(surface, origin);
}

} // namespace win32

using win32::DCOf;
using win32::DeviceContext;

namespace
{

// The DC's clip region, or the whole device when it has none.
raster::Region ClipOrEverything(const DeviceContext& dc)
{
    return dc.Clip() ? *dc.Clip() : raster::Region(win32::kEverything);
}

// Describes what can be drawn on after the clip is applied, not the clip itself: a rectangular
// clip entirely outside the surface still reports an empty region.
int DrawableKind(DeviceContext& dc)
{
    return win32::RegionKind(dc.Drawable());
}

// A logical rectangle in device coordinates, normalised.
raster::Rect LogicalRectToDevice(const DeviceContext& dc, int left, int top, int right, int bottom)
{
    const POINT a = dc.LogicalToDevice(POINT{left, top});
    const POINT b = dc.LogicalToDevice(POINT{right, bottom});
    return raster::Rect(a.x, a.y, b.x, b.y).Normalized().Clamped();
}

// Copies the brush into the part of `area` (surface coordinates) that drawing reaches.
bool FillSurface(DeviceContext& dc, const raster::Region& area, const win32::BrushFill& fill)
{
    try
    {
        win32::Painter painter(dc);
        painter.Brush(area, fill, R2_COPYPEN);
        return true;
    }
    catch (const std::bad_alloc&)
    {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return false;
    }
}

} // namespace

HDC CreateCompatibleDC(HDC hdc)
{
    // The handle is only checked; the new DC takes nothing from it, and null is accepted.
    if (hdc && !DCOf(hdc))
        return nullptr;
    try
    {
        return static_cast<HDC>(win32::AddGdiObject(std::make_unique<DeviceContext>(
            DeviceContext::Kind::Memory, nullptr, POINT{0, 0}, raster::Region())));
    }
    catch (const std::bad_alloc&)
    {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
}

BOOL DeleteDC(HDC hdc)
{
    DeviceContext* dc = DCOf(hdc);
    if (!dc)
        return FALSE;
    if (dc->GetKind() == DeviceContext::Kind::Printer)
        return win32::DestroyGdiObject(hdc) ? TRUE : FALSE;
    // Only memory DCs get past this point. A surface DC is refused here and ends through
    // DestroySurfaceDC.
    if (dc->GetKind() != DeviceContext::Kind::Memory)
    {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    // The selected bitmap goes back to being free.
    if (const win32::SelectHooks hooks = win32::HooksOf(OBJ_BITMAP); hooks.released)
        hooks.released(*dc);
    return win32::DestroyGdiObject(hdc) ? TRUE : FALSE;
}

int SaveDC(HDC hdc)
{
    DeviceContext* dc = DCOf(hdc);
    if (!dc)
        return 0;
    try
    {
        return dc->Save();
    }
    catch (const std::bad_alloc&)
    {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return 0;
    }
}

BOOL RestoreDC(HDC hdc, int nSavedDC)
{
    DeviceContext* dc = DCOf(hdc);
    if (!dc)
        return FALSE;
    if (!dc->Restore(nSavedDC))
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    return TRUE;
}

HGDIOBJ SelectObject(HDC hdc, HGDIOBJ h)
{
    DeviceContext* dc = DCOf(hdc);
    win32::GdiObject* object = dc ? win32::LookupGdiObject(h) : nullptr;
    if (!object)
        return nullptr;
    const DWORD type = object->ObjectType();
    // A kind with a select hook is handled entirely by it, and the hook's result is returned; the
    // switch below serves the kinds without one.
    if (const win32::SelectHooks hooks = win32::HooksOf(type); hooks.select)
        return hooks.select(*dc, h, *object);
    // Reads the old handle before overwriting the slot, so the caller gets back what it needs to
    // restore the selection.
    const auto swap = [&](win32::GdiRef& slot)
    {
        HGDIOBJ old = slot.Get();
        slot = win32::GdiRef(h);
        return old;
    };
    switch (type)
    {
    case OBJ_BRUSH:
        return swap(dc->State().brush);
    case OBJ_PEN:
    case OBJ_EXTPEN:
        return swap(dc->State().pen);
    case OBJ_FONT:
        return swap(dc->State().font);
    case OBJ_REGION:
        // A region gives back the kind of the resulting drawable area cast to a handle, not a
        // previous object. The clip is a copy, so the caller's region stays independent of the DC.
        return reinterpret_cast<HGDIOBJ>(static_cast<intptr_t>(SelectClipRgn(hdc, static_cast<HRGN>(h))));
    default:
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
}

HGDIOBJ GetCurrentObject(HDC hdc, UINT type)
{
    DeviceContext* dc = DCOf(hdc);
    if (!dc)
        return nullptr;
    const win32::DCState& s = dc->State();
    switch (type)
    {
    case OBJ_BRUSH:
        return s.brush.Get();
    case OBJ_PEN:
    // Both kinds of pen share one slot, so either constant returns the current pen.
    case OBJ_EXTPEN:
        return s.pen.Get();
    case OBJ_FONT:
        return s.font.Get();
    case OBJ_BITMAP:
        // A memory DC holds the stock 1 x 1 bitmap until another is selected.
        if (!s.bitmap.Get() && dc->GetKind() == DeviceContext::Kind::Memory)
            return win32::DefaultBitmap();
        return s.bitmap.Get();
    case OBJ_PAL:
        return s.palette.Get();
    default:
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
}

int SelectClipRgn(HDC hdc, HRGN hrgn)
{
    return ExtSelectClipRgn(hdc, hrgn, RGN_COPY);
}

// The region is taken in device coordinates: it goes into the clip without passing through the
// logical mapping, unlike the rectangles of IntersectClipRect and ExcludeClipRect.
int ExtSelectClipRgn(HDC hdc, HRGN hrgn, int mode)
{
    DeviceContext* dc = DCOf(hdc);
    if (!dc)
        return ERROR;
    // A null region removes the clip, which makes sense only for RGN_COPY; the other modes need an
    // operand.
    if (!hrgn)
    {
        if (mode != RGN_COPY)
        {
            SetLastError(ERROR_INVALID_PARAMETER);
            return ERROR;
        }
        dc->SetClip(std::nullopt);
        return DrawableKind(*dc);
    }
    const raster::Region* r = win32::RegionOf(hrgn);
    if (!r)
        return ERROR;
    try
    {
        switch (mode)
        {
        case RGN_COPY:
            dc->SetClip(*r);
            break;
        case RGN_AND:
            dc->SetClip(ClipOrEverything(*dc).Intersect(*r));
            break;
        // Without a clip the combining modes start from the whole device, so RGN_OR then leaves
        // everything drawable and RGN_DIFF leaves everything except the region.
        case RGN_OR:
            dc->SetClip(ClipOrEverything(*dc).Union(*r));
            break;
        case RGN_XOR:
            dc->SetClip(ClipOrEverything(*dc).Xor(*r));
            break;
        case RGN_DIFF:
            dc->SetClip(ClipOrEverything(*dc).Subtract(*r));
            break;
        default:
            SetLastError(ERROR_INVALID_PARAMETER);
            return ERROR;
        }
        return DrawableKind(*dc);
    }
    catch (const std::bad_alloc&)
    {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return ERROR;
    }
}

int IntersectClipRect(HDC hdc, int left, int top, int right, int bottom)
{
    DeviceContext* dc = DCOf(hdc);
    if (!dc)
        return ERROR;
    const raster::Rect r = LogicalRectToDevice(*dc, left, top, right, bottom);
    // With no clip yet, the rectangle itself becomes the clip.
    dc->SetClip(dc->Clip() ? dc->Clip()->Intersect(r) : raster::Region(r));
    return DrawableKind(*dc);
}

int ExcludeClipRect(HDC hdc, int left, int top, int right, int bottom)
{
    DeviceContext* dc = DCOf(hdc);
    if (!dc)
        return ERROR;
    const raster::Rect r = LogicalRectToDevice(*dc, left, top, right, bottom);
    dc->SetClip(ClipOrEverything(*dc).Subtract(raster::Region(r)));
    return DrawableKind(*dc);
}

// The distances are in device units, since the clip is stored that way. Without a clip nothing
// moves and the current kind is returned. If the shifted region cannot be represented, the old
// clip stays in place.
int OffsetClipRgn(HDC hdc, int x, int y)
{
    DeviceContext* dc = DCOf(hdc);
    if (!dc)
        return ERROR;
    if (dc->Clip())
    {
        std::optional<raster::Region> moved = dc->Clip()->Offsetted(x, y);
        if (!moved)
        {
            SetLastError(ERROR_INVALID_PARAMETER);
            return ERROR;
        }
        dc->SetClip(std::move(*moved));
    }
    return DrawableKind(*dc);
}

int GetClipBox(HDC hdc, LPRECT lprect)
{
    DeviceContext* dc = DCOf(hdc);
    if (!dc || !lprect)
        return ERROR;
    // Reports the bounds of everything that limits drawing, not of the clip region alone.
    const raster::Region& d = dc->Drawable();
    if (d.IsEmpty())
    {
        *lprect = RECT{0, 0, 0, 0};
        return NULLREGION;
    }
    const POINT o = dc->Origin();
    const raster::Rect& b = d.Bounds();
    // Taking off the origin turns surface into device coordinates, the input DeviceToLogical
    // expects. A flipped axis swaps the corners, hence the min and max below.
    const POINT a = dc->DeviceToLogical(POINT{b.left - o.x, b.top - o.y});
    const POINT c = dc->DeviceToLogical(POINT{b.right - o.x, b.bottom - o.y});
    *lprect = RECT{std::min(a.x, c.x), std::min(a.y, c.y), std::max(a.x, c.x), std::max(a.y, c.y)};
    return win32::RegionKind(d);
}

// Returns 1 with a copy of the clip in device coordinates, 0 with the caller's region untouched
// when there is no clip, and -1 when either handle is bad.
int GetClipRgn(HDC hdc, HRGN hrgn)
{
    DeviceContext* dc = DCOf(hdc);
    raster::Region* out = win32::MutableRegionOf(hrgn);
    if (!dc || !out)
        return -1;
    if (!dc->Clip())
        return 0;
    *out = *dc->Clip();
    return 1;
}

BOOL PtVisible(HDC hdc, int x, int y)
{
    DeviceContext* dc = DCOf(hdc);
    if (!dc)
        return FALSE;
    const POINT p = dc->DeviceToSurface(dc->LogicalToDevice(POINT{x, y}));
    // A point outside the coordinate range is rejected, not clamped, because clamping would move
    // it to the edge, where it might count as visible.
    return p.x == raster::ClampCoord(p.x) && p.y == raster::ClampCoord(p.y) &&
           dc->Drawable().Contains(p.x, p.y);
}

BOOL RectVisible(HDC hdc, const RECT* lprect)
{
    DeviceContext* dc = DCOf(hdc);
    if (!dc || !lprect)
        return FALSE;
    return dc->Drawable().Intersects(dc->LogicalToSurface(*lprect).Normalized());
}

namespace
{

// Calls `change` with the state and the optional output pointer. The cached drawable region stays
// valid, because it is built from device and surface coordinates, which these origins do not
// affect.
template <class F> BOOL ChangeOrigin(HDC hdc, LPPOINT old, F&& change)
{
    DeviceContext* dc = DCOf(hdc);
    if (!dc)
        return FALSE;
    change(dc->State(), old);
    return TRUE;
}

// The member pointer picks which origin to read, so both getters share one body.
BOOL GetOrigin(HDC hdc, LPPOINT out, POINT win32::DCState::*which)
{
    DeviceContext* dc = DCOf(hdc);
    if (!dc || !out)
        return FALSE;
    *out = dc->State().*which;
    return TRUE;
}

} // namespace

BOOL SetViewportOrgEx(HDC hdc, int x, int y, LPPOINT lppt)
{
    return ChangeOrigin(hdc, lppt,
                        [&](win32::DCState& s, LPPOINT old)
                        {
                            if (old)
                                *old = s.viewportOrg;
                            s.viewportOrg = POINT{x, y};
                        });
}

BOOL GetViewportOrgEx(HDC hdc, LPPOINT lppoint)
{
    return GetOrigin(hdc, lppoint, &win32::DCState::viewportOrg);
}

BOOL OffsetViewportOrgEx(HDC hdc, int x, int y, LPPOINT lppt)
{
    return ChangeOrigin(hdc, lppt,
                        [&](win32::DCState& s, LPPOINT old)
                        {
                            if (old)
                                *old = s.viewportOrg;
                            s.viewportOrg.x += x;
                            s.viewportOrg.y += y;
                        });
}

BOOL SetWindowOrgEx(HDC hdc, int x, int y, LPPOINT lppt)
{
    return ChangeOrigin(hdc, lppt,
                        [&](win32::DCState& s, LPPOINT old)
                        {
                            if (old)
                                *old = s.windowOrg;
                            s.windowOrg = POINT{x, y};
                        });
}

BOOL GetWindowOrgEx(HDC hdc, LPPOINT lppoint)
{
    return GetOrigin(hdc, lppoint, &win32::DCState::windowOrg);
}

BOOL OffsetWindowOrgEx(HDC hdc, int x, int y, LPPOINT lppt)
{
    return ChangeOrigin(hdc, lppt,
                        [&](win32::DCState& s, LPPOINT old)
                        {
                            if (old)
                                *old = s.windowOrg;
                            s.windowOrg.x += x;
                            s.windowOrg.y += y;
                        });
}

int FillRect(HDC hdc, const RECT* lprc, HBRUSH hbr)
{
    DeviceContext* dc = DCOf(hdc);
    if (!dc || !lprc)
        return 0;
    // Resolved before the rectangle is looked at, so a bad brush fails even when there is nothing
    // to fill.
    const win32::BrushFill fill = win32::ResolveBrush(hbr, hdc);
    if (!fill.valid)
        return 0;
    // An empty rectangle fills nothing; a mapping that flips an axis still fills.
    if (fill.hollow || lprc->right <= lprc->left || lprc->bottom <= lprc->top)
        return 1;
    return FillSurface(*dc, raster::Region(dc->LogicalToSurface(*lprc).Normalized()), fill) ? 1 : 0;
}

BOOL FillRgn(HDC hdc, HRGN hrgn, HBRUSH hbr)
{
    DeviceContext* dc = DCOf(hdc);
    const raster::Region* r = win32::RegionOf(hrgn);
    if (!dc || !r)
        return FALSE;
    const win32::BrushFill fill = win32::ResolveBrush(hbr, hdc);
    if (!fill.valid)
        return FALSE;
    // A hollow brush paints nothing, which counts as success.
    if (fill.hollow)
        return TRUE;
    // Here the region is in logical coordinates and is mapped, unlike a clip region.
    return FillSurface(*dc, dc->LogicalRegionToSurface(*r), fill) ? TRUE : FALSE;
}

BOOL PaintRgn(HDC hdc, HRGN hrgn)
{
    DeviceContext* dc = DCOf(hdc);
    if (!dc)
        return FALSE;
    // Going through FillRgn with the DC means a selected DC_BRUSH paints in this DC's own brush
    // colour.
    return FillRgn(hdc, hrgn, static_cast<HBRUSH>(dc->State().brush.Get()));
}
