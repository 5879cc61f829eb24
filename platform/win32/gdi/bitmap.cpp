/*
 * Creates bitmaps, ties them to memory DCs and converts their pixels to and from caller memory.
 * The API functions resolve a handle through BitmapOf, then move rows between the caller's buffer
 * and the object's 32-bit surface or raw bits. Where surface and bits are separate, Sync or
 * SyncRows has to run before the surface is read and Commit after it is changed, or one side's
 * changes are lost. The select hooks go through Attach, which hands the DC its surface and, for
 * working copies, the Prepare callback that marks the bitmap as drawn. One registry lock covers
 * the DC links and the set GdiFlush walks.
 */
#include "bitmap.h"

#include "brush.h"
#include "error.h"
#include "resource.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>
#include <unordered_map>
#include <unordered_set>

namespace win32
{
namespace
{

constexpr uint32_t kBlack = 0x000000u;
constexpr uint32_t kWhite = 0xFFFFFFu;
const uint32_t kMonoPalette[2] = {kBlack, kWhite};
const uint32_t kMasks888[3] = {0xFF0000u, 0x00FF00u, 0x0000FFu};

// Bitmaps drawn through a working copy (for GdiFlush) and the bitmap each memory DC holds.
struct Registry
{
    // Guards both containers and the owner pointers, which Attach changes together with the map.
    // It is not recursive, so code that holds it must not destroy a BitmapObject, whose destructor
    // takes it too.
    std::mutex lock;
    std::unordered_set<BitmapObject*> copies;
    // Attach keeps each entry paired with the bitmap's owner pointer. A DC that holds its default
    // bitmap has no entry.
    std::unordered_map<const DeviceContext*, BitmapObject*> attached;
};

Registry& TheRegistry()
{
    static Registry* registry = new Registry; // never destroyed: bitmaps may be freed during exit
    return *registry;
}

// Black or white, whichever lies nearer.
uint32_t MonoOf(uint32_t p)
{
    // The largest sum is 3 * 255 = 765, so the halfway point is 382.5. Grey 127 sums to 381 and
    // turns black, grey 128 sums to 384 and turns white.
    const int sum = int((p >> 16) & 0xFF) + int((p >> 8) & 0xFF) + int(p & 0xFF);
    return sum >= 383 ? kWhite : kBlack;
}

void Normalise(uint32_t* row, int n)
{
    for (int i = 0; i < n; ++i)
        row[i] = MonoOf(row[i]);
}

// Device bitmap rows as CreateBitmap and GetBitmapBits exchange them: padded to 2 bytes.
size_t DeviceStride(int width, int bitCount)
{
    // Rounds the bit count up to whole 16-bit words. A 1-bit row 10 pixels wide needs (10 + 15) /
    // 16 = 1 word, so 2 bytes, where a DIB row is padded to 4.
    return ((size_t(width) * size_t(bitCount) + 15) / 16) * 2;
}

// Standard colour tables for DIBs read from bitmaps of another depth.
struct StandardPalette
{
    uint32_t colours[256];
    int size;
};

StandardPalette MakeStandardPalette(int bitCount)
{
    StandardPalette p{};
    if (bitCount == 1)
    {
        p.colours[0] = kBlack;
        p.colours[1] = kWhite;
        p.size = 2;
    }
    else if (bitCount == 4)
    {
        static const uint32_t vga[16] = {0x000000, 0x800000, 0x008000, 0x808000, 0x000080, 0x800080,
                                         0x008080, 0xC0C0C0, 0x808080, 0xFF0000, 0x00FF00, 0xFFFF00,
                                         0x0000FF, 0xFF00FF, 0x00FFFF, 0xFFFFFF};
        std::copy(vga, vga + 16, p.colours);
        p.size = 16;
    }
    else
    {
        int n = 0;
        for (int r = 0; r < 6; ++r)
            for (int g = 0; g < 6; ++g)
                for (int b = 0; b < 6; ++b)
                    p.colours[n++] = uint32_t(r * 51) << 16 | uint32_t(g * 51) << 8 | uint32_t(b * 51);
        // The cube fills 6 * 6 * 6 = 216 entries, so 40 greys complete the 256. They run from 255
        // / 41 = 6 to 40 * 255 / 41 = 248, leaving out pure black and white, which the cube
        // already has.
        for (int i = 0; i < 40; ++i)
        {
            const uint32_t v = uint32_t((i + 1) * 255 / 41);
            p.colours[n++] = v << 16 | v << 8 | v;
        }
        p.size = n;
    }
    return p;
}

void* AllocateBits(size_t size)
{
    // The section constructor counts on zeroed memory: its first snapshot is all zeros and must
    // match the bits. Memory from calloc has to be released with free, hence the deleter given
    // there.
    void* p = std::calloc(size, 1);
    if (!p)
        throw std::bad_alloc();
    return p;
}

HBITMAP AddBitmap(std::unique_ptr<BitmapObject> b)
{
    return static_cast<HBITMAP>(AddGdiObject(std::move(b)));
}

// Has the plain function signature SetBitmapSurface takes; Attach passes the bitmap itself as the
// context pointer, which makes the cast valid.
void Prepare(void* bitmap)
{
    static_cast<BitmapObject*>(bitmap)->PrepareForDrawing();
}

// The DC draws into the bitmap from now on (null: its default bitmap). The registry lock is held.
void Attach(Registry& r, DeviceContext& dc, BitmapObject* b)
{
    // The old bitmap is let go first, even if it is the one about to be attached again. It is
    // synchronised while still linked, so that what was drawn reaches its bits before another DC
    // may take it.
    if (auto it = r.attached.find(&dc); it != r.attached.end())
    {
        BitmapObject* old = it->second;
        r.attached.erase(it);
        if (old->Owner() == &dc)
        {
            old->Sync();
            old->SetOwner(nullptr);
        }
    }
    if (!b)
    {
        dc.SetBitmapSurface(nullptr);
        return;
    }
    if (const DeviceContext* owner = b->Owner(); owner && owner != &dc)
        r.attached.erase(owner); // taken over from a DC that restored it (see RestoredBitmap)
    b->SetOwner(&dc);
    r.attached[&dc] = b;
    if (b->IsView())
        dc.SetBitmapSurface(&b->Pixels());
    else
    {
        // Starts the DC from current pixels. Later drawing is tracked through the callback; a view
        // needs neither, because its surface is the pixel memory itself.
        b->Sync();
        dc.SetBitmapSurface(&b->Pixels(), &Prepare, b);
    }
}

HGDIOBJ SelectBitmap(DeviceContext& dc, HGDIOBJ h, GdiObject& object)
{
    if (dc.GetKind() != DeviceContext::Kind::Memory)
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    // The state holds an empty reference for the default bitmap, so it is translated here. The
    // caller thus gets a handle it can pass back later to deselect its own bitmap.
    HGDIOBJ old = dc.State().bitmap.Get();
    HGDIOBJ previous = old ? old : DefaultBitmap();
    if (h == previous)
        return previous;
    // The default bitmap is shared by the memory DCs, so it skips the ownership test and is never
    // given an owner; Attach receives null for it.
    const bool toDefault = h == DefaultBitmap();
    auto* b = static_cast<BitmapObject*>(&object);
    Registry& r = TheRegistry();
    std::lock_guard<std::mutex> guard(r.lock);
    // A bitmap draws for one DC at a time.
    if (const DeviceContext* owner = b->Owner();
        !toDefault && owner && owner != &dc && owner->State().bitmap.Get() == h)
    {
        // Refused only while the owner's state still names this handle. If the owner has moved on
        // to another bitmap, Attach below drops the stale link instead.
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    dc.State().bitmap = toDefault ? GdiRef() : GdiRef(h);
    Attach(r, dc, toDefault ? nullptr : b);
    return previous;
}

// RestoreDC brought back a bitmap of a saved state. It draws for this DC again, even when another
// DC selected it in the meantime (both then draw into it).
void RestoredBitmap(DeviceContext& dc)
{
    // Null when the restored state holds the default bitmap; Attach then only detaches the current
    // one.
    BitmapObject* b = SelectedBitmap(dc);
    Registry& r = TheRegistry();
    std::lock_guard<std::mutex> guard(r.lock);
    Attach(r, dc, b);
}

// A memory DC goes away: its bitmap's pixels reach the bits and the bitmap is free again.
void ReleasedBitmap(DeviceContext& dc)
{
    Registry& r = TheRegistry();
    std::lock_guard<std::mutex> guard(r.lock);
    Attach(r, dc, nullptr);
}

const SelectHooksRegistration kBitmapHooks(OBJ_BITMAP,
                                           SelectHooks{&SelectBitmap, &RestoredBitmap, &ReleasedBitmap});

} // namespace

// Sizes are raised to at least 1 so that the optional returned by Make can be dereferenced for an
// empty request. Callers check the upper limit beforehand with ValidDeviceSize.
BitmapObject::BitmapObject(int width, int height, bool monochrome)
    : m_format(*DibFormat::Make(std::max(width, 1), std::max(height, 1), true, monochrome ? 1 : 32,
                                monochrome ? kMonoPalette : nullptr, monochrome ? 2 : 0)),
      m_section(false), m_monochrome(monochrome)
{
    m_header = m_format.Header();
    m_store.Resize(m_format.Width(), m_format.Height(), 0);
    // Taken after Resize, so that the surface describes the storage just allocated. Resizing
    // m_store later would require setting the surface again.
    m_surface = m_store;
    // Colour bitmaps have no second representation to keep in step. Monochrome ones do not count
    // as views, because drawing may leave other colours in them that must be reduced to black and
    // white.
    m_view = !monochrome;
    Register();
}

BitmapObject::BitmapObject(const DibFormat& format, const BITMAPINFOHEADER& header)
    : m_format(format), m_section(true), m_monochrome(false), m_header(header)
{
    m_bits = std::unique_ptr<uint8_t, void (*)(void*)>(
        static_cast<uint8_t*>(AllocateBits(format.ImageSize())), &std::free);
    // Drawing in place needs 32-bit surface pixels and the top row first in memory. With a single
    // row the order makes no difference, so a bottom-up section of height 1 qualifies too.
    if (format.IsSurfaceLayout() && (format.TopDown() || format.Height() == 1))
    {
        m_view = true;
        m_surface.pixels = reinterpret_cast<uint32_t*>(m_bits.get());
        m_surface.width = format.Width();
        m_surface.height = format.Height();
        m_surface.stride = format.Width();
    }
    else
    {
        // Zero bits decode to the colour of index 0 (or black): start the copy from them.
        m_store.Resize(format.Width(), format.Height(), 0);
        m_surface = m_store;
        // Equals the zeroed bits, so the first synchronisation reports a row as changed only if
        // the program really wrote to it.
        m_snapshot.assign(format.ImageSize(), 0);
        for (int y = 0; y < format.Height(); ++y)
            format.DecodeRow(m_bits.get() + size_t(format.StoredRow(y)) * format.Stride(), 0, format.Width(),
                             m_surface.Row(y));
    }
    Register();
}

void BitmapObject::Register()
{
    // A view has nothing to flush, so GdiFlush need not visit it.
    if (m_view)
        return;
    Registry& r = TheRegistry();
    std::lock_guard<std::mutex> guard(r.lock);
    r.copies.insert(this);
}

BitmapObject::~BitmapObject()
{
    // Holding the lock keeps GdiFlush and Attach from using the object while its entries are
    // removed. The map entry goes only if it still points to this bitmap, as the DC may have been
    // linked to another.
    Registry& r = TheRegistry();
    std::lock_guard<std::mutex> guard(r.lock);
    r.copies.erase(this);
    if (m_owner)
        if (auto it = r.attached.find(m_owner); it != r.attached.end() && it->second == this)
            r.attached.erase(it);
}

int BitmapObject::Describe(int size, void* out) const
{
    const int full = m_section ? int(sizeof(DIBSECTION)) : int(sizeof(BITMAP));
    if (!out)
        return full;
    DIBSECTION ds{};
    ds.dsBm.bmType = 0;
    ds.dsBm.bmWidth = Width();
    ds.dsBm.bmHeight = Height();
    ds.dsBm.bmWidthBytes = LONG(m_section ? m_format.Stride() : DeviceStride(Width(), m_format.BitCount()));
    ds.dsBm.bmPlanes = 1;
    ds.dsBm.bmBitsPixel = WORD(m_format.BitCount());
    ds.dsBm.bmBits = m_bits.get();
    ds.dsBmih = m_header;
    if (m_format.BitCount() > 8)
        for (int c = 0; c < 3; ++c)
            ds.dsBitfields[c] = m_format.Mask(c);
    // A section is reported whole or as its leading BITMAP part, never as a partly filled
    // DIBSECTION. A buffer one byte short of DIBSECTION therefore gets sizeof(BITMAP) bytes, and a
    // smaller one gets what fits.
    const int n = size >= full ? full : std::min(size, int(sizeof(BITMAP)));
    std::memcpy(out, &ds, size_t(n));
    return n;
}

bool BitmapObject::DecodedRowDiffers(int y, uint32_t* scratch) const
{
    const uint8_t* bits = m_bits.get() + size_t(m_format.StoredRow(y)) * m_format.Stride();
    m_format.DecodeRow(bits, 0, Width(), scratch);
    return std::memcmp(scratch, m_surface.Row(y), size_t(Width()) * 4) != 0;
}

void BitmapObject::EncodeRow(int y)
{
    // StoredRow turns a row counted from the top into its position in memory, so bottom-up
    // sections need no special case here or in the other row loops.
    const size_t offset = size_t(m_format.StoredRow(y)) * m_format.Stride();
    uint8_t* bits = m_bits.get() + offset;
    m_format.EncodeRow(m_surface.Row(y), 0, Width(), bits);
    // The copy shows what the bits hold (nearest table colour, narrowed channels).
    m_format.DecodeRow(bits, 0, Width(), m_surface.Row(y));
    // The snapshot has to follow the bits GDI wrote; otherwise the next SyncRows would take them
    // for a change made by the program.
    std::memcpy(m_snapshot.data() + offset, bits, m_format.Stride());
}

// Works row by row and leaves m_drawn alone, since rows outside the range may still hold drawing
// that has not been written out. Ranges reaching past the bitmap are clipped, and an empty range
// does nothing.
void BitmapObject::SyncRows(int y0, int y1)
{
    if (m_view)
        return;
    y0 = std::max(y0, 0);
    y1 = std::min(y1, Height());
    // Monochrome device bitmaps have no separate bits. Synchronising them means forcing drawn
    // pixels back to black or white.
    if (!m_section)
    {
        if (m_drawn)
            for (int y = y0; y < y1; ++y)
                Normalise(m_surface.Row(y), Width());
        return;
    }
    std::vector<uint32_t> scratch;
    const size_t stride = m_format.Stride();
    for (int y = y0; y < y1; ++y)
    {
        const size_t offset = size_t(m_format.StoredRow(y)) * stride;
        const uint8_t* bits = m_bits.get() + offset;
        uint8_t* snap = m_snapshot.data() + offset;
        // The program's write is tested first and wins: if both it and GDI changed the same row,
        // the whole row is read from the bits and the drawing in it is dropped.
        if (std::memcmp(bits, snap, stride) != 0)
        {
            m_format.DecodeRow(bits, 0, Width(), m_surface.Row(y));
            std::memcpy(snap, bits, stride);
        }
        else if (m_drawn)
        {
            // Sized only when a drawn row has to be checked. A row whose bits already decode to
            // the surface's colours is not encoded again, so its stored bytes stay exactly as they
            // were.
            scratch.resize(size_t(Width()));
            if (DecodedRowDiffers(y, scratch.data()))
                EncodeRow(y);
        }
    }
}

void BitmapObject::Sync()
{
    SyncRows(0, Height());
    // Cleared only here, after the full range has been handled; a partial SyncRows cannot vouch
    // for the other rows.
    m_drawn = false;
}

// Writes the rows without checking for changes in the bits, so the caller must have synchronised
// them first if it altered only part of a row. m_drawn stays as it is, because other rows may
// still be waiting.
void BitmapObject::Commit(int y0, int y1)
{
    if (m_view)
        return;
    y0 = std::max(y0, 0);
    y1 = std::min(y1, Height());
    for (int y = y0; y < y1; ++y)
    {
        if (m_section)
            EncodeRow(y);
        else
            Normalise(m_surface.Row(y), Width());
    }
}

void BitmapObject::PrepareForDrawing()
{
    if (m_view)
        return;
    // Sync comes first: it writes out earlier drawing and clears m_drawn, so setting the mark
    // before it would lose the mark.
    Sync();
    m_drawn = true;
}

BitmapObject* BitmapOf(HGDIOBJ h)
{
    BitmapObject* b = LookupGdiObject<BitmapObject>(h, OBJ_BITMAP);
    if (!b)
        SetLastError(ERROR_INVALID_HANDLE);
    return b;
}

BitmapObject* SelectedBitmap(const DeviceContext& dc)
{
    if (dc.GetKind() != DeviceContext::Kind::Memory || !dc.State().bitmap.Get())
        return nullptr;
    return LookupGdiObject<BitmapObject>(dc.State().bitmap.Get(), OBJ_BITMAP);
}

HBITMAP DefaultBitmap()
{
    // Built once, on first use; later calls return the same handle. Catching bad_alloc inside the
    // initialiser turns a failed allocation into a null handle.
    static const HBITMAP stock = []
    {
        try
        {
            return static_cast<HBITMAP>(AddGdiObject(std::make_unique<BitmapObject>(1, 1, true), true));
        }
        catch (const std::bad_alloc&)
        {
            return HBITMAP(nullptr);
        }
    }();
    return stock;
}

raster::Surface* DrawSurface(DeviceContext& dc)
{
    if (BitmapObject* b = SelectedBitmap(dc))
        return &b->Pixels();
    return dc.Target();
}

} // namespace win32

using win32::BitmapObject;
using win32::DibFormat;

namespace
{

bool IsMemoryDCWithMonochrome(win32::DeviceContext& dc)
{
    if (dc.GetKind() != win32::DeviceContext::Kind::Memory)
        return false;
    BitmapObject* b = win32::SelectedBitmap(dc);
    // A null bitmap stands for the default one, which is monochrome.
    return !b || b->IsMonochrome();
}

HBITMAP NewDeviceBitmap(int width, int height, bool monochrome)
{
    try
    {
        return win32::AddBitmap(std::make_unique<BitmapObject>(width, height, monochrome));
    }
    catch (const std::bad_alloc&)
    {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
}

bool ValidDeviceSize(int width, int height)
{
    // Zero passes on purpose: the callers answer it with the stock bitmap instead of an error.
    if (width < 0 || height < 0 || width > win32::kMaxDibDimension || height > win32::kMaxDibDimension)
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return false;
    }
    return true;
}

// The DIB scan line s of a DIB `rows` high lines up with this bitmap row: bottom rows together for
// bottom-up DIBs, top rows for top-down ones.
int BitmapRowOfScan(const DibFormat& dib, int bitmapHeight, int s)
{
    // The result may lie outside the bitmap, and callers must skip such rows. For a bitmap 10 rows
    // high, bottom-up scan 0 is row 9 and scan 12 gives -3; top-down scan 12 gives row 12, past
    // the end.
    return dib.TopDown() ? s : bitmapHeight - 1 - s;
}

} // namespace

HBITMAP CreateDIBSection(HDC hdc, const BITMAPINFO* pbmi, UINT usage, VOID** ppvBits, HANDLE hSection,
                         DWORD offset)
{
    (void)hdc;
    (void)offset;
    if (ppvBits)
        *ppvBits = nullptr;
    if (hSection)
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    std::optional<DibFormat> format = DibFormat::FromInfo(pbmi, usage);
    if (!format)
        return nullptr;
    BITMAPINFOHEADER header{};
    if (pbmi->bmiHeader.biSize >= sizeof(BITMAPINFOHEADER))
    {
        header = pbmi->bmiHeader;
        // Only the basic header fields are kept, so the size of a longer header is cut down to
        // match what is stored.
        header.biSize = sizeof(BITMAPINFOHEADER);
    }
    else
        header = format->Header(); // core headers are bottom-up, as Header() reports
    if (!header.biSizeImage)
        header.biSizeImage = DWORD(std::min<size_t>(format->ImageSize(), 0xFFFFFFFFu));
    try
    {
        auto b = std::make_unique<BitmapObject>(*format, header);
        // The address is fetched before ownership moves into AddBitmap, after which b is empty. It
        // is handed out only if a handle was obtained, so *ppvBits stays null on failure.
        void* bits = b->Bits();
        HBITMAP h = win32::AddBitmap(std::move(b));
        if (h && ppvBits)
            *ppvBits = bits;
        return h;
    }
    catch (const std::bad_alloc&)
    {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
}

HBITMAP CreateCompatibleBitmap(HDC hdc, int cx, int cy)
{
    win32::DeviceContext* dc = hdc ? win32::DCOf(hdc) : nullptr;
    if (hdc && !dc)
        return nullptr;
    if (!ValidDeviceSize(cx, cy))
        return nullptr;
    if (cx == 0 || cy == 0)
        return win32::DefaultBitmap();
    // Without a DC the result is a colour bitmap.
    return NewDeviceBitmap(cx, cy, dc && IsMemoryDCWithMonochrome(*dc));
}

HBITMAP CreateBitmap(int nWidth, int nHeight, UINT nPlanes, UINT nBitCount, const VOID* lpBits)
{
    if (nPlanes != 1 || (nBitCount != 1 && nBitCount != 32) || !ValidDeviceSize(nWidth, nHeight))
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    if (nWidth == 0 || nHeight == 0)
        return win32::DefaultBitmap();
    HBITMAP h = NewDeviceBitmap(nWidth, nHeight, nBitCount == 1);
    if (h && lpBits)
        SetBitmapBits(h,
                      DWORD(std::min<size_t>(win32::DeviceStride(nWidth, int(nBitCount)) * size_t(nHeight),
                                             0xFFFFFFFFu)),
                      lpBits);
    return h;
}

int GetDIBits(HDC hdc, HBITMAP hbm, UINT start, UINT cLines, LPVOID lpvBits, LPBITMAPINFO lpbmi, UINT usage)
{
    (void)hdc;
    BitmapObject* b = win32::BitmapOf(hbm);
    if (!b)
        return 0;
    if (!lpbmi || usage != DIB_RGB_COLORS || lpbmi->bmiHeader.biSize < sizeof(BITMAPINFOHEADER))
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    BITMAPINFOHEADER& h = lpbmi->bmiHeader;
    if (h.biBitCount == 0)
    {
        if (lpvBits)
        {
            SetLastError(ERROR_INVALID_PARAMETER);
            return 0;
        }
        // The bitmap's own format; colour device bitmaps tell their masks.
        BITMAPINFOHEADER own = b->Format().Header();
        // Make is given explicit channel masks here, which is how the reported header comes to
        // describe a masked format instead of the plain one kept internally.
        if (!b->IsSection() && !b->IsMonochrome())
            own = DibFormat::Make(b->Width(), b->Height(), false, 32, nullptr, 0, win32::kMasks888)->Header();
        // Keeps the caller's header size, which tells how much room its structure has; the
        // assignment below overwrites just the basic header.
        own.biSize = h.biSize;
        h = own;
        return b->Height();
    }
    std::optional<DibFormat> wanted = DibFormat::FromHeader(lpbmi);
    if (!wanted)
        return 0;
    const DibFormat& own = b->Format();
    const int bits = wanted->BitCount();
    if (bits <= 8)
    {
        // Limits the table to what the caller declared room for. At 8 bits, biClrUsed 16 allows 16
        // entries, 1000 is cut to 256, and 0 means the full 256.
        const int room = h.biClrUsed ? int(std::min<DWORD>(h.biClrUsed, 1u << bits)) : 1 << bits;
        if (own.BitCount() == bits && (b->IsSection() || b->IsMonochrome()))
        {
            uint32_t colours[256];
            for (int i = 0; i < own.PaletteSize(); ++i)
                colours[i] = own.PaletteEntry(i);
            *wanted = wanted->WithPalette(colours, std::min(room, own.PaletteSize()));
        }
        else
        {
            const win32::StandardPalette p = win32::MakeStandardPalette(bits);
            *wanted = wanted->WithPalette(p.colours, std::min(room, p.size));
        }
    }
    else if (h.biCompression == BI_BITFIELDS && b->IsSection() && own.BitCount() == bits &&
             own.Compression() == BI_BITFIELDS)
    {
        // The section's masks replace those of the requested format, so a request of equal depth
        // can be met without converting channels.
        const uint32_t masks[3] = {own.Mask(0), own.Mask(1), own.Mask(2)};
        wanted =
            DibFormat::Make(wanted->Width(), wanted->Height(), wanted->TopDown(), bits, nullptr, 0, masks);
    }
    h.biSizeImage = DWORD(std::min<size_t>(wanted->ImageSize(), 0xFFFFFFFFu));
    wanted->WriteColours(lpbmi);
    if (!lpvBits)
        return b->Height();

    // Both sources read below, the bits and the surface, must be current before the first row is
    // copied.
    b->Sync();
    // Rows can be copied as raw bytes only if pixel format and width both agree; otherwise each
    // row is encoded from the 32-bit surface.
    const bool copyBits = b->IsSection() && wanted->SamePixels(own) && wanted->Width() == own.Width();
    const int width = std::min(wanted->Width(), b->Width());
    const size_t stride = wanted->Stride();
    int copied = 0;
    for (UINT k = 0; k < cLines; ++k)
    {
        // Added in 64 bits so that a huge start cannot wrap round. With start 0xFFFFFFFF and k = 1
        // the sum is 0x100000000 and the loop ends, where 32 bits would give scan 0.
        const uint64_t s = uint64_t(start) + k;
        if (s >= uint64_t(wanted->Height()))
            break;
        const int y = BitmapRowOfScan(*wanted, b->Height(), int(s));
        if (y < 0 || y >= b->Height())
            continue;
        // Indexed by k and not by s, because the buffer begins with line start. A scan that misses
        // the bitmap leaves its slot untouched and is not counted.
        uint8_t* out = static_cast<uint8_t*>(lpvBits) + size_t(k) * stride;
        if (copyBits)
            std::memcpy(out, b->Bits() + size_t(own.StoredRow(y)) * own.Stride(), stride);
        else
        {
            // Clears the pixels to the right of a bitmap narrower than the requested DIB, since
            // EncodeRow is asked for just the overlapping columns.
            if (wanted->Width() > width)
                std::memset(out, 0, stride);
            wanted->EncodeRow(b->Pixels().Row(y), 0, width, out);
        }
        ++copied;
    }
    return copied;
}

HBITMAP CreateDIBitmap(HDC hdc, const BITMAPINFOHEADER* pbmih, DWORD flInit, const VOID* pjBits,
                       const BITMAPINFO* pbmi, UINT iUsage)
{
    // INT32_MIN has no positive counterpart, so negating it below would overflow. Ruling out zero
    // sizes also means the stock bitmap is never returned here or deleted on failure.
    if (!pbmih || pbmih->biWidth <= 0 || pbmih->biHeight == 0 || pbmih->biHeight == INT32_MIN)
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    const int height = pbmih->biHeight < 0 ? -pbmih->biHeight : pbmih->biHeight;
    HBITMAP bitmap = CreateCompatibleBitmap(hdc, pbmih->biWidth, height);
    if (!bitmap || !(flInit & CBM_INIT))
        return bitmap;
    // If no line at all could be set, the new bitmap is deleted and the call fails, so the caller
    // never receives one left uninitialised after asking for CBM_INIT.
    if (!pjBits || !pbmi || SetDIBits(hdc, bitmap, 0, static_cast<UINT>(height), pjBits, pbmi, iUsage) == 0)
    {
        DeleteObject(bitmap);
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    return bitmap;
}

int SetDIBits(HDC hdc, HBITMAP hbm, UINT start, UINT cLines, const VOID* lpBits, const BITMAPINFO* lpbmi,
              UINT ColorUse)
{
    (void)hdc;
    BitmapObject* b = win32::BitmapOf(hbm);
    if (!b)
        return 0;
    if (!lpBits)
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    std::optional<DibFormat> dib = DibFormat::FromInfo(lpbmi, ColorUse);
    if (!dib)
        return 0;
    const DibFormat& own = b->Format();
    const bool copyBits = b->IsSection() && dib->SamePixels(own) && dib->Width() == own.Width();
    const int width = std::min(dib->Width(), b->Width());
    int set = 0;
    int top = b->Height(), bottom = 0;
    for (UINT k = 0; k < cLines; ++k)
    {
        const uint64_t s = uint64_t(start) + k;
        if (s >= uint64_t(dib->Height()))
            break;
        const int y = BitmapRowOfScan(*dib, b->Height(), int(s));
        if (y < 0 || y >= b->Height())
            continue;
        const uint8_t* in = static_cast<const uint8_t*>(lpBits) + size_t(k) * dib->Stride();
        if (copyBits)
            std::memcpy(b->Bits() + size_t(own.StoredRow(y)) * own.Stride(), in, own.Stride());
        else
        {
            // A DIB narrower than the bitmap replaces only part of the row. With widths 10 and 30,
            // columns 10 to 29 keep their pixels, so the program's latest writes there must be
            // read in before Commit encodes the whole row.
            b->SyncRows(y, y + 1);
            dib->DecodeRow(in, 0, width, b->Pixels().Row(y));
            b->Commit(y, y + 1);
        }
        top = std::min(top, y);
        bottom = std::max(bottom, y + 1);
        ++set;
    }
    if (copyBits && set)
        b->SyncRows(top, bottom); // read what was written into the working copy
    return set;
}

LONG GetBitmapBits(HBITMAP hbit, LONG cb, LPVOID lpvBits)
{
    BitmapObject* b = win32::BitmapOf(hbit);
    if (!b)
        return 0;
    const DibFormat& f = b->Format();
    const size_t rowBytes = win32::DeviceStride(b->Width(), f.BitCount());
    const size_t total = rowBytes * size_t(b->Height());
    if (!lpvBits)
        return LONG(std::min<size_t>(total, 0x7FFFFFFF));
    if (cb <= 0)
        return 0;
    b->Sync();
    // EncodeRow works with rows of the DIB stride, which can be longer than the 2-byte padded rows
    // handed out, so each row goes through this buffer.
    std::vector<uint8_t> row(f.Stride());
    size_t copied = 0;
    const size_t want = std::min(total, size_t(cb));
    for (int y = 0; y < b->Height() && copied < want; ++y)
    {
        const uint8_t* source;
        if (b->IsSection())
            source = b->Bits() + size_t(f.StoredRow(y)) * f.Stride();
        else
        {
            f.EncodeRow(b->Pixels().Row(y), 0, b->Width(), row.data());
            source = row.data();
        }
        // The last row may be cut short: with 2-byte rows and cb = 5, the copies are 2, 2 and 1
        // bytes.
        const size_t n = std::min(rowBytes, want - copied);
        std::memcpy(static_cast<uint8_t*>(lpvBits) + copied, source, n);
        copied += n;
    }
    return LONG(copied);
}

LONG SetBitmapBits(HBITMAP hbm, DWORD cb, const VOID* pvBits)
{
    BitmapObject* b = win32::BitmapOf(hbm);
    if (!b)
        return 0;
    if (!pvBits)
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    const DibFormat& f = b->Format();
    const size_t rowBytes = win32::DeviceStride(b->Width(), f.BitCount());
    std::vector<uint8_t> row(f.Stride());
    size_t used = 0;
    int rows = 0;
    // Unlike GetBitmapBits, only complete rows are used. With 2-byte rows and cb = 5, two rows are
    // set and 4 is returned.
    for (int y = 0; y < b->Height() && used + rowBytes <= cb; ++y, ++rows)
    {
        const uint8_t* in = static_cast<const uint8_t*>(pvBits) + used;
        if (b->IsSection())
            std::memcpy(b->Bits() + size_t(f.StoredRow(y)) * f.Stride(), in, rowBytes);
        else
        {
            std::memcpy(row.data(), in, rowBytes);
            f.DecodeRow(row.data(), 0, b->Width(), b->Pixels().Row(y));
        }
        used += rowBytes;
    }
    if (b->IsSection())
        b->SyncRows(0, rows);
    else
        b->Commit(0, rows);
    return LONG(used);
}

HBRUSH CreatePatternBrush(HBITMAP hbm)
{
    BitmapObject* b = win32::BitmapOf(hbm);
    if (!b)
        return nullptr;
    try
    {
        // Brings in the program's writes and reduces a monochrome bitmap to pure black and white,
        // which the test for nonzero colour below relies on. The tile is a separate copy, so later
        // changes to the bitmap do not reach the brush.
        b->Sync();
        auto pattern = std::make_shared<win32::BrushPattern>();
        pattern->monochrome = b->IsMonochrome();
        pattern->tile.Resize(b->Width(), b->Height());
        for (int y = 0; y < b->Height(); ++y)
        {
            const uint32_t* in = b->Pixels().Row(y);
            uint32_t* out = pattern->tile.Row(y);
            // A monochrome tile stores 0 for black and 1 for white instead of colours, leaving the
            // actual colours to the DC drawn on. The mask keeps the fourth byte out of the test.
            for (int x = 0; x < b->Width(); ++x)
                out[x] = pattern->monochrome ? (in[x] & 0xFFFFFFu ? 1u : 0u) : in[x];
        }
        return win32::CreatePatternBrushFromTile(std::move(pattern));
    }
    catch (const std::bad_alloc&)
    {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
}

HBITMAP LoadBitmapA(HINSTANCE hInstance, LPCSTR lpBitmapName)
{
    HRSRC found = FindResourceA(hInstance, lpBitmapName, RT_BITMAP);
    if (!found)
    {
        SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
        return nullptr;
    }
    const uint8_t* data = static_cast<const uint8_t*>(LockResource(LoadResource(hInstance, found)));
    const size_t size = SizeofResource(hInstance, found);
    const auto damaged = []
    {
        SetLastError(ERROR_INVALID_DATA);
        return HBITMAP(nullptr);
    };
    if (!data || size < sizeof(BITMAPCOREHEADER))
        return damaged();
    // Header and colours are copied out first: resource bytes need not be aligned.
    BITMAPINFOHEADER h{};
    // A core header can be shorter than this structure, so no more than the resource holds is
    // read, and the rest stays zero.
    std::memcpy(&h, data, std::min(size, sizeof(h)));
    if (h.biSize != sizeof(BITMAPCOREHEADER) && (h.biSize < sizeof(BITMAPINFOHEADER) || size < h.biSize))
        return damaged();
    const size_t offset = win32::DibBitsOffset(h);
    // Has to precede the image size test below, where size - offset would otherwise wrap to a huge
    // value.
    if (offset > size)
        return damaged();
    // Words give the 4-byte alignment the cast needs. The buffer has room for at least a basic
    // header and three masks, 40 + 12 = 52 bytes or 13 words, with zeros after the copied part.
    std::vector<uint32_t> head((std::max(offset, sizeof(BITMAPINFOHEADER) + 12) + 3) / 4, 0);
    std::memcpy(head.data(), data, offset);
    std::optional<DibFormat> format =
        DibFormat::FromInfo(reinterpret_cast<const BITMAPINFO*>(head.data()), DIB_RGB_COLORS);
    if (!format || format->ImageSize() > size - offset)
        return damaged();
    // Colour is requested whatever the resource's depth. Such a bitmap is a view, so the rows
    // decoded into its surface need no Commit.
    HBITMAP hbm = NewDeviceBitmap(format->Width(), format->Height(), false);
    BitmapObject* b = win32::BitmapOf(hbm);
    if (!b)
        return nullptr;
    for (int y = 0; y < format->Height(); ++y)
        format->DecodeRow(data + offset + size_t(format->StoredRow(y)) * format->Stride(), 0, format->Width(),
                          b->Pixels().Row(y));
    return hbm;
}

BOOL GdiFlush()
{
    win32::Registry& r = win32::TheRegistry();
    std::lock_guard<std::mutex> guard(r.lock);
    // The lock is held for the whole walk, so no bitmap in the set can finish its destruction
    // meanwhile. Bitmaps without pending drawing are passed over; what the program wrote into them
    // is read at their next synchronisation.
    for (BitmapObject* b : r.copies)
        if (b->Drawn())
            b->Sync();
    return TRUE;
}
