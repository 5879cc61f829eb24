/*
 * Turns the header of a device-independent bitmap into a checked description of its pixels, then
 * uses it to convert rows to and from 32-bit colours. FromInfo lets FromHeader check the header,
 * which passes the parts to Make; the masks or colour table behind the header are then read in.
 * DecodeRow and EncodeRow choose their path by bit count and rely on what was settled there:
 * unused palette entries are zero, masks are contiguous and disjoint. Header and WriteColours go
 * the other way, from a format back to the records.
 */
#include "dib.h"

#include "error.h"
#include "raster/PixelUnpack.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace win32
{
namespace
{

bool KnownBitCount(int bits)
{
    return bits == 1 || bits == 4 || bits == 8 || bits == 16 || bits == 24 || bits == 32;
}

// Header sizes GDI takes: BITMAPCOREHEADER, BITMAPINFOHEADER, the two extended ones that add
// masks, the OS/2 2.x one, and BITMAPV4HEADER and BITMAPV5HEADER.
bool KnownHeaderSize(DWORD size)
{
    return size == 12 || size == 40 || size == 52 || size == 56 || size == 64 || size == 108 || size == 124;
}

// Entries run red, green, blue, the order of m_channels; DecodeRow, EncodeRow and SamePixels count
// on the same order.
const uint32_t kMasks555[3] = {0x7C00, 0x03E0, 0x001F};
const uint32_t kMasks565[3] = {0xF800, 0x07E0, 0x001F};
const uint32_t kMasks888[3] = {0xFF0000, 0x00FF00, 0x0000FF};

void Fail()
{
    SetLastError(ERROR_INVALID_PARAMETER);
}

// Copies instead of dereferencing a cast pointer, so p needs no 4-byte alignment.
uint32_t ReadDword(const uint8_t* p)
{
    uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}

// A channel value of `bits` bits widened to 8 by repeating its bits.
uint8_t WidenTo8(uint32_t v, int bits)
{
    if (bits <= 0)
        return 0;
    if (bits >= 8)
        return uint8_t(v >> (bits - 8));
    // Appends copies of v until at least 8 bits are there, then keeps the top 8. For 5-bit 16, two
    // copies make the 10-bit 528, and 528 >> 2 is 132.
    uint32_t r = 0;
    int filled = 0;
    while (filled < 8)
    {
        r = (r << bits) | v;
        filled += bits;
    }
    return uint8_t(r >> (filled - 8));
}

// An 8-bit channel value narrowed or widened to `bits` bits.
uint32_t FromByte(uint32_t c, int bits)
{
    if (bits <= 0)
        return 0;
    // Keeps the high bits, which undoes WidenTo8: 132 at 5 bits gives 132 >> 3 = 16 again.
    if (bits <= 8)
        return c >> (8 - bits);
    // Wider channels repeat the byte, so full intensity stays full: 0xFF at 10 bits becomes 0xFFFF
    // >> 6 = 1023.
    uint64_t r = 0;
    int filled = 0;
    while (filled < bits)
    {
        r = (r << 8) | c;
        filled += 8;
    }
    return uint32_t(r >> (filled - bits));
}

// Squared distance over red, green and blue, the top byte ignored. Only the order of results
// matters, so no root is taken; the largest value is 3 * 255 * 255 = 195075.
int Distance(uint32_t a, uint32_t b)
{
    const int dr = int((a >> 16) & 0xFF) - int((b >> 16) & 0xFF);
    const int dg = int((a >> 8) & 0xFF) - int((b >> 8) & 0xFF);
    const int db = int(a & 0xFF) - int(b & 0xFF);
    return dr * dr + dg * dg + db * db;
}

} // namespace

size_t DibColourCount(const BITMAPINFOHEADER& h)
{
    if (h.biSize == sizeof(BITMAPCOREHEADER))
    {
        // Both headers begin with a 4-byte size, so biSize can be read before the kind is known.
        // The fields after it differ in width and need the other type.
        const auto& core = reinterpret_cast<const BITMAPCOREHEADER&>(h);
        return core.bcBitCount <= 8 ? size_t(1) << core.bcBitCount : 0;
    }
    if (h.biClrUsed)
        return h.biClrUsed;
    return h.biBitCount >= 1 && h.biBitCount <= 8 ? size_t(1) << h.biBitCount : 0;
}

size_t DibBitsOffset(const BITMAPINFOHEADER& h)
{
    if (h.biSize == sizeof(BITMAPCOREHEADER))
        return sizeof(BITMAPCOREHEADER) + DibColourCount(h) * sizeof(RGBTRIPLE);
    // Only a 40-byte header has its masks behind it; longer ones count them in biSize. A plain
    // 8-bit DIB with biClrUsed 0 has its pixels at 40 + 256 * 4 = 1064, a 16-bit one with masks
    // and no table at 40 + 12 = 52.
    const size_t masks = h.biSize == sizeof(BITMAPINFOHEADER) && h.biCompression == BI_BITFIELDS ? 12 : 0;
    return h.biSize + masks + DibColourCount(h) * sizeof(RGBQUAD);
}

// The other factories end here, so the width, bit count and mask checks hold for formats from
// headers too. palette must hold at least paletteSize entries when the depth is 8 or less; it is
// not read for deeper formats.
std::optional<DibFormat> DibFormat::Make(int width, int height, bool topDown, int bitCount,
                                         const uint32_t* palette, int paletteSize, const uint32_t* masks)
{
    if (width < 1 || height < 1 || width > kMaxDibDimension || height > kMaxDibDimension ||
        !KnownBitCount(bitCount) || paletteSize < 0)
    {
        Fail();
        return std::nullopt;
    }
    DibFormat f;
    f.m_width = width;
    f.m_height = height;
    f.m_topDown = topDown;
    f.m_bitCount = bitCount;
    // Width 5 at 24 bits is 120 bits, or 15 bytes, padded to a stride of 16.
    f.m_stride = DibStride(width, bitCount);
    if (bitCount <= 8)
    {
        // Capped at what an index can reach; entries past the size stay zero and so decode to
        // black.
        f.m_paletteSize = std::min(paletteSize, 1 << bitCount);
        for (int i = 0; i < f.m_paletteSize; ++i)
            f.m_palette[size_t(i)] = palette[i] & 0xFFFFFFu;
    }
    else if (bitCount == 16 || bitCount == 32)
    {
        const uint32_t* standard = bitCount == 16 ? kMasks555 : kMasks888;
        f.m_bitfields = masks != nullptr;
        if (!f.SetMasks(masks ? masks : standard))
        {
            Fail();
            return std::nullopt;
        }
        // Judged by the mask values, not by where they came from: explicit masks equal to
        // kMasks888 also get the plain copy path.
        f.m_standardMasks = bitCount == 32 && f.m_channels[0].mask == kMasks888[0] &&
                            f.m_channels[1].mask == kMasks888[1] && f.m_channels[2].mask == kMasks888[2];
    }
    return f;
}

std::optional<DibFormat> DibFormat::FromHeader(const BITMAPINFO* info)
{
    if (!info || !KnownHeaderSize(info->bmiHeader.biSize))
    {
        Fail();
        return std::nullopt;
    }
    const BITMAPINFOHEADER& h = info->bmiHeader;
    if (h.biSize == sizeof(BITMAPCOREHEADER))
    {
        const auto& core = reinterpret_cast<const BITMAPCOREHEADER&>(h);
        return Make(core.bcWidth, core.bcHeight, false, core.bcBitCount);
    }
    // The range is checked before the sign is dropped below, since negating the smallest LONG
    // would overflow. The width is left to Make.
    if (h.biHeight == 0 || h.biHeight < -kMaxDibDimension || h.biHeight > kMaxDibDimension)
    {
        Fail();
        return std::nullopt;
    }
    const bool bitfields = h.biCompression == BI_BITFIELDS;
    if (!(h.biCompression == BI_RGB || (bitfields && (h.biBitCount == 16 || h.biBitCount == 32))))
    {
        Fail();
        return std::nullopt;
    }
    // The masks of a format to be written are output: the common ones are chosen.
    const uint32_t* masks = bitfields ? (h.biBitCount == 16 ? kMasks565 : kMasks888) : nullptr;
    return Make(h.biWidth, h.biHeight < 0 ? -h.biHeight : h.biHeight, h.biHeight < 0, h.biBitCount, nullptr,
                0, masks);
}

std::optional<DibFormat> DibFormat::FromInfo(const BITMAPINFO* info, UINT usage)
{
    if (usage != DIB_RGB_COLORS)
    {
        Fail();
        return std::nullopt;
    }
    std::optional<DibFormat> f = FromHeader(info);
    if (!f)
        return std::nullopt;
    const BITMAPINFOHEADER& h = info->bmiHeader;
    const uint8_t* base = reinterpret_cast<const uint8_t*>(info);
    if (h.biSize == sizeof(BITMAPCOREHEADER))
    {
        const size_t n = size_t(1) << f->m_bitCount;
        if (f->m_bitCount <= 8)
        {
            f->m_paletteSize = int(n);
            for (size_t i = 0; i < n; ++i)
            {
                // Core tables hold 3-byte entries stored blue, green, red, with no count field, so
                // a full 2^bits of them is read.
                const uint8_t* t = base + sizeof(BITMAPCOREHEADER) + 3 * i;
                f->m_palette[i] = (uint32_t(t[2]) << 16) | (uint32_t(t[1]) << 8) | t[0];
            }
        }
        return f;
    }
    if (h.biCompression == BI_BITFIELDS)
    {
        // The masks follow a 40-byte header and are part of the longer ones, at the same place.
        const uint32_t masks[3] = {ReadDword(base + 40), ReadDword(base + 44), ReadDword(base + 48)};
        // Built anew so that the masks from the header pass SetMasks and m_standardMasks is worked
        // out from them.
        std::optional<DibFormat> m =
            Make(f->m_width, f->m_height, f->m_topDown, f->m_bitCount, nullptr, 0, masks);
        if (!m)
            return std::nullopt;
        f = m;
    }
    if (f->m_bitCount <= 8)
    {
        const size_t table =
            h.biSize + (h.biSize == sizeof(BITMAPINFOHEADER) && h.biCompression == BI_BITFIELDS ? 12 : 0);
        // biClrUsed may exceed what the depth can index; the cap keeps the writes inside
        // m_palette. DibBitsOffset still skips the full count, because the surplus entries lie in
        // front of the pixels.
        const size_t n = std::min(DibColourCount(h), size_t(1) << f->m_bitCount);
        f->m_paletteSize = int(n);
        for (size_t i = 0; i < n; ++i)
            f->m_palette[i] = ReadDword(base + table + 4 * i) & 0xFFFFFFu;
    }
    return f;
}

// Takes three masks that fit the pixel, do not overlap and are each one run of bits. A zero mask
// is allowed and leaves a channel of no bits. On false the channels may be partly filled, so the
// caller has to drop the format, as Make does.
bool DibFormat::SetMasks(const uint32_t masks[3])
{
    const uint32_t limit = m_bitCount == 16 ? 0xFFFFu : 0xFFFFFFFFu;
    uint32_t seen = 0;
    for (int c = 0; c < 3; ++c)
    {
        const uint32_t m = masks[c];
        if ((m & ~limit) || (m & seen))
            return false;
        seen |= m;
        Channel& ch = m_channels[size_t(c)];
        ch.mask = m;
        if (!m)
        {
            ch.shift = ch.bits = 0;
            continue;
        }
        ch.shift = std::countr_zero(m);
        ch.bits = std::popcount(m);
        // Shifted down, a single run equals 2^bits - 1: 0xF800 has shift 11 and 5 bits, and 0xF800
        // >> 11 is 31. A full 32-bit mask is compared separately because shifting by 32 is
        // undefined.
        if ((m >> ch.shift) != (ch.bits == 32 ? 0xFFFFFFFFu : (1u << ch.bits) - 1))
            return false; // not contiguous
        if (ch.bits < 8)
            for (uint32_t v = 0; v < (1u << ch.bits); ++v)
                m_widen[size_t(c)][v] = WidenTo8(v, ch.bits);
    }
    return true;
}

// Scans the table in order; the strict comparison gives the lowest index among equal colours. With
// an empty palette the result is 0.
uint8_t DibFormat::Nearest(uint32_t pixel) const
{
    int best = 0;
    int bestDistance = 1 << 30;
    for (int i = 0; i < m_paletteSize; ++i)
    {
        const int d = Distance(pixel, m_palette[size_t(i)]);
        if (d < bestDistance)
        {
            bestDistance = d;
            best = i;
            if (d == 0)
                break;
        }
    }
    return uint8_t(best);
}

void DibFormat::DecodeRow(const uint8_t* row, int x0, int x1, uint32_t* out) const
{
    const int n = x1 - x0;
    if (n <= 0)
        return;
    if (m_bitCount <= 8)
    {
        raster::UnpackIndexed(row, m_bitCount, x0, x1, m_palette.data(), out);
        return;
    }
    if (m_bitCount == 24)
    {
        raster::Unpack24(row, x0, x1, out);
        return;
    }
    // The copy keeps the fourth byte as it is, in EncodeRow as well.
    if (IsSurfaceLayout())
    {
        std::memcpy(out, row + size_t(x0) * 4, size_t(n) * 4);
        return;
    }
    raster::PackedChannel channels[3];
    for (size_t i = 0; i < 3; ++i)
        channels[i] = raster::PackedChannel{m_channels[i].mask, m_channels[i].shift, m_channels[i].bits,
                                            m_widen[i].data()};
    raster::UnpackMasked(row, m_bitCount / 8, x0, x1, channels, out);
}

void DibFormat::EncodeRow(const uint32_t* in, int x0, int x1, uint8_t* row) const
{
    const int n = x1 - x0;
    if (n <= 0)
        return;
    if (m_bitCount <= 8)
    {
        // Rows hold few distinct colours: remember the last match.
        uint32_t lastPixel = ~0u;
        uint8_t lastIndex = 0;
        const auto index = [&](uint32_t p)
        {
            // Without its top byte a pixel cannot equal the initial ~0u, so the first one always
            // goes through Nearest.
            p &= 0xFFFFFFu;
            if (p != lastPixel)
            {
                lastPixel = p;
                lastIndex = Nearest(p);
            }
            return lastIndex;
        };
        for (int x = x0; x < x1; ++x)
        {
            const uint8_t i = index(*in++);
            if (m_bitCount == 8)
                row[x] = i;
            else if (m_bitCount == 4)
            {
                // The even pixel sits in the high half of the byte: x = 3 goes to the low four
                // bits of byte 1.
                const int shift = (x & 1) ? 0 : 4;
                row[x >> 1] = uint8_t((row[x >> 1] & ~(0xF << shift)) | (i << shift));
            }
            else
            {
                // The leftmost pixel is the highest bit: x = 10 is bit 5 of byte 1.
                const int shift = 7 - (x & 7);
                row[x >> 3] = uint8_t((row[x >> 3] & ~(1 << shift)) | ((i & 1) << shift));
            }
        }
        return;
    }
    if (m_bitCount == 24)
    {
        uint8_t* p = row + size_t(x0) * 3;
        for (int i = 0; i < n; ++i, p += 3)
        {
            const uint32_t v = in[i];
            p[0] = uint8_t(v);
            p[1] = uint8_t(v >> 8);
            p[2] = uint8_t(v >> 16);
        }
        return;
    }
    if (IsSurfaceLayout())
    {
        std::memcpy(row + size_t(x0) * 4, in, size_t(n) * 4);
        return;
    }
    // Moves each 8-bit channel into its mask; bits outside the three masks come out as 0. With
    // 5-6-5, 0xFF8000 gives 31 << 11 | 32 << 5 = 0xFC00.
    const auto pack = [this](uint32_t v)
    {
        uint32_t out = 0;
        for (size_t c = 0; c < 3; ++c)
        {
            const Channel& ch = m_channels[c];
            const uint32_t byte = (v >> (16 - 8 * c)) & 0xFF;
            out |= (FromByte(byte, ch.bits) << ch.shift) & ch.mask;
        }
        return out;
    };
    if (m_bitCount == 16)
    {
        uint8_t* p = row + size_t(x0) * 2;
        for (int i = 0; i < n; ++i, p += 2)
        {
            const uint32_t v = pack(in[i]);
            p[0] = uint8_t(v);
            p[1] = uint8_t(v >> 8);
        }
        return;
    }
    uint8_t* p = row + size_t(x0) * 4;
    for (int i = 0; i < n; ++i, p += 4)
    {
        const uint32_t v = pack(in[i]);
        std::memcpy(p, &v, 4);
    }
}

BITMAPINFOHEADER DibFormat::Header() const
{
    BITMAPINFOHEADER h{};
    h.biSize = sizeof(BITMAPINFOHEADER);
    h.biWidth = m_width;
    h.biHeight = m_height;
    h.biPlanes = 1;
    h.biBitCount = WORD(m_bitCount);
    h.biCompression = Compression();
    h.biSizeImage = DWORD(ImageSize());
    // Set only for a short table, since 0 stands for the full 2^bits.
    if (m_bitCount <= 8 && m_paletteSize < (1 << m_bitCount))
        h.biClrUsed = DWORD(m_paletteSize);
    return h;
}

void DibFormat::WriteColours(BITMAPINFO* info) const
{
    uint8_t* behind = reinterpret_cast<uint8_t*>(info) + sizeof(BITMAPINFOHEADER);
    if (m_bitfields)
    {
        for (size_t c = 0; c < 3; ++c)
            std::memcpy(behind + 4 * c, &m_channels[c].mask, 4);
        return;
    }
    if (m_bitCount > 8)
        return;
    for (int i = 0; i < (1 << m_bitCount); ++i)
    {
        const uint32_t p = i < m_paletteSize ? m_palette[size_t(i)] : 0;
        std::memcpy(behind + 4 * i, &p, 4);
    }
}

DibFormat DibFormat::WithPalette(const uint32_t* palette, int paletteSize) const
{
    DibFormat f = *this;
    if (m_bitCount <= 8)
    {
        f.m_paletteSize = std::clamp(paletteSize, 0, 1 << m_bitCount);
        // The copy still holds the old colours; without clearing, those past a shorter new table
        // would no longer decode to black.
        f.m_palette.fill(0);
        for (int i = 0; i < f.m_paletteSize; ++i)
            f.m_palette[size_t(i)] = palette[i] & 0xFFFFFFu;
    }
    return f;
}

DibFormat DibFormat::WithOrientation(bool topDown) const
{
    DibFormat f = *this;
    f.m_topDown = topDown;
    return f;
}

bool DibFormat::SamePixels(const DibFormat& other) const
{
    if (m_bitCount != other.m_bitCount)
        return false;
    if (m_bitCount <= 8)
    {
        // Indices beyond the shorter table decode to black in both.
        const int n = std::max(m_paletteSize, other.m_paletteSize);
        for (int i = 0; i < n; ++i)
            if (m_palette[size_t(i)] != other.m_palette[size_t(i)])
                return false;
        return true;
    }
    // 24-bit formats never set masks, so theirs are all zero and compare equal here.
    for (size_t c = 0; c < 3; ++c)
        if (m_channels[c].mask != other.m_channels[c].mask)
            return false;
    return true;
}

} // namespace win32
