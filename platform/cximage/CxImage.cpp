/*
 * Keeps one picture as a packed bitmap in m_dib (header, colour table, rows bottom first) with an
 * optional separate alpha plane, and loads, converts, saves and draws it. Load only opens a GIF
 * file and notes its dimensions; the first call that needs the pixels runs MakeBitmap, which reads
 * them and lets go of the file. Other types are decoded at once through Decode. Const accessors
 * can set off that delayed read as well, so even they may change the object, and a failed read
 * empties it. Create lays out the memory that the pixel and palette accessors rely on.
 */
#include "CxImage.h"

#include "CxImageCodecs.h"
#include "PaletteMatcher.h"
#include "windows.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>

namespace
{
// Files larger than this are not read into memory.
constexpr long long kMaxFileSize = 1ll << 30;

// An empty file succeeds with an empty vector. Running out of memory in resize is not handled here
// but passes on to Load, which catches it.
bool ReadWholeFile(const char* fileName, std::vector<uint8_t>& out, std::string& error)
{
    FILE* f = fileName ? std::fopen(fileName, "rb") : nullptr;
    if (!f)
    {
        error = "cannot open the file";
        return false;
    }
    // Closes the file on each return below and also when resize throws.
    std::unique_ptr<FILE, int (*)(FILE*)> closer(f, std::fclose);
    if (std::fseek(f, 0, SEEK_END) != 0)
    {
        error = "cannot read the file";
        return false;
    }
    const long long size = std::ftell(f);
    // ftell gives -1 on failure, so the sign is tested before the cast to size_t. The rewind is
    // part of the test because the read has to start at byte 0, not at the end where the size was
    // taken.
    if (size < 0 || size > kMaxFileSize || std::fseek(f, 0, SEEK_SET) != 0)
    {
        error = size > kMaxFileSize ? "the file is too large" : "cannot read the file";
        return false;
    }
    out.resize(size_t(size));
    if (size > 0 && std::fread(out.data(), 1, size_t(size), f) != size_t(size))
    {
        error = "cannot read the file";
        return false;
    }
    return true;
}

uint8_t Clamp255(int v)
{
    return uint8_t(v < 0 ? 0 : v > 255 ? 255 : v);
}
} // namespace

CxImage::CxImage(uint32_t imageType) : m_type(imageType) {}

CxImage::CxImage(const char* fileName, uint32_t imageType) : m_type(imageType)
{
    Load(fileName, imageType);
}

// Leaves m_lastError, m_type and m_gifOption alone, so a failing method can note its reason first
// and empty the object afterwards. The resolution does go back to the default, which callers that
// want to keep it must allow for. clear alone would hold on to the memory, hence shrink_to_fit.
void CxImage::Destroy()
{
    m_gif.reset();
    m_dib.clear();
    m_dib.shrink_to_fit();
    m_alpha.clear();
    m_alpha.shrink_to_fit();
    m_width = m_height = 0;
    m_bpp = 0;
    m_stride = 0;
    m_transIndex = -1;
    m_xDpi = m_yDpi = kDefaultDpi;
}

namespace
{
// Whether the file can be of the type at all, from its first bytes: trying every format on a
// file of unknown kind should not read it whole each time.
bool CouldBe(const char* fileName, uint32_t imageType)
{
    if (imageType != CXIMAGE_FORMAT_GIF && imageType != CXIMAGE_FORMAT_ICO)
        return true;
    FILE* f = fileName ? std::fopen(fileName, "rb") : nullptr;
    if (!f)
        return true; // the full read reports why
    uint8_t head[6] = {};
    const size_t n = std::fread(head, 1, sizeof head, f);
    std::fclose(f);
    // GIF87a and GIF89a both begin with these four bytes.
    if (imageType == CXIMAGE_FORMAT_GIF)
        return n >= 6 && memcmp(head, "GIF8", 4) == 0;
    // An icon file begins with a zero word, then a little-endian word of 1 for icons or 2 for
    // cursors. Its header takes six bytes, so a shorter file is turned down.
    return n >= 6 && head[0] == 0 && head[1] == 0 && (head[2] == 1 || head[2] == 2) && head[3] == 0;
}
} // namespace

