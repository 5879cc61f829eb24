#include "FxMotionBlur.h"

#include "PixChannel.h"
#include "PixMapARGB32.h"
#include "RStr.h"
#include "TFxMotionBlurDlg.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <new>
#include <numbers>
#include <vector>

namespace
{
const int kNameId = 49294;
const int kDirectionId = 49958;
const int kDistanceId = 49466;
const int kMaxDistance = 63;

// floor(2^24 / n) + 1: for sums below 2^24 / n, (sum * r) >> 24 is sum / n exactly, which holds for
// up to 63 samples of 255.
uint32_t Reciprocal(uint32_t n)
{
    return (uint32_t(1) << 24) / n + 1;
}

const EffectParam kParams[] = {
    EffectParam::Int<&FxMotionBlur::Degree>("Degree", 0, 359, 0).Label(kDirectionId),
    EffectParam::Int<&FxMotionBlur::Distance>("Distance", 1, kMaxDistance, 4).Neutral(1).Label(kDistanceId),
};
const EffectInfo kInfo{kEffectIdMotionBlur, "MotionBlur", 12000, kNameId, kParams};
} // namespace

Effect* FxMotionBlur::Create()
{
    return new (std::nothrow) FxMotionBlur();
}

const EffectInfo* FxMotionBlur::GetInfo() const
{
    return &kInfo;
}

std::pair<int, int> FxMotionBlur::GetMargin(const GPoint*)
{
    return {Distance, Distance};
}

void FxMotionBlur::LoadPreset(int preset)
{
    if (preset == 0)
    {
        Degree = 270;
        Distance = 27;
    }
}

InternEffectPanel* FxMotionBlur::CreatePanel()
{
    return new (std::nothrow) TFxMotionBlurDlg(this);
}

std::pair<int, int> FxMotionBlur::DirectionStep(int degree)
{
    // The angle in single precision first: at 90 degrees the sine then falls just short of 1.
    const float angle = float(degree) * std::numbers::pi_v<float> * (1.0f / 180.0f);
    return {int(std::cos(double(angle)) * 65536.0), int(std::sin(double(angle)) * 65536.0)};
}

int FxMotionBlur::Render(const GRect& rect, PixMapARGB32& destination, const PixMapARGB32& source,
                         const PixChannel* mask)
{
    // Read once: the panel may change the members while a preview renders.
    const int distance = std::clamp(Distance, 1, kMaxDistance);
    const auto [c, s] = DirectionStep(Degree);

    struct Offset
    {
        int dx, dy;
    };
    std::vector<Offset> offsets;
    for (int k = -(distance / 2); k < distance / 2 + distance % 2; ++k)
        offsets.push_back({int(int16_t((c * k) >> 16)), int(int16_t((s * k) >> 16))});
    uint32_t reciprocal[kMaxDistance + 1] = {};
    for (int n = 1; n <= kMaxDistance; ++n)
        reciprocal[n] = Reciprocal(uint32_t(n));

    const int width = destination.GetWidth();
    const int height = destination.GetHeight();
    const int left = std::max(rect.left, 0), right = std::min(rect.right, width);
    if (left >= right)
        return kEffectDone;
    const int span = right - left;
    // Sums of one row of the rectangle in 16-bit lanes of one word per pixel: blue, green, red and
    // the number of samples inside the picture (at most 63 × 255, so no lane overflows).
    std::vector<uint64_t> sums(static_cast<size_t>(span));

    uint32_t* d = reinterpret_cast<uint32_t*>(destination.GetBits());
    const uint32_t* src = reinterpret_cast<const uint32_t*>(source.GetBits());
    const unsigned char* m = mask ? mask->GetBits() : nullptr;
    BeginRowProgress(rect);
    for (int y = std::max(rect.top, 0); y < std::min(rect.bottom, height); ++y)
    {
        if (!ProgressStep(unsigned(y - rect.top)))
            return kEffectCancelled;
        std::fill(sums.begin(), sums.end(), 0);
        // Whole shifted rows at a time: the samples of a pixel are the same offsets everywhere, and
        // those outside the picture are left out of the mean.
        for (const Offset& o : offsets)
        {
            const int sy = y + o.dy;
            if (sy < 0 || sy >= height)
                continue;
            const int from = std::max(left, -o.dx), to = std::min(right, width - o.dx);
            const uint32_t* row = src + size_t(sy) * size_t(width) + (from + o.dx);
            uint64_t* sum = sums.data() + (from - left);
            for (int i = 0; i < to - from; ++i)
            {
                const uint64_t p = row[i];
                sum[i] += (p & 0xFF) | (p & 0xFF00) << 8 | (p & 0xFF0000) << 16 | uint64_t(1) << 48;
            }
        }
        const size_t rowStart = size_t(y) * size_t(width);
        uint32_t* dr = d + rowStart;
        const uint32_t* sr = src + rowStart;
        const unsigned char* mr = m ? m + rowStart : nullptr;
        for (int x = left; x < right; ++x)
        {
            uint32_t colour = sr[x];
            // The pixel itself is always a sample, so the count is at least 1.
            if (!mr || mr[x])
            {
                const uint64_t t = sums[size_t(x - left)];
                const uint64_t r = reciprocal[t >> 48];
                const uint32_t red = uint32_t(((t >> 32 & 0xFFFF) * r) >> 24);
                const uint32_t green = uint32_t(((t >> 16 & 0xFFFF) * r) >> 24);
                colour = red << 16 | green << 8 | uint32_t(((t & 0xFFFF) * r) >> 24);
            }
            dr[x] = (dr[x] & 0xFF000000u) | (colour & 0x00FFFFFFu);
        }
    }
    return kEffectDone;
}
