#include "PixChannel.h"

#include "ChannelRoutines.h"
#include "GEx.h"
#include "GStream.h"
#include "MemChunk.h"
#include "PixMapARGB32SubPixChannel.h"
#include "ReportProgress.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>

MemSrv* PixChannel::s_memSrv = nullptr;

namespace
{

// One scratch block of plain bytes; null when the heap has none.
std::unique_ptr<unsigned char[]> Scratch(size_t bytes)
{
    return std::unique_ptr<unsigned char[]>(new (std::nothrow) unsigned char[bytes ? bytes : 1]);
}

struct MaxOp
{
    static constexpr unsigned char kNeutral = 0;
    static unsigned char Pick(unsigned char a, unsigned char b) { return a > b ? a : b; }
};

struct MinOp
{
    static constexpr unsigned char kNeutral = 255;
    static unsigned char Pick(unsigned char a, unsigned char b) { return a < b ? a : b; }
};

// out[i] = Pick(a[i], b[i]) for n bytes; out may be a itself but no other overlap. Fixed-size
// chunks let the compiler turn the loop into vector instructions.
template <class Op>
inline void PickBytes(unsigned char* out, const unsigned char* a, const unsigned char* __restrict b, int n)
{
    int i = 0;
    for (; i + 32 <= n; i += 32)
    {
        unsigned char chunk[32];
        for (int k = 0; k < 32; ++k)
            chunk[k] = Op::Pick(a[i + k], b[i + k]);
        std::memcpy(out + i, chunk, 32);
    }
    for (; i < n; ++i)
        out[i] = Op::Pick(a[i], b[i]);
}

// Up to this radius the window is taken directly, 2r + 1 bytes per result, which vectorises;
// beyond it the block extremes below cost a constant per result whatever the radius.
constexpr int kDirectRadius = 6;

// The largest (or smallest) byte over the window i - r .. i + r of `lanes` parallel sequences:
// element p of the padded sequence (p = i + r) is row(p)[l], where row() yields the neutral
// byte outside the sequence, which is the same as clipping the window. Van Herk's prefix and
// suffix extremes within blocks of 2r + 1 elements answer every window from two values.
// g and h hold (n + 2r) * lanes bytes each.
template <class Op, class Row>
void BlockExtreme(Row row, int n, int lanes, int r, unsigned char* dst, ptrdiff_t dstStride, unsigned char* g,
                  unsigned char* h)
{
    const int64_t m = 2 * int64_t(r) + 1;
    const int64_t length = int64_t(n) + 2 * int64_t(r);
    for (int64_t start = 0; start < length; start += m)
    {
        const int64_t end = std::min(start + m, length);
        std::memcpy(g + start * lanes, row(start), size_t(lanes));
        for (int64_t p = start + 1; p < end; ++p)
        {
            PickBytes<Op>(g + p * lanes, g + (p - 1) * lanes, row(p), lanes);
        }
        std::memcpy(h + (end - 1) * lanes, row(end - 1), size_t(lanes));
        for (int64_t p = end - 2; p >= start; --p)
        {
            PickBytes<Op>(h + p * lanes, h + (p + 1) * lanes, row(p), lanes);
        }
    }
    // The padded window i .. i + 2r is the window i - r .. i + r of the sequence.
    for (int i = 0; i < n; ++i)
    {
        PickBytes<Op>(dst + i * dstStride, h + int64_t(i) * lanes, g + (int64_t(i) + 2 * int64_t(r)) * lanes,
                      lanes);
    }
}

// The same by taking every window directly.
template <class Op, class Row>
void DirectExtreme(Row row, int n, int lanes, int r, unsigned char* dst, ptrdiff_t dstStride)
{
    for (int i = 0; i < n; ++i)
    {
        unsigned char* out = dst + i * dstStride;
        std::memcpy(out, row(i), size_t(lanes));
        for (int d = 1; d <= 2 * r; ++d)
            PickBytes<Op>(out, out, row(int64_t(i) + d), lanes);
    }
}

// Square-window morphology of the w x h bytes into themselves, vertical radius rv and
// horizontal radius rh (windows clipped to the channel). False, bytes unchanged, without memory.
template <class Op> bool Morph(unsigned char* bytes, int w, int h, int rv, int rh)
{
    constexpr int kStrip = 256;
    const size_t pixels = size_t(w) * size_t(h);
    const size_t verticalLength = size_t(h) + 2 * size_t(rv);
    const size_t horizontalLength = size_t(w) + 2 * size_t(rh);
    const size_t work = std::max(verticalLength * kStrip, horizontalLength);
    auto scratch = Scratch(pixels);
    auto g = Scratch(work);
    auto hb = Scratch(work);
    auto padded = Scratch(horizontalLength);
    auto pad = Scratch(kStrip);
    if (!scratch || !g || !hb || !padded || !pad)
        return false;
    std::memset(pad.get(), Op::kNeutral, kStrip);

    ReportProgressPercent(0);
    // Vertical pass into the scratch buffer, a strip of columns at a time to stay in the cache;
    // the strip's columns are the lanes.
    for (int x = 0; x < w; x += kStrip)
    {
        const int lanes = std::min(kStrip, w - x);
        const unsigned char* column = bytes + x;
        const unsigned char* neutral = pad.get();
        auto row = [=](int64_t p)
        { return p >= rv && p < int64_t(rv) + h ? column + (p - rv) * int64_t(w) : neutral; };
        if (rv <= kDirectRadius)
            DirectExtreme<Op>(row, h, lanes, rv, scratch.get() + x, w);
        else
            BlockExtreme<Op>(row, h, lanes, rv, scratch.get() + x, w, g.get(), hb.get());
    }
    // Horizontal pass from the scratch buffer back into the channel, each row padded with the
    // neutral byte on both sides.
    unsigned char* line = padded.get();
    std::memset(line, Op::kNeutral, size_t(rh));
    std::memset(line + size_t(rh) + size_t(w), Op::kNeutral, size_t(rh));
    int shown = 0;
    for (int y = 0; y < h; ++y)
    {
        const int percent = int(int64_t(y) * 100 / h);
        if (percent % 5 == 0 && percent != shown)
        {
            ReportProgressPercent(percent);
            shown = percent;
        }
        std::memcpy(line + rh, scratch.get() + size_t(y) * w, size_t(w));
        unsigned char* out = bytes + size_t(y) * w;
        if (rh <= kDirectRadius)
        {
            // Vectorises along the row: one pass per window offset.
            std::memcpy(out, line, size_t(w));
            for (int d = 1; d <= 2 * rh; ++d)
                PickBytes<Op>(out, out, line + d, w);
        }
        else
            BlockExtreme<Op>([=](int64_t p) { return line + p; }, w, 1, rh, out, 1, g.get(), hb.get());
    }
    return true;
}

} // namespace

