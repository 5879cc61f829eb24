// Mapping modes and extents (declared in dc.h).
#include "dc.h"

#include "error.h"

#include <algorithm>
#include <cstdlib>

using win32::DCOf;
using win32::DCState;
using win32::DeviceContext;

namespace
{

// The fixed modes at 96 pixels per inch: window units per inch against pixels per inch, y up.
struct FixedMode
{
    int mode;
    LONG unitsPerInch;
};
constexpr FixedMode kFixedModes[] = {
    {MM_LOMETRIC, 254}, {MM_HIMETRIC, 2540}, {MM_LOENGLISH, 100}, {MM_HIENGLISH, 1000}, {MM_TWIPS, 1440},
};
constexpr LONG kPixelsPerInch = 96;

bool Scalable(int mode)
{
    return mode == MM_ISOTROPIC || mode == MM_ANISOTROPIC;
}

LONG Sign(LONG v)
{
    return v < 0 ? -1 : 1;
}

// Isotropic mapping: the direction that would scale more gets its viewport extent shrunk so
// one logical unit covers as many pixels across as down.
void MakeIsotropic(DCState& s)
{
    using Wide = __int128; // products of two extents and a factor stay far inside
    const Wide wx = std::llabs(s.windowExt.cx), wy = std::llabs(s.windowExt.cy);
    const Wide vx = std::llabs(s.viewportExt.cx), vy = std::llabs(s.viewportExt.cy);
    const auto fit = [](Wide v) { return static_cast<LONG>(std::clamp<Wide>(v, 1, 0x7FFFFFFF)); };
    // Compare vx / wx with vy / wy without dividing.
    const Wide lhs = vx * wy, rhs = vy * wx;
    if (lhs < rhs)
        s.viewportExt.cy = Sign(s.viewportExt.cy) * fit((2 * wy * vx + wx) / (2 * wx));
    else if (rhs < lhs)
        s.viewportExt.cx = Sign(s.viewportExt.cx) * fit((2 * wx * vy + wy) / (2 * wy));
}

BOOL SetExtent(HDC hdc, int x, int y, LPSIZE old, SIZE DCState::*which)
{
    DeviceContext* dc = DCOf(hdc);
    if (!dc)
        return FALSE;
    DCState& s = dc->State();
    if (old)
        *old = s.*which;
    if (!Scalable(s.mapMode))
        return TRUE;
    if (x == 0 || y == 0)
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    s.*which = SIZE{x, y};
    if (s.mapMode == MM_ISOTROPIC)
        MakeIsotropic(s);
    return TRUE;
}

BOOL GetExtent(HDC hdc, LPSIZE out, SIZE DCState::*which)
{
    DeviceContext* dc = DCOf(hdc);
    if (!dc || !out)
        return FALSE;
    *out = dc->State().*which;
    return TRUE;
}

} // namespace

int SetMapMode(HDC hdc, int iMode)
{
    DeviceContext* dc = DCOf(hdc);
    if (!dc)
        return 0;
    if (iMode < MM_TEXT || iMode > MM_ANISOTROPIC)
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    DCState& s = dc->State();
    const int previous = s.mapMode;
    s.mapMode = iMode;
    if (iMode == MM_TEXT)
    {
        s.windowExt = SIZE{1, 1};
        s.viewportExt = SIZE{1, 1};
    }
    // Isotropic starts from the metric mapping; anisotropic keeps the extents in force.
    const int fixed = iMode == MM_ISOTROPIC ? MM_LOMETRIC : iMode;
    for (const FixedMode& m : kFixedModes)
        if (m.mode == fixed)
        {
            s.windowExt = SIZE{m.unitsPerInch, m.unitsPerInch};
            s.viewportExt = SIZE{kPixelsPerInch, -kPixelsPerInch};
        }
    return previous;
}

int GetMapMode(HDC hdc)
{
    DeviceContext* dc = DCOf(hdc);
    return dc ? dc->State().mapMode : 0;
}

BOOL SetWindowExtEx(HDC hdc, int x, int y, LPSIZE lpsz)
{
    return SetExtent(hdc, x, y, lpsz, &DCState::windowExt);
}

BOOL GetWindowExtEx(HDC hdc, LPSIZE lpsize)
{
    return GetExtent(hdc, lpsize, &DCState::windowExt);
}

BOOL SetViewportExtEx(HDC hdc, int x, int y, LPSIZE lpsz)
{
    return SetExtent(hdc, x, y, lpsz, &DCState::viewportExt);
}

BOOL GetViewportExtEx(HDC hdc, LPSIZE lpsize)
{
    return GetExtent(hdc, lpsize, &DCState::viewportExt);
}

BOOL LPtoDP(HDC hdc, LPPOINT lppt, int c)
{
    DeviceContext* dc = DCOf(hdc);
    if (!dc || (c > 0 && !lppt) || c < 0)
        return FALSE;
    for (int i = 0; i < c; ++i)
        lppt[i] = dc->LogicalToDevice(lppt[i]);
    return TRUE;
}

BOOL DPtoLP(HDC hdc, LPPOINT lppt, int c)
{
    DeviceContext* dc = DCOf(hdc);
    if (!dc || (c > 0 && !lppt) || c < 0)
        return FALSE;
    for (int i = 0; i < c; ++i)
        lppt[i] = dc->DeviceToLogical(lppt[i]);
    return TRUE;
}