// The old picture is dropped before the new file is looked at, so after a failure the object is
// empty rather than still showing the earlier one.
bool CxImage::Load(const char* fileName, uint32_t imageType)
{
    Destroy();
    if (!CouldBe(fileName, imageType))
    {
        m_lastError = imageType == CXIMAGE_FORMAT_GIF ? "not a GIF file" : "not an icon file";
        return false;
    }
    if (imageType == CXIMAGE_FORMAT_GIF)
        return OpenGifFile(fileName);
    std::vector<uint8_t> data;
    try
    {
        if (!ReadWholeFile(fileName, data, m_lastError))
            return false;
    }
    catch (const std::bad_alloc&)
    {
        m_lastError = "out of memory";
        return false;
    }
    return Decode(data.data(), data.size(), imageType);
}

bool CxImage::OpenGifFile(const char* fileName)
{
    m_type = CXIMAGE_FORMAT_GIF;
    // Cleared so that an empty text further down means that no step gave a reason, and the general
    // one is filled in.
    m_lastError.clear();
    try
    {
        cximage::GifFilePtr gif = cximage::OpenGif(*this, fileName);
        uint32_t width = 0, height = 0, bpp = 0;
        if (gif && cximage::GifDimensions(*gif, width, height, bpp))
        {
            // The limits the bitmap will be made under, checked now as making it would.
            if (width > kMaxSide || height > kMaxSide || uint64_t(width) * height > kMaxPixels)
                m_lastError = "the picture is too large";
            else
            {
                m_width = width;
                m_height = height;
                m_bpp = uint16_t(bpp);
                // Rows are padded to whole 32-bit words: 10 pixels of 8 bits are 80 bits, (80 +
                // 31) / 32 = 3 words, 12 bytes. Create uses the same formula, so the stride is
                // already right before the bitmap exists.
                m_stride = uint32_t(((uint64_t(width) * bpp + 31) / 32) * 4);
                m_transIndex = cximage::GifTransparentIndex(*gif);
                // Handed over last: a set m_gif tells the other methods that the dimensions are
                // known but the pixels are still in the file.
                m_gif = std::move(gif);
                return true;
            }
        }
    }
    catch (const std::bad_alloc&)
    {
        m_lastError = "out of memory";
    }
    if (m_lastError.empty())
        m_lastError = "cannot read the file";
    Destroy();
    return false;
}

// True when m_dib holds the pixels on return. Without an open GIF it only reports whether there is
// a bitmap, so it is cheap to call before each access. The read is tried once: the file is given
// up whether it succeeds or not.
bool CxImage::MakeBitmap()
{
    if (!m_gif)
        return !m_dib.empty();
    // The resolution set meanwhile is the bitmap's.
    const long xDpi = m_xDpi, yDpi = m_yDpi;
    // Taken out of the member before reading. A Create on this object during the read runs
    // Destroy, which would otherwise release the file in use, and a GetBits during the read would
    // start a second one.
    const cximage::GifFilePtr gif = std::move(m_gif);
    bool ok = false;
    try
    {
        ok = cximage::ReadGifPicture(*gif, *this);
    }
    catch (const std::bad_alloc&)
    {
        m_lastError = "out of memory";
    }
    if (!ok)
    {
        if (m_lastError.empty())
            m_lastError = "cannot read the file";
        Destroy();
        return false;
    }
    // Put back after the read because Create resets both to the default; the header is then
    // written again so that it agrees with them.
    m_xDpi = xDpi;
    m_yDpi = yDpi;
    SetHeaderFields();
    return true;
}

