/*
 * Keeps a picture as a DIB section whose rows lie top first, open both to direct access through
 * GetScanLine and to drawing through a canvas. The handle, bits, format and size describe one
 * section and change together in Replace. Resizing, converting, loading and assigning build a
 * complete new Image first, so an exception on the way leaves the old picture in place. The
 * loaders for files, streams and resources all end in LoadDib. GDI may hold drawing back, so
 * GdiFlush comes before the bits are read directly.
 */
#include "TBitmap.h"

#include "error.h"
#include "regularfile.h"

#include <cstring>
#include <fstream>
#include <limits>
#include <string>
#include <vector>

// The bitmap's canvas: its DC is a memory DC the bitmap makes with its section selected.
class TBitmap::BitmapCanvas : public TCanvas
{
  public:
    // The pointer back is not owned: the bitmap owns this canvas, which therefore doesn't outlive
    // it.
    explicit BitmapCanvas(TBitmap* owner) : m_owner(owner) {}
    void Release() { SetHandle(nullptr); }

  protected:
    // The DC is asked for only when the canvas needs one, so a bitmap that is merely loaded and
    // read through its rows makes none.
    void CreateHandle() override { SetHandle(m_owner->CanvasDC()); }

  private:
    TBitmap* m_owner;
};

namespace
{

using win32::DibFormat;

// A header and room for the masks or a 256-entry colour table behind it.
struct InfoBuffer
{
    // The zero fill matters: header fields and colour entries that nobody writes count as 0.
    alignas(BITMAPINFO) uint8_t bytes[sizeof(BITMAPINFOHEADER) + 256 * sizeof(RGBQUAD)]{};
    BITMAPINFO* Info() { return reinterpret_cast<BITMAPINFO*>(bytes); }
};

// Put together byte by byte, so the data needs no alignment: 28 00 00 00 gives 40.
uint32_t ReadU32(const uint8_t* p)
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
uint16_t ReadU16(const uint8_t* p)
{
    return uint16_t(p[0] | p[1] << 8);
}

// The standard tables of new palette bitmaps: black and white; the 16 VGA colours; a 6 x 6 x 6
// cube and 40 greys.
std::vector<uint32_t> DefaultPalette(int bitCount)
{
    std::vector<uint32_t> p;
    if (bitCount == 1)
        p = {0x000000, 0xFFFFFF};
    else if (bitCount == 4)
        p = {0x000000, 0x800000, 0x008000, 0x808000, 0x000080, 0x800080, 0x008080, 0xC0C0C0,
             0x808080, 0xFF0000, 0x00FF00, 0xFFFF00, 0x0000FF, 0xFF00FF, 0x00FFFF, 0xFFFFFF};
    else if (bitCount == 8)
    {
        for (int r = 0; r < 6; ++r)
            for (int g = 0; g < 6; ++g)
                for (int b = 0; b < 6; ++b)
                    p.push_back(uint32_t(r * 51) << 16 | uint32_t(g * 51) << 8 | uint32_t(b * 51));
        // The cube gives 216 colours and these 40 fill the table to 256. The greys run from 1 *
        // 255 / 41 = 6 to 40 * 255 / 41 = 248, leaving out black and white, which the cube already
        // has.
        for (int i = 0; i < 40; ++i)
        {
            uint32_t v = uint32_t((i + 1) * 255 / 41);
            p.push_back(v << 16 | v << 8 | v);
        }
    }
    return p;
}

// Keeps depth, palette and masks and changes only the size. The masks are passed on only for
// BI_BITFIELDS; other formats use the standard layout of their depth.
std::optional<DibFormat> Resized(const DibFormat& f, int width, int height)
{
    std::vector<uint32_t> palette;
    for (int i = 0; i < f.PaletteSize(); ++i)
        palette.push_back(f.PaletteEntry(i));
    uint32_t masks[3] = {f.Mask(0), f.Mask(1), f.Mask(2)};
    bool masked = f.Compression() == BI_BITFIELDS;
    return DibFormat::Make(width, height, true, f.BitCount(), palette.data(), int(palette.size()),
                           masked ? masks : nullptr);
}

[[noreturn]] void Invalid(const char* what)
{
    throw EInvalidGraphic(what);
}

} // namespace

