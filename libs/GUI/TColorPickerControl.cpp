/*
 * Supplies the geometry, mouse handling and row bitmap upkeep that the picker controls build on.
 * WndProc turns a left press into PressAt and PickAt, and each drag step into PickAt, before it
 * raises any event, so handlers see the new values. The bitmap header is made once by MakeRowInfo,
 * while the derived control creates the bitmap itself and the destructor here releases both.
 */
#include "TColorPickerControl.h"

#include <cmath>
#include <memory>
#include <numbers>

float PointHue(int x, int y, int cx, int cy)
{
    const double dx = x - cx;
    const double dy = y - cy;
    // atan covers only -90 to 90 degrees, so the steps below move the angle into its proper
    // quadrant. For example (10, -10) gives -45 and becomes 315, (-10, 10) gives -45 and becomes
    // 135, and (0, -10) starts at 90 and becomes 270.
    double theta = dx == 0 ? std::numbers::pi / 2 : std::atan(dy / dx);
    if (dy < 0 && dx > 0)
        theta += 2 * std::numbers::pi;
    if (dy < 0 && dx == 0)
        theta += std::numbers::pi;
    if (dx < 0)
        theta += std::numbers::pi;
    return static_cast<float>(theta * 180.0 / std::numbers::pi);
}

TShiftState MouseKeysShift(WPARAM keys)
{
    TShiftState shift;
    if (keys & MK_LBUTTON)
        shift << ssLeft;
    if (keys & MK_RBUTTON)
        shift << ssRight;
    if (keys & MK_MBUTTON)
        shift << ssMiddle;
    if (keys & MK_SHIFT)
        shift << ssShift;
    if (keys & MK_CONTROL)
        shift << ssCtrl;
    return shift;
}

void TColorPickerControl::WndProc(TMessage& message)
{
    // The coordinates are signed: a drag can go left of or above the control, and without the cast
    // -1 would read as 65535.
    const int x = static_cast<short>(LOWORD(message.LParam));
    const int y = static_cast<short>(HIWORD(message.LParam));
    switch (message.Msg)
    {
    case WM_LBUTTONDOWN:
    {
        m_dragging = true;
        message.Result = 0;
        PressAt(x, y);
        if (message.WParam & MK_LBUTTON)
        {
            // A handler may destroy this control. The local copy keeps the flag readable
            // afterwards, and once it is false neither a member nor the base class may be touched.
            const std::shared_ptr<bool> alive = m_alive;
            PickAt(x, y);
            if (OnMouseDown)
                OnMouseDown(this, mbLeft, MouseKeysShift(message.WParam), x, y);
            if (*alive && OnChange)
                OnChange(this);
            if (!*alive)
                return;
        }
        break;
    }
    case WM_MOUSEMOVE:
        if (m_dragging)
        {
            // A drag whose button went up elsewhere is not followed.
            if (!(message.WParam & MK_LBUTTON))
                return;
            const std::shared_ptr<bool> alive = m_alive;
            PickAt(x, y);
            if (OnMouseMove)
                OnMouseMove(this, TShiftState(), x, y);
            if (*alive && OnChange)
                OnChange(this);
            if (!*alive)
                return;
        }
        break;
    case WM_LBUTTONUP:
        m_dragging = false;
        break;
    default:
        break;
    }
    TGraphicControl::WndProc(message);
}

// The base WndProc call can lead here after WndProc has already raised OnMouseDown for a left
// press; passing that press on would raise it twice.
void TColorPickerControl::MouseDown(TMouseButton button, TShiftState shift, int x, int y)
{
    if (button != mbLeft)
        TGraphicControl::MouseDown(button, shift, x, y);
}

void TColorPickerControl::MouseMove(TShiftState shift, int x, int y)
{
    if (!m_dragging)
        TGraphicControl::MouseMove(shift, x, y);
}

TColorPickerControl::~TColorPickerControl()
{
    if (m_infoMemory)
    {
        GlobalUnlock(m_infoMemory);
        GlobalFree(m_infoMemory);
    }
    FreeRowBitmap();
}

void TColorPickerControl::MakeRowInfo(int width)
{
    // Zeroed memory leaves biCompression at BI_RGB, which at 32 bits needs no colour table, so the
    // header alone is enough. If the allocation fails, m_info stays null and the controls' Paint
    // checks for that.
    m_infoMemory = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, sizeof(BITMAPINFOHEADER));
    m_info = static_cast<BITMAPINFOHEADER*>(GlobalLock(m_infoMemory));
    if (m_info)
    {
        m_info->biSize = sizeof(BITMAPINFOHEADER);
        m_info->biWidth = width;
        m_info->biHeight = 1;
        m_info->biPlanes = 1;
        m_info->biBitCount = 32;
    }
}

// The pixels belong to the bitmap and go with it, so both pointers are cleared together.
void TColorPickerControl::FreeRowBitmap()
{
    if (m_rowBitmap)
        DeleteObject(m_rowBitmap);
    m_rowBitmap = nullptr;
    m_rowPixels = nullptr;
}