// Writes the picture top row first, each index turned into table's value. stride counts uint32_t
// elements, not bytes. For an open GIF the rows come straight from the file and no bitmap is made;
// a failure on the way leaves the rows written so far in place.
bool CxImage::CopyIndexedRows(uint32_t* rows, size_t stride, const uint32_t (&table)[256],
                              const std::function<void(uint32_t)>& rowDone) const
{
    // Reading the file moves only its position, and a failure sets the reason.
    CxImage& self = const_cast<CxImage&>(*this);
    if (!IsValid() || m_bpp > 8 || !rows)
    {
        self.m_lastError = "no palette picture to copy";
        return false;
    }
    if (m_gif)
    {
        // Counts rows delivered, apart from y, which is the row's place in the picture. rowDone
        // thus gets 0, 1, 2 and so on, in whatever order the rows arrive.
        uint32_t done = 0;
        const bool ok = cximage::ReadGifRows(*m_gif, self,
                                             [&](int y, const uint8_t* indices)
                                             {
                                                 uint32_t* out = rows + size_t(y) * stride;
                                                 for (uint32_t x = 0; x < m_width; ++x)
                                                     out[x] = table[indices[x]];
                                                 if (rowDone)
                                                     rowDone(done);
                                                 ++done;
                                             });
        return ok;
    }
    for (uint32_t y = 0; y < m_height; ++y)
    {
        // Rows are kept bottom first.
        const uint8_t* in = GetBits(m_height - 1 - y);
        uint32_t* out = rows + size_t(y) * stride;
        if (m_bpp == 8)
            for (uint32_t x = 0; x < m_width; ++x)
                out[x] = table[in[x]];
        else
            for (uint32_t x = 0; x < m_width; ++x)
                out[x] = table[GetPixelIndex(x, m_height - 1 - y)];
        if (rowDone)
            rowDone(y);
    }
    return true;
}

bool CxImage::Decode(const uint8_t* data, size_t size, uint32_t imageType)
{
    Destroy();
    m_type = imageType;
    // An old reason left here would hide the general one that is filled in below when a decoder
    // gives none.
    m_lastError.clear();
    bool ok = false;
    try
    {
        switch (imageType)
        {
        // Serves GIF bytes already in memory; Load sends GIF files to OpenGifFile instead.
        case CXIMAGE_FORMAT_GIF:
            ok = cximage::DecodeGif(*this, data, size);
            break;
        case CXIMAGE_FORMAT_ICO:
            ok = cximage::DecodeIco(*this, data, size);
            break;
        case CXIMAGE_FORMAT_WMF:
            ok = cximage::DecodeMetafile(*this, data, size);
            break;
        default:
            m_lastError = "unknown file type";
            break;
        }
    }
    catch (const std::bad_alloc&)
    {
        m_lastError = "out of memory";
        ok = false;
    }
    if (!ok)
    {
        if (m_lastError.empty())
            m_lastError = "cannot read the file";
        Destroy();
    }
    return ok;
}

bool CxImage::Save(const char* fileName, uint32_t imageType)
{
    if (!IsValid() || !MakeBitmap())
    {
        m_lastError = "no image to save";
        return false;
    }
    // The whole file is encoded in memory before fopen with "wb" cuts an existing file to nothing,
    // so a failed encoding leaves that file as it was.
    std::vector<uint8_t> bytes;
    bool ok = false;
    try
    {
        switch (imageType)
        {
        case CXIMAGE_FORMAT_GIF:
            ok = cximage::EncodeGif(*this, m_gifOption, bytes, m_lastError);
            break;
        case CXIMAGE_FORMAT_ICO:
            ok = cximage::EncodeIco(*this, bytes, m_lastError);
            break;
        default:
            m_lastError = "the kit cannot write this file type";
            break;
        }
    }
    catch (const std::bad_alloc&)
    {
        m_lastError = "out of memory";
        return false;
    }
    if (!ok)
        return false;
    FILE* f = fileName ? std::fopen(fileName, "wb") : nullptr;
    if (!f)
    {
        m_lastError = "cannot create the file";
        return false;
    }
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    // fwrite may only have filled the stream's buffer, so a full disk can first show in fclose.
    // The close is its own statement so that it also runs after a short write.
    const bool closed = std::fclose(f) == 0;
    if (!written || !closed)
    {
        m_lastError = "cannot write the file";
        return false;
    }
    return true;
}