TBitmap::TBitmap() : m_canvas(std::make_unique<BitmapCanvas>(this)) {}

TBitmap::~TBitmap()
{
    // Must come first: a bitmap cannot be deleted while it is selected into a DC.
    Dormant();
    if (m_handle)
        DeleteObject(m_handle);
}

HDC TBitmap::CanvasDC()
{
    // The DC may be made while the bitmap is still empty; Replace then selects the section into it
    // once there is one.
    if (!m_dc)
    {
        m_dc = CreateCompatibleDC(nullptr);
        if (m_dc && m_handle)
            SelectObject(m_dc, m_handle);
    }
    return m_dc;
}

TCanvas* TBitmap::GetCanvas()
{
    return m_canvas.get();
}

void TBitmap::Dormant()
{
    if (!m_dc)
        return;
    // The order counts: the canvas lets go of the DC, the section is swapped out for the default
    // bitmap, and only then is the DC deleted. The picture survives, and the next use of the
    // canvas makes a new DC.
    static_cast<BitmapCanvas*>(m_canvas.get())->Release();
    SelectObject(m_dc, win32::DefaultBitmap());
    DeleteDC(m_dc);
    m_dc = nullptr;
}

std::optional<DibFormat> TBitmap::FormatFor(TPixelFormat pf, int width, int height)
{
    static const uint32_t k565[3] = {0xF800, 0x07E0, 0x001F};
    switch (pf)
    {
    case pf1bit:
    case pf4bit:
    case pf8bit:
    {
        int bits = pf == pf1bit ? 1 : pf == pf4bit ? 4 : 8;
        std::vector<uint32_t> palette = DefaultPalette(bits);
        return DibFormat::Make(width, height, true, bits, palette.data(), int(palette.size()));
    }
    case pf15bit:
        return DibFormat::Make(width, height, true, 16);
    case pf16bit:
        return DibFormat::Make(width, height, true, 16, nullptr, 0, k565);
    case pf24bit:
        return DibFormat::Make(width, height, true, 24);
    // Formats without a layout of their own here, pfDevice among them, get 32 bits.
    default:
        return DibFormat::Make(width, height, true, 32);
    }
}

TPixelFormat TBitmap::PixelFormatOf(const DibFormat& f)
{
    switch (f.BitCount())
    {
    case 1:
        return pf1bit;
    case 4:
        return pf4bit;
    case 8:
        return pf8bit;
    case 24:
        return pf24bit;
    case 16:
        // Both 16-bit formats have the same depth, so only the masks tell 5-5-5 from 5-6-5. Any
        // other split is pfCustom.
        if (f.Mask(0) == 0x7C00 && f.Mask(1) == 0x03E0 && f.Mask(2) == 0x001F)
            return pf15bit;
        if (f.Mask(0) == 0xF800 && f.Mask(1) == 0x07E0 && f.Mask(2) == 0x001F)
            return pf16bit;
        return pfCustom;
    default:
        return f.IsSurfaceLayout() ? pf32bit : pfCustom;
    }
}

TBitmap::Image TBitmap::MakeImage(const DibFormat& format)
{
    InfoBuffer buffer;
    BITMAPINFOHEADER header = format.Header();
    header.biHeight = -header.biHeight; // rows top first, as ScanLine hands them out
    std::memcpy(buffer.bytes, &header, sizeof header);
    // The palette or masks must stand behind the header before CreateDIBSection reads them.
    format.WriteColours(buffer.Info());
    Image image;
    void* bits = nullptr;
    image.handle = CreateDIBSection(nullptr, buffer.Info(), DIB_RGB_COLORS, &bits, nullptr, 0);
    if (!image.handle)
        Invalid("the bitmap cannot be made");
    // This memory belongs to the section: the pointer holds only until the handle is deleted.
    image.bits = static_cast<uint8_t*>(bits);
    return image;
}

