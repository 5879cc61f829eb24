// Shared pieces of the bitmap and blit tests: a 32-bit top-down DIB section selected into a
// memory DC (the pixels the tests look at), and DIBs of any format built in memory.
#pragma once
#include "bitblt.h"
#include "bitmap.h"
#include "brush.h"
#include "dc.h"
#include "dib.h"
#include "draw.h"
#include "error.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace blittest
{

// A 32-bit top-down DIB section in its own memory DC.
class Canvas
{
  public:
    Canvas(int width, int height, uint32_t fill = 0) : m_width(width), m_height(height)
    {
        m_dc = CreateCompatibleDC(nullptr);
        BITMAPINFO bi{};
        bi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
        bi.bmiHeader.biWidth = width;
        bi.bmiHeader.biHeight = -height;
        bi.bmiHeader.biPlanes = 1;
        bi.bmiHeader.biBitCount = 32;
        bi.bmiHeader.biCompression = BI_RGB;
        void* bits = nullptr;
        m_bitmap = CreateDIBSection(m_dc, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
        m_bits = static_cast<uint32_t*>(bits);
        m_old = SelectObject(m_dc, m_bitmap);
        if (m_bits)
            Fill(fill);
    }
    ~Canvas()
    {
        SelectObject(m_dc, m_old);
        DeleteObject(m_bitmap);
        DeleteDC(m_dc);
    }
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;

    HDC Dc() const { return m_dc; }
    HBITMAP Bitmap() const { return m_bitmap; }
    int Width() const { return m_width; }
    int Height() const { return m_height; }
    uint32_t& At(int x, int y) { return m_bits[size_t(y) * size_t(m_width) + size_t(x)]; }
    uint32_t At(int x, int y) const { return m_bits[size_t(y) * size_t(m_width) + size_t(x)]; }
    void Fill(uint32_t v)
    {
        for (int i = 0; i < m_width * m_height; ++i)
            m_bits[i] = v;
    }
    std::vector<uint32_t> Pixels() const
    {
        return std::vector<uint32_t>(m_bits, m_bits + m_width * m_height);
    }
    bool Ok() const { return m_dc && m_bitmap && m_bits && m_old; }

  private:
    int m_width;
    int m_height;
    HDC m_dc = nullptr;
    HBITMAP m_bitmap = nullptr;
    uint32_t* m_bits = nullptr;
    HGDIOBJ m_old = nullptr;
};

// Pseudo-random numbers, the same on every run.
class Random
{
  public:
    explicit Random(uint32_t seed) : m_state(seed * 2654435761u + 1) {}
    uint32_t Next()
    {
        m_state ^= m_state << 13;
        m_state ^= m_state >> 17;
        m_state ^= m_state << 5;
        return m_state;
    }

  private:
    uint32_t m_state;
};

// A DIB in memory: header, masks or colour table, and pixels.
struct Dib
{
    std::vector<uint32_t> info; // BITMAPINFO storage, 4-byte aligned
    std::vector<uint8_t> bits;

    const BITMAPINFO* Info() const { return reinterpret_cast<const BITMAPINFO*>(info.data()); }
    BITMAPINFO* Info() { return reinterpret_cast<BITMAPINFO*>(info.data()); }
    const BITMAPINFOHEADER& Header() const { return Info()->bmiHeader; }
    int Width() const { return Header().biWidth; }
    int Rows() const { return Header().biHeight < 0 ? -Header().biHeight : Header().biHeight; }
    bool TopDown() const { return Header().biHeight < 0; }
    size_t Stride() const { return ((size_t(Width()) * Header().biBitCount + 31) / 32) * 4; }
    // The stored row holding image row y (0 = top).
    const uint8_t* ImageRow(int y) const
    {
        return bits.data() + size_t(TopDown() ? y : Rows() - 1 - y) * Stride();
    }

    // The same data as a .bmp file.
    std::string File() const
    {
        const size_t infoBytes = info.size() * 4;
        BITMAPFILEHEADER fh{};
        fh.bfType = 0x4D42;
        fh.bfOffBits = DWORD(sizeof(fh) + infoBytes);
        fh.bfSize = DWORD(fh.bfOffBits + bits.size());
        std::string out(reinterpret_cast<const char*>(&fh), sizeof(fh));
        out.append(reinterpret_cast<const char*>(info.data()), infoBytes);
        out.append(reinterpret_cast<const char*>(bits.data()), bits.size());
        return out;
    }
};

// A DIB of random pixels: `colourCount` random table entries for 1, 4 and 8 bits (biClrUsed
// set when fewer than 2^bits) and indices below that count; masks behind the header for
// BI_BITFIELDS.
inline Dib MakeDib(int width, int height, int bitCount, DWORD compression, const std::vector<uint32_t>& masks,
                   int colourCount, uint32_t seed)
{
    Random random(seed);
    Dib d;
    const size_t extra = masks.size() + size_t(colourCount);
    d.info.assign(10 + extra, 0);
    BITMAPINFOHEADER h{};
    h.biSize = sizeof(BITMAPINFOHEADER);
    h.biWidth = width;
    h.biHeight = height;
    h.biPlanes = 1;
    h.biBitCount = WORD(bitCount);
    h.biCompression = compression;
    h.biClrUsed = bitCount <= 8 && colourCount != (1 << bitCount) ? DWORD(colourCount) : 0;
    std::memcpy(d.info.data(), &h, sizeof(h));
    for (size_t i = 0; i < masks.size(); ++i)
        d.info[10 + i] = masks[i];
    for (int i = 0; i < colourCount; ++i)
        d.info[10 + masks.size() + size_t(i)] = random.Next() & 0xFFFFFFu;
    const int rows = height < 0 ? -height : height;
    d.bits.assign(d.Stride() * size_t(rows), 0);
    for (int r = 0; r < rows; ++r)
    {
        uint8_t* row = d.bits.data() + size_t(r) * d.Stride();
        for (int x = 0; x < width; ++x)
        {
            const uint32_t v = random.Next();
            switch (bitCount)
            {
            case 1:
                row[x / 8] |= uint8_t((v % uint32_t(colourCount)) << (7 - x % 8));
                break;
            case 4:
                row[x / 2] |= uint8_t((v % uint32_t(colourCount)) << (x % 2 ? 0 : 4));
                break;
            case 8:
                row[x] = uint8_t(v % uint32_t(colourCount));
                break;
            case 16:
                row[2 * x] = uint8_t(v);
                row[2 * x + 1] = uint8_t(v >> 8);
                break;
            default:
                std::memcpy(row + size_t(x) * size_t(bitCount / 8), &v, size_t(bitCount / 8));
                break;
            }
        }
    }
    return d;
}

} // namespace blittest
