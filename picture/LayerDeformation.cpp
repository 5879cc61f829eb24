/*
 * Keeps a quadrilateral in the picture together with the projective matrices that link it to the
 * undeformed pixel map, and draws the map through them. The corner setters, moves and flips change
 * the corners and then let UpdateMatrices rebuild validity and matrices. Rotate goes the other
 * way: it turns the forward matrix and reads the corners back from it. GetBounds uses the forward
 * matrix to place the result, and Render takes that place and the inverse to look up a source
 * point for each target pixel.
 */
#include "LayerDeformation.h"

#include "GStream.h"
#include "PixMapARGB32.h"
#include "TruncToInt.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace
{

// Shifts take the bit pattern apart from the low byte up, so the stream is the same whatever the
// machine's byte order: 1.0 (0x3FF0000000000000) goes out as six zero bytes, F0, 3F.
bool WriteDouble(GStream& stream, double v)
{
    uint64_t u;
    std::memcpy(&u, &v, 8);
    unsigned char b[8];
    for (int i = 0; i < 8; ++i)
        b[i] = static_cast<unsigned char>(u >> (8 * i));
    return stream.Write(b, 8) == 8;
}

// Puts the bytes back in the order WriteDouble sent them. On a short read v keeps its old value.
bool ReadDouble(GStream& stream, double& v)
{
    unsigned char b[8];
    if (stream.Read(b, 8) != 8)
        return false;
    uint64_t u = 0;
    for (int i = 0; i < 8; ++i)
        u |= uint64_t(b[i]) << (8 * i);
    std::memcpy(&v, &u, 8);
    return true;
}

bool IsFiniteMatrix(const GMatrix3x3& m)
{
    for (double v : m.m)
        if (!std::isfinite(v))
            return false;
    return true;
}

// What a render reads and writes: the inverse matrix, the target's place and pixels, the source.
struct RenderArea
{
    // Points into the deformation's own inverse, so the area must not outlive it.
    const double* m;
    // The sampling loop takes only left and top from here, to turn target pixels into picture
    // points; the loop limits are tw and th.
    GRect bounds;
    unsigned char* dst;
    int tw, th;
    const unsigned char* src;
    int sw, sh;
};

// A source pixel, transparent black outside.
inline uint32_t SourceAt(const RenderArea& a, int64_t x, int64_t y)
{
    // The coordinates are 64-bit, so a neighbour at x0 + 1 cannot overflow before this test.
    if (x < 0 || y < 0 || x >= a.sw || y >= a.sh)
        return 0;
    uint32_t v;
    std::memcpy(&v, a.src + (size_t(y) * size_t(a.sw) + size_t(x)) * 4, 4);
    return v;
}

// Each target pixel sampled where the inverse puts it, nearest or bilinear. The inverse's transform
// is written out, each row's products with y taken once: the same operations in the same order as
// GMatrix3x3::Transform, so the same points to the last bit.
template <bool Nearest, bool Affine> void RenderRows(const RenderArea& a)
{
    const double* m = a.m;
    for (int i = 0; i < a.th; ++i)
    {
        // Rows are packed without padding. The size_t factors keep the offset from overflowing int
        // on large maps.
        unsigned char* row = a.dst + size_t(i) * size_t(a.tw) * 4;
        const double y = static_cast<double>(a.bounds.top) + i;
        const double my0 = m[1] * y, my1 = m[4] * y, my2 = m[7] * y;
        for (int j = 0; j < a.tw; ++j)
        {
            const double x = static_cast<double>(a.bounds.left) + j;
            double sx = m[0] * x + my0 + m[2];
            double sy = m[3] * x + my1 + m[5];
            if constexpr (!Affine)
            {
                const double w = m[6] * x + my2 + m[8];
                // A point on the horizon line has w == 0; the factor 1 avoids dividing by zero
                // there.
                const double factor = w != 0 ? 1 / w : 1;
                sx *= factor;
                sy *= factor;
            }
            uint32_t out = 0;
            if constexpr (Nearest)
            {
                // Rounds halves upward: 2.5 takes source column 3 and -0.5 still takes column 0,
                // while -0.6 falls outside.
                const double rx = std::floor(sx + 0.5);
                const double ry = std::floor(sy + 0.5);
                // Compared as doubles first: the point may be far outside, or not a number.
                if (rx >= 0 && rx < a.sw && ry >= 0 && ry < a.sh)
                    std::memcpy(&out, a.src + (size_t(ry) * size_t(a.sw) + size_t(rx)) * 4, 4);
            }
            else
            {
                // Cells starting at -1 are let in so that the edges fade into the transparent
                // surroundings: sx = -0.25 gives fx0 = -1 and fu = 0.75, so column 0 counts for
                // three quarters.
                const double fx0 = std::floor(sx);
                const double fy0 = std::floor(sy);
                if (fx0 >= -1 && fx0 < a.sw && fy0 >= -1 && fy0 < a.sh)
                {
                    const int64_t x0 = static_cast<int64_t>(fx0);
                    const int64_t y0 = static_cast<int64_t>(fy0);
                    const double fu = sx - fx0;
                    const double fv = sy - fy0;
                    const uint32_t p00 = SourceAt(a, x0, y0), p10 = SourceAt(a, x0 + 1, y0);
                    const uint32_t p01 = SourceAt(a, x0, y0 + 1), p11 = SourceAt(a, x0 + 1, y0 + 1);
                    for (int lane = 0; lane < 4; ++lane)
                    {
                        const int shift = lane * 8;
                        const double c00 = (p00 >> shift) & 0xff, c10 = (p10 >> shift) & 0xff;
                        const double c01 = (p01 >> shift) & 0xff, c11 = (p11 >> shift) & 0xff;
                        // Blends along x in the upper and the lower pair, then along y between the
                        // two. The cast below drops the fraction: halfway between 0 and 255 is
                        // 127.5 and becomes 127.
                        const double v = (c00 + (c10 - c00) * fu) * (1 - fv) + fv * (c01 + fu * (c11 - c01));
                        out |= uint32_t(std::clamp(static_cast<int>(v), 0, 255)) << shift;
                    }
                }
            }
            std::memcpy(row + size_t(j) * 4, &out, 4);
        }
    }
}

} // namespace