void TBitmap::Replace(Image image, const std::optional<DibFormat>& format, TPixelFormat pf)
{
    // Takes over the image's handle. The new section, or the default bitmap for an empty image, is
    // selected first, because the old one cannot be deleted while the DC still holds it.
    if (m_dc)
        SelectObject(m_dc, image.handle ? HGDIOBJ(image.handle) : HGDIOBJ(win32::DefaultBitmap()));
    if (m_handle)
        DeleteObject(m_handle);
    m_handle = image.handle;
    m_bits = image.bits;
    m_format = format;
    m_width = format ? format->Width() : 0;
    m_height = format ? format->Height() : 0;
    m_pixelFormat = pf;
}

// Makes a section in the given format and copies the old picture to its top left, with GDI
// converting the colours. Growing from 10 to 20 pixels wide fills columns 10 to 19 with the
// canvas's brush colour; shrinking cuts off the right and bottom. The caller owns the result.
TBitmap::Image TBitmap::Converted(const DibFormat& format)
{
    Image image = MakeImage(format);
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, image.handle);
    HBRUSH brush = CreateSolidBrush(ColorToRGB(m_canvas->GetBrush()->GetColor()));
    RECT all{0, 0, format.Width(), format.Height()};
    ::FillRect(dc, &all, brush);
    DeleteObject(brush);
    if (m_handle)
        BitBlt(dc, 0, 0, m_width, m_height, CanvasDC(), 0, 0, SRCCOPY);
    SelectObject(dc, old);
    DeleteDC(dc);
    GdiFlush();
    return image;
}

void TBitmap::SetSize(int width, int height)
{
    width = std::max(width, 0);
    height = std::max(height, 0);
    if (width == m_width && height == m_height)
        return;
    TPixelFormat pf = m_pixelFormat;
    // One zero side is enough to empty the bitmap. The pixel format is kept, so a later size
    // starts from it.
    if (width == 0 || height == 0)
    {
        Replace(Image{}, std::nullopt, pf);
        return;
    }
    // The same layout and colours at the new size.
    std::optional<DibFormat> format =
        m_format ? Resized(*m_format, width, height) : FormatFor(pf, width, height);
    if (!format)
        Invalid("the bitmap size is not supported");
    Image image = Converted(*format);
    Replace(image, format, pf);
}

void TBitmap::SetPixelFormat(TPixelFormat pf)
{
    // pfCustom names no particular layout, so it cannot be converted to.
    if (pf == pfCustom || pf == m_pixelFormat)
        return;
    // Device bitmaps are 32-bit here: the same pixels either way.
    auto is32 = [](TPixelFormat f) { return f == pf32bit || f == pfDevice; };
    if (is32(pf) && is32(m_pixelFormat))
    {
        m_pixelFormat = pf;
        return;
    }
    // With no pixels to convert the format is only remembered; SetSize uses it when it makes the
    // first section.
    if (GetEmpty())
    {
        m_pixelFormat = pf;
        return;
    }
    std::optional<DibFormat> format = FormatFor(pf, m_width, m_height);
    if (!format)
        Invalid("the pixel format is not supported");
    Image image = Converted(*format);
    Replace(image, format, pf);
}

void* TBitmap::GetScanLine(int row)
{
    if (!m_bits || row < 0 || row >= m_height)
        Invalid("scan line index out of range");
    // What the canvas drew reaches the bits first.
    GdiFlush();
    // Rows are padded to four bytes: at 24 bits and 5 pixels wide, 15 bytes become 16 and row 2
    // starts at byte 32.
    return m_bits + size_t(row) * m_format->Stride();
}

