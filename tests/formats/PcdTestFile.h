// Photo CD image packs for the tests: ImageMagick writes only the three plain resolutions, so the
// 4Base and 16Base layers (Huffman-coded residuals over the interpolated Base picture) are made here.
// Layout: Base/16, Base/4 and Base as row pairs (two luma rows, then half-width first and second
// chroma) at 0x2000, 0xB800 and 0x30000; the 4Base table at 0xC2000 and its sequences from the next
// 0x400 boundary; the three 16Base tables behind the 4Base layer, then their sequences. A sequence is
// the sync bits 0xFFFFFE, a 16-bit header (plane << 14 | row << 1) and one code per sample, written
// back to back; a sequence with row number = the layer's row count ends the layer.
#pragma once
#include <algorithm>
#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace pcd_test
{
// A canonical prefix code over the given (value, length) pairs.
class HuffmanCode
{
  public:
    explicit HuffmanCode(std::vector<std::pair<int, int>> valueLengths)
    {
        std::stable_sort(valueLengths.begin(), valueLengths.end(),
                         [](const auto& a, const auto& b) { return a.second < b.second; });
        unsigned code = 0;
        int previous = valueLengths.front().second;
        for (auto [value, length] : valueLengths)
        {
            code <<= (length - previous);
            previous = length;
            if (code >> length)
                throw std::logic_error("lengths do not make a prefix code");
            m_codes.push_back({value, length, code});
            ++code;
        }
    }
    // The usual small residuals: 0 and +-1 .. +-5 in 2 to 7 bits (no run of 16 ones can appear).
    static HuffmanCode Small()
    {
        return HuffmanCode(
            {{0, 2}, {1, 3}, {-1, 3}, {2, 4}, {-2, 4}, {3, 5}, {-3, 5}, {4, 6}, {-4, 6}, {5, 7}, {-5, 7}});
    }
    std::vector<int> Values() const
    {
        std::vector<int> values;
        for (const Entry& e : m_codes)
            values.push_back(e.value);
        return values;
    }
    // Number of codes - 1, then per code: length - 1, the code left-aligned in 16 bits, the value.
    std::string TableBytes() const
    {
        std::string bytes(1, char(m_codes.size() - 1));
        for (const Entry& e : m_codes)
        {
            const unsigned aligned = e.code << (16 - e.length);
            bytes += char(e.length - 1);
            bytes += char(aligned >> 8);
            bytes += char(aligned & 0xFF);
            bytes += char(int8_t(e.value));
        }
        return bytes;
    }
    std::pair<unsigned, int> Find(int value) const
    {
        for (const Entry& e : m_codes)
            if (e.value == value)
                return {e.code, e.length};
        throw std::logic_error("value without a code");
    }

  private:
    struct Entry
    {
        int value;
        int length;
        unsigned code;
    };
    std::vector<Entry> m_codes;
};

class BitWriter
{
  public:
    void Put(unsigned bits, int count)
    {
        for (int i = count - 1; i >= 0; --i)
        {
            m_current = uint8_t(m_current << 1 | ((bits >> i) & 1));
            if (++m_filled == 8)
            {
                m_bytes += char(m_current);
                m_filled = 0;
                m_current = 0;
            }
        }
    }
    int64_t BitCount() const { return int64_t(m_bytes.size()) * 8 + m_filled; }
    std::string Finish()
    {
        std::string out = m_bytes;
        if (m_filled)
            out += char(m_current << (8 - m_filled));
        return out;
    }

  private:
    std::string m_bytes;
    uint8_t m_current = 0;
    int m_filled = 0;
};

// Values of a picture level: (x, y) in that level's pixels (chroma: in chroma samples).
using Sampler = std::function<int(int x, int y)>;
// Residual of a layer: plane 0 luma, 2 first chroma, 3 second chroma; row and column in the plane.
using Residual = std::function<int(int plane, int row, int column)>;

struct PcdContent
{
    int rotation = 0;           // the byte at 72
    int layers = 0;             // 0 plain resolutions only, 1 with 4Base, 2 with 4Base and 16Base
    bool exactBaseSize = false; // without layers: end right after Base (786432 bytes)
    bool chroma16 = true;       // 16Base with chroma residuals
    // Per level 1..3 (Base/16, Base/4, Base).
    std::function<int(int level, int x, int y)> luma, first, second;
    Residual residual4, residual5;
    HuffmanCode code4 = HuffmanCode::Small();
    HuffmanCode code5 = HuffmanCode::Small();
};

inline constexpr int64_t kBaseOnlySize = 0xC0000;

// Where MakePcdFile put the layers (0 for what it did not write).
struct PcdLayout
{
    int64_t table4 = 0, layer4 = 0, tables16 = 0, layer16 = 0;
};

namespace detail
{
inline void PutSequence(BitWriter& bits, int plane, int row)
{
    bits.Put(0xFFFFFE, 24);
    bits.Put(unsigned(plane << 14 | row << 1), 16);
}

// Appends the layer's sequences to the file and returns the number of bytes a reader passes until
// the end sequence's header is behind it.
inline int64_t PutLayer(std::string& file, int width, int height, bool chroma, const HuffmanCode& code,
                        const Residual& residual)
{
    BitWriter bits;
    auto row = [&](int plane, int r, int count)
    {
        PutSequence(bits, plane, plane == 0 ? r : 2 * r);
        for (int x = 0; x < count; ++x)
        {
            auto [c, n] = code.Find(residual(plane, r, x));
            bits.Put(c, n);
        }
    };
    for (int y = 0; y < height; ++y)
    {
        row(0, y, width);
        if (chroma && y % 2 == 1)
        {
            row(2, y / 2, width / 2);
            row(3, y / 2, width / 2);
        }
    }
    PutSequence(bits, 0, height);
    const int64_t consumed = bits.BitCount() >> 3;
    file += bits.Finish();
    return consumed;
}
} // namespace detail

inline std::string MakePcdFile(const PcdContent& content, PcdLayout* layout = nullptr)
{
    PcdLayout where;
    std::string file(kBaseOnlySize, '\0');
    file.replace(2048, 7, "PCD_IPI");
    file[72] = char(content.rotation);
    const int64_t offsets[4] = {0, 0x2000, 0xB800, 0x30000};
    for (int level = 1; level <= 3; ++level)
    {
        const int w = 192 << (level - 1), h = 128 << (level - 1);
        int64_t p = offsets[level];
        for (int r = 0; r < h / 2; ++r)
        {
            for (int half = 0; half < 2; ++half)
                for (int x = 0; x < w; ++x)
                    file[p++] = char(content.luma(level, x, 2 * r + half));
            for (int x = 0; x < w / 2; ++x)
                file[p++] = char(content.first(level, x, r));
            for (int x = 0; x < w / 2; ++x)
                file[p++] = char(content.second(level, x, r));
        }
    }
    if (content.layers == 0)
    {
        // ImageMagick's packs carry a little more than the Base picture.
        if (!content.exactBaseSize)
            file.resize(kBaseOnlySize + 2048, '\0');
        if (layout)
            *layout = where;
        return file;
    }
    file.resize(0xC2000, '\0');
    where.table4 = 0xC2000;
    const std::string table4 = content.code4.TableBytes();
    file += table4;
    const int64_t p = (0xC2000 + int64_t(table4.size()) + 0x7FF) & ~int64_t(0x3FF);
    file.resize(size_t(p), '\0');
    where.layer4 = p;
    const int64_t consumed = detail::PutLayer(file, 1536, 1024, false, content.code4, content.residual4);
    if (content.layers >= 2)
    {
        const int64_t tables = p + ((consumed + 0x67FF) & ~int64_t(0x7FF));
        file.resize(size_t(tables), '\0');
        where.tables16 = tables;
        const std::string table5 = content.code5.TableBytes();
        file += table5 + table5 + table5;
        file.resize(size_t((int64_t(file.size()) + 0x7FF) & ~int64_t(0x3FF)), '\0');
        where.layer16 = int64_t(file.size());
        detail::PutLayer(file, 3072, 2048, content.chroma16, content.code5, content.residual5);
    }
    file.resize((file.size() + 0x7FF) & ~size_t(0x7FF), '\0');
    if (layout)
        *layout = where;
    return file;
}
} // namespace pcd_test