PixChannel::PixChannel() : PixChannel(GPoint(1, 1)) {}

PixChannel::PixChannel(const GPoint& size) : PixMap(FormatChannel, size)
{
    // Fresh pages of a large block are zero already: a new channel costs no pass over its bytes.
    m_storage = NewStorage(size, true);
    if (!m_storage)
        throw GExNoMemory();
}

PixChannel::PixChannel(const PixChannel& other) : PixChannel(other, true) {}

PixChannel::PixChannel(const PixChannel& other, bool withBytes) : PixMap(other), PixMapChannel(other)
{
    m_storage = NewStorage(m_size, !withBytes);
    if (!m_storage)
        throw GExNoMemory();
    if (withBytes && other.GetData() && m_storage->GetSize() > 0)
        std::memcpy(m_storage->GetData(), other.GetData(), size_t(m_storage->GetSize()));
}

PixChannel::~PixChannel() = default;

void PixChannel::SetMemSrv(MemSrv* memSrv)
{
    s_memSrv = memSrv;
}

MemSrv* PixChannel::GetMemSrv()
{
    return s_memSrv;
}

MemSrv* PixChannel::GetStorageSrv() const
{
    return s_memSrv;
}

bool PixChannel::Assign(const PixChannel& other)
{
    if (&other == this)
        return true;
    MemChunk* storage = NewStorage(other.m_size);
    if (!storage)
        return false;
    if (other.GetData() && storage->GetSize() > 0)
        std::memcpy(storage->GetData(), other.GetData(), size_t(storage->GetSize()));
    ReplaceStorage(storage, other.m_size);
    return true;
}

bool PixChannel::MakeZero(const GPoint& size)
{
    MemChunk* storage = NewStorage(size, true);
    if (!storage)
        return false;
    ReplaceStorage(storage, size);
    return true;
}

void PixChannel::Swap(PixChannel& other)
{
    if (&other == this)
        return;
    MemChunk* storage = m_storage;
    const GPoint size = m_size;
    m_storage = nullptr;
    ReplaceStorage(other.m_storage, other.m_size);
    other.m_storage = nullptr;
    other.ReplaceStorage(storage, size);
}

