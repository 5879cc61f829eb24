// The drawing attributes of a DC (declared in draw.h).
#include "draw.h"

#include "error.h"

using win32::DCOf;
using win32::DCState;
using win32::DeviceContext;

namespace
{

// Sets an int attribute when `valid` accepts the value; returns the old one, 0 on failure.
template <class Valid> int SetInt(HDC hdc, int value, int DCState::*which, Valid valid)
{
    DeviceContext* dc = DCOf(hdc);
    if (!dc)
        return 0;
    if (!valid(value))
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    // Read before the write, since the setters hand back the previous value. A rejected value
    // leaves the attribute as it was.
    const int old = dc->State().*which;
    dc->State().*which = value;
    return old;
}

// The values the setters accept start at 1, so a 0 from here can be told from a mode they stored.
int GetInt(HDC hdc, int DCState::*which)
{
    DeviceContext* dc = DCOf(hdc);
    return dc ? dc->State().*which : 0;
}

// Failure is CLR_INVALID rather than 0, because 0 is black, a valid previous colour.
COLORREF SetColour(HDC hdc, COLORREF value, COLORREF DCState::*which)
{
    DeviceContext* dc = DCOf(hdc);
    if (!dc)
        return CLR_INVALID;
    const COLORREF old = dc->State().*which;
    // Only the three colour bytes are kept, so a stored colour can never read back as CLR_INVALID,
    // which has its top byte set.
    dc->State().*which = value & 0x00FFFFFF;
    return old;
}

COLORREF GetColour(HDC hdc, COLORREF DCState::*which)
{
    DeviceContext* dc = DCOf(hdc);
    return dc ? dc->State().*which : CLR_INVALID;
}

} // namespace

int SetROP2(HDC hdc, int rop2)
{
    // The ROP2 modes are consecutive numbers, so a range check covers them; the other attributes
    // name their two values.
    return SetInt(hdc, rop2, &DCState::rop2, [](int v) { return v >= R2_BLACK && v <= R2_WHITE; });
}

int GetROP2(HDC hdc)
{
    return GetInt(hdc, &DCState::rop2);
}

COLORREF SetBkColor(HDC hdc, COLORREF color)
{
    return SetColour(hdc, color, &DCState::bkColor);
}

COLORREF GetBkColor(HDC hdc)
{
    return GetColour(hdc, &DCState::bkColor);
}

COLORREF SetTextColor(HDC hdc, COLORREF color)
{
    return SetColour(hdc, color, &DCState::textColor);
}

COLORREF GetTextColor(HDC hdc)
{
    return GetColour(hdc, &DCState::textColor);
}

int SetBkMode(HDC hdc, int mode)
{
    return SetInt(hdc, mode, &DCState::bkMode, [](int v) { return v == TRANSPARENT || v == OPAQUE; });
}

int GetBkMode(HDC hdc)
{
    return GetInt(hdc, &DCState::bkMode);
}

int SetPolyFillMode(HDC hdc, int mode)
{
    return SetInt(hdc, mode, &DCState::polyFillMode, [](int v) { return v == ALTERNATE || v == WINDING; });
}

int GetPolyFillMode(HDC hdc)
{
    return GetInt(hdc, &DCState::polyFillMode);
}

int SetArcDirection(HDC hdc, int dir)
{
    return SetInt(hdc, dir, &DCState::arcDirection,
                  [](int v) { return v == AD_COUNTERCLOCKWISE || v == AD_CLOCKWISE; });
}

int GetArcDirection(HDC hdc)
{
    return GetInt(hdc, &DCState::arcDirection);
}

BOOL SetBrushOrgEx(HDC hdc, int x, int y, LPPOINT lppt)
{
    DeviceContext* dc = DCOf(hdc);
    if (!dc)
        return FALSE;
    // The old origin is handed out before it is replaced; callers that do not need it pass null.
    if (lppt)
        *lppt = dc->State().brushOrg;
    dc->State().brushOrg = POINT{x, y};
    return TRUE;
}

BOOL GetBrushOrgEx(HDC hdc, LPPOINT lppt)
{
    DeviceContext* dc = DCOf(hdc);
    // Unlike in SetBrushOrgEx, the pointer is required here, as the origin is the only result.
    if (!dc || !lppt)
        return FALSE;
    *lppt = dc->State().brushOrg;
    return TRUE;
}