// Rewrites only the header at the start of m_dib, leaving colours and pixels alone. m_dib must
// already be allocated, as the copy does not check; it has to be called again when a size, depth
// or resolution member changes.
void CxImage::SetHeaderFields()
{
    BITMAPINFOHEADER h{};
    h.biSize = sizeof(BITMAPINFOHEADER);
    h.biWidth = LONG(m_width);
    // A positive height declares the rows bottom first, which is how GetBits numbers them.
    h.biHeight = LONG(m_height);
    h.biPlanes = 1;
    h.biBitCount = m_bpp;
    h.biCompression = BI_RGB;
    h.biSizeImage = DWORD(uint64_t(m_stride) * m_height);
    // Pixels per metre from dots per inch, rounded.
    h.biXPelsPerMeter = LONG((m_xDpi * 10000 + 127) / 254);
    h.biYPelsPerMeter = LONG((m_yDpi * 10000 + 127) / 254);
    h.biClrUsed = GetNumColors();
    h.biClrImportant = 0;
    memcpy(m_dib.data(), &h, sizeof h);
}

// Gives a zeroed bitmap with a grey ramp as its palette. There is no 32-bit form, since opacity is
// kept in m_alpha. The members are set only after the allocation, so a failure leaves the object
// empty.
bool CxImage::Create(uint32_t width, uint32_t height, uint32_t bpp, uint32_t imageType)
{
    Destroy();
    if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 24)
    {
        m_lastError = "unsupported bit depth";
        return false;
    }
    if (width == 0 || height == 0 || width > kMaxSide || height > kMaxSide ||
        uint64_t(width) * height > kMaxPixels)
    {
        m_lastError = "the picture is too large";
        return false;
    }
    const uint32_t stride = uint32_t(((uint64_t(width) * bpp + 31) / 32) * 4);
    const uint32_t colours = bpp <= 8 ? 1u << bpp : 0;
    // A 10 x 2 picture of 8 bits takes 40 bytes of header, 256 * 4 of colours and 2 * 12 of rows,
    // 1088 in all.
    const size_t size = sizeof(BITMAPINFOHEADER) + colours * sizeof(RGBQUAD) + size_t(stride) * height;
    try
    {
        m_dib.assign(size, 0);
    }
    catch (const std::bad_alloc&)
    {
        m_lastError = "out of memory";
        return false;
    }
    m_width = width;
    m_height = height;
    m_bpp = uint16_t(bpp);
    m_stride = stride;
    m_type = imageType;
    SetHeaderFields();
    if (colours)
    {
        RGBQUAD* pal = GetPalette();
        for (uint32_t i = 0; i < colours; ++i)
        {
            // Spreads the entries evenly from black to white: 16 colours go in steps of 17, two
            // colours are 0 and 255.
            const uint8_t v = uint8_t(i * 255 / (colours - 1));
            pal[i] = RGBQUAD{v, v, v, 0};
        }
    }
    return true;
}

void CxImage::SetXDPI(long dpi)
{
    m_xDpi = dpi > 0 ? dpi : kDefaultDpi;
    // While a GIF is only open there is no header to update; the value waits in the member until
    // MakeBitmap writes it.
    if (!m_dib.empty())
        SetHeaderFields();
}

void CxImage::SetYDPI(long dpi)
{
    m_yDpi = dpi > 0 ? dpi : kDefaultDpi;
    if (!m_dib.empty())
        SetHeaderFields();
}

// The result points into m_dib, with colours and rows following the header. It goes stale when
// Destroy, Create, a load or DecreaseBpp replaces that memory.
const BITMAPINFOHEADER* CxImage::GetDIB() const
{
    if (!const_cast<CxImage*>(this)->MakeBitmap())
        return nullptr;
    return reinterpret_cast<const BITMAPINFOHEADER*>(m_dib.data());
}

