/*
 * Replays metafile drawing commands onto a GDI device context whose own mapping stays one to one.
 * Setters change m_state, and UpdateTransform folds the world, page and frame mappings into
 * m_transform, through which shapes pass before they are clamped to whole pixels. Pens, brushes
 * and fonts are kept as descriptions and turned into GDI objects by Realize just before drawing.
 * Between BeginPath and EndPath, lines and shapes are collected instead of drawn. Shapes pay for
 * their estimated work through Spend, and once the budget is gone they are skipped. MetaDib::Read
 * checks and repacks bitmaps for StretchDib.
 */
#include "MetafilePlayer.h"

#include "CxImageCodecs.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>

namespace
{
// How far outside the picture device coordinates may reach before they are pulled in: shapes
// that large are drawn clipped anyway, and GDI's work grows with their size.
constexpr double kCoordMargin = 1 << 16;
// The deepest stack of saved states kept.
constexpr size_t kMaxSavedStates = 4096;
constexpr double kPi = std::numbers::pi;

// Bytes per bitmap row, padded to a multiple of four as DIBs need: 5 pixels of 24 bits are 120
// bits, and (120 + 31) / 32 * 4 = 16 bytes.
size_t Stride(int64_t width, int bits)
{
    return size_t(((width * bits + 31) / 32) * 4);
}

COLORREF Rgb(COLORREF c)
{
    return c & 0x00FFFFFF;
}
} // namespace

// Joins two mappings so that g acts first and this one second. With g shifting x by 10 and this
// one doubling it, r.e is 20 and x = 1 goes to 22.
MetaAffine MetaAffine::After(const MetaAffine& g) const
{
    MetaAffine r;
    r.a = a * g.a + c * g.b;
    r.c = a * g.c + c * g.d;
    r.e = a * g.e + c * g.f + e;
    r.b = b * g.a + d * g.b;
    r.d = b * g.c + d * g.d;
    r.f = b * g.e + d * g.f + f;
    return r;
}

// Checks a DIB and rebuilds it as a 40-byte header, optional masks and a four-byte colour table,
// so that later code meets a single layout. bits may be null; the pixels then follow the table
// inside info. out is written after the last check, so a refused bitmap leaves it as it was.
bool MetaDib::Read(const uint8_t* info, size_t infoSize, const uint8_t* bits, size_t bitsSize, MetaDib& out)
{
    using cximage::Le16;
    using cximage::Le32;
    using cximage::LeS32;
    if (!info || infoSize < 12)
        return false;
    const uint32_t headerSize = Le32(info);
    int64_t width, height;
    uint32_t bpp, compression = BI_RGB, clrUsed = 0;
    size_t entrySize = 4;
    if (headerSize == 12)
    {
        width = Le16(info + 4);
        height = Le16(info + 6);
        bpp = Le16(info + 10);
        entrySize = 3;
    }
    else
    {
        if (headerSize < 40 || headerSize > infoSize)
            return false;
        width = LeS32(info + 4);
        height = LeS32(info + 8);
        bpp = Le16(info + 14);
        compression = Le32(info + 16);
        clrUsed = Le32(info + 32);
    }
    // A negative height means the first row is the top one. The sizes are 64-bit, so negating even
    // the smallest 32-bit height doesn't overflow.
    const bool topDown = height < 0;
    const int64_t rows = topDown ? -height : height;
    // At most 2^26 pixels, so at 32 bits the image takes no more than 256 MB.
    if (width < 1 || width > 65535 || rows < 1 || rows > 65535 || width * rows > (int64_t(1) << 26))
        return false;
    if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 16 && bpp != 24 && bpp != 32)
        return false;
    const bool bitfields = compression == BI_BITFIELDS;
    if (compression != BI_RGB && !(bitfields && (bpp == 16 || bpp == 32)))
        return false;
    if (clrUsed > 65536)
        return false;
    // Entries an indexed picture needs: 8 bits with clrUsed 0 or 300 give 256, with 16 they give
    // 16. Deeper pictures need none.
    const size_t colours = bpp <= 8 ? (clrUsed && clrUsed < (1u << bpp) ? clrUsed : 1u << bpp) : 0;
    // Masks follow a 40-byte header; larger headers hold them.
    const size_t maskBytes = bitfields && headerSize == 40 ? 12 : 0;
    // Deeper pictures may still carry a table; its length counts for finding the pixels, though it
    // isn't copied. 256 four-byte entries behind a 40-byte header put the pixels at 40 + 1024 =
    // 1064.
    const size_t tableEntries = bpp <= 8 ? colours : clrUsed;
    const size_t tableAt = headerSize + maskBytes;
    const size_t bitsAt = tableAt + tableEntries * entrySize;
    if (tableAt + colours * entrySize > infoSize || (!bits && bitsAt > infoSize))
        return false;
    // Masks lie right behind a 40-byte header or inside a larger one.
    if (bitfields && headerSize != 40 && headerSize < 52)
        return false;
    const size_t imageBytes = Stride(width, int(bpp)) * size_t(rows);
    const uint8_t* rowData = bits;
    size_t rowAvail = bitsSize;
    if (!bits)
    {
        rowData = info + std::min(bitsAt, infoSize);
        rowAvail = infoSize - std::min(bitsAt, infoSize);
    }
    if (rowAvail < imageBytes)
        return false;

    std::vector<uint8_t> block(40 + 12 + colours * 4, 0);
    BITMAPINFOHEADER h{};
    h.biSize = 40;
    h.biWidth = LONG(width);
    h.biHeight = LONG(height);
    h.biPlanes = 1;
    h.biBitCount = WORD(bpp);
    h.biCompression = bitfields ? BI_BITFIELDS : BI_RGB;
    h.biClrUsed = DWORD(colours);
    memcpy(block.data(), &h, 40);
    size_t at = 40;
    if (bitfields)
    {
        // Offset 40 suits both layouts, behind a 40-byte header or inside a larger one, and the
        // checks above made sure that 12 bytes are there.
        memcpy(block.data() + at, info + 40, 12);
        at += 12;
    }
    for (size_t i = 0; i < colours; ++i)
    {
        const uint8_t* e = info + tableAt + i * entrySize;
        block[at + i * 4] = e[0];
        block[at + i * 4 + 1] = e[1];
        block[at + i * 4 + 2] = e[2];
    }
    block.resize(at + colours * 4);
    out.info.assign((block.size() + 3) / 4, 0);
    memcpy(out.info.data(), block.data(), block.size());
    out.bits.assign(rowData, rowData + imageBytes);
    out.width = int(width);
    out.height = int(rows);
    return true;
}

// The device context stays the caller's; the objects selected in it are remembered and put back at
// the end. The mapping is fixed at MM_TEXT because points reach GDI already converted to pixels.
MetafilePlayer::MetafilePlayer(HDC hdc, int width, int height, uint64_t budget)
    : m_hdc(hdc), m_width(width), m_height(height), m_budget(budget)
{
    m_oldPen = GetCurrentObject(hdc, OBJ_PEN);
    m_oldBrush = GetCurrentObject(hdc, OBJ_BRUSH);
    m_oldFont = GetCurrentObject(hdc, OBJ_FONT);
    ::SetMapMode(hdc, MM_TEXT);
    m_state.pen = MetaPen{PS_SOLID, 0, true, 0};
    m_state.brush = MetaBrush{BS_SOLID, 0xFFFFFF, 0, nullptr};
    ApplyAttributes();
    UpdateTransform();
}