void PixChannel::CopyRect(const PixChannel& source, const GRect& sourceRect, const GPoint& destination)
{
    GPoint from;
    GRect d;
    if (&source == this || !GetData() || !source.GetData() ||
        !ClipCopy(source.m_size, sourceRect, m_size, destination, &from, &d))
        return;
    const size_t width = size_t(d.right - d.left);
    for (int y = d.top; y < d.bottom; ++y)
        std::memcpy(GetData() + size_t(y) * m_size.x + d.left,
                    source.GetData() + size_t(from.y + y - d.top) * source.m_size.x + from.x, width);
}

void PixChannel::CopyFromSubChannel(const PixMapARGB32SubPixChannel& source, const GRect& sourceRect,
                                    const GPoint& destination)
{
    const unsigned char* lane = source.GetLaneBits();
    GPoint from;
    GRect d;
    if (!lane || !GetData() || !ClipCopy(source.GetSize(), sourceRect, m_size, destination, &from, &d))
        return;
    const int sourceWidth = source.GetSize().x;
    for (int y = d.top; y < d.bottom; ++y)
    {
        const unsigned char* in = lane + (size_t(from.y + y - d.top) * sourceWidth + from.x) * 4;
        unsigned char* out = GetData() + size_t(y) * m_size.x;
        for (int x = d.left; x < d.right; ++x, in += 4)
            out[x] = *in;
    }
}

bool PixChannel::Rotate90()
{
    const int w = m_size.x;
    const int h = m_size.y;
    MemChunk* storage = NewStorage(GPoint(h, w));
    if (!storage)
        return false;
    const unsigned char* in = GetData();
    unsigned char* out = storage->GetData();
    // New (x, y) = old (w - 1 - y, x); tiles keep both sides in the cache.
    constexpr int kTile = 32;
    if (in && out)
        for (int y0 = 0; y0 < w; y0 += kTile)
            for (int x0 = 0; x0 < h; x0 += kTile)
                for (int y = y0; y < std::min(w, y0 + kTile); ++y)
                {
                    unsigned char* row = out + size_t(y) * h;
                    const int oldX = w - 1 - y;
                    for (int x = x0; x < std::min(h, x0 + kTile); ++x)
                        row[x] = in[size_t(x) * w + oldX];
                }
    ReplaceStorage(storage, GPoint(h, w));
    return true;
}

bool PixChannel::FlipHorizontal()
{
    unsigned char* bits = GetData();
    if (!bits)
        return true;
    for (int y = 0; y < m_size.y; ++y)
    {
        unsigned char* row = bits + size_t(y) * m_size.x;
        std::reverse(row, row + m_size.x);
    }
    return true;
}

bool PixChannel::FlipVertical()
{
    unsigned char* bits = GetData();
    if (!bits)
        return true;
    const size_t w = size_t(m_size.x);
    for (int top = 0, bottom = m_size.y - 1; top < bottom; ++top, --bottom)
        std::swap_ranges(bits + top * w, bits + (top + 1) * w, bits + bottom * w);
    return true;
}

bool PixChannel::Crop(const GRect& rect)
{
    auto clampTo = [](int v, int limit) { return v < 0 ? 0 : std::min(v, limit); };
    const int left = clampTo(rect.left, m_size.x);
    const int top = clampTo(rect.top, m_size.y);
    const int right = clampTo(rect.right, m_size.x);
    const int bottom = clampTo(rect.bottom, m_size.y);
    // A rectangle that is not normalised keeps nothing.
    const GPoint size(std::max(right - left, 0), std::max(bottom - top, 0));
    if (size == m_size)
        return true;
    MemChunk* storage = NewStorage(size);
    if (!storage)
        return false;
    for (int y = 0; y < size.y; ++y)
        std::memcpy(storage->GetData() + size_t(y) * size.x, GetData() + size_t(top + y) * m_size.x + left,
                    size_t(size.x));
    ReplaceStorage(storage, size);
    return true;
}

bool PixChannel::ResizeCanvas(const GPoint& newSize, int anchor, unsigned char fill)
{
    MemChunk* storage = NewStorage(newSize);
    if (!storage)
        return false;
    if (storage->GetSize() > 0)
        std::memset(storage->GetData(), fill, size_t(storage->GetSize()));
    // Anchors outside 0..8 act as 0, top left.
    const int horizontal = anchor >= 0 && anchor <= 8 ? anchor / 3 : 0;
    const int vertical = anchor >= 0 && anchor <= 8 ? anchor % 3 : 0;
    auto offset = [](int part, int newLength, int oldLength) {
        return part == 0 ? 0 : part == 1 ? (newLength - oldLength) / 2 : newLength - oldLength;
    };
    const int dx = offset(horizontal, newSize.x, m_size.x);
    const int dy = offset(vertical, newSize.y, m_size.y);
    const int x0 = std::max(0, dx);
    const int x1 = std::min(newSize.x, dx + m_size.x);
    if (GetData() && x1 > x0)
        for (int y = std::max(0, dy); y < std::min(newSize.y, dy + m_size.y); ++y)
            std::memcpy(storage->GetData() + size_t(y) * newSize.x + x0,
                        GetData() + size_t(y - dy) * m_size.x + (x0 - dx), size_t(x1 - x0));
    ReplaceStorage(storage, newSize);
    return true;
}

