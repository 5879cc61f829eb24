#include "Brush.h"

#include "Effect.h"
#include "Layer.h"
#include "Picture.h"
#include "PictureHost.h"
#include "PixMapARGB32.h"
#include "Selection.h"

#include <algorithm>
#include <climits>
#include <cstdint>

namespace
{

int ClampToInt(int64_t v)
{
    return static_cast<int>(std::clamp<int64_t>(v, INT_MIN, INT_MAX));
}

constexpr int kMaxTipSize = 1000;

// The bounds that a dab pass leaves behind: the given rectangle grown by the bytes it made
// non-zero. Empty rectangles take no part.
GRect UniteBounds(const GRect& a, const GRect& b)
{
    const bool aEmpty = a.right <= a.left || a.bottom <= a.top;
    const bool bEmpty = b.right <= b.left || b.bottom <= b.top;
    if (aEmpty)
        return bEmpty ? GRect() : b;
    if (bEmpty)
        return a;
    return GRect(std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
                 std::max(a.bottom, b.bottom));
}

// Adds the pixel to the running bounds of the bytes made non-zero.
inline void Touch(GRect& r, int x, int y)
{
    if (r.right <= r.left)
    {
        r = GRect(x, y, x + 1, y + 1);
        return;
    }
    r.left = std::min(r.left, x);
    r.top = std::min(r.top, y);
    r.right = std::max(r.right, x + 1);
    r.bottom = std::max(r.bottom, y + 1);
}

} // namespace

Brush::Brush()
{
    RebuildTip();
}

Brush::~Brush() = default;

void Brush::SetTipSize(int size)
{
    m_tipSize = std::clamp(size, 1, kMaxTipSize);
    RebuildTip();
}

void Brush::SetSoftBorder(int border)
{
    m_softBorder = std::max(border, 0);
    RebuildTip();
}

void Brush::SetStep(int step)
{
    m_step = std::max(step, 0);
}

void Brush::BeginStroke()
{
    m_brushColor = g_pictureHost.GetPaintColor();
    m_hasLastPos = false;
}

void Brush::ResetStrokePos()
{
    m_hasLastPos = false;
}

GRect Brush::GetSegmentRect(const GPoint& from, const GPoint& to, Effect* effect) const
{
    // Widened by the whole tip, not half of it: that covers a dab wherever the tip is anchored.
    int64_t widen = int64_t(m_softBorder) + m_step;
    if (effect)
        widen += std::max(effect->GetInflate(), 0);
    const int64_t wx = widen + m_tipSize;
    const int64_t wy = widen + m_tipSize;
    return GRect(ClampToInt(int64_t(std::min(from.x, to.x)) - wx),
                 ClampToInt(int64_t(std::min(from.y, to.y)) - wy),
                 ClampToInt(int64_t(std::max(from.x, to.x)) + 1 + wx),
                 ClampToInt(int64_t(std::max(from.y, to.y)) + 1 + wy));
}

// What the dabs of one segment write: the layer's paint mask (and, with colour, its effect pixels
// and pre-effect pixels), or the picture's selection, with the selection that limits paint dabs
// on the background.
struct Brush::DabTarget
{
    unsigned char mode = DabPaint;
    int width = 0; // the layer's size: dabs are clipped to it
    int height = 0;
    Selection* mask = nullptr;         // paint or erase: the paint mask
    PixMapARGB32* fxPixels = nullptr;  // with colour
    PixMapARGB32* prePixels = nullptr; // with colour when erasing
    const Selection* limit = nullptr;  // the picture's selection on the background
    Selection* selection = nullptr;    // selection dabs
    GPoint offset;                     // layer position: selection dabs address the picture
    mutable GRect touched;             // bytes made non-zero, in the written map's coordinates
};

void Brush::RebuildTip()
{
    const int n = m_tipSize;
    m_tip.assign(size_t(n) * n, 255);
    if (m_softBorder <= 0)
        return;
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i)
        {
            // Distance to the nearest edge of the tip, 0 on the edge itself.
            const int d = std::min(std::min(i, j), std::min(n - 1 - i, n - 1 - j));
            if (d < m_softBorder)
                m_tip[size_t(j) * n + i] = static_cast<unsigned char>(255 * (d + 1) / (m_softBorder + 1));
        }
}