// Takes ownership: the pixels are copied into a section of this class's own and the given bitmap
// is deleted, so the caller's handle is no longer valid afterwards. If an exception is thrown
// before that, the caller still owns it.
void TBitmap::SetHandle(HBITMAP bitmap)
{
    if (bitmap == m_handle)
        return;
    if (!bitmap)
    {
        Replace(Image{}, std::nullopt, m_pixelFormat);
        return;
    }
    BITMAP bm{};
    if (GetObjectA(bitmap, sizeof bm, &bm) != int(sizeof bm) || bm.bmWidth <= 0 || bm.bmHeight <= 0)
        Invalid("not a bitmap");
    // Depths of 1 and 24 bits are kept; all others, 8 and 16 included, become 32 bits.
    TPixelFormat pf = bm.bmBitsPixel == 1 ? pf1bit : bm.bmBitsPixel == 24 ? pf24bit : pf32bit;
    std::optional<DibFormat> format = FormatFor(pf, bm.bmWidth, bm.bmHeight);
    if (!format)
        Invalid("the bitmap size is not supported");
    Image image = MakeImage(*format);
    InfoBuffer buffer;
    BITMAPINFOHEADER header = format->Header();
    // A negative height makes GetDIBits deliver the rows top first, the order of the section they
    // are written to.
    header.biHeight = -header.biHeight;
    std::memcpy(buffer.bytes, &header, sizeof header);
    HDC screen = CreateCompatibleDC(nullptr);
    GetDIBits(screen, bitmap, 0, UINT(bm.bmHeight), image.bits, buffer.Info(), DIB_RGB_COLORS);
    DeleteDC(screen);
    DeleteObject(bitmap);
    Replace(image, format, pf);
}

void TBitmap::LoadFromDib(std::span<const uint8_t> dib)
{
    // No offset is given, so the pixels are taken to start right behind the colour table.
    LoadDib(dib, std::nullopt);
}