// Row 0 is the bottom row. The range is tested before MakeBitmap, so a wrong row gives null
// without reading the file. The colour count has to match what Create reserved, or each row
// address would be off.
uint8_t* CxImage::GetBits(uint32_t row)
{
    if (!IsValid() || row >= m_height || !MakeBitmap())
        return nullptr;
    return m_dib.data() + sizeof(BITMAPINFOHEADER) + GetNumColors() * sizeof(RGBQUAD) +
           size_t(row) * m_stride;
}

const uint8_t* CxImage::GetBits(uint32_t row) const
{
    return const_cast<CxImage*>(this)->GetBits(row);
}

// The caller may write through the result, so the bitmap is made first; a 24-bit picture has no
// colour table and gives null.
RGBQUAD* CxImage::GetPalette()
{
    if (!IsValid() || m_bpp > 8 || !MakeBitmap())
        return nullptr;
    return reinterpret_cast<RGBQUAD*>(m_dib.data() + sizeof(BITMAPINFOHEADER));
}

const RGBQUAD* CxImage::GetPalette() const
{
    // The bitmap's colour table will hold the same entries.
    if (m_gif && m_bpp <= 8)
        return cximage::GifPalette(*m_gif);
    return const_cast<CxImage*>(this)->GetPalette();
}

void CxImage::SetPalette(const RGBQUAD* colours, uint32_t count)
{
    RGBQUAD* pal = GetPalette();
    if (!pal || !colours)
        return;
    const uint32_t n = GetNumColors();
    // The whole table is written: 10 colours given to a 4-bit picture set entries 0 to 9 and turn
    // 10 to 15 black, while colours beyond the table's size are ignored.
    for (uint32_t i = 0; i < n; ++i)
        pal[i] = i < count ? colours[i] : RGBQUAD{0, 0, 0, 0};
}

// A position outside the picture, or a 24-bit picture, gives 0, which cannot be told from a real
// index 0.
uint8_t CxImage::GetPixelIndex(uint32_t x, uint32_t y) const
{
    const uint8_t* row = GetBits(y);
    if (!row || x >= m_width || m_bpp > 8)
        return 0;
    switch (m_bpp)
    {
    case 1:
        // The leftmost pixel is the highest bit: x = 10 lies in byte 1, shifted down by 7 - 2 = 5.
        return (row[x >> 3] >> (7 - (x & 7))) & 1;
    case 4:
        // Even x is the high half of the byte, odd x the low half.
        return (row[x >> 1] >> ((x & 1) ? 0 : 4)) & 15;
    default:
        return row[x];
    }
}

void CxImage::SetPixelIndex(uint32_t x, uint32_t y, uint8_t index)
{
    uint8_t* row = GetBits(y);
    if (!row || x >= m_width || m_bpp > 8)
        return;
    switch (m_bpp)
    {
    case 1:
    {
        const uint8_t bit = uint8_t(0x80 >> (x & 7));
        // Only the pixel's own bit changes; the other seven belong to its neighbours.
        row[x >> 3] = uint8_t((index & 1) ? row[x >> 3] | bit : row[x >> 3] & ~bit);
        break;
    }
    case 4:
    {
        const int shift = (x & 1) ? 0 : 4;
        // The index is cut to four bits, so 17 would be stored as 1, and the other half of the
        // byte is kept.
        row[x >> 1] = uint8_t((row[x >> 1] & ~(15 << shift)) | (index & 15) << shift);
        break;
    }
    default:
        row[x] = index;
    }
}

