// Layout and rendering of text objects: lines and character positions, the characters drawn into
// a coverage mask, and the mask painted in the text colour, over a drop shadow and lit as a relief.
#include "TextObject.h"

#include "EdgeProfiles.h"
#include "GEx.h"
#include "LayerDeformation.h"
#include "PixChannel.h"
#include "PixMapARGB32.h"
#include "PixMapARGB32SubPixChannel.h"
#include "TBitmap.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <memory>
#include <new>
#include <string>

namespace BV
{

namespace
{

const double kPi = 3.14159265358979323846;

int Clamp(int v, int lo, int hi)
{
    return std::min(std::max(v, lo), hi);
}

inline uint32_t Pack(int r, int g, int b, int a)
{
    return uint32_t(a) << 24 | uint32_t(r) << 16 | uint32_t(g) << 8 | uint32_t(b);
}

// The part of the layer (0..W x 0..H) whose source in the mask, placed at (x, y), lies inside it.
struct Overlap
{
    int left, top, right, bottom;
};

Overlap OverlapOf(const PixMapARGB32& pixels, const PixChannel& mask, int x, int y)
{
    Overlap o;
    o.left = static_cast<int>(std::max<int64_t>(0, x));
    o.top = static_cast<int>(std::max<int64_t>(0, y));
    o.right = static_cast<int>(std::min<int64_t>(pixels.GetWidth(), int64_t(x) + mask.GetWidth()));
    o.bottom = static_cast<int>(std::min<int64_t>(pixels.GetHeight(), int64_t(y) + mask.GetHeight()));
    return o;
}

} // namespace

void TextObject::Layout()
{
    // Lines: each ends at its line-end tag, whose width (that of a space) counts in the line.
    m_lines.clear();
    int64_t lineWidth = 0, lineHeight = 0, width0 = 0, height0 = 0;
    int32_t index = 0;
    try
    {
        for (TextTag* t = m_head.get(); t; t = t->next)
        {
            t->line = index;
            lineWidth += t->width;
            lineHeight = std::max<int64_t>(lineHeight, t->height);
            if (t->IsLineEnd())
            {
                width0 = std::max(width0, lineWidth);
                height0 += lineHeight;
                m_lines.push_back(
                    std::make_unique<TextLine>(static_cast<int32_t>(std::min<int64_t>(lineWidth, INT_MAX)),
                                               static_cast<int32_t>(std::min<int64_t>(lineHeight, INT_MAX))));
                ++index;
                lineWidth = lineHeight = 0;
            }
        }
        // Every text ends with its line end; a list handed in without one still gets a line
        // for its last characters, so every tag's line exists.
        if (m_head && !GetLastTag()->IsLineEnd())
        {
            m_lines.push_back(
                std::make_unique<TextLine>(static_cast<int32_t>(std::min<int64_t>(lineWidth, INT_MAX)),
                                           static_cast<int32_t>(std::min<int64_t>(lineHeight, INT_MAX))));
        }
    }
    catch (const std::bad_alloc&)
    {
        throw GExNoMemory();
    }
    width0 = std::max(width0, lineWidth);
    height0 += lineHeight;

    // Extent: the shadow's offset and the blur's margin around the text. Style values outside
    // the ranges the style allows are held to them, so no stored block can ask for a negative
    // margin.
    int64_t dx = 0, dy = 0, margin = 0;
    if (m_style.shadowOn)
    {
        const double a = m_style.shadowDirection * kPi / 180.0;
        dx = static_cast<int64_t>(std::sin(a) * m_style.shadowDistance);
        dy = -static_cast<int64_t>(std::cos(a) * m_style.shadowDistance);
        margin = int64_t(std::max(m_style.shadowBlur, 0)) * 3 / 4;
    }
    const int64_t layerWidth = std::max<int64_t>(width0 + std::abs(dx) + 2 * margin, 1);
    const int64_t layerHeight = std::max<int64_t>(height0 + std::abs(dy) + 2 * margin, 1);
    // A layer the pixel maps cannot hold: checked before any coordinate is stored in 32 bits.
    if (layerWidth > INT_MAX || layerHeight > INT_MAX ||
        PixMap::ByteSizeFor(GPoint(static_cast<int>(layerWidth), static_cast<int>(layerHeight)), 32) < 0)
        throw GExNoMemory();
    m_margin = static_cast<int32_t>(margin);
    m_shiftX = static_cast<int32_t>(std::max<int64_t>(0, -dx));
    m_shiftY = static_cast<int32_t>(std::max<int64_t>(0, -dy));
    const int w0 = static_cast<int>(width0);
    const int h0 = static_cast<int>(height0);
    const int W = static_cast<int>(layerWidth);
    const int H = static_cast<int>(layerHeight);

    // Positions: characters of a line stand on its bottom.
    int32_t x = 0, top = 0;
    for (TextTag* t = m_head.get(); t; t = t->next)
    {
        const TextLine& line = *m_lines[size_t(t->line)];
        int32_t offset = 0;
        if (m_style.alignment == AlignCenter)
            offset = (w0 - line.width) / 2;
        else if (m_style.alignment == AlignRight)
            offset = w0 - line.width;
        t->x = x + offset;
        t->y = top + (line.height - t->height);
        x += t->width;
        if (t->IsLineEnd())
        {
            x = 0;
            top += line.height;
        }
    }

    // The characters, black on white, one at a time in their fonts.
    std::unique_ptr<PixMapARGB32> pixels;
    std::unique_ptr<PixChannel> mask;
    try
    {
        m_bitmap->SetSize(w0, h0);
        if (w0 > 0 && h0 > 0)
        {
            TCanvas* canvas = m_bitmap->GetCanvas();
            canvas->GetBrush()->SetStyle(bsSolid);
            canvas->GetBrush()->SetColor(clWhite);
            canvas->FillRect(TRect(0, 0, w0, h0));
            // A clear background, so no character's box covers what its neighbour drew into it
            // (italic overhangs).
            canvas->GetBrush()->SetStyle(bsClear);
            AttribTag running;
            for (const TextTag* t = m_head.get(); t; t = t->next)
            {
                if (t->attributes)
                {
                    running.MergeOverwrite(*t->attributes);
                    ApplyFont(running);
                }
                if (!t->IsLineEnd())
                {
                    const std::string text = t->GetText();
                    canvas->TextOut(t->x, t->y, AnsiString(text.data(), int(text.size())));
                }
            }
        }

        pixels = std::make_unique<PixMapARGB32>(GPoint(W, H));
        // Transparent black, unless the shadow is to fill every pixel anyway.
        if (!m_style.shadowOn)
            std::memset(pixels->GetBits(), 0, size_t(W) * size_t(H) * 4);
        mask = std::make_unique<PixChannel>(GPoint(W, H));
        // Coverage of the black glyphs: what they took from the white's blue.
        unsigned char* maskBits = mask->GetBits();
        for (int y = 0; y < h0; ++y)
        {
            const unsigned char* row = static_cast<const unsigned char*>(m_bitmap->GetScanLine(y));
            unsigned char* out = maskBits + size_t(y) * size_t(W);
            for (int i = 0; i < w0; ++i)
                out[i] = static_cast<unsigned char>(255 - row[size_t(i) * 4]);
        }
    }
    catch (const std::bad_alloc&)
    {
        throw GExNoMemory();
    }
    catch (const EInvalidGraphic&)
    {
        throw GExNoMemory();
    }

    if (m_style.shadowOn)
        DrawShadow(*pixels, *mask, static_cast<int>(margin + std::max<int64_t>(0, dx)),
                   static_cast<int>(margin + std::max<int64_t>(0, dy)));
    const int tx = m_margin + m_shiftX;
    const int ty = m_margin + m_shiftY;
    bool reliefMissing = false;
    if (m_style.bevelOn)
    {
        if (!DrawHighlighting(*pixels, *mask, tx, ty, m_style.textColor))
        {
            // The letters still show, flat, and the caller hears of the missing relief below.
            DrawPlain(*pixels, *mask, tx, ty, m_style.textColor);
            reliefMissing = true;
        }
    }
    else
        DrawPlain(*pixels, *mask, tx, ty, m_style.textColor);

    delete ReplacePixels(pixels.release());
    // Pixels kept from before a deformation show the old text: a layout leaves the layer
    // undeformed and without them.
    SetUndeformedPixels(nullptr);
    LayerDeformation identity;
    identity.Init(GetRect());
    SetDeformation(identity);
    if (reliefMissing)
        throw GExNoMemory();
}

void TextObject::DrawPlain(PixMapARGB32& pixels, const PixChannel& mask, int x, int y, int32_t colour) const
{
    const int r = (colour >> 16) & 0xFF, g = (colour >> 8) & 0xFF, b = colour & 0xFF;
    const Overlap o = OverlapOf(pixels, mask, x, y);
    const unsigned char* maskBits = mask.GetBits();
    const int maskWidth = mask.GetWidth();
    for (int py = o.top; py < o.bottom; ++py)
    {
        const unsigned char* source = maskBits + size_t(py - y) * size_t(maskWidth) - x;
        uint32_t* row = pixels.GetPixelPtr(0, py);
        for (int px = o.left; px < o.right; ++px)
        {
            const int h = source[px];
            if (h == 0)
                continue;
            const uint32_t p = row[px];
            int R = (p >> 16) & 0xFF, G = (p >> 8) & 0xFF, B = p & 0xFF, A = p >> 24;
            // First toward the text colour as far as the pixel is transparent, then over it by
            // the coverage.
            R = (A * R + (255 - A) * r) / 255;
            G = (A * G + (255 - A) * g) / 255;
            B = (A * B + (255 - A) * b) / 255;
            R = (r * h + (255 - h) * R) / 255;
            G = (g * h + (255 - h) * G) / 255;
            B = (b * h + (255 - h) * B) / 255;
            A = (255 - h) * A / 255 + h;
            row[px] = Pack(R, G, B, A);
        }
    }
}

void TextObject::DrawShadow(PixMapARGB32& pixels, const PixChannel& mask, int x, int y) const
{
    const uint32_t colour = static_cast<uint32_t>(m_style.shadowColor) & 0x00FFFFFFu;
    std::fill_n(pixels.GetPixelPtr(0, 0), size_t(pixels.GetWidth()) * size_t(pixels.GetHeight()), colour);
    PixMapARGB32SubPixChannel* alpha = pixels.GetSubChannel(3);
    alpha->CopyFromChannel(mask, GRect(0, 0, mask.GetWidth(), mask.GetHeight()), GPoint(x, y));
    alpha->Blur(std::max(m_style.shadowBlur, 0), false);
    const int transparency = Clamp(m_style.shadowTransparency, 0, 100);
    alpha->Scale(((100 - transparency) * 256) / 100);
}

bool TextObject::DrawHighlighting(PixMapARGB32& pixels, const PixChannel& mask, int tx, int ty,
                                  int32_t colour) const
{
    const int W = pixels.GetWidth();
    const int H = pixels.GetHeight();
    const int maskWidth = mask.GetWidth();
    const int maskHeight = mask.GetHeight();
    const unsigned char* maskBits = mask.GetBits();
    // The style's ranges; values outside them would index past the tables or divide by zero.
    const int w = Clamp(m_style.bevelWidth, 1, 32);
    const unsigned char* profile = kEdgeProfiles[Clamp(m_style.bevelShape, 0, kEdgeProfileCount - 1)];
    const int depth = Clamp(m_style.bevelDepth, 1, 100);
    const int incidence = Clamp(m_style.lightIncidence, 0, 90);
    const int shineValue = Clamp(m_style.bevelShine, 0, 1000);
    const int reflection = Clamp(m_style.bevelReflection, 0, 255);

    // The two grids cover the layer and two cells more on every side.
    const int gw = W + 5;
    const int gh = H + 5;
    const size_t cells = size_t(gw) * size_t(gh);
    std::unique_ptr<unsigned char[]> distance(new (std::nothrow) unsigned char[cells]);
    std::unique_ptr<unsigned char[]> smooth(new (std::nothrow) unsigned char[cells]);
    // Working rows: column distances of one grid row and column sums of the smoothing.
    const int64_t firstColumn = int64_t(-2) - tx - w;
    const size_t columnCount = size_t(gw) + 2 * size_t(w);
    std::unique_ptr<int[]> columns(new (std::nothrow) int[columnCount]);
    std::unique_ptr<int[]> sums(new (std::nothrow) int[size_t(gw)]);
    if (!distance || !smooth || !columns || !sums)
        return false;

    // Tables: the profile's height at each distance value, the shine curve.
    int height[256];
    for (int i = 0; i < 256; ++i)
    {
        const double e = i * 0.125;
        const int f = static_cast<int>(e);
        const int f1 = std::min(f + 1, 31);
        const double t = e - f;
        height[i] = static_cast<int>(profile[f] * (1 - t) + profile[f1] * t);
    }
    const float q = static_cast<float>((141 - depth) * 0.005);
    const int n = incidence * 255 / 90;
    const double b = m_style.lightDirection * kPi / 180.0;
    const float lx = static_cast<float>(std::sin(b) * q * (255 - n));
    const float ly = static_cast<float>(-std::cos(b) * q * (255 - n));
    int shine[256];
    {
        const int m = reflection / 128 + 1;
        const double s = (shineValue + 10) * 0.01;
        for (int j = 0; j < 256; ++j)
            shine[j] =
                static_cast<int>(255 * std::pow((std::sin(j * kPi / 255 * m - kPi / 2) + 1) * 0.5, 1 / s));
    }

    // Distance field: per grid row, the vertical distance of every column to the glyph's edge,
    // then per cell the nearest edge point within w columns.
    const int wSquared = w * w;
    auto maskAt = [&](int c, int row) { return maskBits[size_t(row) * size_t(maskWidth) + size_t(c)]; };
    for (int gy = 0; gy < gh; ++gy)
    {
        const int r = gy - 2 - ty;
        const int rc = Clamp(r, 0, maskHeight - 1);
        for (size_t k = 0; k < columnCount; ++k)
        {
            const int64_t c64 = firstColumn + int64_t(k);
            if (c64 < 0 || c64 >= maskWidth)
            {
                columns[k] = 0;
                continue;
            }
            const int c = static_cast<int>(c64);
            if (maskAt(c, rc) == 0)
            {
                columns[k] = 0;
                continue;
            }
            int up = 255;
            for (int i = r - 1; i >= r - w; --i)
            {
                if (i < 0)
                {
                    up = r + 1;
                    break;
                }
                if (i >= maskHeight)
                {
                    up = std::abs(r - maskHeight - 1);
                    break;
                }
                if (maskAt(c, i) == 0)
                {
                    up = r - i;
                    break;
                }
            }
            int down = 255;
            for (int i = r + 1; i <= r + w; ++i)
            {
                if (i < 0)
                {
                    down = std::abs(r);
                    break;
                }
                if (i >= maskHeight)
                {
                    down = std::abs(r - maskHeight - 1);
                    break;
                }
                if (maskAt(c, i) == 0)
                {
                    down = i - r;
                    break;
                }
            }
            columns[k] = std::min(up, down);
        }
        unsigned char* out = distance.get() + size_t(gy) * size_t(gw);
        for (int gx = 0; gx < gw; ++gx)
        {
            // Column c = u + dc, u = gx - 2 - tx, lies at index gx + w + dc.
            const int* window = columns.get() + gx;
            // Outside the glyph the cell's own column gives distance 0: nothing can be nearer.
            if (window[w] == 0)
            {
                out[gx] = 0;
                continue;
            }
            int d = 65535;
            for (int dc = -w; dc <= w; ++dc)
            {
                const int v = window[dc + w];
                const int candidate = dc * dc + v * v;
                if (candidate < d)
                    d = candidate;
            }
            out[gx] = d > wSquared
                          ? 255
                          : static_cast<unsigned char>(static_cast<int>(std::sqrt(double(d)) * 255) / w);
        }
    }

    // Smoothing: the 5 x 5 sum of the cells inside the grid, always divided by 25.
    for (int gy = 0; gy < gh; ++gy)
    {
        const int y0 = std::max(gy - 2, 0), y1 = std::min(gy + 2, gh - 1);
        for (int gx = 0; gx < gw; ++gx)
        {
            int s = 0;
            for (int yy = y0; yy <= y1; ++yy)
                s += distance[size_t(yy) * size_t(gw) + size_t(gx)];
            sums[gx] = s;
        }
        unsigned char* out = smooth.get() + size_t(gy) * size_t(gw);
        int s = 0;
        for (int gx = 0; gx <= std::min(2, gw - 1); ++gx)
            s += sums[gx];
        for (int gx = 0; gx < gw; ++gx)
        {
            out[gx] = static_cast<unsigned char>(s / 25);
            if (gx + 3 < gw)
                s += sums[gx + 3];
            if (gx - 2 >= 0)
                s -= sums[gx - 2];
        }
    }

    // Shading: the slope of the profile over the smoothed field against the light.
    const int r = (colour >> 16) & 0xFF, g = (colour >> 8) & 0xFF, bl = colour & 0xFF;
    const Overlap o = OverlapOf(pixels, mask, tx, ty);
    for (int py = o.top; py < o.bottom; ++py)
    {
        const unsigned char* source = maskBits + size_t(py - ty) * size_t(maskWidth) - tx;
        const unsigned char* d0 = smooth.get() + size_t(py + 2) * size_t(gw) + 2;
        const unsigned char* d1 = d0 + gw;
        uint32_t* row = pixels.GetPixelPtr(0, py);
        for (int px = o.left; px < o.right; ++px)
        {
            const int a = source[px];
            if (a == 0)
                continue;
            const int h0 = height[d0[px]];
            const float gx = float(height[d0[px + 1]] - h0) / q + lx;
            const float gy = float(height[d1[px]] - h0) / q + ly;
            const float lit = 255.0f - std::sqrt(gx * gx + gy * gy) * 0.525f / q;
            const int M = lit > 0 ? static_cast<int>(lit) : 0;
            const int O = M * 255 / 129;
            const int p = O > 255 ? shine[std::min(O, 511) - 256] : O - 255;
            const int r2 = Clamp(r + p, 0, 255), g2 = Clamp(g + p, 0, 255), b2 = Clamp(bl + p, 0, 255);
            const int k = a * 256 / 255;
            const int e = k - a * k / 255;
            const int f = 256 - e;
            const uint32_t pixel = row[px];
            const int R = (pixel >> 16) & 0xFF, G = (pixel >> 8) & 0xFF, B = pixel & 0xFF, A = pixel >> 24;
            row[px] = Pack((r2 * f + R * e) / 256, (g2 * f + G * e) / 256, (b2 * f + B * e) / 256,
                           A * (255 - a) / 255 + a);
        }
    }
    return true;
}

} // namespace BV