bool Brush::IsFarEnough(int x, int y) const
{
    if (!m_hasLastPos)
        return true;
    const int64_t h = int64_t(std::max(m_step, 1)) * m_tipSize / 100;
    const int64_t dx = int64_t(m_lastX) - x, dy = int64_t(m_lastY) - y;
    return dx * dx + dy * dy >= h * h;
}

bool Brush::StrokeLine(BV::Layer& layer, int x0, int y0, int x1, int y1, unsigned char mode, bool colour)
{
    DabTarget target;
    target.mode = mode;
    target.width = layer.GetWidth();
    target.height = layer.GetHeight();
    BV::Picture* picture = layer.GetPicture();
    if (mode == DabPaint || mode == DabErase)
    {
        target.mask = layer.GetPaintMask();
        if (!target.mask)
            return false;
        // The mask is addressed with the layer's grid; one of another size is only written where
        // both overlap.
        target.width = std::min(target.width, target.mask->GetWidth());
        target.height = std::min(target.height, target.mask->GetHeight());
        if (colour)
        {
            target.fxPixels = layer.GetFxPixels();
            target.prePixels = layer.GetPixels(true);
            if (mode == DabErase && !target.prePixels)
                target.fxPixels = nullptr;
            if (target.fxPixels)
            {
                target.width = std::min(target.width, target.fxPixels->GetWidth());
                target.height = std::min(target.height, target.fxPixels->GetHeight());
            }
            if (mode == DabErase && target.fxPixels)
            {
                target.width = std::min(target.width, target.prePixels->GetWidth());
                target.height = std::min(target.height, target.prePixels->GetHeight());
            }
        }
        if (picture && layer.GetIndex() == 0)
        {
            const Selection* selection = picture->GetSelection();
            if (selection && !selection->IsEmpty())
                target.limit = selection;
        }
    }
    else if (mode == DabAddSelection || mode == DabSubtractSelection)
    {
        target.selection = picture ? picture->GetSelection() : nullptr;
        if (!target.selection)
            return false;
        target.offset = layer.GetPosition();
    }
    else
        return false;

    // Candidates from the start towards the end, the end excluded unless both coincide; the
    // minor coordinate follows in 16.16 fixed point.
    if (x0 == x1 && y0 == y1)
    {
        if (IsFarEnough(x0, y0))
            Dab(target, x0, y0);
    }
    else if (x0 == x1)
    {
        const int dir = y1 > y0 ? 1 : -1;
        for (int64_t y = y0; y != y1; y += dir)
            if (IsFarEnough(x0, static_cast<int>(y)))
                Dab(target, x0, static_cast<int>(y));
    }
    else if (std::llabs(int64_t(y1) - y0) < std::llabs(int64_t(x1) - x0))
    {
        const int dir = x1 > x0 ? 1 : -1;
        const int64_t g = ((int64_t(y0) - y1) * 65536) / (int64_t(x0) - x1);
        int64_t fy = int64_t(y0) * 65536;
        for (int64_t x = x0; x != x1; x += dir, fy += g * dir)
        {
            const int y = static_cast<int>(fy >> 16);
            if (IsFarEnough(static_cast<int>(x), y))
                Dab(target, static_cast<int>(x), y);
        }
    }
    else
    {
        const int dir = y1 > y0 ? 1 : -1;
        const int64_t g = ((int64_t(x0) - x1) * 65536) / (int64_t(y0) - y1);
        int64_t fx = int64_t(x0) * 65536;
        for (int64_t y = y0; y != y1; y += dir, fx += g * dir)
        {
            const int x = static_cast<int>(fx >> 16);
            if (IsFarEnough(x, static_cast<int>(y)))
                Dab(target, x, static_cast<int>(y));
        }
    }

    // Bounds: adding only grows them by what was made non-zero; taking away may shrink them.
    Selection* written = target.mask ? target.mask : target.selection;
    if (mode == DabPaint || mode == DabAddSelection)
        written->SetBoundingRect(UniteBounds(written->GetBoundingRect(), target.touched));
    else
        written->UpdateBounds();
    return true;
}

