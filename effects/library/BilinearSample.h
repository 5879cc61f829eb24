// Bilinear sampling for the effects that move pixels (lens corrections, fish-eye, perspective): a
// position between pixels mixes its four neighbours, neighbours outside the picture take a background
// colour. Each byte is mixed on its own and truncated toward zero.
#pragma once

#include <cstddef>
#include <cstdint>

namespace bilinear
{

// The whole pixel at floor(position) and the fraction towards the next one. A negative whole number
// lands one lower with fraction 1, which mixes in the same value.
struct Cell
{
    int x0;
    int y0;
    double fx;
    double fy;
};

inline Cell CellAt(double sx, double sy)
{
    Cell c;
    c.x0 = int(sx);
    c.fx = sx - c.x0;
    if (sx < 0)
    {
        c.fx += 1;
        c.x0 -= 1;
    }
    c.y0 = int(sy);
    c.fy = sy - c.y0;
    if (sy < 0)
    {
        c.fy += 1;
        c.y0 -= 1;
    }
    return c;
}

inline int MixByte(int p00, int p10, int p01, int p11, double fx, double fy)
{
    const double top = p00 + (p10 - p00) * fx;
    const double bottom = p01 + (p11 - p01) * fx;
    return int(top + (bottom - top) * fy);
}

// A map of width × height 32-bit pixels, rows packed. Positions far outside the picture (beyond
// what an int holds) are clamped first: they see the background only.
class Sampler
{
  public:
    Sampler(const uint32_t* pixels, int width, int height)
        : m_pixels(pixels), m_width(width), m_height(height)
    {
    }

    // All four bytes at (sx, sy); background for neighbours outside the picture.
    uint32_t Sample(double sx, double sy, uint32_t background) const
    {
        const Cell c = CellAt(Bound(sx), Bound(sy));
        uint32_t p00, p10, p01, p11;
        Neighbours(c, background, p00, p10, p01, p11);
        if (p00 == p10 && p00 == p01 && p00 == p11)
            return p00;
        uint32_t result = 0;
        for (int shift = 0; shift < 32; shift += 8)
        {
            const int v = MixByte(int(p00 >> shift & 0xFF), int(p10 >> shift & 0xFF),
                                  int(p01 >> shift & 0xFF), int(p11 >> shift & 0xFF), c.fx, c.fy);
            result |= uint32_t(v) << shift;
        }
        return result;
    }

    // One byte (0 blue, 1 green, 2 red, 3 alpha) at (sx, sy); background for neighbours outside.
    int SampleByte(double sx, double sy, int byte, int background) const
    {
        const Cell c = CellAt(Bound(sx), Bound(sy));
        const uint32_t b = uint32_t(background) << (byte * 8);
        uint32_t p00, p10, p01, p11;
        Neighbours(c, b, p00, p10, p01, p11);
        const int shift = byte * 8;
        return MixByte(int(p00 >> shift & 0xFF), int(p10 >> shift & 0xFF), int(p01 >> shift & 0xFF),
                       int(p11 >> shift & 0xFF), c.fx, c.fy);
    }

  private:
    static double Bound(double v)
    {
        // Far enough out that every neighbour is outside, near enough that int holds it; NaN goes out too.
        if (!(v > -1.0e6))
            return -1.0e6;
        if (v > 1.0e9)
            return 1.0e9;
        return v;
    }

    uint32_t At(int x, int y, uint32_t background) const
    {
        if (unsigned(x) >= unsigned(m_width) || unsigned(y) >= unsigned(m_height))
            return background;
        return m_pixels[size_t(y) * size_t(m_width) + size_t(x)];
    }

    void Neighbours(const Cell& c, uint32_t background, uint32_t& p00, uint32_t& p10, uint32_t& p01,
                    uint32_t& p11) const
    {
        if (c.x0 >= 0 && c.y0 >= 0 && c.x0 + 1 < m_width && c.y0 + 1 < m_height)
        {
            const uint32_t* p = m_pixels + size_t(c.y0) * size_t(m_width) + size_t(c.x0);
            p00 = p[0];
            p10 = p[1];
            p01 = p[m_width];
            p11 = p[m_width + 1];
            return;
        }
        p00 = At(c.x0, c.y0, background);
        p10 = At(c.x0 + 1, c.y0, background);
        p01 = At(c.x0, c.y0 + 1, background);
        p11 = At(c.x0 + 1, c.y0 + 1, background);
    }

    const uint32_t* m_pixels;
    int m_width;
    int m_height;
};

} // namespace bilinear
