/*
 * Smears each pixel along the line through it and the picture's centre, by averaging source pixels
 * on that line. The smear lengthens with the distance from the centre, up to Distance pixels each
 * way at the corners, and Mode picks the inward part, the outward part or both. The mask is a
 * plain switch here: zero keeps the source colour, any other value gives the full blur. Samples
 * are read from the source while the destination is written, so the two must be separate and equal
 * in size.
 */
#include "FxZoomBlur.h"

#include "PixChannel.h"
#include "PixMapARGB32.h"
#include "RStr.h"
#include "TFxZoomBlurDlg.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <new>
#include <numbers>

namespace
{
const int kNameId = 49619;
const int kStrengthId = 50049;
const int kModeId = 49766;

const EffectParam kParams[] = {
    EffectParam::Int<&FxZoomBlur::Distance>("Distance", 1, 100, 20).Neutral(1).Label(kStrengthId),
    EffectParam::Int<&FxZoomBlur::Mode>("Mode", 0, 2, 0)
        .ResetWhenNeutral()
        .LabelOfLines(kModeId)
        .Shown(ParamControl::kComboBox),
};
const EffectInfo kInfo{kEffectIdZoomBlur, "ZoomBlur", 12000, kNameId, kParams};
} // namespace

Effect* FxZoomBlur::Create()
{
    return new (std::nothrow) FxZoomBlur();
}

const EffectInfo* FxZoomBlur::GetInfo() const
{
    return &kInfo;
}

std::pair<int, int> FxZoomBlur::GetMargin(const GPoint*)
{
    // No sample lies further than this from its pixel, because n in Render does not exceed the
    // strength.
    return {Distance, Distance};
}

InternEffectPanel* FxZoomBlur::CreatePanel()
{
    return new (std::nothrow) TFxZoomBlurDlg(this);
}

int FxZoomBlur::Render(const GRect& rect, PixMapARGB32& destination, const PixMapARGB32& source,
                       const PixChannel* mask)
{
    // Read once: the panel may change the members while a preview renders. Strength 1 is the
    // neutral value: it leaves the picture as it is, as the neutral short cut does, rather than
    // smearing the corner pixels alone.
    const int strength = std::clamp(Distance, 1, 100);
    const int smear = strength <= 1 ? 0 : strength;
    const int mode = Mode;

    const int width = destination.GetWidth();
    const int height = destination.GetHeight();
    const int cx = width / 2, cy = height / 2;
    const int radius = int(std::sqrt(double(cx) * cx + double(cy) * cy));
    // Clipping to the picture keeps every index valid and ensures that the sample at k = 0 counts.
    const int left = std::max(rect.left, 0), right = std::min(rect.right, width);
    const int top = std::max(rect.top, 0), bottom = std::min(rect.bottom, height);

    uint32_t* d = reinterpret_cast<uint32_t*>(destination.GetBits());
    const uint32_t* src = reinterpret_cast<const uint32_t*>(source.GetBits());
    const unsigned char* m = mask ? mask->GetBits() : nullptr;
    BeginRowProgress(rect);
    for (int y = top; y < bottom; ++y)
    {
        // Counted from the unclipped rect.top, to agree with the rectangle given to
        // BeginRowProgress.
        if (!ProgressStep(unsigned(y - rect.top)))
            return kEffectCancelled;
        const size_t rowStart = size_t(y) * size_t(width);
        const int dy = y - cy;
        for (int x = left; x < right; ++x)
        {
            const size_t i = rowStart + size_t(x);
            uint32_t colour = src[i];
            const int dx = x - cx;
            const int r = std::min(radius, int(std::sqrt(double(dx) * dx + double(dy) * dy)));
            // In a 200 x 100 picture radius is 111, so strength 20 at r = 55 gives 1100 / 111 = 9
            // steps each way. A radius of 0, as in a picture of one pixel, must not reach the
            // division.
            const int n = radius == 0 ? 1 : smear * r / radius;
            if ((!m || m[i]) && n != 0)
            {
                // The corrections below complete atan to the full circle, so that the angle points
                // from the centre to the pixel: positive k then leads outward and negative k
                // inward.
                double theta = dx != 0 ? std::atan(double(dy) / double(dx)) : std::numbers::pi / 2;
                if (dy < 0 && dx > 0)
                    theta += 2 * std::numbers::pi;
                if (dy < 0 && dx == 0)
                    theta += std::numbers::pi;
                if (dx < 0)
                    theta += std::numbers::pi;
                const float angle = float(theta);
                // Direction in 16.16 fixed point; with k at most 100 the products stay far inside
                // an int.
                const int c = int(std::cos(double(angle)) * 65536.0);
                const int s = int(std::sin(double(angle)) * 65536.0);
                const int from = mode == 2 ? 0 : -n;
                const int to = mode == 1 ? 0 : n;
                uint32_t sb = 0, sg = 0, sr = 0, samples = 0;
                for (int k = from; k <= to; ++k)
                {
                    // The shift rounds down, not towards zero: at 45 degrees c is 46340, so k = 3
                    // moves by 2 but k = -3 by -3.
                    const int sx = x + ((c * k) >> 16);
                    const int sy = y + ((s * k) >> 16);
                    if (sx < 0 || sx >= width || sy < 0 || sy >= height)
                        continue;
                    const uint32_t p = src[size_t(sy) * size_t(width) + size_t(sx)];
                    sb += p & 0xFF;
                    sg += p >> 8 & 0xFF;
                    sr += p >> 16 & 0xFF;
                    ++samples;
                }
                // Dividing by the samples found, not by the steps tried, keeps the borders from
                // darkening.
                if (samples)
                    colour = (sr / samples) << 16 | (sg / samples) << 8 | sb / samples;
            }
            d[i] = (d[i] & 0xFF000000u) | (colour & 0x00FFFFFFu);
        }
    }
    return kEffectDone;
}
