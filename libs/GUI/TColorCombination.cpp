/*
 * Paints and operates the ring-and-square picker. Geometry derives every radius and edge from the
 * control's width, so painting, markers and picking agree on where things lie. Paint walks a
 * cached layout with one entry per pixel and resolves the square's entries against the current
 * hue. A press runs through PressAt, which fixes the zone, and then PickAt, which turns the point
 * into values for SetHSB. Markers are drawn by inverting pixels, so each one must be undone by a
 * second drawing at the same values or by freshly painted pixels.
 */
#include "TColorCombination.h"

#include "ColorConv.h"
#include "MonitorGammaTable.h"
#include "TWinControl.h"

#include <algorithm>
#include <cmath>
#include <numbers>

// Each constructor writes this shared value again, so existing instances follow a changed system
// colour only after another one has been created.
uint32_t TColorCombination::s_backgroundColor = 0;

namespace
{
// Layout entries that are not ring colours (those never use the top byte).
constexpr uint32_t kSquare = 0xFF000000u;
constexpr uint32_t kBackground = 0xFE000000u;

// The divisions truncate: width 132 gives centre 66, outer 63, inner 52, s0 29, s1 102 and side
// 73. The edges s0 and s1 both belong to the square and serve for x and y alike, which is why
// Paint insists on equal width and height.
struct Geometry
{
    int centre, outer, inner, s0, s1, side;
    explicit Geometry(int width)
        : centre(width / 2), outer(width / 2 - 3), inner(5 * (width / 2 - 3) / 6), s0(width * 2 / 9),
          s1(width * 7 / 9), side(width * 5 / 9)
    {
    }
};
} // namespace

TColorCombination::TColorCombination(TComponent* owner) : TColorPickerControl(owner)
{
    SetBounds(GetLeft(), GetTop(), 132, 132);
    SetControlStyle(GetControlStyle() & ~csDoubleClicks);
    // This is the widest row the bitmap can hold; the width limit in Paint has to match it.
    MakeRowInfo(512);
    // GetSysColor returns red in the low byte, while the row bitmap keeps blue there.
    s_backgroundColor = SwapRedBlue(GetSysColor(COLOR_BTNFACE));
}

void TColorCombination::GetHSB(float& hue, float& saturation, float& brightness) const
{
    hue = m_hue;
    saturation = m_saturation;
    brightness = m_brightness;
}

void TColorCombination::SetHSB(float hue, float saturation, float brightness)
{
    const bool hueChanged = hue != m_hue;
    // Erases the markers, so it must run while the members still hold the values they were drawn
    // with.
    DrawMarkers();
    m_hue = hue;
    m_saturation = saturation;
    m_brightness = brightness;
    DrawMarkers();
    TWinControl* parent = GetParent();
    if (hueChanged && parent)
    {
        // Only the square shows the hue; the margin takes in the square marker's edges.
        const Geometry g(GetWidth());
        RECT r{GetLeft() + g.s0 - 2, GetTop() + g.s0 - 2, GetLeft() + GetWidth() - g.s0 + 2,
               GetTop() + GetHeight() - g.s0 + 2};
        // The control has no window of its own, so the rectangle is given in the parent's client
        // coordinates.
        InvalidateRect(parent->GetHandle(), &r, FALSE);
    }
}

void TColorCombination::SetGammaTable(const unsigned char* table)
{
    m_gammaTable = table;
    // The curves are applied while painting and are not part of m_layout, so a repaint is enough
    // and the layout stays valid.
    Invalidate();
}

// Ring pixels get their final colour before gamma. Square pixels get only a mark, because their
// colour follows the hue and would otherwise force a rebuild at each hue change.
void TColorCombination::BuildLayout(int width)
{
    const Geometry g(width);
    m_layout.assign(static_cast<size_t>(width) * width, kBackground);
    for (int y = 0; y < width; ++y)
    {
        uint32_t* row = m_layout.data() + static_cast<size_t>(y) * width;
        for (int x = 0; x < width; ++x)
        {
            const int dx = x - g.centre;
            const int dy = y - g.centre;
            // The distance is truncated and the ring is tested first, so the ring wins where the
            // two meet: at width 132 the pixel (29, 29) lies 52.3 from the centre, counts as 52
            // and becomes a ring pixel.
            const int d = static_cast<int>(std::sqrt(double(dx * dx + dy * dy)));
            if (d >= g.inner && d <= g.outer)
            {
                const RGBFloat c = HSBToRGB(PointHue(x, y, g.centre, g.centre), 1, 1);
                row[x] = static_cast<uint32_t>(c.red * 255) << 16 |
                         static_cast<uint32_t>(c.green * 255) << 8 | static_cast<uint32_t>(c.blue * 255);
            }
            else if (x >= g.s0 && x <= g.s1 && y >= g.s0 && y <= g.s1)
                row[x] = kSquare;
        }
    }
    m_layoutWidth = width;
}

