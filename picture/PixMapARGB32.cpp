#include "PixMapARGB32.h"

#include "ColorConv.h"
#include "GEx.h"
#include "GStream.h"
#include "MemChunk.h"
#include "MemSrv.h"
#include "PixChannel.h"
#include "PixMapARGB32SubPixChannel.h"
#include "PixelBlend.h"
#include "ReportProgress.h"
#include "TruncToInt.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <memory>
#include <new>

namespace
{

MemSrv* s_memSrv = nullptr;

// The rectangle normalised and held to 0..width, 0..height.
GRect ClampToMap(const GRect& rect, const GPoint& size)
{
    GRect r = rect.Normalized();
    r.left = std::clamp(r.left, 0, size.x);
    r.right = std::clamp(r.right, 0, size.x);
    r.top = std::clamp(r.top, 0, size.y);
    r.bottom = std::clamp(r.bottom, 0, size.y);
    return r;
}

inline uint8_t Byte(int v)
{
    return static_cast<uint8_t>(v < 0 ? 0 : v > 255 ? 255 : v);
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Construction

PixMapARGB32::PixMapARGB32(const GPoint& size) : PixMap(FormatARGB32, size)
{
    m_storage = NewStorage(size);
    if (!m_storage)
        throw GExNoMemory();
}

PixMapARGB32::PixMapARGB32(const void* pixels, int width, int height) : PixMapARGB32(GPoint(width, height))
{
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

PixMapARGB32::~PixMapARGB32()
{
    delete m_alphaView;
}

PixMapARGB32* PixMapARGB32::Clone(const PixMapARGB32& source)
{
    return new PixMapARGB32(source);
}

void PixMapARGB32::SetMemSrv(MemSrv* srv)
{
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
    return reinterpret_cast<uint32_t*>(GetBits()) + size_t(y) * size_t(m_size.x) + size_t(x);
}

PixMapARGB32SubPixChannel* PixMapARGB32::GetSubChannel(int channel)
{
    if (channel != 3)
        return nullptr;
    if (!m_alphaView)
        m_alphaView = new (std::nothrow) PixMapARGB32SubPixChannel(*this, 3);
    return m_alphaView;
}

// ---------------------------------------------------------------------------------------------
// Copies

bool PixMapARGB32::Assign(const PixMapARGB32* source)
{
    if (!source)
        return false;
    if (source == this)
        return true;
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
    for (int i = 0; i < h; ++i)
    {
        const int row = bottomFirst ? h - 1 - i : i;
        std::memmove(GetPixelPtr(to.left, to.top + row), source.GetPixelPtr(from.x, from.y + row), rowBytes);
    }
}

void PixMapARGB32::BlendFrom(const PixMapARGB32& source, const GPoint& position, int transparency,
                             signed char mixOp)
{
    GPoint from;
    GRect to;
    if (!GetBits() || !source.GetBits() ||
        !ClipCopy(source.GetSize(), GRect::FromSize(source.GetSize()), m_size, position, &from, &to))
        return;
    const int w = to.right - to.left;
    for (int y = to.top; y < to.bottom; ++y)
    {
        const uint32_t* s = source.GetPixelPtr(from.x, from.y + (y - to.top));
        uint32_t* d = GetPixelPtr(to.left, y);
        for (int x = 0; x < w; ++x)
            d[x] = BlendPixelARGB(d[x], s[x], mixOp, transparency);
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
                uint32_t* out = dst + size_t(w - 1 - x) * size_t(h);
                for (int y = y0; y < y1; ++y)
                    out[y] = src[size_t(y) * size_t(w) + size_t(x)];
            }
        }
    }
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
    for (int top = 0, bottom = m_size.y - 1; top < bottom; ++top, --bottom)
        std::swap_ranges(GetPixelPtr(0, top), GetPixelPtr(0, top) + m_size.x, GetPixelPtr(0, bottom));
    return true;
}

// ---------------------------------------------------------------------------------------------
// Rotation by an angle

void GetRotationCropSize(int width, int height, double angle, double* halfWidth, double* halfHeight)
{
    double hw = width / 2.0;
    double hh = height / 2.0;
    constexpr double kPi = 3.14159265358979323846;
    if (angle == kPi / 2 || angle == 3 * kPi / 2)
    {
        *halfWidth = hh;
        *halfHeight = hh * height / width;
        return;
    }
    if (!std::isfinite(angle))
    {
        *halfWidth = hw;
        *halfHeight = hh;
        return;
    }
    // Into [0, pi): step by pi as long as that is exact enough, else by the remainder.
    if (std::fabs(angle) > 64 * kPi)
        angle = std::fmod(angle, kPi);
    while (angle >= kPi)
        angle -= kPi;
    while (angle < 0)
        angle += kPi;
    if (angle >= kPi / 2)
    {
        angle -= kPi / 2;
        std::swap(hw, hh);
    }
    if (angle == 0)
    {
        *halfWidth = hw;
        *halfHeight = hh;
        return;
    }
    const double c = std::cos(angle);
    const double s = std::sin(angle);
    const double x1 = -hw * c + hh * s, y1 = hw * s + hh * c;
    const double x2 = hw * c + hh * s, y2 = -hw * s + hh * c;
    const double ratio = double(height) / double(width);
    const double m1 = (y2 - y1) / (x2 - x1);
    const double b1 = y1 - m1 * x1;
    const double m2 = (-y2 - y1) / (x2 + x1);
    const double b2 = y1 + m2 * x1;
    const double X1 = -b1 / (m1 - ratio), Y1 = m1 * X1 + b1;
    const double X2 = -b2 / (m2 - ratio), Y2 = m2 * X2 + b2;
    if (Y1 < Y2)
    {
        *halfWidth = X1;
        *halfHeight = Y1;
    }
    else
    {
        *halfWidth = X2;
        *halfHeight = Y2;
    }
}

namespace
{

struct RotateJob
{
    const uint8_t* src;
    int w, h;
    uint8_t* dst;
    int outW;
    double p0x, p0y, e1x, e1y, e3x, e3y, den;
    uint8_t bg[4];
    const uint8_t* maskSrc;
    int maskW, maskH;
    uint8_t* maskDst;
    double* u; // source coordinates of one output row
    double* v;
};

using F4 = float __attribute__((vector_size(16)));
using I4 = int32_t __attribute__((vector_size(16)));

using U8x16R = uint8_t __attribute__((vector_size(16)));

// A pixel's four bytes as floats, widened within the vector registers.
[[gnu::always_inline]] inline F4 LoadF4(const uint8_t* p)
{
    U8x16R b = {};
    std::memcpy(&b, p, 4);
    const U8x16R zero = {};
    const U8x16R spread =
        __builtin_shuffle(b, zero, U8x16R{0, 16, 16, 16, 1, 16, 16, 16, 2, 16, 16, 16, 3, 16, 16, 16});
    return __builtin_convertvector((I4)spread, F4);
}

// Truncated toward zero, held to a byte, and stored as one pixel.
[[gnu::always_inline]] inline void StorePixel(uint8_t* p, F4 value)
{
    I4 r = __builtin_convertvector(value, I4);
    r = r < 0 ? 0 : r;
    r = r > 255 ? 255 : r;
    const U8x16R bytes = (U8x16R)r;
    const U8x16R packed = __builtin_shuffle(bytes, U8x16R{0, 4, 8, 12, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
    std::memcpy(p, &packed, 4);
}

// One output pixel from source coordinates (u, v): edge softening, the four samples (background
// outside) and the bilinear mix in single precision, as the scalar definition has it.
[[gnu::always_inline]] inline void RotatePixel(const RotateJob& j, int row, int col, double u, double v)
{
    const int w = j.w, h = j.h;
    const bool topHorizontal = j.e1y == 0;
    const bool leftVertical = j.e3x == 0;
    // Shifting the outermost rows and columns outward fades them into the background, so turned
    // edges come out smooth.
    if (!topHorizontal)
    {
        if (v < 1)
            v -= 2;
        else if (v > h - 2)
            v += 1;
    }
    if (!leftVertical)
    {
        if (u < 1)
            u -= 2;
        else if (u > w - 2)
            u += 1;
    }
    const int x0 = TruncToInt(u), x1i = TruncToInt(u + 1);
    const int y0 = TruncToInt(v), y1i = TruncToInt(v + 1);
    const int x1 = leftVertical && x1i == w ? w - 1 : x1i;
    const int y1 = topHorizontal && y1i == h ? h - 1 : y1i;
    const float fx = static_cast<float>(u >= 0 ? 1 - (u - x0) : x0 - u);
    const float fy = static_cast<float>(v >= 0 ? 1 - (v - y0) : y0 - v);

    const size_t stride = size_t(w) * 4;
    const bool col0 = x0 >= 0 && x0 < w, col1 = x1 >= 0 && x1 < w;
    const bool row0 = y0 >= 0 && y0 < h, row1 = y1 >= 0 && y1 < h;
    const uint8_t* s00 = col0 && row0 ? j.src + size_t(y0) * stride + size_t(x0) * 4 : j.bg;
    const uint8_t* s10 = col1 && row0 ? j.src + size_t(y0) * stride + size_t(x1) * 4 : j.bg;
    const uint8_t* s01 = col0 && row1 ? j.src + size_t(y1) * stride + size_t(x0) * 4 : j.bg;
    const uint8_t* s11 = col1 && row1 ? j.src + size_t(y1) * stride + size_t(x1) * 4 : j.bg;
    const F4 a = LoadF4(s00), b = LoadF4(s10), c = LoadF4(s01), d = LoadF4(s11);
    const F4 top = (a - b) * fx + b;
    const F4 bottom = (c - d) * fx + d;
    StorePixel(j.dst + (size_t(row) * size_t(j.outW) + size_t(col)) * 4, bottom + (top - bottom) * fy);

    if (j.maskDst)
    {
        auto m = [&](int x, int y) -> float {
            return x >= 0 && x < j.maskW && y >= 0 && y < j.maskH ? float(j.maskSrc[size_t(y) * j.maskW + x])
                                                                  : 0.0f;
        };
        const float mt = (m(x0, y0) - m(x1, y0)) * fx + m(x1, y0);
        const float mb = (m(x0, y1) - m(x1, y1)) * fx + m(x1, y1);
        j.maskDst[size_t(row) * size_t(j.outW) + col] = Byte(static_cast<int>(mb + (mt - mb) * fy));
    }
}

__attribute__((target_clones("avx2", "default"))) void RotateRow(const RotateJob& j, int row)
{
    const int n = j.outW;
    double* __restrict u = j.u;
    double* __restrict v = j.v;
    // Source coordinates by cross products: (col, row) - P0 = s * e1 + t * e3, u = w s, v = h t.
    if (j.den != 0)
    {
        const double qy = row - j.p0y;
        const double qyE3x = qy * j.e3x, e1xQy = j.e1x * qy;
        const double w = j.w, h = j.h, p0x = j.p0x, e3y = j.e3y, e1y = j.e1y, den = j.den;
        for (int col = 0; col < n; ++col)
        {
            const double qx = col - p0x;
            u[col] = w * ((qx * e3y - qyE3x) / den);
            v[col] = h * ((e1xQy - e1y * qx) / den);
        }
    }
    else
    {
        std::fill_n(u, n, -1.0);
        std::fill_n(v, n, -1.0);
    }
    // Inside these bounds no edge rule applies and all four samples lie in the source.
    const double uHi = j.w - 2, vHi = j.h - 2;
    const size_t stride = size_t(j.w) * 4;
    uint8_t* out = j.dst + size_t(row) * size_t(n) * 4;
    for (int col = 0; col < n; ++col)
    {
        const double uc = u[col], vc = v[col];
        if (!j.maskDst && uc >= 1 && uc <= uHi && vc >= 1 && vc <= vHi)
        {
            const int x0 = static_cast<int>(uc), y0 = static_cast<int>(vc);
            const int x1 = static_cast<int>(uc + 1), y1 = static_cast<int>(vc + 1);
            const float fx = static_cast<float>(1 - (uc - x0));
            const float fy = static_cast<float>(1 - (vc - y0));
            const uint8_t* r0 = j.src + size_t(y0) * stride;
            const uint8_t* r1 = j.src + size_t(y1) * stride;
            const F4 a = LoadF4(r0 + size_t(x0) * 4), b = LoadF4(r0 + size_t(x1) * 4);
            const F4 c = LoadF4(r1 + size_t(x0) * 4), d = LoadF4(r1 + size_t(x1) * 4);
            const F4 top = (a - b) * fx + b;
            const F4 bottom = (c - d) * fx + d;
            StorePixel(out + size_t(col) * 4, bottom + (top - bottom) * fy);
        }
        else
            RotatePixel(j, row, col, uc, vc);
    }
}

} // namespace

bool PixMapARGB32::Rotate(bool cropToFit, double angle, int progressFrom, int progressTo,
                          const GColor& background, PixChannel* mask)
{
    if (angle == 0)
        return true;
    // A NaN or infinite angle describes no turn at all.
    if (!std::isfinite(angle) || !GetBits())
        return false;
    const int w = m_size.x;
    const int h = m_size.y;
    const double cx = w / 2.0, cy = h / 2.0;
    const double c = std::cos(angle), s = std::sin(angle);
    const double cornerX[4] = {0, double(w), double(w), 0};
    const double cornerY[4] = {0, 0, double(h), double(h)};
    double px[4], py[4];
    for (int i = 0; i < 4; ++i)
    {
        const double dx = cornerX[i] - cx, dy = cornerY[i] - cy;
        px[i] = c * dx - s * dy;
        py[i] = s * dx + c * dy;
    }

    int64_t newW, newH;
    double shiftX, shiftY;
    if (!cropToFit)
    {
        const double minX = *std::min_element(px, px + 4), maxX = *std::max_element(px, px + 4);
        const double minY = *std::min_element(py, py + 4), maxY = *std::max_element(py, py + 4);
        newW = int64_t(TruncToInt(maxX)) - TruncToInt(minX);
        newH = int64_t(TruncToInt(maxY)) - TruncToInt(minY);
        shiftX = -double(TruncToInt(minX));
        shiftY = -double(TruncToInt(minY));
    }
    else
    {
        double hx = 0, hy = 0;
        GetRotationCropSize(w, h, angle, &hx, &hy);
        newW = TruncToInt(2 * hx);
        newH = TruncToInt(2 * hy);
        shiftX = hx;
        shiftY = hy;
    }
    newW = std::max<int64_t>(newW, 1);
    newH = std::max<int64_t>(newH, 1);
    if (newW > INT_MAX || newH > INT_MAX)
        return false;
    const GPoint newSize(static_cast<int>(newW), static_cast<int>(newH));
    std::unique_ptr<MemChunk> storage(NewStorage(newSize));
    if (!storage)
        return false;
    std::unique_ptr<PixChannel> newMask;
    if (mask)
    {
        try
        {
            newMask.reset(new PixChannel(newSize));
        }
        catch (const GExNoMemory&)
        {
            return false;
        }
        catch (const std::bad_alloc&)
        {
            return false;
        }
    }

    RotateJob job;
    job.src = GetBits();
    job.w = w;
    job.h = h;
    job.dst = storage->GetData();
    job.outW = newSize.x;
    job.p0x = px[0] + shiftX;
    job.p0y = py[0] + shiftY;
    job.e1x = px[1] - px[0];
    job.e1y = py[1] - py[0];
    job.e3x = px[3] - px[0];
    job.e3y = py[3] - py[0];
    job.den = job.e1x * job.e3y - job.e1y * job.e3x;
    job.bg[0] = static_cast<uint8_t>(background.blue >> 8);
    job.bg[1] = static_cast<uint8_t>(background.green >> 8);
    job.bg[2] = static_cast<uint8_t>(background.red >> 8);
    job.bg[3] = static_cast<uint8_t>(background.alpha >> 8);
    job.maskSrc = mask ? mask->GetBits() : nullptr;
    job.maskW = mask && job.maskSrc ? mask->GetWidth() : 0;
    job.maskH = mask && job.maskSrc ? mask->GetHeight() : 0;
    job.maskDst = newMask ? newMask->GetBits() : nullptr;
    std::unique_ptr<double[]> coords(new (std::nothrow) double[size_t(newSize.x) * 2]);
    if (!coords)
        return false;
    job.u = coords.get();
    job.v = coords.get() + newSize.x;

    for (int row = 0; row < newSize.y; ++row)
    {
        RotateRow(job, row);
        if (row % 5 == 0)
            ReportProgress(
                static_cast<int>(progressFrom + int64_t(progressTo - progressFrom) * row / newSize.y), 100);
    }

    // The mask first: should it fail, neither it nor the map has changed.
    if (mask && !mask->Assign(*newMask))
        return false;
    ReplaceStorage(storage.release(), newSize);
    return true;
}

// ---------------------------------------------------------------------------------------------
// Crop and canvas

bool PixMapARGB32::Crop(const GRect& rect)
{
    const int left = rect.left < 0 ? 0 : std::min(rect.left, m_size.x);
    const int top = rect.top < 0 ? 0 : std::min(rect.top, m_size.y);
    const int right = rect.right < 0 ? 0 : std::min(rect.right, m_size.x);
    const int bottom = rect.bottom < 0 ? 0 : std::min(rect.bottom, m_size.y);
    const GPoint newSize(right - left, bottom - top);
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
    const int64_t ox = offset(anchor / 3, int64_t(newSize.x) - m_size.x);
    const int64_t oy = offset(anchor % 3, int64_t(newSize.y) - m_size.y);
    // The old pixels that land inside the new size.
    const int64_t xs = std::max<int64_t>(0, -ox), xe = std::min<int64_t>(m_size.x, newSize.x - ox);
    const int64_t ys = std::max<int64_t>(0, -oy), ye = std::min<int64_t>(m_size.y, newSize.y - oy);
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
        if (stream.Read(GetPixelPtr(rect.left, y), rowBytes) != rowBytes || !stream.IsOk())
            return false;
    }
    return stream.IsOk();
}

// ---------------------------------------------------------------------------------------------
// Automatic contrast and levels

namespace
{

// The first value from below and from above at which the running count reaches the cut.
void CutPoints(const int* hist, int64_t cut, int* low, int* high)
{
    int64_t run = 0;
    *low = 255;
    for (int v = 0; v < 256; ++v)
    {
        run += hist[v];
        if (run >= cut)
        {
            *low = v;
            break;
        }
    }
    run = 0;
    *high = 0;
    for (int v = 255; v >= 0; --v)
    {
        run += hist[v];
        if (run >= cut)
        {
            *high = v;
            break;
        }
    }
}

void StretchTable(int low, int high, uint8_t table[256])
{
    int scale = 256;
    if (low == high)
        low = 0;
    else
        scale = 65536 / (high - low);
    for (int v = 0; v < 256; ++v)
        table[v] = Byte(static_cast<int>((int64_t(v - low) * scale) >> 8));
}

} // namespace

bool PixMapARGB32::AutoContrast()
{
    int hist[768];
    GetHistogram(hist);
    const int64_t cut = int64_t(m_size.x) * m_size.y / 50;
    int low = 255, high = 0;
    for (int ch = 0; ch < 3; ++ch)
    {
        int l, hi;
        CutPoints(hist + 256 * ch, cut, &l, &hi);
        low = std::min(low, l);
        high = std::max(high, hi);
    }
    uint8_t table[256];
    StretchTable(low, high, table);
    uint8_t* p = GetBits();
    const size_t n = p ? size_t(m_size.x) * size_t(m_size.y) : 0;
    for (size_t i = 0; i < n; ++i, p += 4)
    {
        p[0] = table[p[0]];
        p[1] = table[p[1]];
        p[2] = table[p[2]];
    }
    return true;
}

bool PixMapARGB32::AutoLevels()
{
    int hist[768];
    GetHistogram(hist);
    const int64_t cut = int64_t(m_size.x) * m_size.y / 50;
    // The histogram runs red, green, blue; the bytes blue, green, red.
    uint8_t tables[3][256];
    for (int ch = 0; ch < 3; ++ch)
    {
        int l, hi;
        CutPoints(hist + 256 * ch, cut, &l, &hi);
        StretchTable(l, hi, tables[2 - ch]);
    }
    uint8_t* p = GetBits();
    const size_t n = p ? size_t(m_size.x) * size_t(m_size.y) : 0;
    for (size_t i = 0; i < n; ++i, p += 4)
    {
        p[0] = tables[0][p[0]];
        p[1] = tables[1][p[1]];
        p[2] = tables[2][p[2]];
    }
    return true;
}

// ---------------------------------------------------------------------------------------------
// Rubber bands

void PixMapARGB32::InvertPixel(int x, int y)
{
    if (GetBits() && x >= 0 && y >= 0 && x < m_size.x && y < m_size.y)
        *GetPixelPtr(x, y) ^= 0xFFFFFFFFu;
}

void PixMapARGB32::DrawLine(const GRect& rect)
{
    DrawLine(rect.left, rect.top, rect.right, rect.bottom);
}

void PixMapARGB32::DrawLine(const GPoint& from, const GPoint& to)
{
    DrawLine(from.x, from.y, to.x, to.y);
}

void PixMapARGB32::DrawLine(int x0, int y0, int x1, int y1)
{
    const int w = m_size.x, h = m_size.y;
    if ((x0 < 0 && x1 < 0) || (y0 < 0 && y1 < 0) || (x0 >= w && x1 >= w) || (y0 >= h && y1 >= h))
        return;
    // 16.16 fixed point in 64 bits: coordinates beyond 32767 must not overflow the accumulator.
    const int64_t dx = int64_t(x1) - x0, dy = int64_t(y1) - y0;
    const bool alongX = (dx < 0 ? -dx : dx) >= (dy < 0 ? -dy : dy);
    // Main axis a (x or y), cross axis b; only the steps that fall inside the map are walked, each
    // accumulator computed directly from its step count (the same integers as stepping).
    const int64_t a0 = alongX ? x0 : y0, a1 = alongX ? x1 : y1;
    const int64_t b0 = alongX ? y0 : x0;
    const int64_t da = alongX ? dx : dy, db = alongX ? dy : dx;
    const int64_t extent = alongX ? w : h;
    if (da == 0)
        return;
    const int64_t step = db * 65536 / da;
    const int64_t base = b0 * 65536 + 32768;
    auto plot = [&](int64_t a, int64_t acc)
    {
        const int64_t b = acc >> 16;
        if (b < INT_MIN || b > INT_MAX)
            return;
        if (alongX)
            InvertPixel(static_cast<int>(a), static_cast<int>(b));
        else
            InvertPixel(static_cast<int>(b), static_cast<int>(a));
    };
    if (da > 0)
    {
        for (int64_t a = std::max<int64_t>(a0, 0), end = std::min(a1, extent); a < end; ++a)
            plot(a, base + (a - a0) * step);
    }
    else
    {
        for (int64_t a = std::min<int64_t>(a0, extent - 1), end = std::max<int64_t>(a1, -1); a > end; --a)
            plot(a, base - (a0 - a) * step);
    }
}

void PixMapARGB32::DrawRect(const GRect& rect)
{
    const GRect r = rect.Normalized();
    if (r.left == r.right || r.top == r.bottom)
        return;
    if (int64_t(r.right) - r.left == 1)
    {
        DrawLine(r.left, r.top, r.left, r.bottom);
        return;
    }
    if (int64_t(r.bottom) - r.top == 1)
    {
        DrawLine(r.left, r.top, r.right, r.top);
        return;
    }
    DrawLine(r.left, r.top, r.right - 1, r.top);
    DrawLine(r.right - 1, r.top, r.right - 1, r.bottom - 1);
    DrawLine(r.right - 1, r.bottom - 1, r.left, r.bottom - 1);
    DrawLine(r.left, r.bottom - 1, r.left, r.top);
}

void PixMapARGB32::DrawEllipse(const GRect& rect)
{
    const GRect r = rect.Normalized();
    // 64-bit geometry and 128-bit decision terms: the squares of large radii overflow 64 bits.
    using Wide = __int128;
    const int64_t rx = (int64_t(r.right) - r.left) / 2 - 1;
    const int64_t ry = (int64_t(r.bottom) - r.top) / 2 - 1;
    const int64_t cx = (int64_t(r.left) + r.right) / 2;
    const int64_t cy = (int64_t(r.top) + r.bottom) / 2;
    auto invert = [this](int64_t x, int64_t y)
    {
        if (x >= 0 && y >= 0 && x < m_size.x && y < m_size.y)
            InvertPixel(static_cast<int>(x), static_cast<int>(y));
    };
    invert(cx, cy - ry);
    invert(cx, cy + ry);
    const Wide a = Wide(rx) * rx, b = Wide(ry) * ry;
    int64_t x = 0, y = ry;
    Wide d1 = (1 - 2 * Wide(ry)) * a + 2 * b;
    Wide d2 = b - 2 * a * (2 * Wide(ry) - 1);
    do
    {
        if (d1 < 0)
        {
            d1 += 2 * b * (2 * Wide(x) + 3);
            d2 += 4 * b * (Wide(x) + 1);
            ++x;
        }
        else if (d2 < 0)
        {
            d1 += 2 * b * (2 * Wide(x) + 3) - 4 * a * (Wide(y) - 1);
            d2 += 4 * b * (Wide(x) + 1) - 2 * a * (2 * Wide(y) - 3);
            ++x;
            --y;
        }
        else
        {
            d1 -= 4 * a * (Wide(y) - 1);
            d2 -= 2 * a * (2 * Wide(y) - 3);
            --y;
        }
        invert(cx - x, cy - y);
        invert(cx + x, cy - y);
        if (y != 0)
        {
            invert(cx - x, cy + y);
            invert(cx + x, cy + y);
        }
    } while (y > 0);
}

// ---------------------------------------------------------------------------------------------
// Compose: the live preview of every effect goes through here. The scalar row below is the
// definition; the vector row computes the same integers four pixels at a time for every
// operation that stays in byte arithmetic.

namespace
{

inline int Max3(const uint8_t* p)
{
    return std::max(p[0], std::max(p[1], p[2]));
}

// Back from HSBToRGB: times 255, truncated (held to a byte).
inline int FromUnit(float v)
{
    const float scaled = v * 255.0f;
    if (!(scaled >= 0.0f))
        return 0;
    return scaled >= 255.0f ? 255 : static_cast<int>(scaled);
}

void MixHSB(int op, const uint8_t* b, const uint8_t* e, int* out)
{
    constexpr float kInv = 1.0f / 255.0f;
    const HSBFloat bh = RGBToHSB(b[2] * kInv, b[1] * kInv, b[0] * kInv);
    HSBFloat r = bh;
    if (op == 11)
        r.brightness = static_cast<float>(Max3(e)) / 255.0f;
    else
    {
        const HSBFloat eh = RGBToHSB(e[2] * kInv, e[1] * kInv, e[0] * kInv);
        if (op == 8 || op == 9)
            r.hue = eh.hue;
        if (op == 8 || op == 10)
            r.saturation = eh.saturation;
    }
    const RGBFloat rgb = HSBToRGB(r);
    out[0] = FromUnit(rgb.blue);
    out[1] = FromUnit(rgb.green);
    out[2] = FromUnit(rgb.red);
}

// The colour of one mix operation (base b and effect e, bytes blue, green, red, alpha) into
// out[0..2]; out[3] is the effect's alpha.
template <int Op> inline void MixPixel(const uint8_t* b, const uint8_t* e, int* out)
{
    if constexpr (Op == 6 || Op == 7)
    {
        const bool takeEffect = Op == 6 ? Max3(e) > Max3(b) : Max3(e) < Max3(b);
        const uint8_t* p = takeEffect ? e : b;
        out[0] = p[0];
        out[1] = p[1];
        out[2] = p[2];
    }
    else if constexpr (Op >= 8 && Op <= 11)
        MixHSB(Op, b, e, out);
    else
    {
        for (int i = 0; i < 3; ++i)
        {
            const int bc = b[i], ec = e[i];
            int r;
            switch (Op)
            {
            case 1:
                r = bc + ec > 255 ? 255 : bc + ec;
                break;
            case 2:
                r = bc - ec < 0 ? 0 : bc - ec;
                break;
            case 3:
                r = bc * ec / 255;
                break;
            case 4:
                r = ec == 0 ? bc : bc / ec;
                break;
            case 5:
                r = bc > ec ? bc - ec : ec - bc;
                break;
            case 12:
                r = 255 - ec;
                break;
            case 13:
                r = bc & ec;
                break;
            case 14:
                r = bc | ec;
                break;
            case 15:
                r = bc ^ ec;
                break;
            case 16:
                r = i == 2 ? ec : bc;
                break;
            case 17:
                r = i == 1 ? ec : bc;
                break;
            case 18:
                r = i == 0 ? ec : bc;
                break;
            default:
                r = ec;
                break;
            }
            out[i] = r;
        }
    }
    out[3] = e[3];
}

// One pixel: the mix, the pull toward the base by the mask byte m, and the transparency mix
// with the base (weights g = 256 - f for the result and f for the base).
template <int Op> inline void ComposePixel(const uint8_t* b, const uint8_t* e, int m, uint8_t* d, int f)
{
    int res[4];
    if (m == 0)
    {
        res[0] = b[0];
        res[1] = b[1];
        res[2] = b[2];
        res[3] = b[3];
    }
    else
    {
        MixPixel<Op>(b, e, res);
        if (m < 255)
        {
            const int X = ((255 - m) * 256) / 255;
            for (int c = 0; c < 3; ++c)
                res[c] += ((b[c] - res[c]) * X) >> 8;
        }
    }
    const int g = 256 - f;
    uint8_t out[4];
    for (int c = 0; c < 4; ++c)
        out[c] = static_cast<uint8_t>((res[c] * g + b[c] * f) >> 8);
    // The destination may be the base or the effect: written only after both were read.
    std::memcpy(d, out, 4);
}

template <int Op, bool HasMask>
[[gnu::always_inline]] inline void ComposeRowScalar(const uint8_t* b, const uint8_t* e, const uint8_t* m,
                                                    uint8_t* d, int n, int f)
{
    for (int i = 0; i < n; ++i)
        ComposePixel<Op>(b + 4 * i, e + 4 * i, HasMask ? m[i] : 255, d + 4 * i, f);
}

// Four pixels as sixteen 16-bit lanes. The helpers taking and returning them are always inlined,
// so the calling convention for 32-byte vectors never applies (GCC reports it at the end of the
// file, hence no pop).
#pragma GCC diagnostic ignored "-Wpsabi"
using U8x16 = uint8_t __attribute__((vector_size(16)));
using U16x16 = uint16_t __attribute__((vector_size(32)));
using I16x16 = int16_t __attribute__((vector_size(32)));

constexpr bool HasVectorRow(int op)
{
    return op != 4 && !(op >= 8 && op <= 11);
}

[[gnu::always_inline]] inline U16x16 Load16(const uint8_t* p)
{
    U8x16 v;
    std::memcpy(&v, p, 16);
    return __builtin_convertvector(v, U16x16);
}

[[gnu::always_inline]] inline U16x16 Select(U16x16 mask, U16x16 a, U16x16 b)
{
    return (a & mask) | (b & ~mask);
}

[[gnu::always_inline]] inline U16x16 Greater(U16x16 a, U16x16 b)
{
    return (U16x16)(a > b);
}

// The largest of blue, green and red of each pixel, in all four lanes of the pixel.
[[gnu::always_inline]] inline U16x16 PixelMax3(U16x16 v)
{
    const I16x16 rot1 = {1, 2, 0, 0, 5, 6, 4, 4, 9, 10, 8, 8, 13, 14, 12, 12};
    const I16x16 rot2 = {2, 0, 1, 1, 6, 4, 5, 5, 10, 8, 9, 9, 14, 12, 13, 13};
    const U16x16 a = __builtin_shuffle(v, rot1);
    const U16x16 b = __builtin_shuffle(v, rot2);
    U16x16 m = Select(Greater(a, v), a, v);
    m = Select(Greater(b, m), b, m);
    return m;
}

template <int Op, bool HasMask>
[[gnu::always_inline]] inline void ComposeRowVector(const uint8_t* b, const uint8_t* e, const uint8_t* m,
                                                    uint8_t* d, int n, int f)
{
    const U16x16 alphaLanes = {0, 0, 0, 0xFFFF, 0, 0, 0, 0xFFFF, 0, 0, 0, 0xFFFF, 0, 0, 0, 0xFFFF};
    const U16x16 lane = {0, 1, 2, 3, 0, 1, 2, 3, 0, 1, 2, 3, 0, 1, 2, 3};
    const U16x16 full = {255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255};
    const U16x16 zero = {};
    const uint16_t g = static_cast<uint16_t>(256 - f), fw = static_cast<uint16_t>(f);
    int i = 0;
    for (; i + 4 <= n; i += 4)
    {
        const U16x16 B = Load16(b + 4 * i);
        const U16x16 E = Load16(e + 4 * i);
        U16x16 R;
        switch (Op)
        {
        case 1:
            R = B + E;
            R = Select(Greater(R, full), full, R);
            break;
        case 2:
            R = Select(Greater(B, E), B - E, zero);
            break;
        case 3:
        {
            // x / 255 for x <= 255 * 255, without a division.
            const U16x16 x = B * E;
            R = (x + 1 + (x >> 8)) >> 8;
            break;
        }
        case 5:
            R = Select(Greater(B, E), B - E, E - B);
            break;
        case 6:
            R = Select(Greater(PixelMax3(E), PixelMax3(B)), E, B);
            break;
        case 7:
            R = Select(Greater(PixelMax3(B), PixelMax3(E)), E, B);
            break;
        case 12:
            R = full - E;
            break;
        case 13:
            R = B & E;
            break;
        case 14:
            R = B | E;
            break;
        case 15:
            R = B ^ E;
            break;
        case 16:
            R = Select((U16x16)(lane == 2), E, B);
            break;
        case 17:
            R = Select((U16x16)(lane == 1), E, B);
            break;
        case 18:
            R = Select((U16x16)(lane == 0), E, B);
            break;
        default:
            R = E;
            break;
        }
        R = Select(alphaLanes, E, R);
        if (HasMask)
        {
            uint32_t four;
            std::memcpy(&four, m + i, 4);
            if (four == 0)
            {
                // Unselected: the base, whatever the operation and transparency.
                std::memmove(d + 4 * i, b + 4 * i, 16);
                continue;
            }
            if (four != 0xFFFFFFFFu)
            {
                U8x16 m4 = {};
                std::memcpy(&m4, &four, 4);
                const U8x16 m8 = __builtin_shuffle(m4, U8x16{0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3});
                const U16x16 M = __builtin_convertvector(m8, U16x16);
                // X = (255 - m) * 256 / 255 by the same exact shift form (m = 0 is replaced below).
                const U16x16 t = (full - M) << 8;
                const U16x16 X = (t + 1 + (t >> 8)) >> 8;
                // R + floor((B - R) * X / 256), in unsigned halves: up when B >= R, down otherwise.
                const U16x16 up = Greater(R, B);
                const U16x16 diff = Select(up, R - B, B - R);
                const U16x16 p = diff * X;
                const U16x16 pulled = Select(up, R - ((p + 255) >> 8), R + (p >> 8));
                R = Select(alphaLanes, R, pulled);
                R = Select((U16x16)(M == 0), B, R);
            }
        }
        // Both products fit 16 bits and so does their sum: (256 - f) * r + f * b <= 256 * 255.
        const U16x16 out = (R * g + B * fw) >> 8;
        const U8x16 o = __builtin_convertvector(out, U8x16);
        std::memcpy(d + 4 * i, &o, 16);
    }
    ComposeRowScalar<Op, HasMask>(b + 4 * i, e + 4 * i, HasMask ? m + i : m, d + 4 * i, n - i, f);
}

struct ComposeJob
{
    const uint8_t* base;
    const uint8_t* effect;
    const uint8_t* mask; // row 0 of the rectangle, or null
    uint8_t* dst;
    size_t stride;     // bytes per row of the maps
    size_t maskStride; // bytes per row of the mask
    int width, height, f;
};

// The colour modes (8 to 11) eight pixels at a time in single precision: the very operations of
// RGBToHSB and HSBToRGB, with selects in place of their branches.
using F8 = float __attribute__((vector_size(32)));
using I8 = int32_t __attribute__((vector_size(32)));

[[gnu::always_inline]] inline F8 SelectF(I8 mask, F8 a, F8 b)
{
    return (F8)((mask & (I8)a) | (~mask & (I8)b));
}

struct HSB8
{
    F8 hue, saturation, brightness;
};

[[gnu::always_inline]] inline HSB8 ToHSB8(F8 r, F8 g, F8 b)
{
    F8 max = SelectF(r > g, r, g);
    max = SelectF(max > b, max, b);
    F8 min = SelectF(r < g, r, g);
    min = SelectF(min < b, min, b);
    const F8 d = max - min;
    const F8 zero = {};
    const F8 saturation = SelectF(max == 0.0f, zero, d / max);
    const F8 hr = (g - b) * 60.0f / d;
    const F8 hg = (b - r) * 60.0f / d + 120.0f;
    const F8 hb = (r - g) * 60.0f / d + 240.0f;
    F8 h = SelectF(b == max, hb, zero);
    h = SelectF(g == max, hg, h);
    h = SelectF(r == max, hr, h);
    h = SelectF(saturation != 0.0f, h, zero);
    h = SelectF(h < 0.0f, h + 360.0f, SelectF(h > 360.0f, h - 360.0f, h));
    return {h, saturation, max};
}

// False when a hue falls outside the sectors (the scalar conversion then wraps it); the caller
// takes the scalar path for those pixels.
[[gnu::always_inline]] inline bool ToRGB8(const HSB8& c, F8* red, F8* green, F8* blue)
{
    const F8 s = c.saturation, v = c.brightness;
    F8 h = SelectF(c.hue == 360.0f, F8{}, c.hue);
    const F8 h6 = SelectF(h == 0.0f, F8{}, h * (1.0f / 60.0f));
    const I8 inside = (h6 >= 0.0f) & (h6 < 6.0f);
    const I8 grey = s == 0.0f;
    for (int k = 0; k < 8; ++k)
        if (!inside[k] && !grey[k])
            return false;
    const I8 i = __builtin_convertvector(SelectF(inside, h6, F8{}), I8);
    const F8 f = h6 - __builtin_convertvector(i, F8);
    const F8 p = (1.0f - s) * v;
    const F8 q = (1.0f - s * f) * v;
    const F8 t = (1.0f - (1.0f - f) * s) * v;
    // Sectors 0 to 5: (v, t, p), (q, v, p), (p, v, t), (p, q, v), (t, p, v), (v, p, q).
    const I8 s0 = i == 0, s1 = i == 1, s2 = i == 2, s3 = i == 3, s4 = i == 4;
    F8 r = SelectF(s0, v, SelectF(s1, q, SelectF(s2, p, SelectF(s3, p, SelectF(s4, t, v)))));
    F8 g = SelectF(s0, t, SelectF(s1, v, SelectF(s2, v, SelectF(s3, q, SelectF(s4, p, p)))));
    F8 b = SelectF(s0, p, SelectF(s1, p, SelectF(s2, t, SelectF(s3, v, SelectF(s4, v, q)))));
    *red = SelectF(grey, v, r);
    *green = SelectF(grey, v, g);
    *blue = SelectF(grey, v, b);
    return true;
}

[[gnu::always_inline]] inline I8 FromUnit8(F8 value)
{
    const F8 scaled = value * 255.0f;
    const I8 truncated = __builtin_convertvector(SelectF(scaled >= 0.0f, scaled, F8{}), I8);
    const I8 high = scaled >= 255.0f;
    const I8 valid = scaled >= 0.0f;
    return ((high & 255) | (~high & truncated)) & valid;
}

// mixed[i] = the colour of mode Op for pixel i (alpha from the effect), n pixels.
template <int Op>
[[gnu::always_inline]] inline void MixHSBRow(const uint8_t* base, const uint8_t* effect, uint8_t* mixed,
                                             int n)
{
    constexpr float kInv = 1.0f / 255.0f;
    int i = 0;
    for (; i + 8 <= n; i += 8)
    {
        F8 br, bg, bb, er, eg, eb;
        I8 emax;
        for (int k = 0; k < 8; ++k)
        {
            const uint8_t* b = base + 4 * (i + k);
            const uint8_t* e = effect + 4 * (i + k);
            br[k] = float(b[2]);
            bg[k] = float(b[1]);
            bb[k] = float(b[0]);
            er[k] = float(e[2]);
            eg[k] = float(e[1]);
            eb[k] = float(e[0]);
            emax[k] = Max3(e);
        }
        HSB8 r = ToHSB8(br * kInv, bg * kInv, bb * kInv);
        if constexpr (Op == 11)
            r.brightness = __builtin_convertvector(emax, F8) / 255.0f;
        else
        {
            const HSB8 eh = ToHSB8(er * kInv, eg * kInv, eb * kInv);
            if constexpr (Op == 8 || Op == 9)
                r.hue = eh.hue;
            if constexpr (Op == 8 || Op == 10)
                r.saturation = eh.saturation;
        }
        F8 red, green, blue;
        if (!ToRGB8(r, &red, &green, &blue))
        {
            for (int k = 0; k < 8; ++k)
            {
                int out[4];
                MixPixel<Op>(base + 4 * (i + k), effect + 4 * (i + k), out);
                uint8_t* d = mixed + 4 * (i + k);
                d[0] = uint8_t(out[0]), d[1] = uint8_t(out[1]), d[2] = uint8_t(out[2]),
                d[3] = uint8_t(out[3]);
            }
            continue;
        }
        const I8 R = FromUnit8(red), G = FromUnit8(green), B = FromUnit8(blue);
        for (int k = 0; k < 8; ++k)
        {
            uint8_t* d = mixed + 4 * (i + k);
            d[0] = uint8_t(B[k]);
            d[1] = uint8_t(G[k]);
            d[2] = uint8_t(R[k]);
            d[3] = effect[4 * (i + k) + 3];
        }
    }
    for (; i < n; ++i)
    {
        int out[4];
        MixPixel<Op>(base + 4 * i, effect + 4 * i, out);
        uint8_t* d = mixed + 4 * i;
        d[0] = uint8_t(out[0]), d[1] = uint8_t(out[1]), d[2] = uint8_t(out[2]), d[3] = uint8_t(out[3]);
    }
}

// The colour modes: the mixed colours of a stretch of the row first, then the mask and the
// transparency as for "Normal" over those colours.
template <int Op, bool HasMask>
[[gnu::always_inline]] inline void ComposeRowHSB(const uint8_t* b, const uint8_t* e, const uint8_t* m,
                                                 uint8_t* d, int n, int f)
{
    constexpr int kChunk = 256;
    alignas(32) uint8_t mixed[kChunk * 4];
    for (int i = 0; i < n; i += kChunk)
    {
        const int c = std::min(kChunk, n - i);
        MixHSBRow<Op>(b + 4 * i, e + 4 * i, mixed, c);
        ComposeRowVector<0, HasMask>(b + 4 * i, mixed, HasMask ? m + i : m, d + 4 * i, c, f);
    }
}

template <int Op, bool HasMask> [[gnu::always_inline]] inline void ComposeRows(const ComposeJob& j)
{
    for (int y = 0; y < j.height; ++y)
    {
        const size_t o = size_t(y) * j.stride;
        const uint8_t* m = HasMask ? j.mask + size_t(y) * j.maskStride : nullptr;
        if constexpr (Op >= 8 && Op <= 11)
            ComposeRowHSB<Op, HasMask>(j.base + o, j.effect + o, m, j.dst + o, j.width, j.f);
        else if constexpr (HasVectorRow(Op))
            ComposeRowVector<Op, HasMask>(j.base + o, j.effect + o, m, j.dst + o, j.width, j.f);
        else
            ComposeRowScalar<Op, HasMask>(j.base + o, j.effect + o, m, j.dst + o, j.width, j.f);
    }
}

template <bool HasMask> [[gnu::always_inline]] inline void ComposeOp(int op, const ComposeJob& j)
{
    switch (op)
    {
    case 1:
        return ComposeRows<1, HasMask>(j);
    case 2:
        return ComposeRows<2, HasMask>(j);
    case 3:
        return ComposeRows<3, HasMask>(j);
    case 4:
        return ComposeRows<4, HasMask>(j);
    case 5:
        return ComposeRows<5, HasMask>(j);
    case 6:
        return ComposeRows<6, HasMask>(j);
    case 7:
        return ComposeRows<7, HasMask>(j);
    case 8:
        return ComposeRows<8, HasMask>(j);
    case 9:
        return ComposeRows<9, HasMask>(j);
    case 10:
        return ComposeRows<10, HasMask>(j);
    case 11:
        return ComposeRows<11, HasMask>(j);
    case 12:
        return ComposeRows<12, HasMask>(j);
    case 13:
        return ComposeRows<13, HasMask>(j);
    case 14:
        return ComposeRows<14, HasMask>(j);
    case 15:
        return ComposeRows<15, HasMask>(j);
    case 16:
        return ComposeRows<16, HasMask>(j);
    case 17:
        return ComposeRows<17, HasMask>(j);
    case 18:
        return ComposeRows<18, HasMask>(j);
    default:
        return ComposeRows<0, HasMask>(j);
    }
}

// Built for the wider vector units too; the integers are the same on every path.
__attribute__((target_clones("avx2", "default"))) void RunCompose(int op, bool hasMask, const ComposeJob& j)
{
    if (hasMask)
        ComposeOp<true>(op, j);
    else
        ComposeOp<false>(op, j);
}

} // namespace

void PixMapARGB32::Compose(const PixMapARGB32& base, const PixMapARGB32& effect, const PixChannel* mask,
                           int transparency, signed char mixOp, int left, int top, int right, int bottom)
{
    const int w = m_size.x, h = m_size.y;
    if (right < 0 || bottom < 0 || left >= w || top >= h)
        return;
    // Past the maps' edges there are no pixels to read: the rectangle is held to all three.
    right = std::min({right, w, base.GetWidth(), effect.GetWidth()});
    bottom = std::min({bottom, h, base.GetHeight(), effect.GetHeight()});
    left = std::max(left, 0);
    top = std::max(top, 0);
    if (right <= left || bottom <= top || !GetBits() || !base.GetBits() || !effect.GetBits())
        return;
    // Percentages outside 0..100 would push the weights out of 0..256 and let bytes spill.
    transparency = std::clamp(transparency, 0, 100);
    const int f = transparency * 256 / 100;
    const int op = mixOp >= 0 && mixOp <= 18 ? mixOp : 0;
    const int n = right - left;

    if (op == 0 && !mask && (f == 0 || f == 256))
    {
        // The result is one of the two maps unchanged.
        const PixMapARGB32& from = f == 0 ? effect : base;
        if (&from != this)
            for (int y = top; y < bottom; ++y)
                std::memmove(GetPixelPtr(left, y), from.GetPixelPtr(left, y), size_t(n) * 4);
        return;
    }

    // Rows of maps of another width than this one's are walked one by one.
    const bool sameLayout = base.GetWidth() == w && effect.GetWidth() == w;
    const uint8_t* maskBits = mask ? mask->GetBits() : nullptr;
    const int maskW = maskBits ? mask->GetWidth() : 0;
    const int maskH = maskBits ? mask->GetHeight() : 0;
    // Mask bytes past a smaller mask read as 0 (the base stays): such a mask is widened row by row.
    const bool maskFits = !mask || (maskW >= right && maskH >= bottom);
    if (sameLayout && maskFits)
    {
        const ComposeJob job{reinterpret_cast<const uint8_t*>(base.GetPixelPtr(left, top)),
                             reinterpret_cast<const uint8_t*>(effect.GetPixelPtr(left, top)),
                             mask ? maskBits + size_t(top) * size_t(maskW) + size_t(left) : nullptr,
                             reinterpret_cast<uint8_t*>(GetPixelPtr(left, top)),
                             size_t(w) * 4,
                             size_t(maskW),
                             n,
                             bottom - top,
                             f};
        RunCompose(op, mask != nullptr, job);
        return;
    }
    std::unique_ptr<uint8_t[]> maskRow;
    if (mask)
    {
        maskRow.reset(new (std::nothrow) uint8_t[size_t(n)]);
        if (!maskRow)
            return;
    }
    for (int y = top; y < bottom; ++y)
    {
        if (mask)
        {
            std::memset(maskRow.get(), 0, size_t(n));
            if (maskBits && y < maskH && left < maskW)
                std::memcpy(maskRow.get(), maskBits + size_t(y) * size_t(maskW) + size_t(left),
                            size_t(std::min(right, maskW) - left));
        }
        const ComposeJob row{reinterpret_cast<const uint8_t*>(base.GetPixelPtr(left, y)),
                             reinterpret_cast<const uint8_t*>(effect.GetPixelPtr(left, y)),
                             maskRow.get(),
                             reinterpret_cast<uint8_t*>(GetPixelPtr(left, y)),
                             0,
                             0,
                             n,
                             1,
                             f};
        RunCompose(op, mask != nullptr, row);
    }
}