// Clip regions left by SaveDC calls without a matching RestoreDC belong to m_saved and are freed
// here. Clipping is switched off, not returned to what the caller had.
MetafilePlayer::~MetafilePlayer()
{
    ReleaseRealized();
    for (State& s : m_saved)
        if (s.clip)
            ::DeleteObject(s.clip);
    ::SelectClipRgn(m_hdc, nullptr);
}

// The earlier objects go back in first, because GDI doesn't delete an object that is still
// selected.
void MetafilePlayer::ReleaseRealized()
{
    if (m_oldPen)
        ::SelectObject(m_hdc, m_oldPen);
    if (m_oldBrush)
        ::SelectObject(m_hdc, m_oldBrush);
    if (m_oldFont)
        ::SelectObject(m_hdc, m_oldFont);
    // Stock objects refuse deletion harmlessly.
    if (m_pen)
        ::DeleteObject(m_pen);
    if (m_brush)
        ::DeleteObject(m_brush);
    if (m_font)
        ::DeleteObject(m_font);
    m_pen = nullptr;
    m_brush = nullptr;
    m_font = nullptr;
    m_penValid = m_brushValid = m_fontValid = false;
}

// Charges the work budget before a drawing call. With a budget of 1000 and 990 spent, a request
// for 20 is refused and sets m_exhausted; after that even a request for 1 fails.
bool MetafilePlayer::Spend(uint64_t units)
{
    if (m_exhausted)
        return false;
    m_spent += units;
    if (m_spent > m_budget)
    {
        m_exhausted = true;
        return false;
    }
    return true;
}

// Estimates work from a device rectangle in either corner order. In a 100 by 100 picture, -50,0 to
// 50,10 costs 50 * 10 visible pixels + 10 rows + 16 = 526. A rectangle outside the picture has no
// area left, yet still pays for its rows.
uint64_t MetafilePlayer::AreaCost(double x0, double y0, double x1, double y1) const
{
    if (x0 > x1)
        std::swap(x0, x1);
    if (y0 > y1)
        std::swap(y0, y1);
    const double w = std::max(0.0, std::min<double>(x1, m_width) - std::max(0.0, x0));
    const double h = std::max(0.0, std::min<double>(y1, m_height) - std::max(0.0, y0));
    // Row-wise work grows with the clamped height even outside the picture.
    const double rows = std::min(y1 - y0, double(m_height) + 2 * kCoordMargin);
    return uint64_t(w * h + rows + 16);
}

// Costs the bounding box plus 8 for each point, so many points in a small space aren't cheap. The
// + 1 makes a flat line count as one pixel thick.
uint64_t MetafilePlayer::PointsCost(std::span<const POINT> points) const
{
    if (points.empty())
        return 16;
    LONG x0 = points[0].x, x1 = x0, y0 = points[0].y, y1 = y0;
    for (const POINT& p : points)
    {
        x0 = std::min(x0, p.x);
        x1 = std::max(x1, p.x);
        y0 = std::min(y0, p.y);
        y1 = std::max(y1, p.y);
    }
    // Filling walks every edge on every row it spans.
    return AreaCost(x0, y0, x1 + 1, y1 + 1) + uint64_t(points.size()) * 8;
}

void MetafilePlayer::SetDeviceResolution(double pixelsPerMmX, double pixelsPerMmY)
{
    if (pixelsPerMmX > 0 && pixelsPerMmY > 0 && std::isfinite(pixelsPerMmX) && std::isfinite(pixelsPerMmY))
    {
        m_pixelsPerMmX = pixelsPerMmX;
        m_pixelsPerMmY = pixelsPerMmY;
        UpdateTransform();
    }
}

void MetafilePlayer::SetFrame(const MetaAffine& frame)
{
    m_frame = frame;
    UpdateTransform();
}

// Rebuilds m_transform from the state: world acts first, then page, then frame. Whatever changes
// one of these inputs must call this.
void MetafilePlayer::UpdateTransform()
{
    const State& s = m_state;
    const int mode = m_extentsAlwaysApply ? MM_ANISOTROPIC : s.mapMode;
    double sx = 1, sy = 1;
    // The fixed modes use units of 0.1 mm, 0.01 mm, 0.01 inch, 0.001 inch and 1/1440 inch, hence
    // factors like 25.4 * 0.01 = 0.254. Their y axis points up, so sy is negative.
    switch (mode)
    {
    case MM_LOMETRIC:
        sx = m_pixelsPerMmX * 0.1, sy = -m_pixelsPerMmY * 0.1;
        break;
    case MM_HIMETRIC:
        sx = m_pixelsPerMmX * 0.01, sy = -m_pixelsPerMmY * 0.01;
        break;
    case MM_LOENGLISH:
        sx = m_pixelsPerMmX * 0.254, sy = -m_pixelsPerMmY * 0.254;
        break;
    case MM_HIENGLISH:
        sx = m_pixelsPerMmX * 0.0254, sy = -m_pixelsPerMmY * 0.0254;
        break;
    case MM_TWIPS:
        sx = m_pixelsPerMmX * 25.4 / 1440, sy = -m_pixelsPerMmY * 25.4 / 1440;
        break;
    case MM_ISOTROPIC:
    case MM_ANISOTROPIC:
        sx = s.viewportExt.x / s.windowExt.x;
        sy = s.viewportExt.y / s.windowExt.y;
        if (mode == MM_ISOTROPIC)
        {
            // Isotropic mode uses the smaller scale on both axes and keeps the directions: 2 and
            // -0.5 become 0.5 and -0.5.
            const double m = std::min(std::fabs(sx), std::fabs(sy));
            sx = std::copysign(m, sx);
            sy = std::copysign(m, sy);
        }
        break;
    default:
        break;
    }
    if (!std::isfinite(sx) || !std::isfinite(sy))
        sx = sy = 1;
    MetaAffine page;
    page.a = sx;
    page.d = sy;
    // Puts the window origin on the viewport origin: with scale 0.5, window origin 100 and
    // viewport origin 10, page.e is 10 - 50 = -40, and x = 100 lands on 50 - 40 = 10.
    page.e = s.viewportOrg.x - s.windowOrg.x * sx;
    page.f = s.viewportOrg.y - s.windowOrg.y * sy;
    m_transform = m_frame.After(page.After(s.world));
    // Pen widths and font heights are scaled by the mapping, so they must be made again; brushes
    // aren't scaled and stay.
    m_penValid = m_fontValid = false;
}

void MetafilePlayer::SetMapMode(int mode)
{
    if (mode < MM_TEXT || mode > MM_ANISOTROPIC)
        return;
    m_state.mapMode = mode;
    UpdateTransform();
}

void MetafilePlayer::SetWindowOrg(double x, double y)
{
    m_state.windowOrg = {x, y};
    UpdateTransform();
}

// UpdateTransform divides by these, so a zero extent is ignored and the old one stays.
void MetafilePlayer::SetWindowExt(double x, double y)
{
    if (x == 0 || y == 0)
        return;
    m_state.windowExt = {x, y};
    UpdateTransform();
}

void MetafilePlayer::SetViewportOrg(double x, double y)
{
    m_state.viewportOrg = {x, y};
    UpdateTransform();
}

void MetafilePlayer::SetViewportExt(double x, double y)
{
    if (x == 0 || y == 0)
        return;
    m_state.viewportExt = {x, y};
    UpdateTransform();
}

