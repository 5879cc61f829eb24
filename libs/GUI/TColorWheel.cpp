/*
 * Paints a colour disc in which the angle is the hue and the distance from the centre is the
 * saturation, all at one brightness. BuildLayout stores hue and saturation per pixel for the
 * current width, and Paint combines them with the brightness and the gamma table. PickAt reverses
 * that mapping and passes the result to SetHSB with the brightness unchanged, so a drag only moves
 * the marker. A new brightness repaints the whole disc.
 */
#include "TColorWheel.h"

#include "ColorConv.h"
#include "MonitorGammaTable.h"
#include "TWinControl.h"

#include <algorithm>
#include <cmath>
#include <numbers>

TColorWheel::TColorWheel(TComponent* owner) : TColorPickerControl(owner)
{
    SetBounds(GetLeft(), GetTop(), 132, 132);
    // Every press picks, however fast it follows the last one.
    SetControlStyle(GetControlStyle() & ~csDoubleClicks);
    MakeRowInfo(256);
    m_backgroundColor = SwapRedBlue(GetSysColor(COLOR_BTNFACE));
}

void TColorWheel::GetHSB(float& hue, float& saturation, float& brightness) const
{
    hue = m_hue;
    saturation = m_saturation;
    brightness = m_brightness;
}

void TColorWheel::SetHSB(float hue, float saturation, float brightness)
{
    TWinControl* parent = GetParent();
    // Without a parent the values are not even stored, so the control must be given its parent
    // before a colour is set.
    if (!parent)
        return;
    if (brightness != m_brightness)
    {
        // The whole disc changes with the brightness.
        m_hue = hue;
        m_saturation = saturation;
        m_brightness = brightness;
        RECT r{GetLeft(), GetTop(), GetLeft() + GetWidth(), GetTop() + GetHeight()};
        InvalidateRect(parent->GetHandle(), &r, FALSE);
        return;
    }
    // Inverts the old marker away; the call after the assignments draws the new one.
    DrawMarker();
    m_hue = hue;
    m_saturation = saturation;
    m_brightness = brightness;
    DrawMarker();
}

void TColorWheel::SetGammaTable(const unsigned char* table)
{
    m_gammaTable = table;
    Invalidate();
}

void TColorWheel::Paint()
{
    if (OnPaint)
    {
        bool stop = false;
        OnPaint(this, stop);
        if (stop)
            return;
    }
    const int width = GetWidth();
    const int height = GetHeight();
    // The row bitmap is 256 pixels wide and the layout square, so other sizes are left undrawn.
    if (width < 2 || height < 2 || width > 256 || width != height || !m_info)
        return;
    HDC dc = GetCanvas()->GetHandle();
    if (!dc)
        return;
    if (!m_rowBitmap)
    {
        void* bits = nullptr;
        m_rowBitmap =
            CreateDIBSection(dc, reinterpret_cast<BITMAPINFO*>(m_info), DIB_RGB_COLORS, &bits, nullptr, 0);
        m_rowPixels = static_cast<uint32_t*>(bits);
        if (!m_rowBitmap || !m_rowPixels)
        {
            FreeRowBitmap();
            return;
        }
    }
    if (m_layoutWidth != width)
        BuildLayout(width);
    HDC memory = CreateCompatibleDC(dc);
    HGDIOBJ old = SelectObject(memory, m_rowBitmap);
    for (int y = 0; y < width; ++y)
    {
        const PixelHS* layout = m_layout.data() + static_cast<size_t>(y) * width;
        for (int x = 0; x < width; ++x)
        {
            // A negative saturation marks a pixel outside the disc. It takes the background colour
            // directly, without the gamma table.
            if (layout[x].saturation < 0)
            {
                m_rowPixels[x] = m_backgroundColor;
                continue;
            }
            uint32_t color = SwapRedBlue(HSBToColorRef(layout[x].hue, layout[x].saturation, m_brightness));
            if (m_gammaTable)
                color = ApplyChannelTables(color, m_gammaTable);
            m_rowPixels[x] = color;
        }
        BitBlt(dc, 0, y, width, 1, memory, 0, 0, SRCCOPY);
    }
    SelectObject(memory, old);
    DeleteDC(memory);
    // Drawn over fresh pixels, so that the next SetHSB can erase it by inverting again.
    DrawMarker();
}

// Brightness is left out, so the layout is rebuilt only when the width changes. At width 132 the
// radius is 63, and the pixel (66, 97), 31 straight below the centre, gets hue 90 and saturation
// 31 / 63 = 0.49.
void TColorWheel::BuildLayout(int width)
{
    const int c = width / 2;
    const int radius = width / 2 - 3;
    m_layout.resize(static_cast<size_t>(width) * width);
    for (int y = 0; y < width; ++y)
        for (int x = 0; x < width; ++x)
        {
            const int d = static_cast<int>(std::sqrt(double((x - c) * (x - c) + (y - c) * (y - c))));
            PixelHS& p = m_layout[static_cast<size_t>(y) * width + x];
            // At widths below 6 the radius is negative and all pixels become background. At 6 and
            // 7 it is 0, and the d < 1 test below keeps the centre pixel from dividing by it.
            if (d > radius)
                p = {0.0f, -1.0f};
            else
                p = {PointHue(x, y, c, c), d < 1 ? 0.0f : static_cast<float>(d) / radius};
        }
    m_layoutWidth = width;
}

void TColorWheel::DrawMarker()
{
    const int width = GetWidth();
    const double angle = m_hue * std::numbers::pi / 180.0;
    // Uses the same angle and radius as the layout: at width 132, hue 0 and saturation 0.5 give 67
    // + 31.5, so x is 98 and y is 67.
    const int x = static_cast<int>(width / 2 + 1 + std::cos(angle) * m_saturation * (width / 2 - 3));
    const int y = static_cast<int>(width / 2 + 1 + std::sin(angle) * m_saturation * (width / 2 - 3));
    TCanvas* canvas = GetCanvas();
    canvas->GetPen()->SetColor(clBlack);
    canvas->GetPen()->SetWidth(1);
    canvas->GetPen()->SetStyle(psSolid);
    canvas->GetPen()->SetMode(pmNotXor);
    canvas->GetBrush()->SetStyle(bsClear);
    canvas->Rectangle(x - 3, y - 3, x + 3, y + 3);
}

void TColorWheel::PickAt(int x, int y)
{
    const int c = GetWidth() / 2;
    const int radius = c - 3;
    int d = static_cast<int>(std::sqrt(double(x - c) * (x - c) + double(y - c) * (y - c)));
    // A drag beyond the rim keeps following the angle with saturation held at 1: at width 132, a
    // point 100 to the right of the centre counts as 63.
    d = std::min(d, radius);
    const float saturation = d < 1 || radius < 1 ? 0.0f : static_cast<float>(d) / radius;
    SetHSB(PointHue(x, y, c, c), saturation, m_brightness);
}