void TBitmap::LoadDib(std::span<const uint8_t> dib, std::optional<size_t> bitsOffset)
{
    // The header's own size decides where colours and pixels start.
    if (dib.size() < 4)
        Invalid("the bitmap data is cut short");
    uint32_t headerSize = ReadU32(dib.data());
    InfoBuffer buffer;
    BITMAPINFOHEADER& h = buffer.Info()->bmiHeader;
    size_t tableOffset = 0;
    size_t entrySize = 4;
    size_t tableCount = 0;
    // The old core header has 16-bit fields and three-byte colour entries. At 8 bits its table is
    // 256 * 3 = 768 bytes and ends at 12 + 768 = 780.
    if (headerSize == sizeof(BITMAPCOREHEADER))
    {
        if (dib.size() < headerSize)
            Invalid("the bitmap data is cut short");
        h.biSize = sizeof(BITMAPINFOHEADER);
        h.biWidth = ReadU16(dib.data() + 4);
        h.biHeight = ReadU16(dib.data() + 6);
        h.biPlanes = ReadU16(dib.data() + 8);
        h.biBitCount = ReadU16(dib.data() + 10);
        h.biCompression = BI_RGB;
        tableOffset = headerSize;
        entrySize = 3;
        tableCount = h.biBitCount <= 8 ? size_t(1) << h.biBitCount : 0;
    }
    else if (headerSize >= sizeof(BITMAPINFOHEADER) && headerSize <= 124)
    {
        if (dib.size() < headerSize)
            Invalid("the bitmap data is cut short");
        std::memcpy(&h, dib.data(), sizeof h);
        // Longer headers begin with the same 40 bytes. Only those are kept, so the size is set to
        // match, while tableOffset still skips the header's full length.
        h.biSize = sizeof(BITMAPINFOHEADER);
        tableOffset = headerSize;
        if (h.biCompression == BI_BITFIELDS)
        {
            // The masks follow the 40 bytes, inside the later headers or behind the first one.
            if (dib.size() < sizeof(BITMAPINFOHEADER) + 12)
                Invalid("the bitmap data is cut short");
            std::memcpy(buffer.bytes + sizeof(BITMAPINFOHEADER), dib.data() + sizeof(BITMAPINFOHEADER), 12);
            if (headerSize == sizeof(BITMAPINFOHEADER))
                tableOffset += 12;
        }
        // This limit also protects the copy below: the buffer has room for 256 entries and no
        // more.
        if (h.biBitCount <= 8 && h.biClrUsed > (1u << h.biBitCount))
            Invalid("the colour table is too long");
        // A count of 0 means the full table for palette depths, 16 entries at 4 bits. Above 8 bits
        // a table may still be present; it is counted only so that it can be skipped.
        tableCount = h.biClrUsed ? h.biClrUsed : h.biBitCount <= 8 ? size_t(1) << h.biBitCount : 0;
        if (tableCount > 65536)
            Invalid("the colour table is too long");
    }
    else
        Invalid("the bitmap header is not supported");

    size_t tableEnd = tableOffset + tableCount * entrySize;
    if (tableEnd > dib.size())
        Invalid("the bitmap data is cut short");
    if (h.biBitCount <= 8)
    {
        // Only palette formats keep their table; the DIB's own count is what it carries.
        h.biClrUsed = DWORD(tableCount);
        RGBQUAD* colours = buffer.Info()->bmiColors;
        for (size_t i = 0; i < tableCount; ++i)
        {
            const uint8_t* e = dib.data() + tableOffset + i * entrySize;
            colours[i] = RGBQUAD{e[0], e[1], e[2], 0};
        }
    }
    else
        h.biClrUsed = 0;
    std::optional<DibFormat> source = DibFormat::FromInfo(buffer.Info(), DIB_RGB_COLORS);
    if (!source)
        Invalid("the bitmap format is not supported");
    size_t offset = bitsOffset.value_or(tableEnd);
    // The pixels may start later than the table's end but not inside it. The size is compared
    // before the subtraction, which therefore cannot wrap below zero.
    if (offset < tableEnd || offset > dib.size() || dib.size() - offset < source->ImageSize())
        Invalid("the bitmap data is cut short");

    // The same size and colours, but with the row direction Resized always uses, whichever way the
    // source was stored. Width and depth are unchanged, so one stride serves both sides of the
    // copy.
    std::optional<DibFormat> format = Resized(*source, source->Width(), source->Height());
    if (!format)
        Invalid("the bitmap format is not supported");
    Image image = MakeImage(*format);
    const uint8_t* pixels = dib.data() + offset;
    size_t stride = source->Stride();
    // StoredRow finds where the source keeps picture row y; in a bottom-up image of 3 rows, row 0
    // comes from stored row 2.
    for (int y = 0; y < source->Height(); ++y)
        std::memcpy(image.bits + size_t(y) * stride, pixels + size_t(source->StoredRow(y)) * stride, stride);
    Replace(image, format, PixelFormatOf(*format));
}

void TBitmap::LoadFromFileData(std::span<const uint8_t> file)
{
    BITMAPFILEHEADER fh;
    if (file.size() < sizeof fh)
        Invalid("the bitmap file is cut short");
    std::memcpy(&fh, file.data(), sizeof fh);
    if (fh.bfType != 0x4D42)
        Invalid("not a bitmap file");
    if (fh.bfOffBits < sizeof fh)
        Invalid("the bitmap file is damaged");
    // bfOffBits counts from the start of the file, LoadDib from the info header, 14 bytes later:
    // the usual 54 becomes 40. The check above keeps this from going below zero.
    LoadDib(file.subspan(sizeof fh), size_t(fh.bfOffBits) - sizeof fh);
}