void Brush::Dab(const DabTarget& target, int x, int y)
{
    m_hasLastPos = true;
    m_lastX = x;
    m_lastY = y;
    const int n = m_tipSize;
    const unsigned char* tip = m_tip.data();

    if (target.selection)
    {
        // Selection dabs address the picture: the layer position is added.
        Selection& sel = *target.selection;
        const int sw = sel.GetWidth(), sh = sel.GetHeight();
        unsigned char* bits = sel.GetBits();
        const bool subtract = target.mode == DabSubtractSelection;
        for (int j = 0; j < n; ++j)
        {
            const int64_t py = int64_t(target.offset.y) + y + j;
            if (py < 0 || py >= sh || int64_t(y) + j < 0 || int64_t(y) + j >= target.height)
                continue;
            for (int i = 0; i < n; ++i)
            {
                const int64_t px = int64_t(target.offset.x) + x + i;
                if (px < 0 || px >= sw || int64_t(x) + i < 0 || int64_t(x) + i >= target.width)
                    continue;
                unsigned char& v = bits[size_t(py) * sw + size_t(px)];
                const int t = tip[size_t(j) * n + i];
                v = static_cast<unsigned char>(subtract ? std::max(0, v - t) : std::min(255, v + t));
                if (v)
                    Touch(target.touched, static_cast<int>(px), static_cast<int>(py));
            }
        }
        return;
    }

    const bool erase = target.mode == DabErase;
    unsigned char* mask = target.mask->GetBits();
    const int mw = target.mask->GetWidth();
    const int cr = m_brushColor.red >> 8, cg = m_brushColor.green >> 8, cb = m_brushColor.blue >> 8;
    const unsigned char* limit = target.limit ? target.limit->GetBits() : nullptr;
    const int lw = target.limit ? target.limit->GetWidth() : 0;
    const int lh = target.limit ? target.limit->GetHeight() : 0;
    for (int j = 0; j < n; ++j)
    {
        const int64_t py = int64_t(y) + j;
        if (py < 0 || py >= target.height)
            continue;
        for (int i = 0; i < n; ++i)
        {
            const int64_t px = int64_t(x) + i;
            if (px < 0 || px >= target.width)
                continue;
            const int t = tip[size_t(j) * n + i];
            // Full dab opacity and paint amount: the paint weight and the mask amount are the tip.
            int w = t, m = t;
            if (limit)
            {
                const int s = (px < lw && py < lh) ? limit[size_t(py) * lw + size_t(px)] : 0;
                w = w * s / 255;
                m = m * s / 255;
            }
            unsigned char& v = mask[size_t(py) * mw + size_t(px)];
            v = static_cast<unsigned char>(erase ? std::max(0, v - m) : std::min(255, v + m));
            if (v)
                Touch(target.touched, static_cast<int>(px), static_cast<int>(py));
            if (!target.fxPixels)
                continue;
            uint8_t* d = reinterpret_cast<uint8_t*>(
                target.fxPixels->GetPixelPtr(static_cast<int>(px), static_cast<int>(py)));
            int src[3] = {cb, cg, cr};
            if (erase)
            {
                const uint8_t* p = reinterpret_cast<const uint8_t*>(
                    target.prePixels->GetPixelPtr(static_cast<int>(px), static_cast<int>(py)));
                src[0] = p[0];
                src[1] = p[1];
                src[2] = p[2];
            }
            for (int c = 0; c < 3; ++c)
            {
                int r = (w * src[c] + (255 - w) * d[c] + 255) >> 8;
                // Every dab makes progress, even where the weight rounds away.
                if (w > 0 && r == d[c])
                    r += src[c] > d[c] ? 1 : (src[c] < d[c] ? -1 : 0);
                d[c] = static_cast<uint8_t>(r);
            }
            d[3] = static_cast<uint8_t>(std::min(255, d[3] + m));
        }
    }
}
