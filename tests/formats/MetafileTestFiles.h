// Windows and enhanced metafiles put together record by record, for the metafile tests and the
// robustness sweep. Coordinates are logical units; the helpers write each record's fields in
// the order the file format stores them.
#pragma once
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

namespace metafile_test
{
// Only the low 16 bits of v are stored, low byte first whatever the host's byte order. Callers
// cast negative ints to uint32_t, so the two's complement pattern survives: -2 is stored as FE FF.
inline void Put16(std::string& s, uint32_t v)
{
    s += char(v & 0xFF);
    s += char((v >> 8) & 0xFF);
}
inline void Put32(std::string& s, uint32_t v)
{
    Put16(s, v & 0xFFFF);
    Put16(s, v >> 16);
}
inline void PutFloat(std::string& s, float f)
{
    uint32_t v;
    // Copies the bit pattern instead of converting the value: 1.0f becomes 0x3F800000 and is
    // stored as 00 00 80 3F.
    memcpy(&v, &f, 4);
    Put32(s, v);
}

// COLORREF: red in the low byte.
constexpr uint32_t Rgb(int r, int g, int b)
{
    // Each component must lie in 0..255, since a larger one would spill into its neighbour.
    // Rgb(255, 128, 0) gives 0x0080FF.
    return uint32_t(r) | uint32_t(g) << 8 | uint32_t(b) << 16;
}

// A packed bitmap (40-byte header, palette, rows bottom-up) of 24-bit pixels given top row first
// as 0xRRGGBB.
inline std::string Dib24(int width, int height, const std::vector<uint32_t>& topDown)
{
    std::string s;
    Put32(s, 40);
    Put32(s, uint32_t(width));
    // A positive height declares the rows bottom-up, which is why the loop below runs from the
    // last row to the first.
    Put32(s, uint32_t(height));
    Put16(s, 1);
    Put16(s, 24);
    for (int i = 0; i < 6; ++i)
        Put32(s, 0);
    // Rows are rounded up to a multiple of four bytes: width 3 needs 9 bytes and takes 12, width 4
    // needs exactly 12.
    const int stride = (width * 3 + 3) / 4 * 4;
    for (int y = height - 1; y >= 0; --y)
    {
        std::string row;
        for (int x = 0; x < width; ++x)
        {
            // topDown must hold at least width * height entries; the index is not checked.
            const uint32_t c = topDown[size_t(y * width + x)];
            row += char(c & 0xFF);
            row += char((c >> 8) & 0xFF);
            row += char((c >> 16) & 0xFF);
        }
        row.resize(size_t(stride), '\0');
        s += row;
    }
    return s;
}

// Collects finished records in call order. Placeable and Standard then wrap a copy of them in a
// header, so one object can yield several files with different arguments. Sizes in this format
// count 16-bit words, and most helpers pass their arguments in reverse because the parameters are
// stored last one first.
class Wmf
{
  public:
    // A record of 16-bit parameters as stored.
    void Record(uint16_t function, std::initializer_list<int> words)
    {
        std::string params;
        for (int w : words)
            Put16(params, uint32_t(w));
        Raw(function, params);
    }
    // A record of raw parameter bytes (padded to whole words).
    void Raw(uint16_t function, std::string params)
    {
        // The padding has to come before the size is computed, because the size field can only
        // express whole words.
        if (params.size() % 2)
            params += '\0';
        std::string r;
        // The size includes its own two words and the function word: Rectangle has four parameters
        // and so gets 3 + 4 = 7.
        Put32(r, uint32_t(3 + params.size() / 2));
        Put16(r, function);
        m_records += r + params;
        ++m_count;
    }