void MetafilePlayer::OffsetWindowOrg(double dx, double dy)
{
    m_state.windowOrg.x += dx;
    m_state.windowOrg.y += dy;
    UpdateTransform();
}

void MetafilePlayer::OffsetViewportOrg(double dx, double dy)
{
    m_state.viewportOrg.x += dx;
    m_state.viewportOrg.y += dy;
    UpdateTransform();
}

// Multiplies the present extent by num / denom on each axis; 1000 with 1 and 2 gives 500. A zero
// numerator is refused too, as it would yield a zero extent.
void MetafilePlayer::ScaleWindowExt(double xNum, double xDenom, double yNum, double yDenom)
{
    if (xNum == 0 || xDenom == 0 || yNum == 0 || yDenom == 0)
        return;
    SetWindowExt(m_state.windowExt.x * xNum / xDenom, m_state.windowExt.y * yNum / yDenom);
}

void MetafilePlayer::ScaleViewportExt(double xNum, double xDenom, double yNum, double yDenom)
{
    if (xNum == 0 || xDenom == 0 || yNum == 0 || yDenom == 0)
        return;
    SetViewportExt(m_state.viewportExt.x * xNum / xDenom, m_state.viewportExt.y * yNum / yDenom);
}

// A refused matrix leaves the old one in force. Infinite or NaN parts are turned away first, since
// they would spoil the points that go through the mapping.
void MetafilePlayer::SetWorldTransform(const MetaAffine& m)
{
    const double v[6] = {m.a, m.b, m.c, m.d, m.e, m.f};
    for (double x : v)
        if (!std::isfinite(x))
            return;
    // A transform without an inverse is refused, as GDI does.
    if (m.Det() == 0)
        return;
    m_state.world = m;
    UpdateTransform();
}

// The order of the product tells modes 2 and 3 apart. If the world doubles x and m shifts it by
// 10, mode 2 lets m act first and takes 1 to 22, while mode 3 lets it act last and takes 1 to 12.
// Unknown modes change nothing.
void MetafilePlayer::ModifyWorldTransform(const MetaAffine& m, int mode)
{
    switch (mode)
    {
    case 1:
        SetWorldTransform(MetaAffine{});
        break;
    case 2:
        SetWorldTransform(m_state.world.After(m));
        break;
    case 3:
        SetWorldTransform(m.After(m_state.world));
        break;
    case 4:
        SetWorldTransform(m);
        break;
    default:
        break;
    }
}

// Copies the attributes in m_state to the device context, for callers that replace the state as a
// whole. TA_UPDATECP is held back: the current position lives in m_state.current, and Text looks
// at the flag itself.
void MetafilePlayer::ApplyAttributes()
{
    ::SetBkColor(m_hdc, Rgb(m_state.bkColor));
    ::SetTextColor(m_hdc, Rgb(m_state.textColor));
    ::SetBkMode(m_hdc, m_state.bkMode);
    ::SetROP2(m_hdc, m_state.rop2);
    ::SetPolyFillMode(m_hdc, m_state.polyFillMode);
    ::SetTextAlign(m_hdc, m_state.textAlign & ~UINT(TA_UPDATECP));
    ::SetStretchBltMode(m_hdc, m_state.stretchMode);
}

// Pushes the state with a copy of the clip region, since that lives in the device context and not
// in m_state. A null clip records that there was none. With kMaxSavedStates on the stack the call
// is ignored.
void MetafilePlayer::SaveDC()
{
    if (m_saved.size() >= kMaxSavedStates)
        return;
    State saved = m_state;
    HRGN clip = ::CreateRectRgn(0, 0, 0, 0);
    if (clip && ::GetClipRgn(m_hdc, clip) != 1)
    {
        ::DeleteObject(clip);
        clip = nullptr;
    }
    saved.clip = clip;
    m_saved.push_back(saved);
}

// A negative n counts back from the newest state, a positive one is a level from the bottom: at
// depth 3, -1 means level 3, -2 level 2 and 1 the first. Levels above the target are thrown away
// with their regions; zero or a level out of range does nothing.
void MetafilePlayer::RestoreDC(int n)
{
    const int64_t depth = int64_t(m_saved.size());
    const int64_t target = n < 0 ? depth + n + 1 : n;
    if (target < 1 || target > depth)
        return;
    while (int64_t(m_saved.size()) > target)
    {
        if (m_saved.back().clip)
            ::DeleteObject(m_saved.back().clip);
        m_saved.pop_back();
    }
    State restored = m_saved.back();
    m_saved.pop_back();
    ::SelectClipRgn(m_hdc, restored.clip);
    // SelectClipRgn works with a copy, so the region can go now.
    if (restored.clip)
        ::DeleteObject(restored.clip);
    restored.clip = nullptr;
    m_state = restored;
    // UpdateTransform drops the pen and font; the brush has to be dropped here.
    m_brushValid = false;
    ApplyAttributes();
    UpdateTransform();
}

void MetafilePlayer::SetBkColor(COLORREF c)
{
    m_state.bkColor = c;
    ::SetBkColor(m_hdc, Rgb(c));
}

void MetafilePlayer::SetTextColor(COLORREF c)
{
    m_state.textColor = c;
    ::SetTextColor(m_hdc, Rgb(c));
}

void MetafilePlayer::SetBkMode(int mode)
{
    if (mode != TRANSPARENT && mode != OPAQUE)
        return;
    m_state.bkMode = mode;
    ::SetBkMode(m_hdc, mode);
}

void MetafilePlayer::SetROP2(int rop)
{
    if (rop < R2_BLACK || rop > R2_WHITE)
        return;
    m_state.rop2 = rop;
    ::SetROP2(m_hdc, rop);
}

void MetafilePlayer::SetPolyFillMode(int mode)
{
    if (mode != ALTERNATE && mode != WINDING)
        return;
    m_state.polyFillMode = mode;
    ::SetPolyFillMode(m_hdc, mode);
}

void MetafilePlayer::SetTextAlign(UINT align)
{
    m_state.textAlign = align;
    ::SetTextAlign(m_hdc, align & ~UINT(TA_UPDATECP));
}

// The direction isn't sent to the device context here; ArcShape does that, because a mirrored
// mapping turns it round.
void MetafilePlayer::SetArcDirection(int dir)
{
    if (dir == AD_COUNTERCLOCKWISE || dir == AD_CLOCKWISE)
        m_state.arcDirection = dir;
}

void MetafilePlayer::SetStretchBltMode(int mode)
{
    if (mode < BLACKONWHITE || mode > HALFTONE)
        return;
    m_state.stretchMode = mode;
    ::SetStretchBltMode(m_hdc, mode);
}

// --- objects ---

void MetafilePlayer::SetTableSize(size_t size)
{
    m_objects.assign(size, std::monostate{});
    m_freeSlots.clear();
    for (size_t i = 0; i < size; ++i)
        m_freeSlots.insert(m_freeSlots.end(), i);
}

// Puts the object in the first free slot. The recording refers to it later by that number, so
// objects must be added and deleted in the recorded order.
void MetafilePlayer::AddObject(MetaObject object)
{
    // A full table drops the object, as GDI does.
    if (m_freeSlots.empty())
        return;
    const size_t slot = *m_freeSlots.begin();
    m_freeSlots.erase(m_freeSlots.begin());
    m_objects[slot] = std::move(object);
}