// rgbReserved carries the opacity in the result, 0 clear and 255 solid. A position outside the
// picture gives all zeros, so it counts as clear.
RGBQUAD CxImage::GetPixelColor(uint32_t x, uint32_t y) const
{
    RGBQUAD c{0, 0, 0, 0};
    const uint8_t* row = GetBits(y);
    if (!row || x >= m_width)
        return c;
    if (m_bpp <= 8)
    {
        const uint8_t index = GetPixelIndex(x, y);
        c = GetPalette()[index];
        c.rgbReserved = (m_transIndex == long(index)) ? 0 : 255;
    }
    else
    {
        c = RGBQUAD{row[x * 3], row[x * 3 + 1], row[x * 3 + 2], 255};
    }
    // The alpha plane overrides the transparent index where both exist.
    if (AlphaIsValid())
        c.rgbReserved = m_alpha[size_t(y) * m_width + x];
    return c;
}

// Starts fully opaque and replaces an existing plane. Its rows are numbered from the bottom like
// those of GetBits but have no padding, m_width bytes each. On failure no reason is set, so the
// caller has to supply one.
bool CxImage::AlphaCreate()
{
    if (!IsValid())
        return false;
    try
    {
        m_alpha.assign(size_t(m_width) * m_height, 255);
    }
    catch (const std::bad_alloc&)
    {
        return false;
    }
    return true;
}

uint8_t* CxImage::AlphaGetPointer(uint32_t x, uint32_t y)
{
    if (m_alpha.empty() || x >= m_width || y >= m_height)
        return nullptr;
    return m_alpha.data() + size_t(y) * m_width + x;
}

const uint8_t* CxImage::AlphaGetPointer(uint32_t x, uint32_t y) const
{
    return const_cast<CxImage*>(this)->AlphaGetPointer(x, y);
}

// The array must not lie in this picture's own bitmap, because Create frees that before the first
// row is copied. Palette depths come out with Create's grey ramp until SetPalette is called.
// 32-bit input is split into 24-bit pixels and, if needed, an alpha plane.
bool CxImage::CreateFromArray(const uint8_t* array, uint32_t width, uint32_t height, uint32_t bpp,
                              uint32_t bytesPerLine, bool flip)
{
    if (!array || (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 24 && bpp != 32) ||
        uint64_t(bytesPerLine) * 8 < uint64_t(width) * bpp)
    {
        Destroy();
        m_lastError = "invalid pixel array";
        return false;
    }
    const uint32_t keep = m_type;
    if (!Create(width, height, bpp == 32 ? 24 : bpp, keep))
        return false;
    bool translucent = false;
    for (uint32_t y = 0; y < height; ++y)
    {
        // flip: the array's first row is the top row, stored last.
        const uint8_t* src = array + size_t(flip ? height - 1 - y : y) * bytesPerLine;
        uint8_t* dst = GetBits(y);
        if (bpp != 32)
        {
            // Copies just the bytes that hold pixels, leaving the padding zero: 10 pixels of 4
            // bits take 5 bytes of an 8-byte row.
            memcpy(dst, src, (size_t(width) * bpp + 7) / 8);
            continue;
        }
        for (uint32_t x = 0; x < width; ++x)
        {
            dst[x * 3] = src[x * 4];
            dst[x * 3 + 1] = src[x * 4 + 1];
            dst[x * 3 + 2] = src[x * 4 + 2];
            // One pixel that is not fully opaque is enough to call for the plane; without one the
            // memory is saved.
            translucent |= src[x * 4 + 3] != 255;
        }
    }
    if (translucent)
    {
        if (!AlphaCreate())
        {
            Destroy();
            m_lastError = "out of memory";
            return false;
        }
        for (uint32_t y = 0; y < height; ++y)
        {
            const uint8_t* src = array + size_t(flip ? height - 1 - y : y) * bytesPerLine;
            uint8_t* a = AlphaGetPointer(0, y);
            for (uint32_t x = 0; x < width; ++x)
                a[x] = src[x * 4 + 3];
        }
    }
    return true;
}