    void Rectangle(int l, int t, int r, int b) { Record(0x041B, {b, r, t, l}); }
    void Ellipse(int l, int t, int r, int b) { Record(0x0418, {b, r, t, l}); }
    void RoundRect(int l, int t, int r, int b, int w, int h) { Record(0x061C, {h, w, b, r, t, l}); }
    void Pie(int l, int t, int r, int b, int x1, int y1, int x2, int y2)
    {
        Record(0x081A, {y2, x2, y1, x1, b, r, t, l});
    }
    void Chord(int l, int t, int r, int b, int x1, int y1, int x2, int y2)
    {
        Record(0x0830, {y2, x2, y1, x1, b, r, t, l});
    }
    void Arc(int l, int t, int r, int b, int x1, int y1, int x2, int y2)
    {
        Record(0x0817, {y2, x2, y1, x1, b, r, t, l});
    }
    void MoveTo(int x, int y) { Record(0x0214, {y, x}); }
    void LineTo(int x, int y) { Record(0x0213, {y, x}); }
    void Poly(uint16_t function, const std::vector<std::pair<int, int>>& pts)
    {
        // Points are stored as x then y behind their count, unlike the reversed order of MoveTo
        // and LineTo.
        std::string p;
        Put16(p, uint32_t(pts.size()));
        for (auto [x, y] : pts)
        {
            Put16(p, uint32_t(x));
            Put16(p, uint32_t(y));
        }
        Raw(function, p);
    }
    void Polygon(const std::vector<std::pair<int, int>>& pts) { Poly(0x0324, pts); }
    void Polyline(const std::vector<std::pair<int, int>>& pts) { Poly(0x0325, pts); }
    void PolyPolygon(const std::vector<std::vector<std::pair<int, int>>>& polys)
    {
        std::string p;
        Put16(p, uint32_t(polys.size()));
        // All the counts come before the first point. Two triangles give 1 + 2 + 12 = 15 parameter
        // words and a record size of 18.
        for (const auto& poly : polys)
            Put16(p, uint32_t(poly.size()));
        for (const auto& poly : polys)
            for (auto [x, y] : poly)
            {
                Put16(p, uint32_t(x));
                Put16(p, uint32_t(y));
            }
        Raw(0x0538, p);
    }
    // Objects take the lowest free slot of the table.
    void CreatePen(int style, int width, uint32_t colour)
    {
        std::string p;
        Put16(p, uint32_t(style));
        Put16(p, uint32_t(width));
        // The pen width is stored as a point, whose y part is left at zero.
        Put16(p, 0);
        Put32(p, colour);
        Raw(0x02FA, p);
    }
    void CreateBrush(int style, uint32_t colour, int hatch = 0)
    {
        std::string p;
        Put16(p, uint32_t(style));
        Put32(p, colour);
        Put16(p, uint32_t(hatch));
        Raw(0x02FC, p);
    }
    void CreateFont(int height, const std::string& face)
    {
        std::string p;
        Put16(p, uint32_t(height));
        for (int i = 0; i < 4; ++i)
            Put16(p, 0);
        p += std::string(8, '\0');
        std::string name = face;
        // Cuts or pads the name to the fixed 32-byte field; a name of 32 characters or more leaves
        // no terminating zero.
        name.resize(32, '\0');
        p += name;
        Raw(0x02FB, p);
    }
    // The index is the table slot that a Create call filled, counted from 0. Nothing here tracks
    // the slots, so the caller must work out the number, including slots freed by Delete.
    void Select(int index) { Record(0x012D, {index}); }
    void Delete(int index) { Record(0x01F0, {index}); }
    void TextOut(int x, int y, const std::string& text)
    {
        std::string p;
        // The length is that of the text without the padding byte. For "abc" the field says 3
        // while four bytes follow, which keeps y and x on a word boundary.
        Put16(p, uint32_t(text.size()));
        p += text;
        if (text.size() % 2)
            p += '\0';
        Put16(p, uint32_t(y));
        Put16(p, uint32_t(x));
        Raw(0x0521, p);
    }
    void StretchDib(int xDst, int yDst, int wDst, int hDst, int w, int h, const std::string& dib)
    {
        std::string p;
        Put32(p, 0x00CC0020); // SRCCOPY
        Put16(p, 0);          // DIB_RGB_COLORS
        // The source height, width and origin come first, then the destination in the same
        // reversed order.
        for (int v : {h, w, 0, 0, hDst, wDst, yDst, xDst})
            Put16(p, uint32_t(v));
        Raw(0x0F43, p + dib);
    }
    void SetWindowOrg(int x, int y) { Record(0x020B, {y, x}); }
    void SetWindowExt(int x, int y) { Record(0x020C, {y, x}); }
    void SetMapMode(int mode) { Record(0x0103, {mode}); }
    void SetBkMode(int mode) { Record(0x0102, {mode}); }
    void SetTextColor(uint32_t c)
    {
        // The colour needs 32 bits, and Record would cut it to 16, so the bytes are built here and
        // passed to Raw.
        std::string p;
        Put32(p, c);
        Raw(0x0209, p);
    }
    void SaveDC() { Record(0x001E, {}); }
    void RestoreDC(int n) { Record(0x0127, {n}); }
    void IntersectClip(int l, int t, int r, int b) { Record(0x0416, {b, r, t, l}); }

