// PNG files made by the tests themselves, independent of libpng: stored deflate blocks, filter 0,
// every colour type, bit depth and ancillary chunk the loader cares about, Adam7 when asked.
#pragma once
#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace png_test
{
// The lookup table is filled on the first call and reused after that. An empty string skips the
// loop and gives 0xffffffff ^ 0xffffffff = 0.
inline uint32_t Crc32(const std::string& data)
{
    static uint32_t table[256];
    static bool made = false;
    if (!made)
    {
        for (uint32_t n = 0; n < 256; ++n)
        {
            uint32_t c = n;
            // Eight steps, one for each bit of the index; the polynomial is xored in whenever a
            // set bit is shifted out at the low end.
            for (int k = 0; k < 8; ++k)
                c = c & 1 ? 0xedb88320u ^ (c >> 1) : c >> 1;
            table[n] = c;
        }
        made = true;
    }
    uint32_t c = 0xffffffffu;
    for (unsigned char b : data)
        c = table[(c ^ b) & 0xff] ^ (c >> 8);
    return c ^ 0xffffffffu;
}

inline std::string Be32(uint32_t v)
{
    return std::string{char(v >> 24), char(v >> 16), char(v >> 8), char(v)};
}

// The length counts only the data, while the CRC covers type and data together. An empty IEND
// therefore still takes 4 + 4 + 4 = 12 bytes.
inline std::string Chunk(const std::string& type, const std::string& data)
{
    const std::string body = type + data;
    return Be32(uint32_t(data.size())) + body + Be32(Crc32(body));
}

// A zlib stream of stored blocks.
inline std::string ZlibStored(const std::string& data)
{
    std::string out = "\x78\x01";
    size_t at = 0;
    // Runs at least once, so that empty data still gets a final block of length 0.
    do
    {
        // A stored block has a 16-bit length field, so 70000 bytes become blocks of 65535 and
        // 4465.
        const size_t n = std::min<size_t>(65535, data.size() - at);
        const bool last = at + n == data.size();
        out += char(last ? 1 : 0);
        // Length and its complement, low byte first: n = 5 gives 05 00 fa ff.
        out += std::string{char(n & 0xff), char(n >> 8), char(~n & 0xff), char((~n >> 8) & 0xff)};
        out += data.substr(at, n);
        at += n;
    } while (at < data.size());
    // Adler-32 of the uncompressed data, appended high byte first; empty data gives 1.
    uint32_t a = 1, b = 0;
    for (unsigned char c : data)
    {
        a = (a + c) % 65521;
        b = (b + a) % 65521;
    }
    return out + Be32(b << 16 | a);
}

struct PngPicture
{
    int width = 0;
    int height = 0;
    int colorType = 0;
    int bitDepth = 8;
    bool interlace = false;
    // Must hold width * height * Channels() values before Bytes() is called, since PackedRow
    // indexes it unchecked.
    std::vector<int> samples; // channels per pixel, row by row
    std::string palette;      // RGB triples
    std::string transparency; // tRNS chunk data, as stored
    bool phys = false;
    uint32_t xppm = 0, yppm = 0;
    int unit = 1;

    int Channels() const
    {
        switch (colorType)
        {
        case 2:
            return 3;
        case 4:
            return 2;
        case 6:
            return 4;
        default:
            return 1;
        }
    }

    // One row of the pixels at x0, x0 + dx, ... of picture row y, packed with its filter byte.
    std::string PackedRow(int y, int x0, int dx) const
    {
        std::string row(1, '\0');
        int acc = 0, bits = 0;
        for (int x = x0; x < width; x += dx)
        {
            for (int c = 0; c < Channels(); ++c)
            {
                const int v = samples[(size_t(y) * width + x) * Channels() + c];
                if (bitDepth == 16)
                    row += std::string{char(v >> 8), char(v & 0xff)};
                else if (bitDepth == 8)
                    row += char(v);
                else
                {
                    // The first sample ends up in the highest bits: at depth 2 the samples 1, 2,
                    // 3, 0 give 01101100, which is 0x6c. A value wider than bitDepth would spill
                    // into its neighbours.
                    acc = acc << bitDepth | v;
                    bits += bitDepth;
                    if (bits == 8)
                    {
                        row += char(acc);
                        acc = bits = 0;
                    }
                }
            }
        }
        // Rows end on a whole byte: 37 one-bit pixels leave 5 bits, moved up by 3 so that the
        // unused low bits are 0.
        if (bits)
            row += char(acc << (8 - bits));
        return row;
    }

    std::string Bytes() const
    {
        std::string raw;
        if (!interlace)
        {
            for (int y = 0; y < height; ++y)
                raw += PackedRow(y, 0, 1);
        }
        else
        {
            // Each pass is first x, first y, step in x, step in y.
            const int passes[7][4] = {{0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8}, {2, 0, 4, 4},
                                      {0, 2, 2, 4}, {1, 0, 2, 2}, {0, 1, 1, 2}};
            for (const auto& p : passes)
            {
                // A pass without pixels must add nothing. At width 4 the second pass starts at x =
                // 4, and PackedRow would still return a lone filter byte for each row.
                if (p[0] >= width || p[1] >= height)
                    continue;
                for (int y = p[1]; y < height; y += p[3])
                    raw += PackedRow(y, p[0], p[2]);
            }
        }
        std::string ihdr = Be32(width) + Be32(height);
        ihdr += std::string{char(bitDepth), char(colorType), 0, 0, char(interlace ? 1 : 0)};
        std::string out = "\x89PNG\r\n\x1a\n";
        out += Chunk("IHDR", ihdr);
        if (phys)
            out += Chunk("pHYs", Be32(xppm) + Be32(yppm) + char(unit));
        if (!palette.empty())
            out += Chunk("PLTE", palette);
        if (!transparency.empty())
            out += Chunk("tRNS", transparency);
        out += Chunk("IDAT", ZlibStored(raw));
        out += Chunk("IEND", "");
        return out;
    }
};

// Bands, a gradient and noise over the whole range of the depth.
inline PngPicture MakePicture(int colorType, int bitDepth, bool interlace, int width = 37, int height = 23)
{
    PngPicture p;
    p.width = width;
    p.height = height;
    p.colorType = colorType;
    p.bitDepth = bitDepth;
    p.interlace = interlace;
    const int max = (1 << bitDepth) - 1;
    // The seed leaves out interlace, so the interlaced and the plain picture of one type, depth
    // and size have the same samples.
    std::mt19937 random(unsigned(colorType * 100 + bitDepth));
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            for (int c = 0; c < p.Channels(); ++c)
            {
                int v;
                // Every fifth row is the gradient, shifted by 7 per channel and wrapped: at depth
                // 8 and width 37, x = 36 gives 249 in channel 0 and 256 % 256 = 0 in channel 1.
                if (y % 5 == 0)
                    v = (x * (max + 1) / width + c * 7) % (max + 1);
                else if (x % 6 == 1)
                    v = max;
                else
                    v = int(random() % unsigned(max + 1));
                p.samples.push_back(v);
            }
    if (colorType == 3)
    {
        for (int i = 0; i <= max; ++i)
            p.palette += std::string{char(i * 37), char(255 - i * 11), char(i * 5 + 3)};
    }
    return p;
}

// A transparency chunk for the picture: every entry of a palette its own alpha; for grey and RGB
// the colour of pixel (3, 1), which occurs often enough.
inline void AddTransparency(PngPicture& p)
{
    // Entries 0 and 1 both come out fully transparent, entry 2 gets 194 and entry 3 gets 291 % 256
    // = 35.
    if (p.colorType == 3)
    {
        const int entries = int(p.palette.size() / 3);
        for (int i = 0; i < entries; ++i)
            p.transparency += char(i == 1 ? 0 : (i * 97) % 256);
        return;
    }
    // Needs at least 6 columns and 2 rows, because the loop below writes to column 5. It starts at
    // row 2, so the source pixel in row 1 keeps its value.
    const size_t at = (size_t(1) * p.width + 3) * p.Channels();
    const int v = p.samples[at];
    // Mark a few more pixels with that colour.
    for (int y = 2; y < p.height; y += 4)
        for (int c = 0; c < p.Channels(); ++c)
            p.samples[(size_t(y) * p.width + 5) * p.Channels() + c] = p.samples[at + c];
    // Each value takes two bytes, high byte first, even when the samples are 8 bits or fewer.
    if (p.colorType == 0)
        p.transparency = std::string{char(v >> 8), char(v & 0xff)};
    else
        for (int c = 0; c < 3; ++c)
            p.transparency += std::string{char(p.samples[at + c] >> 8), char(p.samples[at + c] & 0xff)};
}
} // namespace png_test