// Builds the reduced picture in a second object and takes over its memory at the end, so this one
// serves as the source throughout and stays whole if Create fails.
bool CxImage::DecreaseBpp(uint32_t nbit, bool errorDiffusion, const RGBQUAD* palette, uint32_t clrImportant)
{
    if (!IsValid() || !MakeBitmap() || !palette || (nbit != 1 && nbit != 4 && nbit != 8))
    {
        m_lastError = "cannot reduce the picture";
        return false;
    }
    const uint32_t entries = 1u << nbit;
    // Limits matching to the first entries: with nbit 4 and clrImportant 10, indices 0 to 9 are
    // offered to the matcher, though all 16 colours are stored.
    const uint32_t usable = clrImportant == 0 || clrImportant > entries ? entries : clrImportant;
    CxImage out(m_type);
    if (!out.Create(m_width, m_height, nbit, m_type))
    {
        m_lastError = out.m_lastError;
        return false;
    }
    // Reads all entries colours, so palette must hold 1 << nbit of them even when clrImportant is
    // smaller.
    out.SetPalette(palette, entries);
    out.m_xDpi = m_xDpi;
    out.m_yDpi = m_yDpi;
    out.SetHeaderFields();
    PaletteMatcher matcher(palette, usable);

    const size_t w = m_width;
    // Errors carried to this row and the next, three channels per pixel with a pixel of margin
    // on both sides.
    std::vector<int> errThis, errNext;
    if (errorDiffusion)
    {
        errThis.assign((w + 2) * 3, 0);
        errNext.assign((w + 2) * 3, 0);
    }
    const RGBQUAD* srcPal = GetPalette();
    std::vector<uint8_t> indices(w);
    // Top row first, the way the eye reads the diffusion.
    for (uint32_t y = m_height; y-- > 0;)
    {
        const uint8_t* row = GetBits(y);
        for (size_t x = 0; x < w; ++x)
        {
            int b, g, r;
            if (m_bpp == 24)
            {
                b = row[x * 3];
                g = row[x * 3 + 1];
                r = row[x * 3 + 2];
            }
            else
            {
                const RGBQUAD& c = srcPal[GetPixelIndex(uint32_t(x), y)];
                b = c.rgbBlue;
                g = c.rgbGreen;
                r = c.rgbRed;
            }
            if (errorDiffusion)
            {
                // Slot x + 1 is pixel x, because of the margin. The sums are kept in sixteenths
                // and divided only here. Clamping before the match also keeps each new error
                // within -255 to 255.
                const int* e = &errThis[(x + 1) * 3];
                r = Clamp255(r + e[0] / 16);
                g = Clamp255(g + e[1] / 16);
                b = Clamp255(b + e[2] / 16);
            }
            const uint8_t index = matcher.Nearest(r, g, b);
            indices[x] = index;
            if (errorDiffusion)
            {
                const RGBQUAD& p = palette[index];
                const int er = r - p.rgbRed, eg = g - p.rgbGreen, eb = b - p.rgbBlue;
                const int d[3] = {er, eg, eb};
                for (int c = 0; c < 3; ++c)
                {
                    // Floyd-Steinberg weights: 7 to the right, 3, 5 and 1 to the row below. An
                    // error of 16 passes on 112 sixteenths to the right, which is 7 there. The
                    // margin takes what falls off either edge, so no test for the first or last
                    // pixel is needed.
                    errThis[(x + 2) * 3 + size_t(c)] += d[c] * 7;
                    errNext[x * 3 + size_t(c)] += d[c] * 3;
                    errNext[(x + 1) * 3 + size_t(c)] += d[c] * 5;
                    errNext[(x + 2) * 3 + size_t(c)] += d[c];
                }
            }
        }
        if (nbit == 8)
            memcpy(out.GetBits(y), indices.data(), w);
        else
            for (size_t x = 0; x < w; ++x)
                out.SetPixelIndex(uint32_t(x), y, indices[x]);
        if (errorDiffusion)
        {
            // The sums gathered for the row below become current, and the old ones are zeroed
            // because the weights are added to what is there.
            errThis.swap(errNext);
            std::fill(errNext.begin(), errNext.end(), 0);
        }
    }
    out.m_alpha = std::move(m_alpha);
    out.m_transIndex = -1;
    m_dib = std::move(out.m_dib);
    m_alpha = std::move(out.m_alpha);
    m_bpp = out.m_bpp;
    m_stride = out.m_stride;
    // The index referred to the old colours and means nothing in the new palette. The alpha plane
    // does carry over, as width and height are unchanged.
    m_transIndex = -1;
    return true;
}