    // The file: the placeable header with its box (inch: units per inch), or none.
    std::string Placeable(int l, int t, int r, int b, int inch, int objects, bool eof = true) const
    {
        std::string s;
        Put32(s, 0x9AC6CDD7);
        Put16(s, 0);
        for (int v : {l, t, r, b})
            Put16(s, uint32_t(v));
        Put16(s, uint32_t(inch));
        Put32(s, 0);
        // Checksum: the XOR of the ten words before it.
        uint16_t sum = 0;
        // Covers the 20 bytes written so far. The uint8_t casts stop bytes above 0x7F from
        // sign-extending into the upper half of the word. The signature alone contributes 0xCDD7 ^
        // 0x9AC6 = 0x5711.
        for (size_t i = 0; i < 20; i += 2)
            sum ^= uint16_t(uint8_t(s[i]) | uint8_t(s[i + 1]) << 8);
        Put16(s, sum);
        return s + Standard(objects, eof);
    }
    std::string Standard(int objects, bool eof = true) const
    {
        std::string body = m_records;
        if (eof)
        {
            // The end record is a bare record header: three words long, function 0.
            Put32(body, 3);
            Put16(body, 0);
        }
        std::string s;
        Put16(s, 1);
        Put16(s, 9);
        Put16(s, 0x0300);
        // The file size in words counts the 18-byte header but not the placeable one. With no
        // records and the end record present it is (18 + 6) / 2 = 12.
        Put32(s, uint32_t((18 + body.size()) / 2));
        // The number of object slots is the caller's figure; it is not derived from the Create
        // calls.
        Put16(s, uint32_t(objects));
        Put32(s, 0);
        Put16(s, 0);
        return s + body;
    }

  private:
    std::string m_records;
    int m_count = 0;
};

// Works like Wmf, but sizes count bytes, records are padded to four bytes, and rectangles and
// points keep their argument order. Objects go into the slot the caller names instead of the
// lowest free one.
class Emf
{
  public:
    void Record(uint32_t type, std::initializer_list<int32_t> values)
    {
        std::string p;
        for (int32_t v : values)
            Put32(p, uint32_t(v));
        Raw(type, p);
    }
    void Raw(uint32_t type, std::string params)
    {
        while (params.size() % 4)
            params += '\0';
        std::string r;
        Put32(r, type);
        // The size includes the eight bytes of type and size: Rectangle has 16 parameter bytes and
        // gets 24.
        Put32(r, uint32_t(8 + params.size()));
        m_records += r + params;
        ++m_count;
    }
    // Placeholder for the bounding rectangle that opens the drawing records using it. It is left
    // zero, but its 16 bytes must be there or every later field would shift.
    static std::string Bounds() { return std::string(16, '\0'); }