// Here the caller names the slot, and 0 is refused. m_freeSlots is neither asked nor changed, so
// this numbering and that of AddObject must not be mixed in one table.
void MetafilePlayer::CreateObjectAt(size_t index, MetaObject object)
{
    if (index == 0 || index >= m_objects.size())
        return;
    m_objects[index] = std::move(object);
}

// Copies the description into the state, so deleting the slot afterwards doesn't disturb the
// drawing. The GDI object is made at the next Realize. An empty slot or a bad index changes
// nothing.
void MetafilePlayer::SelectObject(size_t index)
{
    if (index >= m_objects.size())
        return;
    const MetaObject& o = m_objects[index];
    if (const MetaPen* pen = std::get_if<MetaPen>(&o))
    {
        m_state.pen = *pen;
        m_penValid = false;
    }
    else if (const MetaBrush* brush = std::get_if<MetaBrush>(&o))
    {
        m_state.brush = *brush;
        m_brushValid = false;
    }
    else if (const MetaFont* font = std::get_if<MetaFont>(&o))
    {
        m_state.font = *font;
        m_state.hasFont = true;
        m_fontValid = false;
    }
}

// Stock objects are kept as descriptions, so they go through Realize like others. DC_BRUSH and
// DC_PEN get GDI's default colours, and stock fonts clear hasFont, which makes Realize pick
// SYSTEM_FONT.
void MetafilePlayer::SelectStockObject(int index)
{
    auto brush = [&](uint32_t style, COLORREF c)
    {
        m_state.brush = MetaBrush{style, c, 0, nullptr};
        m_brushValid = false;
    };
    auto pen = [&](uint32_t style, COLORREF c)
    {
        m_state.pen = MetaPen{style, 0, true, c};
        m_penValid = false;
    };
    switch (index)
    {
    case WHITE_BRUSH:
    case DC_BRUSH:
        brush(BS_SOLID, 0xFFFFFF);
        break;
    case LTGRAY_BRUSH:
        brush(BS_SOLID, 0xC0C0C0);
        break;
    case GRAY_BRUSH:
        brush(BS_SOLID, 0x808080);
        break;
    case DKGRAY_BRUSH:
        brush(BS_SOLID, 0x404040);
        break;
    case BLACK_BRUSH:
        brush(BS_SOLID, 0);
        break;
    case NULL_BRUSH:
        brush(BS_NULL, 0);
        break;
    case WHITE_PEN:
        pen(PS_SOLID, 0xFFFFFF);
        break;
    case BLACK_PEN:
    case DC_PEN:
        pen(PS_SOLID, 0);
        break;
    case NULL_PEN:
        pen(PS_NULL, 0);
        break;
    case OEM_FIXED_FONT:
    case ANSI_FIXED_FONT:
    case ANSI_VAR_FONT:
    case SYSTEM_FONT:
    case DEVICE_DEFAULT_FONT:
    case SYSTEM_FIXED_FONT:
    case DEFAULT_GUI_FONT:
        m_state.hasFont = false;
        m_fontValid = false;
        break;
    default:
        break;
    }
}

void MetafilePlayer::DeleteObject(size_t index)
{
    if (index >= m_objects.size())
        return;
    m_objects[index] = std::monostate{};
    m_freeSlots.insert(index);
}

// One scale for lengths without a direction, such as pen widths: the square root of the area
// scale, so 2 across and 8 down give 4.
double MetafilePlayer::LengthScale() const
{
    return std::sqrt(std::fabs(m_transform.Det()));
}

// Makes the asked-for GDI objects current, building one when its flag was cleared or the scale
// changed. A new object is selected before the old one is deleted, because GDI keeps selected
// objects. If creation fails, the previous object stays in use, and the flag is set all the same,
// so the attempt isn't repeated for each shape.
void MetafilePlayer::Realize(bool pen, bool brush, bool font)
{
    const double maxLength = 2.0 * std::max(m_width, m_height) + 2;
    if (pen)
    {
        const double scale = LengthScale();
        const MetaPen& p = m_state.pen;
        if (!m_penValid || m_penScale != scale || !(m_penFor == p))
        {
            HPEN made;
            const uint32_t style = p.style & PS_STYLE_MASK;
            if (style == PS_NULL)
                made = static_cast<HPEN>(GetStockObject(NULL_PEN));
            else
            {
                // Width 0 makes GDI draw one pixel wide, which cosmetic pens want at any scale.
                // Wider pens get at least 1: width 3 at scale 0.1 rounds to 0 and is raised to 1.
                int width = 0;
                if (!p.cosmetic && p.width > 0)
                    width = int(std::clamp(std::round(p.width * scale), 1.0, maxLength));
                const int gdiStyle = style <= PS_INSIDEFRAME ? int(style) : PS_SOLID;
                made = CreatePen(gdiStyle, width, Rgb(p.colour));
            }
            if (made)
            {
                ::SelectObject(m_hdc, made);
                if (m_pen)
                    ::DeleteObject(m_pen);
                m_pen = made;
            }
            m_penFor = p;
            m_penScale = scale;
            m_penValid = true;
        }
    }
    if (brush && !m_brushValid)
    {
        const MetaBrush& b = m_state.brush;
        HBRUSH made = nullptr;
        if (b.style == BS_NULL)
            made = static_cast<HBRUSH>(GetStockObject(NULL_BRUSH));
        else if (b.style == BS_HATCHED && b.hatch <= HS_DIAGCROSS)
            made = CreateHatchBrush(int(b.hatch), Rgb(b.colour));
        else if (b.style == BS_PATTERN && b.pattern)
        {
            const BITMAPINFO* info = reinterpret_cast<const BITMAPINFO*>(b.pattern->data());
            void* bits = nullptr;
            HBITMAP bm = CreateDIBSection(nullptr, info, DIB_RGB_COLORS, &bits, nullptr, 0);
            if (bm && bits)
            {
                const size_t headerBytes = win32::DibBitsOffset(info->bmiHeader);
                const size_t rows = size_t(std::abs(info->bmiHeader.biHeight));
                const size_t bytes = Stride(info->bmiHeader.biWidth, info->bmiHeader.biBitCount) * rows;
                // A pattern block shorter than its header and rows claim isn't read; the solid
                // brush below takes its place.
                if (headerBytes + bytes <= b.pattern->size())
                {
                    memcpy(bits, b.pattern->data() + headerBytes, bytes);
                    GdiFlush();
                    made = CreatePatternBrush(bm);
                }
            }
            if (bm)
                ::DeleteObject(bm);
        }
        // Unknown styles, odd hatches and failed patterns end as a solid brush of the same colour,
        // so the shape is still filled.
        if (!made)
            made = CreateSolidBrush(Rgb(b.colour));
        if (made)
        {
            ::SelectObject(m_hdc, made);
            if (m_brush)
                ::DeleteObject(m_brush);
            m_brush = made;
        }
        m_brushValid = true;
    }
    if (font)
    {
        const double scale = LengthScale();
        if (!m_fontValid || m_fontScale != scale)
        {
            HFONT made;
            if (m_state.hasFont)
            {
                LOGFONTA lf = m_state.font.font;
                // Huge glyphs cost much and show nothing a picture this size could hold.
                const double maxHeight = std::min(2048.0, 4.0 * m_height + 16);
                const double h = std::clamp(std::fabs(double(lf.lfHeight)) * scale, 0.0, maxHeight);
                // The sign tells GDI whether character or cell height is meant, so it is kept: -12
                // at scale 2.5 becomes -30. A non-zero height stays at least 1, since 0 would ask
                // for GDI's default size.
                lf.lfHeight = lf.lfHeight < 0   ? -LONG(std::lround(std::max(h, 1.0)))
                              : lf.lfHeight > 0 ? LONG(std::lround(std::max(h, 1.0)))
                                                : 0;
                lf.lfWidth =
                    LONG(std::lround(std::clamp(std::fabs(double(lf.lfWidth)) * scale, 0.0, maxHeight)));
                made = CreateFontIndirectA(&lf);
            }
            else
                made = static_cast<HFONT>(GetStockObject(SYSTEM_FONT));
            if (made)
            {
                ::SelectObject(m_hdc, made);
                if (m_font)
                    ::DeleteObject(m_font);
                m_font = made;
            }
            m_fontScale = scale;
            m_fontValid = true;
        }
    }
}