// Only a regular file is read, and no more than this: a pipe or a device in a bitmap's place is
// refused at once, its name in the message.
constexpr uint64_t kMaxBitmapFileBytes = uint64_t(256) << 20;

void TBitmap::LoadFromFile(const AnsiString& fileName)
{
    std::string bytes, why;
    if (!win32::ReadRegularFile(fileName.c_str(), kMaxBitmapFileBytes, bytes, &why))
    {
        // A missing file gets a message of its own; other failures pass on the reason from why.
        if (GetLastError() == ERROR_FILE_NOT_FOUND)
            Invalid(("the bitmap file \"" + std::string(fileName.c_str()) + "\" is missing").c_str());
        Invalid(("the bitmap file " + why).c_str());
    }
    LoadFromFileData(std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()));
}

void TBitmap::LoadFromStream(TStream* stream)
{
    BITMAPFILEHEADER fh;
    int64_t start = stream->GetPosition();
    int64_t left = stream->GetSize() - start;
    if (left < int64_t(sizeof fh) || stream->Read(&fh, sizeof fh) != int(sizeof fh))
        Invalid("the bitmap file is cut short");
    if (fh.bfType != 0x4D42)
        Invalid("not a bitmap file");
    // The header's size is used only if it covers the header and fits in what is left; otherwise
    // the rest of the stream is taken. With 100 bytes left and a size of 80, 80 are read and the
    // stream stands right behind the bitmap.
    int64_t size = fh.bfSize >= sizeof fh && fh.bfSize <= left ? int64_t(fh.bfSize) : left;
    if (size > std::numeric_limits<int>::max())
        Invalid("the bitmap file is too large");
    std::vector<uint8_t> file(static_cast<size_t>(size));
    // The file header is already read from the stream but LoadFromFileData expects a whole file,
    // so it goes back in front.
    std::memcpy(file.data(), &fh, sizeof fh);
    int rest = int(size - int64_t(sizeof fh));
    if (rest > 0 && stream->Read(file.data() + sizeof fh, rest) != rest)
        Invalid("the bitmap file cannot be read");
    LoadFromFileData(file);
}

void TBitmap::SaveToStream(TStream* stream)
{
    std::vector<uint8_t> bytes = SaveToFileData();
    stream->WriteBuffer(bytes.data(), int(bytes.size()));
}

void TBitmap::LoadFromResourceName(HINSTANCE instance, const AnsiString& name)
{
    HRSRC info = FindResourceA(instance, name.c_str(), RT_BITMAP);
    HGLOBAL data = info ? LoadResource(instance, info) : nullptr;
    const void* bytes = data ? LockResource(data) : nullptr;
    if (!bytes)
        Invalid("the bitmap resource is missing");
    // A bitmap resource has no file header; it starts at the info header, as LoadFromDib expects.
    LoadFromDib(std::span<const uint8_t>(static_cast<const uint8_t*>(bytes), SizeofResource(instance, info)));
}

void TBitmap::LoadFromResourceID(HINSTANCE instance, int id)
{
    HRSRC info = FindResourceA(instance, MAKEINTRESOURCEA(id), RT_BITMAP);
    HGLOBAL data = info ? LoadResource(instance, info) : nullptr;
    const void* bytes = data ? LockResource(data) : nullptr;
    if (!bytes)
        Invalid("the bitmap resource is missing");
    LoadFromDib(std::span<const uint8_t>(static_cast<const uint8_t*>(bytes), SizeofResource(instance, info)));
}

