/*
 * Computes a directional difference for each pixel and writes it as grey edges, coloured edges or
 * a change to the picture. Render first turns depth and direction into a list of sample offsets,
 * then sums the source colours at those offsets for each pixel, half of them negative. Source and
 * destination must be separate buffers of the same size, because neighbours are still read after
 * earlier pixels have been written and the destination's width indexes both.
 */
#include "FxRelief.h"

#include "GParamSet.h"
#include "PixChannel.h"
#include "PixMapARGB32.h"
#include "RStr.h"
#include "TFxReliefDlg.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <new>

namespace
{
const int kNameId = 49950;
const int kDepthId = 50078;
const int kDirectionId = 49958;
const int kModeId = 49767;

const EffectParam kParams[] = {
    EffectParam::Int<&FxRelief::Distance>("Distance", 0, FxRelief::kMaxDistance, 2)
        .Neutral(0)
        .Label(kDepthId),
    EffectParam::Int<&FxRelief::Direction>("Direction", 0, 359, 0).Label(kDirectionId),
    EffectParam::Int<&FxRelief::Mode>("Mode", FxRelief::kEdgesGray, FxRelief::kAddToImage,
                                      FxRelief::kEdgesGray)
        .Neutral(FxRelief::kAddToImage)
        .Label(kModeId)
        .Shown(ParamControl::kRadioGroup),
};
const EffectInfo kInfo{kEffectIdRelief, "Relief", 6000, kNameId, kParams};
} // namespace

Effect* FxRelief::Create()
{
    return new (std::nothrow) FxRelief();
}

const EffectInfo* FxRelief::GetInfo() const
{
    return &kInfo;
}

void FxRelief::LoadPreset(int preset)
{
    if (preset == 0)
        ResetParams();
}

InternEffectPanel* FxRelief::CreatePanel()
{
    return new (std::nothrow) TFxReliefDlg(this);
}

int FxRelief::Render(const GRect& rect, PixMapARGB32& destination, const PixMapARGB32& source,
                     const PixChannel* mask)
{
    // Read once and kept in range: the panel may change the members while a preview renders.
    const int depth = std::clamp(Distance, 0, kMaxDistance);
    const int degrees = std::clamp(Direction, 0, 359);
    const int mode = std::clamp(Mode, int(kEdgesGray), int(kAddToImage));
    const int width = destination.GetWidth(), height = destination.GetHeight();
    // An empty picture has to leave here, since the clamps to width - 1 and height - 1 below need
    // an upper bound that is not negative.
    if (rect.right <= rect.left || rect.bottom <= rect.top || width <= 0 || height <= 0)
        return kEffectDone;

    // The step along the direction in 16.16 fixed point from the single-precision angle, its sine
    // and cosine in single precision too (so that 90 degrees steps exactly one row per sample);
    // each sample's offset rounds toward minus infinity.
    const float angle = float(degrees * M_PI / 180);
    const int c = int(std::cos(angle) * 65536.0f);
    const int s = int(std::sin(angle) * 65536.0f);
    const int samples = 2 * depth;
    // Sized for the largest depth; the clamp of Distance above keeps samples within these arrays.
    int ox[2 * kMaxDistance], oy[2 * kMaxDistance];
    int lowX = 0, highX = 0;
    for (int j = 0; j < samples; ++j)
    {
        // k runs from -depth to depth - 1, so the pixel itself (k = 0) is among the adding samples
        // and both halves have equal counts. At 45 degrees c is 46340, and depth 2 gives the
        // column offsets -2, -1, 0, 0.
        const int k = j - depth;
        ox[j] = (k * c) >> 16;
        oy[j] = (k * s) >> 16;
        lowX = std::min(lowX, ox[j]);
        highX = std::max(highX, ox[j]);
    }
    // The columns whose samples all lie inside the picture need no clamping.
    const int innerLeft = std::max(rect.left, -lowX), innerRight = std::min(rect.right, width - highX);

    const uint32_t* src = reinterpret_cast<const uint32_t*>(source.GetBits());
    uint32_t* d = reinterpret_cast<uint32_t*>(destination.GetBits());
    const unsigned char* m = mask ? mask->GetBits() : nullptr;
    // The vertical offset of a sample is the same for a whole row, so its source row is clamped
    // and looked up once per row; beyond the top or bottom the edge row repeats.
    const uint32_t* rows[2 * kMaxDistance];
    BeginRowProgress(rect);
    for (int y = rect.top; y < rect.bottom; ++y)
    {
        if (!ProgressStep(unsigned(y - rect.top)))
            return kEffectCancelled;
        for (int j = 0; j < samples; ++j)
            rows[j] = src + size_t(std::clamp(y + oy[j], 0, height - 1)) * size_t(width);
        const size_t row = size_t(y) * size_t(width);
        for (int x = rect.left; x < rect.right; ++x)
        {
            const size_t i = row + size_t(x);
            const uint32_t own = src[i];
            uint32_t out = own;
            if (!m || m[i])
            {
                int sum[3] = {0, 0, 0};
                // With width 100, depth 2 and direction 0 the offsets span -2 to 1, so columns 2
                // to 98 skip the clamp. If the picture is narrower than the reach, no column is
                // inner and each one clamps.
                const bool inner = x >= innerLeft && x < innerRight;
                for (int j = 0; j < samples; ++j)
                {
                    const int sx = inner ? x + ox[j] : std::clamp(x + ox[j], 0, width - 1);
                    const uint32_t p = rows[j][sx];
                    // The samples behind the pixel (the first half) subtract, those ahead add.
                    const int sign = j < depth ? -1 : 1;
                    sum[0] += sign * int(p & 0xFF);
                    sum[1] += sign * int(p >> 8 & 0xFF);
                    sum[2] += sign * int(p >> 16 & 0xFF);
                }
                int blue, green, red;
                // A flat area sums to zero and becomes mid-grey 128. At depth 1 and direction 0, a
                // grey pixel of 80 with 50 to its left sums to 30 per channel and gives 158.
                if (mode == kEdgesGray)
                    blue = green = red = (sum[0] + sum[1] + sum[2]) / 3 + 128;
                else if (mode == kEdgesColored)
                {
                    blue = sum[0] + 128;
                    green = sum[1] + 128;
                    red = sum[2] + 128;
                }
                else
                {
                    // The same pixel becomes 80 + 30 = 110 here, while flat areas keep their own
                    // colour.
                    blue = sum[0] + int(own & 0xFF);
                    green = sum[1] + int(own >> 8 & 0xFF);
                    red = sum[2] + int(own >> 16 & 0xFF);
                }
                out = uint32_t(std::clamp(red, 0, 255)) << 16 | uint32_t(std::clamp(green, 0, 255)) << 8 |
                      uint32_t(std::clamp(blue, 0, 255));
            }
            // Only the colour bytes are replaced; the destination keeps its own alpha, also where
            // the mask is zero and the source colour is copied.
            d[i] = (d[i] & 0xFF000000u) | (out & 0x00FFFFFFu);
        }
    }
    return kEffectDone;
}