void PixChannel::Fill(unsigned char value)
{
    if (GetData() && GetByteSize() > 0)
        std::memset(GetData(), value, size_t(GetByteSize()));
}

void PixChannel::FillRect(const GRect& rect, unsigned char value)
{
    const GRect r = rect.Normalized();
    const int left = std::clamp(r.left, 0, m_size.x);
    const int top = std::clamp(r.top, 0, m_size.y);
    const int right = std::clamp(r.right, 0, m_size.x);
    const int bottom = std::clamp(r.bottom, 0, m_size.y);
    if (!GetData() || right <= left)
        return;
    for (int y = top; y < bottom; ++y)
        std::memset(GetData() + size_t(y) * m_size.x + left, value, size_t(right - left));
}

int PixChannel::GetValueAt(const GPoint& p) const
{
    if (!GetData() || p.x < 0 || p.y < 0 || p.x >= m_size.x || p.y >= m_size.y)
        return 0;
    return GetData()[size_t(p.y) * m_size.x + p.x];
}

GRect PixChannel::GetBounds() const
{
    if (!GetData())
        return GRect();
    return GetChannelBounds(GetData(), m_size, 1, 0);
}

bool PixChannel::Blur(int radius, bool showProgress)
{
    if (radius <= 0)
        return true;
    if (!GetData())
        return false;
    return BlurChannel(radius, showProgress, GetData(), m_size, 1, 0);
}

bool PixChannel::Grow(int n)
{
    if (n == 0)
        return true;
    unsigned char* bits = GetData();
    const int w = m_size.x;
    const int h = m_size.y;
    if (!bits)
        return false;
    if (w <= 0 || h <= 0)
        return true;
    // 64 bits: the radius of INT_MIN does not fit an int.
    const int64_t r = n > 0 ? int64_t(n) : -int64_t(n);
    bool done;
    if (n > 0)
    {
        // A window wider than the channel sees the whole channel: the same as one just as wide.
        done = Morph<MaxOp>(bits, w, h, int(std::min<int64_t>(r, h - 1)), int(std::min<int64_t>(r, w - 1)));
    }
    else if (2 * r + 1 > w || 2 * r + 1 > h)
    {
        // Every row or every column loses part of its window: all cleared.
        ReportProgressPercent(0);
        Fill(0);
        done = true;
    }
    else
    {
        done = Morph<MinOp>(bits, w, h, int(r), int(r));
        if (done)
        {
            // Pixels whose window the channel's edge cut become 0.
            const int k = int(r);
            FillRect(GRect(0, 0, w, k), 0);
            FillRect(GRect(0, h - k, w, h), 0);
            FillRect(GRect(0, 0, k, h), 0);
            FillRect(GRect(w - k, 0, w, h), 0);
        }
    }
    if (done)
        ReportProgressPercent(0);
    return done;
}

bool PixChannel::WriteRect(GStream& stream, const GRect& rect) const
{
    if (rect.left < 0 || rect.top < 0 || rect.right > m_size.x || rect.bottom > m_size.y ||
        rect.right < rect.left || rect.bottom < rect.top || !GetData())
        return false;
    const int width = rect.right - rect.left;
    if (width > 0)
        for (int y = rect.top; y < rect.bottom; ++y)
            if (stream.Write(GetData() + size_t(y) * m_size.x + rect.left, width) != width || !stream.IsOk())
                return false;
    return stream.IsOk();
}

bool PixChannel::ReadRect(GStream& stream, const GRect& rect)
{
    if (rect.left < 0 || rect.top < 0 || rect.right > m_size.x || rect.bottom > m_size.y ||
        rect.right < rect.left || rect.bottom < rect.top || !GetData())
        return false;
    const int width = rect.right - rect.left;
    if (width > 0)
        for (int y = rect.top; y < rect.bottom; ++y)
            if (stream.Read(GetData() + size_t(y) * m_size.x + rect.left, width) != width || !stream.IsOk())
                return false;
    return stream.IsOk();
}