// --- geometry ---

int MetafilePlayer::Clamp(double v, bool vertical) const
{
    // Results lie between -65536 and the picture size + 65536, which keeps coordinate differences
    // well within int. NaN must be caught first because std::clamp would let it through.
    const double hi = (vertical ? m_height : m_width) + kCoordMargin;
    if (!std::isfinite(v))
        return 0;
    return int(std::lround(std::clamp(v, -kCoordMargin, hi)));
}

POINT MetafilePlayer::ToDevicePoint(MetaPoint p) const
{
    const MetaPoint d = ToDevice(p);
    return POINT{Clamp(d.x, false), Clamp(d.y, true)};
}

std::vector<POINT> MetafilePlayer::ToDevice(std::span<const MetaPoint> points) const
{
    std::vector<POINT> out;
    out.reserve(points.size());
    for (const MetaPoint& p : points)
        out.push_back(ToDevicePoint(p));
    return out;
}

// A polygon in logical units, for paths and turned mappings. The number of points follows the
// larger radius in pixels: radius 100 gives 100 points about 6 pixels apart. The first point isn't
// repeated, as Polygon closes the shape.
std::vector<MetaPoint> MetafilePlayer::EllipsePoints(double l, double t, double r, double b) const
{
    const double cx = (l + r) / 2, cy = (t + b) / 2, rx = std::fabs(r - l) / 2, ry = std::fabs(b - t) / 2;
    const int steps = int(std::clamp(std::max(rx, ry) * LengthScale(), 16.0, 512.0));
    std::vector<MetaPoint> out;
    out.reserve(size_t(steps));
    for (int i = 0; i < steps; ++i)
    {
        const double a = 2 * kPi * i / steps;
        out.push_back({cx + rx * std::cos(a), cy - ry * std::sin(a)});
    }
    return out;
}

// Gives points from the radial through start to that through end, both ends included. The step
// count is half the arc length in pixels, held to 4 to 512, so the points lie about 2 pixels apart
// on arcs of common size.
std::vector<MetaPoint> MetafilePlayer::ArcPoints(double l, double t, double r, double b, MetaPoint start,
                                                 MetaPoint end) const
{
    const double cx = (l + r) / 2, cy = (t + b) / 2, rx = std::fabs(r - l) / 2, ry = std::fabs(b - t) / 2;
    // Angles of the radials as seen with y growing downwards; counter-clockwise on the device is
    // the other way round in logical space when the mapping mirrors.
    const double a0 = std::atan2(-(start.y - cy), start.x - cx);
    const double a1 = std::atan2(-(end.y - cy), end.x - cx);
    const bool mirrored = m_transform.Det() < 0;
    const bool ccw = (m_state.arcDirection == AD_COUNTERCLOCKWISE) != mirrored;
    double sweep = ccw ? a1 - a0 : a0 - a1;
    // The difference lies between -2 pi and 2 pi, so adding 4 pi makes it positive before fmod.
    // From 90 to 0 degrees counter-clockwise, -90 + 720 = 630 leaves 270. Equal angles give 0,
    // meaning the full ellipse.
    sweep = std::fmod(sweep + 4 * kPi, 2 * kPi);
    if (sweep == 0)
        sweep = 2 * kPi;
    const int steps = int(std::clamp(std::max(rx, ry) * LengthScale() * sweep / 2, 4.0, 512.0));
    std::vector<MetaPoint> out;
    out.reserve(size_t(steps) + 1);
    for (int i = 0; i <= steps; ++i)
    {
        // phi is the angle seen from the centre, while the ellipse is traced by a parameter u.
        // With rx 2, ry 1 and phi 45 degrees, u is 63.4 degrees, and the point 0.89, 0.89 does lie
        // on the diagonal.
        const double phi = a0 + (ccw ? 1 : -1) * sweep * i / steps;
        // The ellipse point on the radial at phi.
        const double u = std::atan2(rx * std::sin(phi), ry * std::cos(phi));
        out.push_back({cx + rx * std::cos(u), cy - ry * std::sin(u)});
    }
    return out;
}

// Four quarter ellipses of nine points each, going round from the right side over the top; the
// straight sides arise between them. w and h are full corner diameters, and each radius is held to
// half a side so that corners meet without crossing.
std::vector<MetaPoint> MetafilePlayer::RoundRectPoints(double l, double t, double r, double b, double w,
                                                       double h) const
{
    if (l > r)
        std::swap(l, r);
    if (t > b)
        std::swap(t, b);
    const double rx = std::min(std::fabs(w) / 2, (r - l) / 2), ry = std::min(std::fabs(h) / 2, (b - t) / 2);
    const MetaPoint centres[4] = {{r - rx, t + ry}, {l + rx, t + ry}, {l + rx, b - ry}, {r - rx, b - ry}};
    std::vector<MetaPoint> out;
    for (int k = 0; k < 4; ++k)
        for (int i = 0; i <= 8; ++i)
        {
            const double a = (k + i / 8.0) * kPi / 2;
            out.push_back({centres[k].x + rx * std::cos(a), centres[k].y - ry * std::sin(a)});
        }
    return out;
}

// Flattens curves into logical points, beginning with from itself, and takes controls in threes;
// one or two left over are ignored. Each curve starts where the last one ended.
std::vector<MetaPoint> MetafilePlayer::BezierPoints(MetaPoint from, std::span<const MetaPoint> controls) const
{
    std::vector<MetaPoint> out{from};
    MetaPoint p0 = from;
    for (size_t i = 0; i + 3 <= controls.size(); i += 3)
    {
        const MetaPoint p1 = controls[i], p2 = controls[i + 1], p3 = controls[i + 2];
        const MetaPoint d0 = ToDevice(p0), d3 = ToDevice(p3), d1 = ToDevice(p1), d2 = ToDevice(p2);
        const double length = std::hypot(d1.x - d0.x, d1.y - d0.y) + std::hypot(d2.x - d1.x, d2.y - d1.y) +
                              std::hypot(d3.x - d2.x, d3.y - d2.y);
        // The line through the control points is never shorter than the curve, so 100 pixels of it
        // give 25 steps of about 4 pixels or less on average.
        const int steps = int(std::clamp(length / 4, 4.0, 128.0));
        for (int s = 1; s <= steps; ++s)
        {
            const double u = double(s) / steps, v = 1 - u;
            const double b0 = v * v * v, b1 = 3 * v * v * u, b2 = 3 * v * u * u, b3 = u * u * u;
            out.push_back({b0 * p0.x + b1 * p1.x + b2 * p2.x + b3 * p3.x,
                           b0 * p0.y + b1 * p1.y + b2 * p2.y + b3 * p3.y});
        }
        p0 = p3;
    }
    return out;
}