// Only GIF has an option here; other types are ignored, and GetCodecOption gives 0 for them. Save
// passes the value to EncodeGif.
void CxImage::SetCodecOption(uint32_t option, uint32_t imageType)
{
    if (imageType == CXIMAGE_FORMAT_GIF)
        m_gifOption = option;
}

uint32_t CxImage::GetCodecOption(uint32_t imageType) const
{
    return imageType == CXIMAGE_FORMAT_GIF ? m_gifOption : 0;
}

// A negative cx or cy stands for the picture's own width or height. Opaque pictures go straight
// from m_dib to the DC; the others need a 32-bit copy. Returns nonzero on success.
long CxImage::Draw(HDC hdc, long x, long y, long cx, long cy) const
{
    if (!IsValid() || !hdc || !const_cast<CxImage*>(this)->MakeBitmap())
        return 0;
    if (cx < 0)
        cx = long(m_width);
    if (cy < 0)
        cy = long(m_height);
    const bool keyed = m_bpp <= 8 && m_transIndex >= 0 && m_transIndex < long(GetNumColors());
    if (!AlphaIsValid() && !keyed)
    {
        // The colour table follows the header directly in m_dib, so the block can be read as a
        // BITMAPINFO.
        const BITMAPINFO* info = reinterpret_cast<const BITMAPINFO*>(m_dib.data());
        return StretchDIBits(hdc, int(x), int(y), int(cx), int(cy), 0, 0, int(m_width), int(m_height),
                             GetBits(0), info, DIB_RGB_COLORS, SRCCOPY) > 0;
    }

    // Transparent or translucent: blend a premultiplied copy over what the DC holds.
    BITMAPINFO bmi{};
    bmi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    bmi.bmiHeader.biWidth = LONG(m_width);
    // The negative height makes this copy top row first, unlike m_dib, hence the reversed row
    // number in the loop below.
    bmi.bmiHeader.biHeight = -LONG(m_height);
    bmi.bmiHeader.biPlanes = 1;
    bmi.bmiHeader.biBitCount = 32;
    bmi.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HBITMAP section = CreateDIBSection(nullptr, &bmi, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (!section || !bits)
        return 0;
    uint8_t* out = static_cast<uint8_t*>(bits);
    for (uint32_t row = 0; row < m_height; ++row)
    {
        const uint32_t stored = m_height - 1 - row;
        uint8_t* o = out + size_t(row) * m_width * 4;
        for (uint32_t px = 0; px < m_width; ++px)
        {
            const RGBQUAD c = GetPixelColor(px, stored);
            const unsigned a = c.rgbReserved;
            // AC_SRC_ALPHA expects colours already multiplied by their alpha: 200 at alpha 128
            // becomes (25600 + 127) / 255 = 100, and a clear pixel becomes 0.
            o[px * 4] = uint8_t((c.rgbBlue * a + 127) / 255);
            o[px * 4 + 1] = uint8_t((c.rgbGreen * a + 127) / 255);
            o[px * 4 + 2] = uint8_t((c.rgbRed * a + 127) / 255);
            o[px * 4 + 3] = uint8_t(a);
        }
    }
    HDC mem = CreateCompatibleDC(hdc);
    long result = 0;
    if (mem)
    {
        HGDIOBJ old = SelectObject(mem, section);
        BLENDFUNCTION blend{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
        result =
            AlphaBlend(hdc, int(x), int(y), int(cx), int(cy), mem, 0, 0, int(m_width), int(m_height), blend);
        // The section has to leave the DC before DeleteObject, as GDI does not delete a bitmap
        // that is still selected.
        SelectObject(mem, old);
        DeleteDC(mem);
    }
    DeleteObject(section);
    return result;
}
