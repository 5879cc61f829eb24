/*
 * Creates, copies, turns, crops, fills, probes and streams 32-bit pixel maps. A constructor either
 * ends with storage or throws GExNoMemory. Operations that change the shape prepare a block from
 * NewStorage first and hand it to ReplaceStorage last, so a failed allocation leaves the old
 * pixels in place. Copies and fills clip their rectangle to the map, whereas the stream transfers
 * refuse one that sticks out. The maps share one memory service, which has to be set before the
 * first map is constructed.
 */
#include "PixMapARGB32.h"

#include "GEx.h"
#include "GStream.h"
#include "MemChunk.h"
#include "MemSrv.h"
#include "PixMapARGB32SubPixChannel.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>

namespace
{

MemSrv* s_memSrv = nullptr;

// The rectangle normalised and held to 0..width, 0..height.
GRect ClampToMap(const GRect& rect, const GPoint& size)
{
    // Normalising comes first because clamping keeps a swapped pair swapped. With width 40, left
    // 50 and right -10 become -10 and 50, then 0 and 40. A rectangle wholly outside, such as 60 to
    // 70, collapses to 40 to 40 and is empty.
    GRect r = rect.Normalized();
    r.left = std::clamp(r.left, 0, size.x);
    r.right = std::clamp(r.right, 0, size.x);
    r.top = std::clamp(r.top, 0, size.y);
    r.bottom = std::clamp(r.bottom, 0, size.y);
    return r;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Construction

PixMapARGB32::PixMapARGB32(const GPoint& size) : PixMap(FormatARGB32, size)
{
    // Allocated here and not in the PixMap constructor, because NewStorage relies on the virtual
    // GetStorageSrv, which is still pure while the base is being built.
    m_storage = NewStorage(size);
    if (!m_storage)
        throw GExNoMemory();
}

PixMapARGB32::PixMapARGB32(const void* pixels, int width, int height) : PixMapARGB32(GPoint(width, height))
{
    // The delegated constructor has already thrown for a size that cannot be held, so the byte
    // size is not -1 here and the cast cannot wrap.
    const size_t bytes = static_cast<size_t>(GetByteSize());
    if (pixels)
        std::memcpy(GetBits(), pixels, bytes);
    else
        std::memset(GetBits(), 0, bytes);
}

PixMapARGB32::PixMapARGB32(const PixMapARGB32& other) : PixMap(other)
{
    m_storage = other.m_storage ? other.m_storage->Clone() : nullptr;
    if (!m_storage)
        throw GExNoMemory();
}

// Defined here because the unique_ptr needs the complete type of the view, which the header only
// declares.
PixMapARGB32::~PixMapARGB32() = default;

PixMapARGB32* PixMapARGB32::Clone(const PixMapARGB32& source)
{
    return new PixMapARGB32(source);
}

void PixMapARGB32::SetMemSrv(MemSrv* srv)
{
    // Affects later allocations; maps that already hold a block keep it.
    s_memSrv = srv;
}

MemSrv* PixMapARGB32::GetMemSrv()
{
    return s_memSrv;
}

MemSrv* PixMapARGB32::GetStorageSrv() const
{
    return s_memSrv;
}

void PixMapARGB32::SizeChanged()
{
    // The view stays valid for whoever holds it; it just follows the new size.
    if (m_alphaView)
        m_alphaView->SyncSize();
}

uint32_t* PixMapARGB32::GetPixelPtr(int x, int y) const
{
    // Widened before multiplying so that large maps do not overflow an int. With width 100, pixel
    // (5, 2) is word 205. Nothing is checked: callers test GetBits and the coordinates first.
    return reinterpret_cast<uint32_t*>(GetBits()) + size_t(y) * size_t(m_size.x) + size_t(x);
}

PixMapARGB32SubPixChannel* PixMapARGB32::GetSubChannel(int channel)
{
    if (channel != 3)
        return nullptr;
    // When memory is short the view stays null, null is returned and the next call tries again.
    // The map keeps ownership, so callers must not delete the result.
    if (!m_alphaView)
        m_alphaView.reset(new (std::nothrow) PixMapARGB32SubPixChannel(*this, 3));
    return m_alphaView.get();
}

// ---------------------------------------------------------------------------------------------
// Copies

bool PixMapARGB32::Assign(const PixMapARGB32* source)
{
    if (!source)
        return false;
    if (source == this)
        return true;
    // SetSize may leave the pixels undefined, so Copy has to follow; with equal sizes it
    // overwrites the whole map.
    if (!SetSize(source->GetSize()))
        return false;
    Copy(*source);
    return true;
}

void PixMapARGB32::Copy(const PixMapARGB32& source)
{
    CopyRect(source, GRect::FromSize(source.GetSize()), GPoint(0, 0));
}

void PixMapARGB32::CopyRect(const PixMapARGB32& source, const GRect& sourceRect, const GPoint& destination)
{
    GPoint from;
    GRect to;
    if (!GetBits() || !source.GetBits() ||
        !ClipCopy(source.GetSize(), sourceRect, m_size, destination, &from, &to))
        return;
    const size_t rowBytes = size_t(to.right - to.left) * 4;
    const int h = to.bottom - to.top;
    // Rows of the same map may overlap: moved bottom row first when going down, else top first.
    const bool bottomFirst = &source == this && to.top >= from.y;
    // Moving rows 0 to 9 down by 3 within one map starts with row 9 to 12; starting with row 0
    // would overwrite row 3 before it was read. Overlap within a single row, from a sideways
    // shift, is left to memmove.
    for (int i = 0; i < h; ++i)
    {
        const int row = bottomFirst ? h - 1 - i : i;
        std::memmove(GetPixelPtr(to.left, to.top + row), source.GetPixelPtr(from.x, from.y + row), rowBytes);
    }
}

// ---------------------------------------------------------------------------------------------
// Quarter turns and mirrors

bool PixMapARGB32::Rotate90()
{
    const int w = m_size.x;
    const int h = m_size.y;
    const GPoint newSize(h, w);
    MemChunk* storage = NewStorage(newSize);
    if (!storage)
        return false;
    const uint32_t* src = reinterpret_cast<const uint32_t*>(GetBits());
    uint32_t* dst = reinterpret_cast<uint32_t*>(storage->GetData());
    // New pixel (x', y') is old (w - 1 - y', x'). Tiles keep both sides in the cache.
    constexpr int kTile = 64;
    for (int y0 = 0; y0 < h; y0 += kTile)
    {
        const int y1 = std::min(h, y0 + kTile);
        for (int x0 = 0; x0 < w; x0 += kTile)
        {
            const int x1 = std::min(w, x0 + kTile);
            for (int x = x0; x < x1; ++x)
            {
                // Old column x becomes one new row of h pixels. In a map 3 wide and 2 high, old
                // pixel (2, 0) goes to word 0 and old pixel (0, 1) to word 5.
                uint32_t* out = dst + size_t(w - 1 - x) * size_t(h);
                for (int y = y0; y < y1; ++y)
                    out[y] = src[size_t(y) * size_t(w) + size_t(x)];
            }
        }
    }
    // The old block is deleted here, so src must not be used afterwards.
    ReplaceStorage(storage, newSize);
    return true;
}

bool PixMapARGB32::FlipHorizontal()
{
    if (!GetBits())
        return true;
    for (int y = 0; y < m_size.y; ++y)
    {
        uint32_t* row = GetPixelPtr(0, y);
        std::reverse(row, row + m_size.x);
    }
    return true;
}

bool PixMapARGB32::FlipVertical()
{
    if (!GetBits())
        return true;
    // The middle row of an odd height stays put: with 5 rows, 0 swaps with 4 and 1 with 3.
    for (int top = 0, bottom = m_size.y - 1; top < bottom; ++top, --bottom)
        std::swap_ranges(GetPixelPtr(0, top), GetPixelPtr(0, top) + m_size.x, GetPixelPtr(0, bottom));
    return true;
}

// ---------------------------------------------------------------------------------------------
// Crop and canvas

bool PixMapARGB32::Crop(const GRect& rect)
{
    // The rectangle is clipped but not normalised: left 30 and right 10 give a width of -20, for
    // which NewStorage returns null and Crop returns false.
    const int left = rect.left < 0 ? 0 : std::min(rect.left, m_size.x);
    const int top = rect.top < 0 ? 0 : std::min(rect.top, m_size.y);
    const int right = rect.right < 0 ? 0 : std::min(rect.right, m_size.x);
    const int bottom = rect.bottom < 0 ? 0 : std::min(rect.bottom, m_size.y);
    const GPoint newSize(right - left, bottom - top);
    // Since the edges are clipped, an equal size means the whole map is kept.
    if (newSize == m_size)
        return true;
    MemChunk* storage = NewStorage(newSize);
    if (!storage)
        return false;
    const size_t rowBytes = size_t(newSize.x) * 4;
    for (int y = 0; y < newSize.y; ++y)
        std::memcpy(storage->GetData() + size_t(y) * rowBytes, GetPixelPtr(left, top + y), rowBytes);
    ReplaceStorage(storage, newSize);
    return true;
}

bool PixMapARGB32::ResizeCanvas(const GPoint& newSize, int anchor, const GColor& fill)
{
    MemChunk* storage = NewStorage(newSize);
    if (!storage)
        return false;
    uint32_t* dst = reinterpret_cast<uint32_t*>(storage->GetData());
    // The whole block is filled first; the old pixels are then copied over it.
    std::fill_n(dst, size_t(newSize.x) * size_t(newSize.y), fill.GetARGB());

    auto offset = [](int part, int64_t difference) -> int64_t
    {
        switch (part)
        {
        case 1:
            return difference / 2;
        case 2:
            return difference;
        default:
            return 0;
        }
    };
    // Taken in 64 bits because the anchor offsets are negative when shrinking and feed further
    // sums. Going from width 100 to 60 with a centred anchor gives ox = -20, xs = 20 and xe = 80:
    // old columns 20 to 79 land on 0 to 59.
    const int64_t ox = offset(anchor / 3, int64_t(newSize.x) - m_size.x);
    const int64_t oy = offset(anchor % 3, int64_t(newSize.y) - m_size.y);
    // The old pixels that land inside the new size.
    const int64_t xs = std::max<int64_t>(0, -ox), xe = std::min<int64_t>(m_size.x, newSize.x - ox);
    const int64_t ys = std::max<int64_t>(0, -oy), ye = std::min<int64_t>(m_size.y, newSize.y - oy);
    // Without the column test a negative xe - xs would become a huge byte count.
    if (GetBits() && xs < xe)
    {
        for (int64_t y = ys; y < ye; ++y)
            std::memcpy(dst + size_t(y + oy) * size_t(newSize.x) + size_t(xs + ox),
                        GetPixelPtr(static_cast<int>(xs), static_cast<int>(y)), size_t(xe - xs) * 4);
    }
    ReplaceStorage(storage, newSize);
    return true;
}

// ---------------------------------------------------------------------------------------------
// Fills and probes

void PixMapARGB32::Fill(const GColor& color)
{
    // GetARGB puts blue in the low byte and this constructor reads the low byte as red, so pure
    // red is stored as pure blue. FillRect called directly does not exchange them.
    FillRect(GRect::FromSize(m_size), GColor(color.GetARGB()));
}

void PixMapARGB32::FillRect(const GRect& rect, const GColor& color)
{
    const GRect r = ClampToMap(rect, m_size);
    if (!GetBits() || r.IsEmpty())
        return;
    const uint32_t value = color.GetARGB();
    for (int y = r.top; y < r.bottom; ++y)
        std::fill_n(GetPixelPtr(r.left, y), size_t(r.right - r.left), value);
}

int PixMapARGB32::GetAlphaAt(const GPoint& p) const
{
    if (!GetBits() || p.x < 0 || p.y < 0 || p.x >= m_size.x || p.y >= m_size.y)
        return 0;
    return static_cast<int>(*GetPixelPtr(p.x, p.y) >> 24);
}

GColor PixMapARGB32::GetColorAt(const GPoint& p) const
{
    if (!GetBits() || p.x < 0 || p.y < 0 || p.x >= m_size.x || p.y >= m_size.y)
        return GColor(0, 0, 0, 255);
    GColor color;
    color.SetARGB(*GetPixelPtr(p.x, p.y));
    return color;
}

GColor PixMapARGB32::GetAverageColor(const GRect& rect) const
{
    const GRect r = rect.Intersect(GRect::FromSize(m_size));
    if (!GetBits() || r.left >= r.right || r.top >= r.bottom)
        return GColor(0, 0, 0, 255);
    // Sums are 64-bit because a 32-bit one could overflow beyond about 16.8 million bright pixels.
    // Alpha carries no weight: a transparent pixel counts like an opaque one.
    uint64_t sum[3] = {0, 0, 0};
    for (int y = r.top; y < r.bottom; ++y)
    {
        const uint8_t* p = reinterpret_cast<const uint8_t*>(GetPixelPtr(r.left, y));
        for (int x = r.left; x < r.right; ++x, p += 4)
        {
            sum[0] += p[0];
            sum[1] += p[1];
            sum[2] += p[2];
        }
    }
    // At least 1 after the test above, so the divisions are defined; they truncate, and 10 and 11
    // average to 10.
    const uint64_t n = uint64_t(r.right - r.left) * uint64_t(r.bottom - r.top);
    return GColor(static_cast<uint8_t>(sum[2] / n), static_cast<uint8_t>(sum[1] / n),
                  static_cast<uint8_t>(sum[0] / n), 255);
}

void PixMapARGB32::GetHistogram(int counts[768]) const
{
    std::fill_n(counts, 768, 0);
    const uint8_t* p = GetBits();
    if (!p)
        return;
    const size_t n = size_t(m_size.x) * size_t(m_size.y);
    for (size_t i = 0; i < n; ++i, p += 4)
    {
        // A pixel with blue 10, green 20 and red 30 raises counts[30], counts[276] and
        // counts[522].
        ++counts[p[2]];
        ++counts[256 + p[1]];
        ++counts[512 + p[0]];
    }
}

// ---------------------------------------------------------------------------------------------
// Rectangle transfers

namespace
{
bool InsideMap(const GRect& r, const GPoint& size)
{
    // Empty rectangles inside the map pass. Callers refuse instead of clipping, since clipping
    // would change the number of bytes in the stream.
    return r.left >= 0 && r.top >= 0 && r.left <= r.right && r.top <= r.bottom && r.right <= size.x &&
           r.bottom <= size.y;
}
} // namespace

bool PixMapARGB32::WriteRect(GStream& stream, const GRect& rect) const
{
    if (!InsideMap(rect, m_size) || !GetBits())
        return false;
    const int rowBytes = (rect.right - rect.left) * 4;
    for (int y = rect.top; y < rect.bottom; ++y)
    {
        if (stream.Write(GetPixelPtr(rect.left, y), rowBytes) != rowBytes || !stream.IsOk())
            return false;
    }
    return stream.IsOk();
}

bool PixMapARGB32::ReadRect(GStream& stream, const GRect& rect)
{
    if (!InsideMap(rect, m_size) || !GetBits())
        return false;
    const int rowBytes = (rect.right - rect.left) * 4;
    for (int y = rect.top; y < rect.bottom; ++y)
    {
        // Reads straight into the map, so a short read can leave this row partly overwritten.
        if (stream.Read(GetPixelPtr(rect.left, y), rowBytes) != rowBytes || !stream.IsOk())
            return false;
    }
    return stream.IsOk();
}
