/*
 * Makes brush objects, hands out their handles, and turns the HBRUSH passed to a drawing call back
 * into something that can be painted. The creation functions check and mask their arguments and
 * end in AddBrush, which registers the object. ResolveBrush goes the other way: it reads a small
 * value as a system colour index plus one and asks the registered source for the colour, or looks
 * the handle up and copies the brush's properties into a BrushFill. The overload with a DC then
 * replaces the colour of DC_BRUSH with the one held in that DC's state.
 */
#include "brush.h"

#include "dc.h"
#include "error.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <mutex>

namespace
{

// Atomic, because one thread may swap the source while another resolves a brush.
std::atomic<win32::SysColorSource> g_sysColorSource{nullptr};

// Running out of memory becomes a null handle with ERROR_NOT_ENOUGH_MEMORY here, so the creation
// functions need no handler of their own.
HBRUSH AddBrush(UINT style, COLORREF colour, bool stock, int hatch = 0,
                std::shared_ptr<const win32::BrushPattern> pattern = {})
{
    try
    {
        return static_cast<HBRUSH>(win32::AddGdiObject(
            std::make_unique<win32::BrushObject>(style, colour, hatch, std::move(pattern)), stock));
    }
    catch (const std::bad_alloc&)
    {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
}

} // namespace

HBRUSH CreateSolidBrush(COLORREF color)
{
    // Only the three colour bytes are kept: 0x02FF8040 is stored as 0x00FF8040.
    return AddBrush(BS_SOLID, color & 0x00FFFFFF, false);
}

HBRUSH CreateHatchBrush(int iHatch, COLORREF color)
{
    if (iHatch < HS_HORIZONTAL || iHatch > HS_DIAGCROSS)
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    return AddBrush(BS_HATCHED, color & 0x00FFFFFF, false, iHatch);
}

HBRUSH CreateBrushIndirect(const LOGBRUSH* plbrush)
{
    if (!plbrush)
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    switch (plbrush->lbStyle)
    {
    case BS_SOLID:
        return CreateSolidBrush(plbrush->lbColor);
    case BS_NULL:
        return AddBrush(BS_NULL, 0, false);
    case BS_HATCHED:
        // The range is tested before narrowing to int. With a 64-bit lbHatch, 0x100000002 would
        // otherwise shrink to 2 and pass as HS_FDIAGONAL. The -1 sends bad values down
        // CreateHatchBrush's error path.
        return plbrush->lbHatch <= HS_DIAGCROSS ? CreateHatchBrush(int(plbrush->lbHatch), plbrush->lbColor)
                                                : CreateHatchBrush(-1, 0);
    default:
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
}

namespace
{

// `which` returns a reference to the field to change, so brush and pen colour share one body.
template <class Get> COLORREF ChangeDCColour(HDC hdc, COLORREF color, Get which)
{
    win32::DeviceContext* dc = win32::DCOf(hdc);
    if (!dc)
        return CLR_INVALID;
    COLORREF& slot = which(dc->State());
    const COLORREF old = slot;
    slot = color & 0x00FFFFFF;
    return old;
}

} // namespace

COLORREF SetDCBrushColor(HDC hdc, COLORREF color)
{
    return ChangeDCColour(hdc, color, [](win32::DCState& s) -> COLORREF& { return s.dcBrushColor; });
}

COLORREF GetDCBrushColor(HDC hdc)
{
    win32::DeviceContext* dc = win32::DCOf(hdc);
    return dc ? dc->State().dcBrushColor : CLR_INVALID;
}

COLORREF SetDCPenColor(HDC hdc, COLORREF color)
{
    return ChangeDCColour(hdc, color, [](win32::DCState& s) -> COLORREF& { return s.dcPenColor; });
}

COLORREF GetDCPenColor(HDC hdc)
{
    win32::DeviceContext* dc = win32::DCOf(hdc);
    return dc ? dc->State().dcPenColor : CLR_INVALID;
}

namespace win32
{

int BrushObject::Describe(int size, void* out) const
{
    const LOGBRUSH lb{m_style, m_style == BS_SOLID || m_style == BS_HATCHED ? Colour() : 0,
                      m_style == BS_HATCHED ? ULONG_PTR(m_hatch) : 0};
    if (!out)
        return int(sizeof(lb));
    // Negative sizes become 0 before the cast; -1 cast directly would be huge and copy the whole
    // structure.
    const size_t n = std::min(sizeof(lb), size_t(std::max(size, 0)));
    std::memcpy(out, &lb, n);
    return int(n);
}

BrushObject* BrushOf(HBRUSH h)
{
    return LookupGdiObject<BrushObject>(h, OBJ_BRUSH);
}

HGDIOBJ MakeStockBrush(int index)
{
    switch (index)
    {
    case WHITE_BRUSH:
        return AddBrush(BS_SOLID, RGB(255, 255, 255), true);
    case LTGRAY_BRUSH:
        return AddBrush(BS_SOLID, RGB(192, 192, 192), true);
    case GRAY_BRUSH:
        return AddBrush(BS_SOLID, RGB(128, 128, 128), true);
    case DKGRAY_BRUSH:
        return AddBrush(BS_SOLID, RGB(64, 64, 64), true);
    case BLACK_BRUSH:
        return AddBrush(BS_SOLID, RGB(0, 0, 0), true);
    case NULL_BRUSH:
        return AddBrush(BS_NULL, 0, true);
    case DC_BRUSH:
        // Drawing on a DC takes that DC's brush colour (ResolveBrush with the DC); white elsewhere.
        return AddBrush(BS_SOLID, RGB(255, 255, 255), true);
    default:
        return nullptr;
    }
}

HBRUSH SysColorBrush(int index, COLORREF colour)
{
    static std::mutex lock;
    static std::array<HBRUSH, kSysColorCount> brushes{};
    if (index < 0 || index >= kSysColorCount)
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    // Held across the test and the creation, so two threads asking first for the same index get
    // the same brush. If creation fails the slot stays null and the next call tries again.
    std::lock_guard<std::mutex> guard(lock);
    if (!brushes[index])
        brushes[index] = AddBrush(BS_SOLID, colour & 0x00FFFFFF, true);
    else if (BrushObject* b = BrushOf(brushes[index]))
        b->SetColour(colour & 0x00FFFFFF);
    return brushes[index];
}

SysColorSource SetSysColorSource(SysColorSource source)
{
    return g_sysColorSource.exchange(source);
}

BrushFill ResolveBrush(HBRUSH h)
{
    BrushFill fill;
    const uintptr_t v = reinterpret_cast<uintptr_t>(h);
    // Tested before any handle lookup, so values 1 to 31 are read as colours: 6 means index 5.
    // Only `valid` and `colour` are set, and the defaults make it a solid fill.
    if (v >= 1 && v <= uintptr_t(kSysColorCount))
    {
        const SysColorSource source = g_sysColorSource.load();
        if (!source)
        {
            SetLastError(ERROR_INVALID_HANDLE);
            return fill;
        }
        fill.valid = true;
        fill.colour = source(static_cast<int>(v - 1)) & 0x00FFFFFF;
        return fill;
    }
    const BrushObject* b = BrushOf(h);
    if (!b)
        return fill;
    fill.valid = true;
    fill.hollow = b->Style() == BS_NULL;
    fill.colour = b->Colour();
    fill.style = b->Style();
    fill.hatch = b->Hatch();
    // Sharing ownership keeps the tile alive for as long as the fill is in use, even if the brush
    // is deleted meanwhile.
    fill.pattern = b->Pattern();
    return fill;
}

BrushFill ResolveBrush(HBRUSH h, HDC hdc)
{
    BrushFill fill = ResolveBrush(h);
    // If the DC cannot be found, the fill keeps the stock brush's own white.
    if (fill.valid && h && h == GetStockObject(DC_BRUSH))
        if (const DeviceContext* dc = DCOf(hdc))
            fill.colour = dc->State().dcBrushColor;
    return fill;
}

HBRUSH CreatePatternBrushFromTile(std::shared_ptr<const BrushPattern> pattern)
{
    if (!pattern || pattern->tile.IsEmpty())
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    return AddBrush(BS_PATTERN, 0, false, 0, std::move(pattern));
}

bool HatchPixel(int hatch, int x, int y)
{
    // Masking also wraps negative coordinates correctly: -1 & 7 is 7, while -1 % 8 would be -1 and
    // break the pattern at zero.
    x &= 7;
    y &= 7;
    // Lines through the tile's middle row and column, and its two diagonals.
    switch (hatch)
    {
    case HS_HORIZONTAL:
        return y == 3;
    case HS_VERTICAL:
        return x == 3;
    case HS_FDIAGONAL:
        return x == y;
    case HS_BDIAGONAL:
        return x + y == 7;
    case HS_CROSS:
        return x == 3 || y == 3;
    case HS_DIAGCROSS:
        return x == y || x + y == 7;
    default:
        return false;
    }
}

} // namespace win32
