#include "FxPerspective.h"

#include "BilinearSample.h"
#include "PixChannel.h"
#include "PixMapARGB32.h"
#include "RStr.h"
#include "TFxPerspectiveDlg.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <new>

namespace
{
const int kNameId = 49888;
const int kTiltId = 49787;
const int kMaxDepth = 45;

struct Vec
{
    double x, y, z;
};

Vec Minus(const Vec& a, const Vec& b)
{
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}

Vec Cross(const Vec& a, const Vec& b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

// The descriptor table holds the depth and the direction as one signed tilt (GetParamDescriptors);
// the background is any pixel at all.
const EffectParam kParams[] = {
    EffectParam::Int<&FxPerspective::Depth>("Depth", 0, kMaxDepth, 15).Neutral(0),
    EffectParam::Bool<&FxPerspective::ToFront>("ToFront", true),
    EffectParam::Int<&FxPerspective::BackgroundColor>("BackgroundColor", INT_MIN, INT_MAX, -1)
        .Shown(ParamControl::kColorButton),
};
const EffectInfo kInfo{kEffectIdPerspective, "Perspective", 10000, kNameId, kParams, {0, 1}};
} // namespace

Effect* FxPerspective::Create()
{
    return new (std::nothrow) FxPerspective();
}

const EffectInfo* FxPerspective::GetInfo() const
{
    return &kInfo;
}

std::optional<EffectParamTable> FxPerspective::GetParamDescriptors()
{
    // One signed value carries the depth and the direction.
    EffectParamTable table(kEffectIdPerspective);
    table.AddInteger(-kMaxDepth, kMaxDepth, 15, ParamName(kTiltId));
    return table;
}

void FxPerspective::TakeDescriptorValues(const EffectParamTable& table)
{
    if (!IsOwnTable(table))
        return;
    const int value = table.GetClampedValue(0);
    Depth = std::abs(value);
    ToFront = value >= 0;
    BackgroundColor = -1;
}

void FxPerspective::LoadPreset(int preset)
{
    if (preset == 0)
    {
        Depth = 15;
        ToFront = false;
        BackgroundColor = -1;
    }
}

InternEffectPanel* FxPerspective::CreatePanel()
{
    return new (std::nothrow) TFxPerspectiveDlg(this);
}

int FxPerspective::Render(const GRect& rect, PixMapARGB32& destination, const PixMapARGB32& source,
                          const PixChannel* mask)
{
    // Read once: the panel may change the members while a preview renders.
    const int depth = std::clamp(Depth, 0, kMaxDepth);
    const bool toFront = ToFront;
    const uint32_t background = uint32_t(BackgroundColor);
    const int width = destination.GetWidth();
    const int height = destination.GetHeight();

    // The picture as a rectangle in space, seen through a pinhole at the origin with the screen at
    // depth 1: the bottom corners on the screen, the top ones at depth 1 + t.
    const float hw = float(width * 0.5);
    const float hh = float(height * 0.5);
    float t = float(depth * (1.0 / 45));
    if (toFront)
        t = -t;
    const Vec a{-hw, -hh, 1.0 + t};
    const Vec b{hw, -hh, 1.0 + t};
    const Vec dl{-hw, hh, 1.0};
    const Vec u = Minus(b, a);
    const Vec v = Minus(dl, a);
    const Vec r1 = Cross(a, v);
    const Vec r2 = Cross(u, a);
    const Vec r3 = Cross(v, u);

    const bilinear::Sampler sampler(reinterpret_cast<const uint32_t*>(source.GetBits()), source.GetWidth(),
                                    source.GetHeight());
    const size_t stride = size_t(width);
    uint32_t* d = reinterpret_cast<uint32_t*>(destination.GetBits());
    const uint32_t* s = reinterpret_cast<const uint32_t*>(source.GetBits());
    const unsigned char* m = mask ? mask->GetBits() : nullptr;
    BeginRowProgress(rect);
    for (int y = rect.top; y < rect.bottom; ++y)
    {
        if (!ProgressStep(unsigned(y - rect.top)))
            return kEffectCancelled;
        const size_t row = size_t(y) * stride;
        const double dy = double(y) - hh;
        // The products that stay the same along the row (the sums keep their order).
        const double rowA = dy * r1.y;
        const double rowB = dy * r2.y;
        const double rowC = dy * r3.y;
        for (int x = rect.left; x < rect.right; ++x)
        {
            const size_t i = row + size_t(x);
            if (m && !m[i])
            {
                d[i] = s[i];
                continue;
            }
            const double dx = double(x) - hw;
            const float pa = float(dx * r1.x + rowA + r1.z);
            const float pb = float(dx * r2.x + rowB + r2.z);
            const float pc = float(dx * r3.x + rowC + r3.z);
            // As c nears 0 the position runs off without bound; the sampler turns positions far
            // outside (and infinities) into the background.
            double su = -1, sv = -1;
            if (pc != 0)
            {
                su = double(width) * pa / pc;
                sv = double(height) * pb / pc;
            }
            d[i] = sampler.Sample(su, sv, background);
        }
    }
    return kEffectDone;
}