// The tolerance grows with the largest corner coordinate and is never below 1e-6: with a corner at
// 2000 a miss of up to 0.002 passes. The negated comparison also rejects a point that is not a
// number.
bool LayerDeformation::MapsOntoCorners(const GMatrix3x3& m) const
{
    // Cut to int because UpdateMatrices builds the matrix from the cut size; it has already
    // checked that both fit an int.
    const double w = static_cast<int>(width);
    const double h = static_cast<int>(height);
    const P2D from[4] = {P2D(0, 0), P2D(w, 0), P2D(w, h), P2D(0, h)};
    double scale = 1;
    for (const P2D& c : corners)
        scale = std::max({scale, std::fabs(c.x), std::fabs(c.y)});
    for (int i = 0; i < 4; ++i)
    {
        const P2D p = m.Transform(from[i]);
        if (!(std::fabs(p.x - corners[i].x) <= scale * 1e-6 && std::fabs(p.y - corners[i].y) <= scale * 1e-6))
            return false;
    }
    return true;
}

LayerDeformation::LayerDeformation() : width(0.0), height(0.0), valid(0) {}

// An empty rectangle puts corners on top of each other, so UpdateMatrices marks the deformation
// invalid.
void LayerDeformation::Init(const GRect& rect)
{
    // In doubles, so that a rectangle spanning more than the int range keeps its size.
    width = static_cast<double>(rect.right) - rect.left;
    height = static_cast<double>(rect.bottom) - rect.top;
    corners[TopLeft] = P2D(rect.left, rect.top);
    corners[TopRight] = P2D(rect.right, rect.top);
    corners[BottomRight] = P2D(rect.right, rect.bottom);
    corners[BottomLeft] = P2D(rect.left, rect.bottom);
    UpdateMatrices();
}

P2D LayerDeformation::GetCorner(int index) const
{
    // The remainder of a negative index is negative in C++, so 4 is added before the second
    // modulo: -1 becomes 3, and so does -5.
    return corners[((index % 4) + 4) % 4];
}

void LayerDeformation::SetCorner(int index, const P2D& p)
{
    corners[((index % 4) + 4) % 4] = p;
    UpdateMatrices();
}

void LayerDeformation::SetCorners(int index, const P2D& p0, const P2D& p1)
{
    const int i = ((index % 4) + 4) % 4;
    corners[i] = p0;
    corners[(i + 1) % 4] = p1;
    UpdateMatrices();
}

void LayerDeformation::SetCorners(int index, const P2D& p0, const P2D& p1, const P2D& p2)
{
    const int i = ((index % 4) + 4) % 4;
    corners[i] = p0;
    corners[(i + 1) % 4] = p1;
    corners[(i + 2) % 4] = p2;
    UpdateMatrices();
}