std::vector<uint8_t> TBitmap::SaveToFileData()
{
    if (GetEmpty())
        Invalid("an empty bitmap cannot be saved");
    GdiFlush();
    const DibFormat& f = *m_format;
    InfoBuffer buffer;
    BITMAPINFOHEADER header = f.Header(); // bottom-up, as BMP files usually are
    std::memcpy(buffer.bytes, &header, sizeof header);
    f.WriteColours(buffer.Info());
    // Room behind the header: 12 bytes for three masks, a full table for palette depths (1024
    // bytes at 8 bits), nothing otherwise.
    size_t colours = header.biCompression == BI_BITFIELDS ? 12
                     : header.biBitCount <= 8             ? (size_t(4) << header.biBitCount)
                                                          : 0;
    size_t infoSize = sizeof header + colours;

    BITMAPFILEHEADER fh{};
    fh.bfType = 0x4D42;
    fh.bfOffBits = DWORD(sizeof fh + infoSize);
    fh.bfSize = DWORD(fh.bfOffBits + f.ImageSize());
    std::vector<uint8_t> out(sizeof fh + infoSize + f.ImageSize());
    std::memcpy(out.data(), &fh, sizeof fh);
    std::memcpy(out.data() + sizeof fh, buffer.bytes, infoSize);
    uint8_t* rows = out.data() + fh.bfOffBits;
    // The section runs top first and the file bottom first, so row 0 goes to the last place.
    for (int y = 0; y < m_height; ++y)
        std::memcpy(rows + size_t(m_height - 1 - y) * f.Stride(), m_bits + size_t(y) * f.Stride(),
                    f.Stride());
    return out;
}

void TBitmap::SaveToFile(const AnsiString& fileName)
{
    // The data is built before the file is opened, so an empty bitmap throws without cutting an
    // existing file to nothing.
    std::vector<uint8_t> bytes = SaveToFileData();
    std::ofstream out(fileName.c_str(), std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    // Closing writes out what is still buffered, so the test below sees those failures too.
    out.close();
    if (!out)
        Invalid("the bitmap file cannot be written");
}

TColor TBitmap::GetTransparentColor()
{
    if (m_transparentMode == tmFixed && m_transparentColor != clDefault)
        return m_transparentColor;
    if (GetEmpty())
        return clDefault;
    // Without a fixed colour the bottom-left pixel decides. It is read at each call, so it follows
    // changes to the picture.
    return m_canvas->GetPixels(0, m_height - 1);
}

void TBitmap::SetTransparentColor(TColor color)
{
    m_transparentColor = color;
    // clDefault is no colour to look for: it returns to the automatic choice.
    m_transparentMode = color == clDefault ? tmAuto : tmFixed;
}

void TBitmap::Assign(const TBitmap* source)
{
    if (source == this)
        return;
    // A null source empties this bitmap and resets the format to pfDevice; an empty one hands over
    // its own format.
    if (!source || source->GetEmpty())
        Replace(Image{}, std::nullopt, source ? source->m_pixelFormat : pfDevice);
    else
    {
        GdiFlush();
        Image image = MakeImage(*source->m_format);
        // Both sections have the same format, so one copy moves all the rows, padding included.
        // Afterwards the two bitmaps share no pixels.
        std::memcpy(image.bits, source->m_bits, source->m_format->ImageSize());
        Replace(image, source->m_format, source->m_pixelFormat);
    }
    SetTransparent(source && source->GetTransparent());
    m_transparentColor = source ? source->m_transparentColor : clDefault;
    m_transparentMode = source ? source->m_transparentMode : tmAuto;
}

void TBitmap::Draw(TCanvas* canvas, const TRect& rect)
{
    if (GetEmpty() || !canvas)
        return;
    HDC dst = canvas->GetHandle();
    HDC src = m_canvas->GetHandle();
    if (!dst || !src)
        return;
    // Pixels of the transparent colour are left out. This path ignores the canvas's copy mode,
    // which only the plain stretch uses.
    if (GetTransparent())
        TransparentBlt(dst, rect.left, rect.top, rect.Width(), rect.Height(), src, 0, 0, m_width, m_height,
                       ColorToRGB(GetTransparentColor()));
    else
        StretchBlt(dst, rect.left, rect.top, rect.Width(), rect.Height(), src, 0, 0, m_width, m_height,
                   canvas->GetCopyMode());
}
