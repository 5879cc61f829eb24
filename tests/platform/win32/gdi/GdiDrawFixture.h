// The drawing tests' surface and DC: a 32 x 24 surface in a background colour, a DC on it, and
// pictures of its pixels as text.
#pragma once
#include "bitmap.h"
#include "brush.h"
#include "dc.h"
#include "pen.h"
#include "region.h"

#include "raster/SurfaceOps.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace gditest
{

constexpr uint32_t kBackground = 0x00ABCDEF;
constexpr COLORREF kPenColour = RGB(10, 20, 30);
constexpr COLORREF kBrushColour = RGB(200, 100, 50);

using PixelSet = std::set<std::pair<int, int>>;

class GdiDraw : public ::testing::Test
{
  protected:
    GdiDraw() : m_surface(32, 24, kBackground) {}
    void SetUp() override
    {
        m_dc = win32::CreateSurfaceDC(&m_surface, POINT{0, 0}, raster::Region(raster::Bounds(m_surface)));
        ASSERT_NE(m_dc, nullptr);
    }
    void TearDown() override
    {
        win32::DestroySurfaceDC(m_dc);
        for (HGDIOBJ o : m_objects)
            EXPECT_TRUE(DeleteObject(o));
    }
    template <class T> T Keep(T object)
    {
        EXPECT_NE(object, nullptr);
        m_objects.push_back(object);
        return object;
    }
    // Selects a solid pen and brush of the test colours (width and style given).
    void UsePenAndBrush(int style = PS_SOLID, int width = 1)
    {
        SelectObject(m_dc, Keep(CreatePen(style, width, kPenColour)));
        SelectObject(m_dc, Keep(CreateSolidBrush(kBrushColour)));
    }

    uint32_t At(int x, int y) const { return m_surface.Row(y)[x]; }
    void Clear() { raster::FillRect(m_surface, raster::Bounds(m_surface), kBackground); }
    // A background where every pixel differs, so raster operations show what they did.
    void Pattern()
    {
        for (int y = 0; y < m_surface.height; ++y)
            for (int x = 0; x < m_surface.width; ++x)
                m_surface.Row(y)[x] = 0x80000000u | uint32_t(x * 37 + y * 11) << 16 |
                                      uint32_t(x * 5 + y * 91) << 8 | uint32_t(x * 13 + y * 7);
    }
    std::vector<uint32_t> Snapshot() const
    {
        std::vector<uint32_t> out;
        for (int y = 0; y < m_surface.height; ++y)
            out.insert(out.end(), m_surface.Row(y), m_surface.Row(y) + m_surface.width);
        return out;
    }
    // The pixels that differ from the background.
    PixelSet Painted() const
    {
        PixelSet out;
        for (int y = 0; y < m_surface.height; ++y)
            for (int x = 0; x < m_surface.width; ++x)
                if (At(x, y) != kBackground)
                    out.insert({x, y});
        return out;
    }
    // The top-left w x h pixels as text, one letter per pixel: `legend` names colours, '.' is the
    // background and '?' anything else. Everything outside that corner must be background.
    std::string Picture(int w, int h, const std::map<COLORREF, char>& legend) const
    {
        std::string out;
        for (int y = 0; y < m_surface.height; ++y)
        {
            for (int x = 0; x < m_surface.width; ++x)
            {
                const uint32_t p = At(x, y);
                char c = p == kBackground ? '.' : '?';
                for (const auto& [colour, letter] : legend)
                    if (p == win32::PixelOf(colour))
                        c = letter;
                if (x < w && y < h)
                    out += c;
                else if (c != '.')
                    return "pixel outside the picture at " + std::to_string(x) + "," + std::to_string(y);
            }
            if (y < h)
                out += '\n';
        }
        return out;
    }
    std::string PenBrushPicture(int w, int h) const
    {
        return Picture(w, h, {{kPenColour, '#'}, {kBrushColour, 'o'}});
    }

    raster::OwnedSurface m_surface;
    HDC m_dc = nullptr;
    std::vector<HGDIOBJ> m_objects;
};

inline std::string Rows(std::initializer_list<const char*> rows)
{
    std::string out;
    for (const char* r : rows)
        out += std::string(r) + "\n";
    return out;
}

// Pixels of a region handle, inside a window.
inline PixelSet RegionPixels(HRGN rgn, int w, int h)
{
    PixelSet out;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (PtInRegion(rgn, x, y))
                out.insert({x, y});
    return out;
}

} // namespace gditest