void TColorCombination::Paint()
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
    // The layout is square and the row bitmap 512 pixels wide, so other sizes are not drawn;
    // m_info is null if its memory could not be had.
    if (width < 2 || height < 2 || width > 512 || width != height || !m_info)
        return;
    HDC dc = GetCanvas()->GetHandle();
    if (!dc)
        return;
    // Made at the first paint, when a device context is at hand, and kept for later ones. After a
    // failure both members are null again, so the next paint retries.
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
    const TRect clip = GetCanvas()->GetClipRect();
    const int top = std::max(0, static_cast<int>(clip.top));
    const int bottom = std::min(height, static_cast<int>(clip.bottom));
    const int left = std::max(0, static_cast<int>(clip.left));
    const int right = std::min(width, static_cast<int>(clip.right));
    if (left >= right)
        return;

    const Geometry g(width);
    const uint32_t hue = RGBToColorRef(HSBToRGB(m_hue, 1, 1));
    // Red, green, blue: the square's pixels are built red-high.
    const int hueChannel[3] = {static_cast<int>(hue & 0xFF), static_cast<int>(hue >> 8 & 0xFF),
                               static_cast<int>(hue >> 16 & 0xFF)};
    // Where the square is wider than its side (widths not of the form 9k + 5 or so), its last
    // column and row would step past white, the pure hue and black: they are held there.
    auto squareColor = [&](int x, int y)
    {
        if (g.side <= 0)
            return 0u;
        const int sx = std::min(x - g.s0, g.side);
        const int sy = std::min(y - g.s0, g.side);
        uint32_t color = 0;
        for (int ch = 0; ch < 3; ++ch)
        {
            // Mixes white with the pure hue from left to right; the next step darkens the result
            // towards the bottom. With side 73, a red hue and sx = sy = 36, green gives 37 * 255 /
            // 73 = 129 and then 129 * 37 / 73 = 65, while red goes from 255 to 129.
            const int topValue = ((g.side - sx) * 255 + sx * hueChannel[ch]) / g.side;
            const int value = topValue * (g.side - sy) / g.side;
            color = color << 8 | static_cast<uint32_t>(value);
        }
        return color;
    };

    HDC memory = CreateCompatibleDC(dc);
    HGDIOBJ old = SelectObject(memory, m_rowBitmap);
    for (int y = top; y < bottom; ++y)
    {
        const uint32_t* layout = m_layout.data() + static_cast<size_t>(y) * width;
        for (int x = left; x < right; ++x)
        {
            uint32_t color = layout[x];
            if (color == kBackground)
            {
                m_rowPixels[x] = s_backgroundColor;
                continue;
            }
            if (color == kSquare)
                color = squareColor(x, y);
            m_rowPixels[x] = m_gammaTable ? ApplyChannelTables(color, m_gammaTable) : color;
        }
        // Only the computed columns: the rest of the row would be clipped away anyway, and each
        // copied pixel costs time while the hue is dragged round the ring.
        BitBlt(dc, left, y, right - left, 1, memory, left, 0, SRCCOPY);
    }
    // The bitmap outlives this memory context, so it is deselected before the context is deleted.
    SelectObject(memory, old);
    DeleteDC(memory);
    // Comes last, because inverting needs fresh pixels below it. Drawing is clipped to the area
    // being repainted, so marker parts outside it are not inverted a second time.
    DrawMarkers();
}

// A black pen in pmNotXor mode inverts what it crosses, so a second call with unchanged values and
// size restores the picture. The clear brush leaves the inside of each marker alone.
void TColorCombination::DrawMarkers()
{
    const int width = GetWidth();
    const Geometry g(width);
    const double angle = m_hue * std::numbers::pi / 180.0;
    // Puts the marker about midway between the ring's edges: at width 132 this is 66 - 5 - 3 = 58,
    // between 52 and 63.
    const int ringRadius = width / 2 - width / 24 - 3;
    const int rx = static_cast<int>(width / 2 + 1 + std::cos(angle) * ringRadius);
    const int ry = static_cast<int>(width / 2 + 1 + std::sin(angle) * ringRadius);
    const int s = static_cast<int>(m_saturation * 255);
    const int v = static_cast<int>(m_brightness * 255);
    const int sx = g.s0 + g.side * s / 255;
    const int sy = GetHeight() - g.s0 - g.side * v / 255;
    TCanvas* canvas = GetCanvas();
    canvas->GetPen()->SetColor(clBlack);
    canvas->GetPen()->SetWidth(1);
    canvas->GetPen()->SetStyle(psSolid);
    canvas->GetPen()->SetMode(pmNotXor);
    canvas->GetBrush()->SetStyle(bsClear);
    canvas->Rectangle(rx - 3, ry - 3, rx + 3, ry + 3);
    canvas->Rectangle(sx - 3, sy - 3, sx + 3, sy + 3);
}

// The zone holds until the next press, so a drag that leaves the square keeps changing saturation
// and brightness. A press on the background counts as the ring.
void TColorCombination::PressAt(int x, int y)
{
    const Geometry g(GetWidth());
    m_zone = x >= g.s0 && x <= g.s1 && y >= g.s0 && y <= g.s1 ? Zone::Square : Zone::Ring;
}

void TColorCombination::PickAt(int x, int y)
{
    const Geometry g(GetWidth());
    if (m_zone == Zone::Ring)
    {
        // Only the angle matters here, so the pointer may be at any distance from the centre.
        SetHSB(PointHue(x, y, g.centre, g.centre), m_saturation, m_brightness);
        return;
    }
    // The press point sits 3 pixels right of and below the marker's centre.
    x -= 3;
    y -= 3;
    float saturation = 0.0f;
    // Points beyond an edge take that edge's value. At width 132, x = 68 becomes 65 and gives (65
    // - 29) / 73 = 0.49; the min is needed where s1 - s0 exceeds side, as at width 130 with 73
    // against 72.
    if (x > g.s1)
        saturation = 1.0f;
    else if (x >= g.s0 && g.side > 0)
        saturation = std::min(1.0f, static_cast<float>(x - g.s0) / g.side);
    float brightness = 1.0f;
    if (y > g.s1)
        brightness = 0.0f;
    else if (y >= g.s0 && g.side > 0)
        brightness = std::max(0.0f, 1.0f - static_cast<float>(y - g.s0) / g.side);
    SetHSB(m_hue, saturation, brightness);
}
