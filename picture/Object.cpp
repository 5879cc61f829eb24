#include "Object.h"

#include "Picture.h"
#include "PixMapARGB32.h"
#include "PixMapARGB32SubPixChannel.h"
#include "RStr.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstring>

namespace BV
{

namespace
{

const int kObjectNameId = 49816;

} // namespace

Object::Object(const GPoint& position, const GPoint& size, Picture* owner) : Layer(position, size, owner)
{
    const GString base = LoadRStrGString(kObjectNameId);
    SetName(owner ? owner->MakeUniqueLayerName(base) : base + " 1");
}

Object::Object(const Layer& other) : Layer(other) {}

Object::Object() = default;

Object::~Object() = default;

Layer* Object::Clone() const
{
    return new Object(*this);
}

int Object::GetSoftEdgeMargin(int radius)
{
    return radius > 0 ? static_cast<int>(int64_t(radius) * 3 / 4) : 0;
}

bool Object::SoftenEdges(int radius)
{
    // A negative radius would shrink the canvas and cut the object: treated as 0.
    if (radius <= 0)
        return true;
    const int m = GetSoftEdgeMargin(radius);
    const int w = GetWidth();
    const int h = GetHeight();
    const int64_t nw = int64_t(w) + 2 * int64_t(m);
    const int64_t nh = int64_t(h) + 2 * int64_t(m);
    if (nw > INT_MAX || nh > INT_MAX ||
        !ResizeCanvas(GPoint(static_cast<int>(nw), static_cast<int>(nh)), 4, GColor(0, 0, 0, 255)))
        return false;

    // The new border takes the colour of the nearest original edge pixel, fully transparent, so
    // the blur fades the object's own colours out instead of black.
    PixMapARGB32& pixels = *GetPixels();
    if (m > 0)
    {
        uint32_t* bits = reinterpret_cast<uint32_t*>(pixels.GetBits());
        const size_t stride = static_cast<size_t>(nw);
        for (int64_t y = 0; y < nh; ++y)
        {
            const int64_t sy = std::clamp<int64_t>(y, m, int64_t(m) + h - 1);
            uint32_t* row = bits + size_t(y) * stride;
            const uint32_t* source = bits + size_t(sy) * stride;
            const bool inside = y >= m && y < int64_t(m) + h;
            for (int64_t x = 0; x < nw; ++x)
            {
                if (inside && x == m)
                {
                    x = int64_t(m) + w - 1; // skip the original pixels of this row
                    continue;
                }
                const int64_t sx = std::clamp<int64_t>(x, m, int64_t(m) + w - 1);
                row[x] = source[sx] & 0x00ffffffu;
            }
        }
    }
    return pixels.GetSubChannel(3)->Blur(radius, true);
}

} // namespace BV