// Draws the polygons in one call, so that the fill mode works across them and inner ones can cut
// holes. points holds the runs one after another, and counts must not add up to more than its
// size.
void MetafilePlayer::DrawPolygons(const std::vector<POINT>& points, const std::vector<int>& counts,
                                  bool outline)
{
    std::vector<int> kept;
    std::vector<POINT> pts;
    size_t at = 0;
    for (int n : counts)
    {
        // GDI refuses the whole call if one polygon has fewer than two points, so such runs are
        // left out while at still steps over them.
        if (n >= 2)
        {
            pts.insert(pts.end(), points.begin() + long(at), points.begin() + long(at) + n);
            kept.push_back(n);
        }
        at += size_t(n);
    }
    if (kept.empty() || !Spend(PointsCost(pts)))
        return;
    Realize(true, true, false);
    // Swapped in after Realize, which may select a pen itself, and taken out again, because
    // m_penValid promises that m_pen is selected.
    HGDIOBJ previous = nullptr;
    if (!outline)
        previous = ::SelectObject(m_hdc, GetStockObject(NULL_PEN));
    ::PolyPolygon(m_hdc, pts.data(), kept.data(), int(kept.size()));
    if (previous)
        ::SelectObject(m_hdc, previous);
}

void MetafilePlayer::DrawPolylines(const std::vector<POINT>& points, const std::vector<int>& counts)
{
    size_t at = 0;
    Realize(true, false, false);
    for (int n : counts)
    {
        const std::span<const POINT> part(points.data() + at, size_t(n));
        at += size_t(n);
        // Each run is paid for by itself, so the lines before the budget ends are still drawn.
        if (n < 2 || !Spend(PointsCost(part)))
            continue;
        ::Polyline(m_hdc, part.data(), n);
    }
}

// --- paths ---

void MetafilePlayer::AddFigure(std::span<const MetaPoint> points, bool closed, bool continues)
{
    if (points.empty())
        return;
    if (m_path.size() > 65536)
        return;
    // A continuing line joins the last figure while that is open; otherwise a new figure begins,
    // led by the current position, which the caller didn't pass.
    if (!continues || !m_figureOpen || m_path.empty())
    {
        m_path.push_back(Figure{});
        if (continues)
            m_path.back().points.push_back(ToDevice(m_state.current));
    }
    // Points are stored as device fractions at once, so a later change of mapping doesn't move the
    // path. Rounding and clamping wait until the path is used.
    Figure& f = m_path.back();
    for (const MetaPoint& p : points)
        f.points.push_back(ToDevice(p));
    f.closed = closed;
    m_figureOpen = !closed;
}

// Path order is BeginPath, shapes, EndPath, then one call that uses the path up. A second
// BeginPath throws the collected figures away.
void MetafilePlayer::BeginPath()
{
    m_path.clear();
    m_inPath = true;
    m_havePath = false;
    m_figureOpen = false;
}

void MetafilePlayer::EndPath()
{
    if (!m_inPath)
        return;
    m_inPath = false;
    m_havePath = true;
}

void MetafilePlayer::AbortPath()
{
    m_inPath = m_havePath = m_figureOpen = false;
    m_path.clear();
}

void MetafilePlayer::CloseFigure()
{
    if (m_inPath && !m_path.empty())
    {
        m_path.back().closed = true;
        m_figureOpen = false;
    }
}

// Returns false when no finished path is waiting. Otherwise the path is used up, even if the
// budget refused the drawing. Filling comes before stroking so that the outline lies on top.
bool MetafilePlayer::DrawPath(bool fill, bool stroke)
{
    if (m_inPath || !m_havePath)
        return false;
    std::vector<POINT> points;
    std::vector<int> counts;
    for (const Figure& f : m_path)
    {
        if (f.points.size() < 2)
            continue;
        for (const MetaPoint& p : f.points)
            points.push_back(POINT{Clamp(p.x, false), Clamp(p.y, true)});
        int n = int(f.points.size());
        // Polylines don't close themselves, so a closed figure gets its first point again: a
        // square of 4 points becomes 5. Polygons need no extra point.
        if (!fill && f.closed)
        {
            points.push_back(points[points.size() - size_t(n)]);
            ++n;
        }
        counts.push_back(n);
    }
    // PolyPolygon would outline open figures as if they were closed, so the fill has no outline
    // and the lines are drawn separately.
    if (fill)
        DrawPolygons(points, counts, false);
    if (stroke)
    {
        if (fill)
        {
            // Outline the figures again, closed ones back to their start.
            std::vector<POINT> lines;
            std::vector<int> lineCounts;
            size_t at = 0, k = 0;
            for (const Figure& f : m_path)
            {
                if (f.points.size() < 2)
                    continue;
                // counts has no entry for skipped figures, so k advances apart from the loop, and
                // the size test must match the one above.
                const int n = counts[k++];
                lines.insert(lines.end(), points.begin() + long(at), points.begin() + long(at) + n);
                if (f.closed)
                    lines.push_back(points[at]);
                lineCounts.push_back(n + (f.closed ? 1 : 0));
                at += size_t(n);
            }
            DrawPolylines(lines, lineCounts);
        }
        else
            DrawPolylines(points, counts);
    }
    m_path.clear();
    m_havePath = false;
    return true;
}

void MetafilePlayer::FillPath()
{
    DrawPath(true, false);
}
void MetafilePlayer::StrokePath()
{
    DrawPath(false, true);
}
void MetafilePlayer::StrokeAndFillPath()
{
    DrawPath(true, true);
}

// Turns the finished path into a region and combines it with the present clip in the given mode.
// The path is used up even if no figure has the three points needed to enclose an area or the
// budget is gone; the clip then stays unchanged.
void MetafilePlayer::SelectClipPath(int mode)
{
    if (m_inPath || !m_havePath)
        return;
    std::vector<POINT> points;
    std::vector<INT> counts;
    for (const Figure& f : m_path)
    {
        if (f.points.size() < 3)
            continue;
        for (const MetaPoint& p : f.points)
            points.push_back(POINT{Clamp(p.x, false), Clamp(p.y, true)});
        counts.push_back(INT(f.points.size()));
    }
    m_path.clear();
    m_havePath = false;
    if (counts.empty() || !Spend(PointsCost(points)))
        return;
    HRGN rgn = CreatePolyPolygonRgn(points.data(), counts.data(), int(counts.size()), m_state.polyFillMode);
    if (rgn)
    {
        ExtSelectClipRgn(m_hdc, rgn, mode);
        ::DeleteObject(rgn);
    }
}

// --- drawing ---

void MetafilePlayer::MoveTo(MetaPoint p)
{
    m_state.current = p;
    // Ending the open figure makes the next line in a path start a new one from this point.
    m_figureOpen = false;
}

void MetafilePlayer::LineTo(MetaPoint p)
{
    PolylineTo(std::span<const MetaPoint>(&p, 1));
}

void MetafilePlayer::Polyline(std::span<const MetaPoint> points)
{
    if (points.size() < 2)
        return;
    if (m_inPath)
    {
        m_figureOpen = false;
        AddFigure(points, false, false);
        return;
    }
    DrawPolylines(ToDevice(points), {int(points.size())});
}

