// A grey 8-bit map read from a BMP file: the painting effect's brush (how much paint each texel
// leaves) and paper (a texture around 128). Texels are one byte each, rows from the top, no padding.
#pragma once
#include "GFileName.h"

#include <cstdint>
#include <vector>

class CharMap
{
  public:
    // Kinds, each with its folder below the effect media folder.
    enum : int
    {
        KindBrush = 0,
        KindPaper = 1,
    };
    // Larger sides are refused: a hostile header must not make us allocate gigabytes.
    static constexpr int64_t kMaxSide = 16384;

    CharMap() = default;
    // Reads the named file; a bare name is looked up in the kind's folder below the media folder,
    // a name with a folder is used as it is. A file that cannot be read leaves the map empty.
    CharMap(const GString& fileName, int kind, const GFileName& mediaFolder);
    virtual ~CharMap();

    // The full path CharMap reads for a name and kind.
    static GFileName MakePath(const GString& fileName, int kind, const GFileName& mediaFolder);

    // Replaces the map by the file's texels; a refused file leaves it empty, and so does one that
    // ends before the pixels it declares (a cut file), which is refused before its map is made.
    void ReadBmp(const GFileName& path);

    int GetWidth() const { return m_width; }
    int GetHeight() const { return m_height; }
    bool IsEmpty() const { return m_bits.empty(); }
    const unsigned char* GetBits() const { return m_bits.data(); }
    // The texel at (x, y), which must lie inside the map.
    unsigned char At(int x, int y) const { return m_bits[size_t(y) * size_t(m_width) + size_t(x)]; }

  private:
    void Clear();

    std::vector<unsigned char> m_bits;
    int m_width = 0;
    int m_height = 0;
};