void LayerDeformation::SetCorners(int index, const P2D& p0, const P2D& p1, const P2D& p2, const P2D& p3)
{
    const int i = ((index % 4) + 4) % 4;
    corners[i] = p0;
    corners[(i + 1) % 4] = p1;
    corners[(i + 2) % 4] = p2;
    corners[(i + 3) % 4] = p3;
    UpdateMatrices();
}

void LayerDeformation::Translate(const P2D& offset)
{
    for (P2D& c : corners)
        c += offset;
    UpdateMatrices();
}

void LayerDeformation::FlipHorizontal()
{
    double minX = corners[0].x, maxX = corners[0].x;
    for (const P2D& c : corners)
    {
        minX = std::min(minX, c.x);
        maxX = std::max(maxX, c.x);
    }
    // Mirroring about this centre keeps the horizontal extent: with corners from 10 to 30 the
    // centre is 20, and x = 12 goes to 28. The corners' turning direction reverses, which
    // UpdateMatrices accepts.
    const double centre = minX + (maxX - minX) * 0.5;
    for (P2D& c : corners)
        c.x = 2 * centre - c.x;
    UpdateMatrices();
}

void LayerDeformation::FlipVertical()
{
    double minY = corners[0].y, maxY = corners[0].y;
    for (const P2D& c : corners)
    {
        minY = std::min(minY, c.y);
        maxY = std::max(maxY, c.y);
    }
    const double centre = minY + (maxY - minY) * 0.5;
    for (P2D& c : corners)
        c.y = 2 * centre - c.y;
    UpdateMatrices();
}

void LayerDeformation::Rotate(double angle, const P2D& centre)
{
    // Moves the centre to the origin, turns, and moves it back; in another order the centre itself
    // would wander.
    forward.Translate(-centre.x, -centre.y);
    forward.Rotate(angle);
    forward.Translate(centre.x, centre.y);
    // The sine and cosine of quarter and half turns miss 0 and 1 by a hair, and the bounds truncate:
    // a corner at 29.999999 would put the object a pixel off. Coefficients that close to a whole
    // number are that number.
    for (double& v : forward.m)
    {
        const double whole = std::round(v);
        if (std::fabs(v - whole) < 1e-9)
            v = whole;
    }
    GMatrix3x3 inv = forward;
    if (inv.Invert())
        inverse = inv;
    // The corners follow from the turned matrix, so UpdateMatrices is not needed here.
    corners[TopLeft] = forward.Transform(P2D(0, 0));
    corners[TopRight] = forward.Transform(P2D(width, 0));
    corners[BottomRight] = forward.Transform(P2D(width, height));
    corners[BottomLeft] = forward.Transform(P2D(0, height));
}

// Works on local matrices and stores them only after the last check, so each early return leaves
// the old pair in place.
void LayerDeformation::UpdateMatrices()
{
    valid = 1;
    double first = 0;
    for (int i = 0; i < 4; ++i)
    {
        const P2D d1 = corners[i] - corners[(i + 1) % 4];
        const P2D d2 = corners[(i + 1) % 4] - corners[(i + 2) % 4];
        // The cross product of two neighbouring edges, whose sign is the direction of the turn.
        // Four turns the same way make a convex shape; zero means three corners in line or two
        // that coincide. A 10 by 10 square gives 100 at each corner.
        const double z = d1.x * d2.y - d1.y * d2.x;
        // A non-finite corner gives no usable quadrilateral either.
        if (z == 0 || !std::isfinite(z))
        {
            valid = 0;
            return;
        }
        if (i == 0)
            first = z;
        else if ((z > 0) != (first > 0))
        {
            valid = 0;
            return;
        }
    }
    // The rectangle of the undeformed map needs an int-sized width and height.
    if (!(width >= 0 && width <= INT_MAX && height >= 0 && height <= INT_MAX))
    {
        valid = 0;
        return;
    }
    GMatrix3x3 fwd;
    // The bottom left goes in before the bottom right here, unlike the clockwise order of the
    // array; swapping them would cross the quadrilateral.
    fwd.SetRectToQuad(GRect(0, 0, static_cast<int>(width), static_cast<int>(height)), corners[TopLeft],
                      corners[TopRight], corners[BottomLeft], corners[BottomRight]);
    GMatrix3x3 inv = fwd;
    // Extreme corners can overflow the mapping or lose it to rounding, so that the rectangle no
    // longer lands on the corners; such a deformation cannot be drawn as it says.
    if (!IsFiniteMatrix(fwd) || !inv.Invert() || !IsFiniteMatrix(inv) || !MapsOntoCorners(fwd))
    {
        valid = 0;
        return;
    }
    forward = fwd;
    inverse = inv;
}