// Draws from the current position through the points. The position moves last because both
// branches start from the old one.
void MetafilePlayer::PolylineTo(std::span<const MetaPoint> points)
{
    if (points.empty())
        return;
    if (m_inPath)
        AddFigure(points, false, true);
    else
    {
        std::vector<MetaPoint> all{m_state.current};
        all.insert(all.end(), points.begin(), points.end());
        DrawPolylines(ToDevice(all), {int(all.size())});
    }
    m_state.current = points.back();
}

void MetafilePlayer::PolyBezier(std::span<const MetaPoint> points)
{
    if (points.size() < 4)
        return;
    const std::vector<MetaPoint> flat = BezierPoints(points[0], points.subspan(1));
    if (m_inPath)
    {
        m_figureOpen = false;
        AddFigure(flat, false, false);
        return;
    }
    DrawPolylines(ToDevice(flat), {int(flat.size())});
}

void MetafilePlayer::PolyBezierTo(std::span<const MetaPoint> points)
{
    if (points.size() < 3)
        return;
    const std::vector<MetaPoint> flat = BezierPoints(m_state.current, points);
    // flat begins with the current position, which AddFigure puts in itself when a figure starts,
    // so it is left out here.
    if (m_inPath)
        AddFigure(std::span<const MetaPoint>(flat).subspan(1), false, true);
    else
        DrawPolylines(ToDevice(flat), {int(flat.size())});
    // This is the end of the last whole curve, not the last point passed: of 5 points, 3 make a
    // curve and the position becomes the third.
    m_state.current = flat.back();
}

void MetafilePlayer::Polygon(std::span<const MetaPoint> points)
{
    if (points.size() < 2)
        return;
    if (m_inPath)
    {
        AddFigure(points, true, false);
        return;
    }
    DrawPolygons(ToDevice(points), {int(points.size())}, true);
}

// The counts are checked before anything is drawn: a negative one, or a sum beyond the points
// given, drops the whole call. Counts 3 and 4 need 7 points; points left over are ignored.
void MetafilePlayer::PolyPolygon(std::span<const MetaPoint> points, std::span<const int> counts)
{
    size_t total = 0;
    for (int n : counts)
    {
        if (n < 0 || total + size_t(n) > points.size())
            return;
        total += size_t(n);
    }
    if (m_inPath)
    {
        size_t at = 0;
        for (int n : counts)
        {
            AddFigure(points.subspan(at, size_t(n)), true, false);
            at += size_t(n);
        }
        return;
    }
    DrawPolygons(ToDevice(points.first(total)), std::vector<int>(counts.begin(), counts.end()), true);
}

void MetafilePlayer::PolyPolyline(std::span<const MetaPoint> points, std::span<const int> counts)
{
    size_t total = 0;
    for (int n : counts)
    {
        if (n < 0 || total + size_t(n) > points.size())
            return;
        total += size_t(n);
    }
    if (m_inPath)
    {
        size_t at = 0;
        for (int n : counts)
        {
            m_figureOpen = false;
            AddFigure(points.subspan(at, size_t(n)), false, false);
            at += size_t(n);
        }
        return;
    }
    DrawPolylines(ToDevice(points.first(total)), std::vector<int>(counts.begin(), counts.end()));
}

// GDI's own Rectangle draws upright shapes, so a turned mapping or a path goes through Polygon.
// The corners are sorted for the direct call, as the mapping may flip an axis.
void MetafilePlayer::Rectangle(double l, double t, double r, double b)
{
    const MetaPoint corners[4] = {{l, t}, {r, t}, {r, b}, {l, b}};
    if (m_inPath || !m_transform.AxisAligned())
    {
        Polygon(corners);
        return;
    }
    const POINT p0 = ToDevicePoint({l, t}), p1 = ToDevicePoint({r, b});
    if (!Spend(AreaCost(p0.x, p0.y, p1.x, p1.y)))
        return;
    Realize(true, true, false);
    ::Rectangle(m_hdc, std::min(p0.x, p1.x), std::min(p0.y, p1.y), std::max(p0.x, p1.x),
                std::max(p0.y, p1.y));
}

void MetafilePlayer::RoundRect(double l, double t, double r, double b, double w, double h)
{
    if (m_inPath || !m_transform.AxisAligned())
    {
        const std::vector<MetaPoint> pts = RoundRectPoints(l, t, r, b, w, h);
        Polygon(pts);
        return;
    }
    const POINT p0 = ToDevicePoint({l, t}), p1 = ToDevicePoint({r, b});
    if (!Spend(AreaCost(p0.x, p0.y, p1.x, p1.y)))
        return;
    Realize(true, true, false);
    // Corner diameters follow each axis separately: width 10 with a scale of 2.5 gives 25. The cap
    // at twice the side keeps a huge value within int.
    const double cw = std::min(std::fabs(w * m_transform.a), 2.0 * std::abs(p1.x - p0.x));
    const double ch = std::min(std::fabs(h * m_transform.d), 2.0 * std::abs(p1.y - p0.y));
    ::RoundRect(m_hdc, std::min(p0.x, p1.x), std::min(p0.y, p1.y), std::max(p0.x, p1.x), std::max(p0.y, p1.y),
                int(std::lround(cw)), int(std::lround(ch)));
}

void MetafilePlayer::Ellipse(double l, double t, double r, double b)
{
    if (m_inPath || !m_transform.AxisAligned())
    {
        const std::vector<MetaPoint> pts = EllipsePoints(l, t, r, b);
        Polygon(pts);
        return;
    }
    const POINT p0 = ToDevicePoint({l, t}), p1 = ToDevicePoint({r, b});
    if (!Spend(AreaCost(p0.x, p0.y, p1.x, p1.y)))
        return;
    Realize(true, true, false);
    ::Ellipse(m_hdc, std::min(p0.x, p1.x), std::min(p0.y, p1.y), std::max(p0.x, p1.x), std::max(p0.y, p1.y));
}

// Upright curves outside a path go to GDI, the others become points. ArcTo is among those, because
// it also draws a line from the current position to the arc and moves the position to its end,
// which PolylineTo does.
void MetafilePlayer::ArcShape(ArcKind kind, double l, double t, double r, double b, MetaPoint start,
                              MetaPoint end)
{
    if (kind == ArcKind::ArcTo || m_inPath || !m_transform.AxisAligned())
    {
        std::vector<MetaPoint> pts = ArcPoints(l, t, r, b, start, end);
        switch (kind)
        {
        case ArcKind::ArcTo:
            PolylineTo(pts);
            break;
        case ArcKind::Arc:
            Polyline(pts);
            break;
        case ArcKind::Pie:
            // With the centre in front, the polygon's closing line supplies the second straight
            // edge of the pie.
            pts.insert(pts.begin(), MetaPoint{(l + r) / 2, (t + b) / 2});
            Polygon(pts);
            break;
        case ArcKind::Chord:
            Polygon(pts);
            break;
        }
        return;
    }
    const POINT p0 = ToDevicePoint({l, t}), p1 = ToDevicePoint({r, b});
    const POINT s = ToDevicePoint(start), e = ToDevicePoint(end);
    if (!Spend(AreaCost(p0.x, p0.y, p1.x, p1.y)))
        return;
    Realize(true, kind != ArcKind::Arc, false);
    // The DC maps one to one: mirroring by the metafile's mapping turns the direction round.
    const bool mirrored = m_transform.Det() < 0;
    const int dir =
        (m_state.arcDirection == AD_COUNTERCLOCKWISE) != mirrored ? AD_COUNTERCLOCKWISE : AD_CLOCKWISE;
    ::SetArcDirection(m_hdc, dir);
    const int x0 = std::min(p0.x, p1.x), y0 = std::min(p0.y, p1.y), x1 = std::max(p0.x, p1.x),
              y1 = std::max(p0.y, p1.y);
    switch (kind)
    {
    case ArcKind::Pie:
        ::Pie(m_hdc, x0, y0, x1, y1, s.x, s.y, e.x, e.y);
        break;
    case ArcKind::Chord:
        ::Chord(m_hdc, x0, y0, x1, y1, s.x, s.y, e.x, e.y);
        break;
    default:
        ::Arc(m_hdc, x0, y0, x1, y1, s.x, s.y, e.x, e.y);
        break;
    }
}

