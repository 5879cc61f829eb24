/*
 * Paints a saturation/brightness square for one hue and lets the user pick from it. Paint blends
 * four corner colours across the area inside the frame, then adds the marker. PickAt maps a point
 * back to the two values and passes them with the unchanged hue to SetHSB, which therefore only
 * moves the marker. A new hue invalidates the whole control instead, and the marker comes back
 * with that paint.
 */
#include "TColorRect.h"

#include "ColorConv.h"
#include "MonitorGammaTable.h"
#include "TWinControl.h"

namespace
{
int Channel(uint32_t c, int shift)
{
    return static_cast<int>(c >> shift & 0xFF);
}
} // namespace

TColorRect::TColorRect(TComponent* owner) : TColorPickerControl(owner)
{
    SetBounds(GetLeft(), GetTop(), 134, 134);
    SetControlStyle(GetControlStyle() & ~csDoubleClicks);
    // Paint refuses a picture wider than this; the height is free, since the single row is used
    // again for each line.
    MakeRowInfo(256);
}

void TColorRect::GetHSB(float& hue, float& saturation, float& brightness) const
{
    hue = m_hue;
    saturation = m_saturation;
    brightness = m_brightness;
}

void TColorRect::SetHSB(float hue, float saturation, float brightness)
{
    if (hue != m_hue)
    {
        // The whole square changes with the hue.
        m_hue = hue;
        m_saturation = saturation;
        m_brightness = brightness;
        if (TWinControl* parent = GetParent())
        {
            RECT r{GetLeft(), GetTop(), GetLeft() + GetWidth(), GetTop() + GetHeight()};
            InvalidateRect(parent->GetHandle(), &r, FALSE);
        }
        return;
    }
    // Erases the marker at its old place, so it has to come before the members change.
    DrawMarker();
    m_hue = hue;
    m_saturation = saturation;
    m_brightness = brightness;
    DrawMarker();
}

void TColorRect::SetGammaTable(const unsigned char* table)
{
    m_gammaTable = table;
    Invalidate();
}

void TColorRect::Paint()
{
    const int width = GetWidth();
    const int height = GetHeight();
    const int a = width - 6;
    const int b = height - 6;
    // At least two columns and rows are needed, because the blend below divides by a - 1 and b -
    // 1.
    if (a < 2 || b < 2 || a > 256 || !m_info)
        return;
    TCanvas* canvas = GetCanvas();
    HDC dc = canvas->GetHandle();
    if (!dc)
        return;
    canvas->GetBrush()->SetStyle(bsSolid);
    canvas->GetBrush()->SetColor(clBtnFace);
    // The marker can reach into the frame, so the frame is repainted too; otherwise remains of an
    // old marker would stay there.
    canvas->FillRect(Rect(0, 0, width, 3));
    canvas->FillRect(Rect(0, 0, 3, height));
    canvas->FillRect(Rect(width - 3, 0, width, height));
    canvas->FillRect(Rect(0, height - 3, width, height));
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
    m_corners[1] = RGBToColorRef(HSBToRGB(m_hue, 1, 1));
    HDC memory = CreateCompatibleDC(dc);
    HGDIOBJ old = SelectObject(memory, m_rowBitmap);
    const int A = a - 1;
    const int U = b - 1;
    for (int i = 0; i < b; ++i)
    {
        for (int j = 0; j < a; ++j)
        {
            uint32_t color = 0;
            for (int shift = 0; shift <= 16; shift += 8)
            {
                // Blends along the top and bottom edges first, then between the two results.
                // Dividing by A makes the last column exactly the right-hand corner colour. For a
                // red hue with a = b = 128 and i = j = 63, green is 64 * 255 / 127 = 128 at the
                // top and 128 * 64 / 127 = 64 in the pixel, while red ends at 128.
                const int top =
                    ((A - j) * Channel(m_corners[0], shift) + j * Channel(m_corners[1], shift)) / A;
                const int bottom =
                    ((A - j) * Channel(m_corners[3], shift) + j * Channel(m_corners[2], shift)) / A;
                const int value = (top * (U - i) + i * bottom) / U;
                color |= static_cast<uint32_t>(value) << shift;
            }
            // The corners keep red in the low byte, the bitmap keeps blue there.
            color = SwapRedBlue(color);
            m_rowPixels[j] = m_gammaTable ? ApplyChannelTables(color, m_gammaTable) : color;
        }
        BitBlt(dc, 3, i + 3, a, 1, memory, 0, 0, SRCCOPY);
    }
    SelectObject(memory, old);
    DeleteDC(memory);
    DrawMarker();
}

// The 6-pixel box is centred on the chosen spot once the 3-pixel frame is counted in, so it fits
// the control at both extremes: x runs from 0 to width - 6, and y2 from height at brightness 0 up
// to 6 at brightness 1.
void TColorRect::DrawMarker()
{
    const int s = static_cast<int>(m_saturation * 255);
    const int v = static_cast<int>(m_brightness * 255);
    const int x = s * (GetWidth() - 6) / 255;
    const int y2 = GetHeight() - v * (GetHeight() - 6) / 255;
    TCanvas* canvas = GetCanvas();
    canvas->GetPen()->SetColor(clBlack);
    canvas->GetPen()->SetWidth(1);
    canvas->GetPen()->SetStyle(psSolid);
    canvas->GetPen()->SetMode(pmNotXor);
    canvas->GetBrush()->SetStyle(bsClear);
    canvas->Rectangle(x, y2 - 6, x + 6, y2);
}

// Points on or beyond the frame take the nearest edge's value. At width and height 134, (67, 35)
// gives saturation 64 / 128 = 0.5 and brightness 1 - 32 / 128 = 0.75.
void TColorRect::PickAt(int x, int y)
{
    const int a = GetWidth() - 6;
    const int b = GetHeight() - 6;
    float saturation = 1.0f;
    if (x <= 3 || a == 0)
        saturation = 0.0f;
    else if (x - 3 < a)
        saturation = static_cast<float>(x - 3) / a;
    float brightness = 0.0f;
    if (y <= 3)
        brightness = 1.0f;
    else if (b == 0)
        brightness = 0.0f;
    else if (y - 3 < b)
        brightness = 1.0f - static_cast<float>(y - 3) / b;
    SetHSB(m_hue, saturation, brightness);
}