    void Rectangle(int l, int t, int r, int b) { Record(43, {l, t, r, b}); }
    void Ellipse(int l, int t, int r, int b) { Record(42, {l, t, r, b}); }
    void Pie(int l, int t, int r, int b, int x1, int y1, int x2, int y2)
    {
        Record(47, {l, t, r, b, x1, y1, x2, y2});
    }
    void MoveTo(int x, int y) { Record(27, {x, y}); }
    void LineTo(int x, int y) { Record(54, {x, y}); }
    void Polygon16(const std::vector<std::pair<int, int>>& pts) { Points16(86, pts); }
    void Polyline16(const std::vector<std::pair<int, int>>& pts) { Points16(87, pts); }
    void PolyBezier16(const std::vector<std::pair<int, int>>& pts) { Points16(85, pts); }
    // The count takes 32 bits but each coordinate only 16, so values outside -32768..32767 lose
    // their upper bits; Polygon stores full 32-bit coordinates.
    void Points16(uint32_t type, const std::vector<std::pair<int, int>>& pts)
    {
        std::string p = Bounds();
        Put32(p, uint32_t(pts.size()));
        for (auto [x, y] : pts)
        {
            Put16(p, uint32_t(x));
            Put16(p, uint32_t(y));
        }
        Raw(type, p);
    }
    void Polygon(const std::vector<std::pair<int, int>>& pts)
    {
        std::string p = Bounds();
        Put32(p, uint32_t(pts.size()));
        for (auto [x, y] : pts)
        {
            Put32(p, uint32_t(x));
            Put32(p, uint32_t(y));
        }
        Raw(3, p);
    }
    // Slot 0 of an enhanced metafile's table is reserved for the metafile itself, so indices start
    // at 1 and the handles argument of Bytes has to count that slot too.
    void CreatePen(int index, int style, int width, uint32_t colour)
    {
        Record(38, {index, style, width, 0, int32_t(colour)});
    }
    void CreateBrush(int index, int style, uint32_t colour, int hatch = 0)
    {
        Record(39, {index, style, int32_t(colour), hatch});
    }
    void CreateFont(int index, int height, const std::string& face)
    {
        std::string p;
        Put32(p, uint32_t(index));
        Put32(p, uint32_t(height));
        for (int i = 0; i < 3; ++i)
            Put32(p, 0);
        Put32(p, 400);
        p += std::string(8, '\0');
        // The face name is a fixed field of 32 UTF-16 units. Each byte is widened on its own, so
        // only ASCII or Latin-1 names come out right.
        for (size_t i = 0; i < 32; ++i)
            Put16(p, i < face.size() ? uint8_t(face[i]) : 0);
        Raw(82, p);
    }
    // Unsigned because stock objects are selected by an index with the top bit set; the casts
    // carry that bit through unchanged.
    void Select(uint32_t index) { Record(37, {int32_t(index)}); }
    void Delete(int index) { Record(40, {index}); }
    void SetWorldTransform(float a, float b, float c, float d, float e, float f)
    {
        std::string p;
        // Goes through PutFloat because Record takes integers and could not carry the fractions.
        for (float v : {a, b, c, d, e, f})
            PutFloat(p, v);
        Raw(35, p);
    }
    void TextOutW(int x, int y, const std::string& ascii)
    {
        std::string p = Bounds();
        Put32(p, 1);    // graphics mode
        PutFloat(p, 1); // scales
        PutFloat(p, 1);
        Put32(p, uint32_t(x));
        Put32(p, uint32_t(y));
        Put32(p, uint32_t(ascii.size()));
        // Eight bytes of record header plus the 68 bytes of fixed fields, up to and including the
        // advances offset below. Adding or removing a field means changing this number.
        Put32(p, 76); // string offset from the record's start
        Put32(p, 0);  // options
        p += std::string(16, '\0');
        Put32(p, 0); // no advances
        for (char c : ascii)
            Put16(p, uint8_t(c));
        Raw(84, p);
    }
    void StretchDIBits(int xDst, int yDst, int wDst, int hDst, int w, int h, const std::string& dib)
    {
        std::string p = Bounds();
        for (int v : {xDst, yDst, 0, 0, w, h})
            Put32(p, uint32_t(v));
        // The fixed fields take 72 bytes after the 8-byte record header, so the bitmap appended at
        // the end starts at 80.
        Put32(p, 80); // header offset
        Put32(p, 40);
        Put32(p, 80 + 40); // rows offset
        // Everything after the 40-byte header counts as rows, so dib must be at least 40 bytes
        // long and have no palette, as Dib24 makes it.
        Put32(p, uint32_t(dib.size() - 40));
        Put32(p, 0);
        Put32(p, 0x00CC0020);
        Put32(p, uint32_t(wDst));
        Put32(p, uint32_t(hDst));
        Raw(81, p + dib);
    }

    // frame: hundredths of a millimetre; the recording device: 960 x 960 pixels on 254 mm, so
    // its pixels are those of a 96-dpi picture.
    std::string Bytes(int frameRight, int frameBottom, int handles, bool eof = true) const
    {
        std::string body = m_records;
        if (eof)
        {
            Put32(body, 14);
            Put32(body, 20);
            Put32(body, 0);
            Put32(body, 0);
            // The end record closes with its own size again, so that a reader can find its start
            // from the end of the file.
            Put32(body, 20);
        }
        std::string s;
        Put32(s, 1);
        Put32(s, 88);
        // The bounds are inclusive device pixels. 2540 hundredths of a millimetre are one inch, so
        // a frame of 2540 gives 96 - 1 = 95, the last of 96 pixels.
        for (int v : {0, 0, frameRight * 96 / 2540 - 1, frameBottom * 96 / 2540 - 1})
            Put32(s, uint32_t(v));
        for (int v : {0, 0, frameRight, frameBottom})
            Put32(s, uint32_t(v));
        Put32(s, 0x464D4520);
        Put32(s, 0x10000);
        Put32(s, uint32_t(88 + body.size()));
        // The added 2 stands for the header and the end record, and is added whatever eof says.
        Put32(s, uint32_t(m_count + 2));
        Put16(s, uint32_t(handles));
        Put16(s, 0);
        Put32(s, 0);
        Put32(s, 0);
        Put32(s, 0);
        for (int v : {960, 960, 254, 254})
            Put32(s, uint32_t(v));
        return s + body;
    }

  private:
    // Holds complete, padded records only, so its size stays a multiple of four and the end record
    // can be appended directly.
    std::string m_records;
    int m_count = 0;
};
} // namespace metafile_test
