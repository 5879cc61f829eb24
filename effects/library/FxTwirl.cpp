/*
 * Twirls the picture by inverse mapping: Render walks the destination and works out for each pixel
 * which source pixel lands there, without blending neighbours. Factor sets the angle, and 0 takes
 * a plain copy loop of its own. The mask scales the angle instead of mixing colours. Both pixel
 * maps are indexed with the destination's width, so they must match in size, and they must not
 * share memory, since a turned position may lie in a row already written.
 */
#include "FxTwirl.h"

#include "PixChannel.h"
#include "PixMapARGB32.h"
#include "RStr.h"
#include "TFxTwirlDlg.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <new>
#include <numbers>

namespace
{
const int kNameId = 50194;
const int kRotateId = 49392;

// The descriptor table starts from no twirl at all.
const EffectParam kParams[] = {
    EffectParam::Int<&FxTwirl::Factor>("Factor", -500, 500, -20)
        .Neutral(0)
        .Label(kRotateId)
        .Described(-500, 500, 0),
};
const EffectInfo kInfo{kEffectIdTwirl, "Twirl", 10000, kNameId, kParams};
} // namespace

Effect* FxTwirl::Create()
{
    return new (std::nothrow) FxTwirl();
}

const EffectInfo* FxTwirl::GetInfo() const
{
    return &kInfo;
}

InternEffectPanel* FxTwirl::CreatePanel()
{
    return new (std::nothrow) TFxTwirlDlg(this);
}

int FxTwirl::Render(const GRect& rect, PixMapARGB32& destination, const PixMapARGB32& source,
                    const PixChannel* mask)
{
    // Read once: the panel may change the member while a preview renders.
    const int factor = std::clamp(Factor, -500, 500);
    const int width = destination.GetWidth(), height = destination.GetHeight();
    const uint32_t* src = reinterpret_cast<const uint32_t*>(source.GetBits());
    uint32_t* dst = reinterpret_cast<uint32_t*>(destination.GetBits());
    const unsigned char* m = mask ? mask->GetBits() : nullptr;
    BeginRowProgress(rect);

    if (factor == 0)
    {
        // No turn at all: exactly what the neutral short cut gives (the source's colours, the
        // destination's alpha), rather than the rounding of a turn by a hair.
        for (int y = rect.top; y < rect.bottom; ++y)
        {
            if (!ProgressStep(unsigned(y - rect.top)))
                return kEffectCancelled;
            const size_t row = size_t(y) * size_t(width);
            for (int x = rect.left; x < rect.right; ++x)
                dst[row + size_t(x)] =
                    (dst[row + size_t(x)] & 0xFF000000u) | (src[row + size_t(x)] & 0x00FFFFFFu);
        }
        return kEffectDone;
    }

    // The smaller d is in magnitude, the stronger the turn; its sign gives the direction. Factor
    // -20 makes d 125, so at r = 100 the angle is 10 / 125 * 10 = 0.8 radians before the fade. The
    // division relies on the zero case having returned above.
    const float d = float(-2500.0 / factor);
    const int cx = width / 2, cy = height / 2;
    const float rho = float(std::min(cx, cy));
    const float halfPi = float(std::numbers::pi / 2);
    for (int y = rect.top; y < rect.bottom; ++y)
    {
        if (!ProgressStep(unsigned(y - rect.top)))
            return kEffectCancelled;
        const size_t row = size_t(y) * size_t(width);
        const int dy = cy - y;
        // Squared in 64 bits, because an int overflows once the offset passes 46340.
        const long long dy2 = (long long)dy * dy;
        for (int x = rect.left; x < rect.right; ++x)
        {
            const size_t i = row + size_t(x);
            const int mv = m ? m[i] : 255;
            const int dx = cx - x;
            const float r = std::sqrt(float((long long)dx * dx + dy2));
            // On and outside the circle (and with the mask closed) the pixel stays; no angle needed.
            if (mv == 0 || r >= rho)
            {
                dst[i] = src[i];
                continue;
            }
            float a = std::sqrt(r) / d * 10.0f;
            if (rho > 0)
            {
                // The squared cosine fades the turn from full at the centre to none at the circle:
                // with rho = 200 and r = 100 it is 0.5, and 0.8 radians become 0.4.
                const float q = std::cos(r / rho * halfPi);
                a = q * q * a;
                a = float(mv) * a / 255.0f;
            }
            double theta;
            // The quotient is the same for a vector and its opposite, so atan fits only pixels
            // right of the centre (dx < 0); those to the left get their half turn below.
            if (dx != 0)
                theta = std::atan(double(dy) / double(dx));
            else
                theta = dy >= 0 ? -std::numbers::pi / 2 : std::numbers::pi / 2;
            float phi = float(theta + a);
            if (dx > 0)
                phi = phi + float(std::numbers::pi);
            const int sx = cx + int(float(std::cos(double(phi)) * r));
            const int sy = cy + int(float(std::sin(double(phi)) * r));
            // As unsigned, a negative coordinate becomes huge, so one comparison checks both ends.
            dst[i] = unsigned(sx) < unsigned(width) && unsigned(sy) < unsigned(height)
                         ? src[size_t(sy) * size_t(width) + size_t(sx)]
                         : src[i];
        }
    }
    return kEffectDone;
}