void MetafilePlayer::SetPixel(MetaPoint p, COLORREF colour)
{
    if (m_inPath || !Spend(1))
        return;
    const POINT d = ToDevicePoint(p);
    ::SetPixelV(m_hdc, d.x, d.y, Rgb(colour));
}

// With TA_UPDATECP the text starts at the current position and p is ignored. rect holds two
// opposite corners in logical units and counts when options ask for filling or clipping.
void MetafilePlayer::Text(MetaPoint p, const std::string& utf8, UINT options, const double* rect)
{
    if (m_inPath)
        return;
    const bool updateCp = (m_state.textAlign & TA_UPDATECP) != 0;
    const POINT at = ToDevicePoint(updateCp ? m_state.current : p);
    RECT box{};
    const bool withRect = rect && (options & (ETO_OPAQUE | ETO_CLIPPED));
    if (withRect)
    {
        const POINT a = ToDevicePoint({rect[0], rect[1]}), b = ToDevicePoint({rect[2], rect[3]});
        box = RECT{std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
    }
    Realize(false, false, true);
    const double height = std::max(1.0, std::fabs(double(m_state.font.font.lfHeight)) * LengthScale());
    // Each byte is charged a square of the font height: 5 bytes at height 20 cost 5 * (400 + 16) =
    // 2080.
    const double glyph = std::min(height, 2048.0);
    uint64_t cost = uint64_t(utf8.size()) * uint64_t(glyph * glyph + 16);
    if (withRect)
        cost += AreaCost(box.left, box.top, box.right, box.bottom);
    if (!Spend(cost))
        return;
    ::ExtTextOutA(m_hdc, at.x, at.y, withRect ? (options & (ETO_OPAQUE | ETO_CLIPPED)) : 0,
                  withRect ? &box : nullptr, utf8.data(), UINT(utf8.size()), nullptr);
}

void MetafilePlayer::PatBlt(double l, double t, double w, double h, DWORD rop)
{
    if (m_inPath)
        return;
    // Width and height may be negative or flipped by the mapping; sorting the corners below gives
    // GDI a positive size.
    const POINT p0 = ToDevicePoint({l, t}), p1 = ToDevicePoint({l + w, t + h});
    if (!Spend(AreaCost(p0.x, p0.y, p1.x, p1.y)))
        return;
    Realize(false, true, false);
    ::PatBlt(m_hdc, std::min(p0.x, p1.x), std::min(p0.y, p1.y), std::abs(p1.x - p0.x), std::abs(p1.y - p0.y),
             rop);
}

// The source rectangle must lie wholly inside the bitmap, and the 64-bit sums keep a large xSrc +
// wSrc from wrapping round. The brush is realized because some raster operations mix it in.
void MetafilePlayer::StretchDib(double xDst, double yDst, double wDst, double hDst, int xSrc, int ySrc,
                                int wSrc, int hSrc, const MetaDib& dib, DWORD rop)
{
    if (m_inPath)
        return;
    // Only what lies inside the bitmap can be read.
    if (wSrc <= 0 || hSrc <= 0 || xSrc < 0 || ySrc < 0 || int64_t(xSrc) + wSrc > dib.width ||
        int64_t(ySrc) + hSrc > dib.height)
        return;
    const POINT p0 = ToDevicePoint({xDst, yDst}), p1 = ToDevicePoint({xDst + wDst, yDst + hDst});
    // Source pixels are charged as well, since shrinking may read them all: 1000 by 1000 drawn at
    // 10 by 10 costs 126 + 1000000.
    if (!Spend(AreaCost(p0.x, p0.y, p1.x, p1.y) + uint64_t(wSrc) * uint64_t(hSrc)))
        return;
    Realize(false, true, false);
    // A negative extent mirrors, as in GDI.
    ::StretchDIBits(m_hdc, p0.x, p0.y, p1.x - p0.x, p1.y - p0.y, xSrc, ySrc, wSrc, hSrc, dib.bits.data(),
                    dib.Info(), DIB_RGB_COLORS, rop);
}

// --- clipping ---

void MetafilePlayer::IntersectClipRect(double l, double t, double r, double b)
{
    // Clip regions are in device pixels, so the corners are converted first, then sorted in case
    // an axis is flipped.
    const POINT p0 = ToDevicePoint({l, t}), p1 = ToDevicePoint({r, b});
    ::IntersectClipRect(m_hdc, std::min(p0.x, p1.x), std::min(p0.y, p1.y), std::max(p0.x, p1.x),
                        std::max(p0.y, p1.y));
}

void MetafilePlayer::ExcludeClipRect(double l, double t, double r, double b)
{
    const POINT p0 = ToDevicePoint({l, t}), p1 = ToDevicePoint({r, b});
    ::ExcludeClipRect(m_hdc, std::min(p0.x, p1.x), std::min(p0.y, p1.y), std::max(p0.x, p1.x),
                      std::max(p0.y, p1.y));
}

void MetafilePlayer::SelectClipRects(std::span<const RECT> rects, int mode)
{
    // An empty list with RGN_COPY takes clipping away; in other modes it leaves the clip alone.
    if (rects.empty())
    {
        if (mode == RGN_COPY)
            ::SelectClipRgn(m_hdc, nullptr);
        return;
    }
    // Each rectangle joins a region that grows with them: keep the work bounded.
    constexpr size_t kMaxClipRects = 4096;
    if (rects.size() > kMaxClipRects)
        rects = rects.first(kMaxClipRects);
    if (!Spend(uint64_t(rects.size()) * 64))
        return;
    // The rectangles are gathered into one region first. Joined to the clip one at a time with
    // RGN_AND, two separate rectangles would leave nothing.
    HRGN all = CreateRectRgn(0, 0, 0, 0);
    if (!all)
        return;
    for (const RECT& r : rects)
    {
        // Here the frame applies but the world and page mappings don't, so the rectangles must
        // come in the units the frame takes.
        const MetaPoint a = m_frame.Apply({double(r.left), double(r.top)});
        const MetaPoint b = m_frame.Apply({double(r.right), double(r.bottom)});
        HRGN part = CreateRectRgn(Clamp(std::min(a.x, b.x), false), Clamp(std::min(a.y, b.y), true),
                                  Clamp(std::max(a.x, b.x), false), Clamp(std::max(a.y, b.y), true));
        if (part)
        {
            CombineRgn(all, all, part, RGN_OR);
            ::DeleteObject(part);
        }
    }
    ExtSelectClipRgn(m_hdc, all, mode);
    ::DeleteObject(all);
}
