// Turning a pixel map by any angle: bilinear sampling in exact single-precision steps, with the
// edges softened where the turned map meets the background.
#include "PixMapARGB32.h"

#include "GEx.h"
#include "MemChunk.h"
#include "PixChannel.h"
#include "ReportProgress.h"
#include "TruncToInt.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>

// Finds half the size of a centred crop that has the source's proportions and fits inside the
// turned map. The crop's diagonal is intersected with two edge lines of the turned map, and the
// nearer crossing wins. A 100 by 100 map at 45 degrees gives about 35.36 both ways.
void GetRotationCropSize(int width, int height, double angle, double* halfWidth, double* halfHeight)
{
    double hw = width / 2.0;
    double hh = height / 2.0;
    constexpr double kPi = 3.14159265358979323846;
    // At a quarter turn the old height becomes the available width. A 400 by 300 map gives halves
    // of 150 and 112.5, a crop of 300 by 225.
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
    // A half turn maps the rectangle onto itself, so angles that differ by pi share one crop.
    while (angle >= kPi)
        angle -= kPi;
    while (angle < 0)
        angle += kPi;
    // Beyond a quarter turn, the outline equals that of the map with its sides exchanged, turned
    // by the remainder. The ratio below still uses the original width and height.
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
    // Two neighbouring corners of the turned map, relative to its centre. The other two are their
    // negatives, and mirroring gives the second edge line without computing more corners.
    const double x1 = -hw * c + hh * s, y1 = hw * s + hh * c;
    const double x2 = hw * c + hh * s, y2 = -hw * s + hh * c;
    const double ratio = double(height) / double(width);
    const double m1 = (y2 - y1) / (x2 - x1);
    const double b1 = y1 - m1 * x1;
    const double m2 = (-y2 - y1) / (x2 + x1);
    const double b2 = y1 + m2 * x1;
    // Each crossing solves m * X + b = ratio * X, where the line Y = ratio * X is the crop's
    // diagonal.
    const double X1 = -b1 / (m1 - ratio), Y1 = m1 * X1 + b1;
    const double X2 = -b2 / (m2 - ratio), Y2 = m2 * X2 + b2;
    // The lower crossing is the edge met first; taking the farther one would leave background in
    // the crop's corners.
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

// Everything RotateRow needs, filled once by Rotate. The u and v buffers are overwritten for every
// row, so rows sharing one job must not run at the same time.
struct RotateJob
{
    const uint8_t* src;
    int w, h;
    uint8_t* dst;
    int outW;
    // In output coordinates: p0 is the turned top left corner, e1 the vector along the top edge,
    // e3 the one down the left edge, and den their cross product.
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
    // Index 16 picks a zero byte, so each colour byte lands in the low byte of its own 32-bit
    // lane.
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
        // A row position of 0.5 becomes -1.5, which weighs row -1 (background) and row 0 equally.
        // The last row fades the same way: h - 1.5 becomes h - 0.5, halfway between row h - 1 and
        // the background.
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
    // A straight edge is not faded, so its neighbour past the last column is held to that column
    // instead of mixing in background.
    const int x1 = leftVertical && x1i == w ? w - 1 : x1i;
    const int y1 = topHorizontal && y1i == h ? h - 1 : y1i;
    // Weight of the left sample: u = 3.25 gives 0.75. Below zero, truncation rounds up towards
    // zero, so the weight is x0 - u instead.
    const float fx = static_cast<float>(u >= 0 ? 1 - (u - x0) : x0 - u);
    const float fy = static_cast<float>(v >= 0 ? 1 - (v - y0) : y0 - v);

    const size_t stride = size_t(w) * 4;
    // Each of the four samples is tested separately, so a pixel on the border can mix source and
    // background.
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

    // The mask is turned with the same shifted coordinates and weights as the colours, so both
    // stay aligned. Outside the source mask, samples count as 0.
    if (j.maskDst)
    {
        auto m = [&](int x, int y) -> float {
            return x >= 0 && x < j.maskW && y >= 0 && y < j.maskH ? float(j.maskSrc[size_t(y) * j.maskW + x])
                                                                  : 0.0f;
        };
        const float mt = (m(x0, y0) - m(x1, y0)) * fx + m(x1, y0);
        const float mb = (m(x0, y1) - m(x1, y1)) * fx + m(x1, y1);
        const int value = static_cast<int>(mb + (mt - mb) * fy);
        j.maskDst[size_t(row) * size_t(j.outW) + col] = static_cast<uint8_t>(std::clamp(value, 0, 255));
    }
}

// Compiled once for AVX2 and once for the baseline, with the choice made at run time. It first
// fills u and v for the entire row, then samples.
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
        // The quick path writes no mask, so a job with maskDst set goes through RotatePixel for
        // every pixel. The arithmetic must match there, or a seam would show where the two paths
        // meet.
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

// Builds the turned pixels and mask in new storage and installs them only at the end, so each
// return of false leaves map and mask as they were. An angle of 0 succeeds without touching
// anything.
bool PixMapARGB32::Rotate(bool cropToFit, double angle, int progressFrom, int progressTo,
                          const GColor& background, PixChannel* mask, bool maskIsZero)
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
    // Corners are turned about the map's centre, in the order top left, top right, bottom right,
    // bottom left. Numbers 1 and 3 are thus the neighbours of corner 0, as the edge vectors below
    // require.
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
        // Both bounds are truncated before subtracting. A 100 by 100 map at 45 degrees spans about
        // -70.71 to 70.71, giving a size of 140 and a shift of 70.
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
        // Shifting by half the crop puts the centre of the map in the middle of the output.
        shiftX = hx;
        shiftY = hy;
    }
    // Very thin maps can truncate to 0, so at least one pixel is kept each way.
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
        // Running out of memory here is reported as false; the pixel storage already obtained is
        // freed by its unique_ptr.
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
    // Only the corner needs the shift; the edge vectors are differences, in which it cancels.
    job.p0x = px[0] + shiftX;
    job.p0y = py[0] + shiftY;
    job.e1x = px[1] - px[0];
    job.e1y = py[1] - py[0];
    job.e3x = px[3] - px[0];
    job.e3y = py[3] - py[0];
    job.den = job.e1x * job.e3y - job.e1y * job.e3x;
    // Bytes go in the pixel order blue, green, red, alpha. Each keeps bits 8 to 15 of its channel,
    // so 0x8040 becomes 0x80.
    job.bg[0] = static_cast<uint8_t>(background.blue >> 8);
    job.bg[1] = static_cast<uint8_t>(background.green >> 8);
    job.bg[2] = static_cast<uint8_t>(background.red >> 8);
    job.bg[3] = static_cast<uint8_t>(background.alpha >> 8);
    // The new mask reads as zero: a mask of zeros needs no turning, and the pixels take the quick
    // path, which gives the same bytes.
    job.maskSrc = mask && !maskIsZero ? mask->GetBits() : nullptr;
    // A width and height of 0 make every mask sample fall outside, so a null maskSrc is never
    // read.
    job.maskW = mask && job.maskSrc ? mask->GetWidth() : 0;
    job.maskH = mask && job.maskSrc ? mask->GetHeight() : 0;
    job.maskDst = newMask && !maskIsZero ? newMask->GetBits() : nullptr;
    // One block holds both coordinate rows: u in the first half, v in the second.
    std::unique_ptr<double[]> coords(new (std::nothrow) double[size_t(newSize.x) * 2]);
    if (!coords)
        return false;
    job.u = coords.get();
    job.v = coords.get() + newSize.x;

    for (int row = 0; row < newSize.y; ++row)
    {
        RotateRow(job, row);
        // Every fifth row reports a value between progressFrom and progressTo: from 0 to 50, row
        // 100 of 200 gives 25. The 64-bit product avoids overflow with many rows.
        if (row % 5 == 0)
            ReportProgress(
                static_cast<int>(progressFrom + int64_t(progressTo - progressFrom) * row / newSize.y), 100);
    }

    // The turned mask's storage becomes the mask's: no third copy of the mask at the peak.
    if (mask)
        mask->Swap(*newMask);
    // This must follow the loop, since job.src points into the pixels being replaced. The release
    // hands over ownership of the new storage.
    ReplaceStorage(storage.release(), newSize);
    return true;
}