P2D LayerDeformation::MapPoint(const P2D& p) const
{
    return forward.Transform(p);
}

GRect LayerDeformation::GetBounds() const
{
    const P2D p[4] = {forward.Transform(P2D(0, 0)), forward.Transform(P2D(width, 0)),
                      forward.Transform(P2D(width, height)), forward.Transform(P2D(0, height))};
    double minX = p[0].x, maxX = p[0].x, minY = p[0].y, maxY = p[0].y;
    for (const P2D& q : p)
    {
        minX = std::min(minX, q.x);
        maxX = std::max(maxX, q.x);
        minY = std::min(minY, q.y);
        maxY = std::max(maxY, q.y);
    }
    // Truncation moves negative edges up and positive ones down: -0.5 becomes 0 and 10.9 becomes
    // 10.
    return GRect(TruncToInt(minX), TruncToInt(minY), TruncToInt(maxX), TruncToInt(maxY));
}

bool LayerDeformation::IsEqual(const LayerDeformation& other) const
{
    for (int i = 0; i < 4; ++i)
        if (corners[i] != other.corners[i])
            return false;
    return width == other.width && height == other.height;
}

void LayerDeformation::Render(PixMapARGB32& target, const PixMapARGB32& source, int mode) const
{
    unsigned char* dst = target.GetBits();
    const int tw = target.GetWidth();
    const int th = target.GetHeight();
    if (!dst || tw <= 0 || th <= 0)
        return;
    if (!valid)
    {
        std::memset(dst, 0, size_t(tw) * size_t(th) * 4);
        return;
    }
    if (mode != 0 && mode != 1)
        return;

    const unsigned char* src = source.GetBits();
    // A source without pixels counts as 0 by 0, so every lookup misses and the target turns
    // transparent.
    const int sw = src ? source.GetWidth() : 0;
    const int sh = src ? source.GetHeight() : 0;
    const RenderArea area{inverse.m, GetBounds(), dst, tw, th, src, sw, sh};
    // Without perspective the divisor is exactly 1 at every point, and so is its reciprocal: the
    // division can go without changing a bit.
    const double* m = inverse.m;
    // The comparison is exact on purpose: a coefficient merely close to these values still needs
    // the division.
    const bool affine = m[6] == 0 && m[7] == 0 && m[8] == 1;
    if (mode == 0)
        affine ? RenderRows<true, true>(area) : RenderRows<true, false>(area);
    else
        affine ? RenderRows<false, true>(area) : RenderRows<false, false>(area);
}

bool LayerDeformation::Write(GStream& stream) const
{
    if (!WriteDouble(stream, width) || !WriteDouble(stream, height))
        return false;
    for (const P2D& c : corners)
        if (!c.Write(stream))
            return false;
    if (!forward.Write(stream) || !inverse.Write(stream))
        return false;
    // After 28 doubles (2 for the size, 8 for the corners, 18 for the matrices), 224 bytes, this
    // is byte 225.
    return stream.PutByte(valid) != -1;
}

bool LayerDeformation::Read(GStream& stream)
{
    // Filled in a local record, so a failure partway leaves this object untouched. The matrices
    // are taken as stored, not rebuilt from the corners.
    LayerDeformation d;
    if (!ReadDouble(stream, d.width) || !ReadDouble(stream, d.height))
        return false;
    for (P2D& c : d.corners)
        if (!c.Read(stream))
            return false;
    if (!d.forward.Read(stream) || !d.inverse.Read(stream))
        return false;
    const int v = stream.GetByte();
    if (v != 0 && v != 1)
        return false;
    d.valid = static_cast<unsigned char>(v);
    // An invalid record may hold non-finite values, since Render only clears the target for it.
    if (d.valid)
    {
        // A damaged record must not claim a drawable deformation it cannot be.
        bool finite = std::isfinite(d.width) && std::isfinite(d.height) && IsFiniteMatrix(d.forward) &&
                      IsFiniteMatrix(d.inverse);
        for (const P2D& c : d.corners)
            finite = finite && std::isfinite(c.x) && std::isfinite(c.y);
        if (!finite)
            return false;
    }
    *this = d;
    return true;
}
