#include "FxConvolution.h"

#include "EffectSrv.h"
#include "GParamSet.h"
#include "PixChannel.h"
#include "PixMapARGB32.h"
#include "RStr.h"
#include "TFxConvolutionDlg.h"

#include <algorithm>
#include <cstdint>
#include <new>
#include <vector>

namespace
{
const int kNameId = 49281;
const int kCentre = 12;

// clamp(sum / divisor + bias) to 0..255, the division toward zero.
inline uint32_t Scale(int64_t sum, int64_t divisor, int bias)
{
    return uint32_t(std::clamp<int64_t>(sum / divisor + bias, 0, 255));
}

// The same for the sums of fully opaque neighbourhoods (|sum| < 2^21) by a multiplication: with
// m = floor(2^32 / d) + 1, |sum| * m / 2^32 exceeds |sum| / d by less than 2^21 / 2^32, while the
// fraction of |sum| / d is at most (d - 1) / d, at least 1/255 short of the next whole number; so the
// quotient is exact.
struct OpaqueScale
{
    OpaqueScale(int divisor, int b) : multiplier((uint64_t(1) << 32) / uint64_t(divisor) + 1), bias(b) {}
    uint32_t operator()(int sum) const
    {
        const uint64_t magnitude = uint64_t(sum < 0 ? -sum : sum);
        const int quotient = int((magnitude * multiplier) >> 32);
        return uint32_t(std::clamp((sum < 0 ? -quotient : quotient) + bias, 0, 255));
    }
    uint64_t multiplier;
    int bias;
};

// The kernel is stored beside them; the divisor's range starts at 1, so that a stored divisor of 0
// never reaches the render. The panel shows them in plain edits of its own.
const EffectParam kParams[] = {
    EffectParam::Int<&FxConvolution::Divisor>("Divisor", 1, FxConvolution::kDivisorMax, 1)
        .Shown(ParamControl::kNone),
    EffectParam::Int<&FxConvolution::Bias>("Bias", -FxConvolution::kBiasLimit, FxConvolution::kBiasLimit, 0)
        .Shown(ParamControl::kNone),
};
const EffectInfo kInfo{kEffectIdConvolution, "FxConvolution", 14000, kNameId, kParams};
} // namespace

Effect* FxConvolution::Create()
{
    return new (std::nothrow) FxConvolution(EffectSrv::GetUserFxFolder());
}

FxConvolution::FxConvolution(const GFileName& userFolder) : m_userFolder(userFolder)
{
    ResetParams();
}

void FxConvolution::SaveParamsToSet(GParamSet& params)
{
    InternEffect::SaveParamsToSet(params);
    params.SetInts("Kernel", Kernel, kTaps);
}

void FxConvolution::LoadParamsFromSet(const GParamSet& params)
{
    int kernel[kTaps];
    if (params.GetInts("Kernel", kernel, kTaps))
        for (int i = 0; i < kTaps; ++i)
            Kernel[i] = std::clamp(kernel[i], -kWeightLimit, kWeightLimit);
    InternEffect::LoadParamsFromSet(params);
}

void FxConvolution::ResetParams()
{
    InternEffect::ResetParams();
    std::fill(std::begin(Kernel), std::end(Kernel), 0);
    Kernel[kCentre] = 1;
}

const EffectInfo* FxConvolution::GetInfo() const
{
    return &kInfo;
}

bool FxConvolution::IsNeutral()
{
    if (Bias != 0 || Kernel[kCentre] != Divisor)
        return false;
    for (int i = 0; i < kTaps; ++i)
        if (i != kCentre && Kernel[i] != 0)
            return false;
    return true;
}

bool FxConvolution::SetNeutralParams()
{
    ResetParams();
    return true;
}

InternEffectPanel* FxConvolution::CreatePanel()
{
    return new (std::nothrow) TFxConvolutionDlg(this);
}

int FxConvolution::Render(const GRect& rect, PixMapARGB32& destination, const PixMapARGB32& source,
                          const PixChannel* mask)
{
    // Read once and kept in range: the panel may change the members while a preview renders.
    struct Tap
    {
        int row, column, weight;
    };
    Tap taps[kTaps];
    int n = 0;
    for (int i = 0; i < kTaps; ++i)
    {
        const int weight = std::clamp(Kernel[i], -kWeightLimit, kWeightLimit);
        if (weight != 0)
            taps[n++] = {i / 5 - 2, i % 5 - 2, weight};
    }
    const int64_t divisor = std::clamp(Divisor, 1, kDivisorMax);
    const int bias = std::clamp(Bias, -kBiasLimit, kBiasLimit);
    const OpaqueScale opaque(int(divisor), bias);

    const int width = destination.GetWidth(), height = destination.GetHeight();
    if (rect.right <= rect.left || rect.bottom <= rect.top || width <= 0 || height <= 0)
        return kEffectDone;
    // The columns each pixel of a row reads, edge pixels repeated: columns left - 2 .. right + 1.
    const int span = rect.right - rect.left + 4;
    std::vector<int> columns;
    try
    {
        columns.resize(size_t(span));
    }
    catch (const std::bad_alloc&)
    {
        return kEffectFailed;
    }
    for (int i = 0; i < span; ++i)
        columns[size_t(i)] = std::clamp(rect.left - 2 + i, 0, width - 1);

    uint32_t* d = reinterpret_cast<uint32_t*>(destination.GetBits());
    const uint32_t* s = reinterpret_cast<const uint32_t*>(source.GetBits());
    const unsigned char* m = mask ? mask->GetBits() : nullptr;
    BeginRowProgress(rect);
    for (int y = rect.top; y < rect.bottom; ++y)
    {
        if (!ProgressStep(unsigned(y - rect.top)))
            return kEffectCancelled;
        const uint32_t* rows[5];
        for (int r = 0; r < 5; ++r)
            rows[r] = s + size_t(std::clamp(y + r - 2, 0, height - 1)) * size_t(width);
        const size_t rowStart = size_t(y) * size_t(width);
        // Interior pixels read their columns directly, the ones near the sides through the table.
        const int inner0 = std::clamp(2, rect.left, rect.right),
                  inner1 = std::clamp(width - 2, inner0, rect.right);
        auto pixels = [&](int from, int to, auto column)
        {
            for (int x = from; x < to; ++x)
            {
                const size_t i = rowStart + size_t(x);
                uint32_t colour = s[i];
                if (!m || m[i])
                {
                    int sumB = 0, sumG = 0, sumR = 0, k = 0;
                    for (int t = 0; t < n; ++t)
                    {
                        const uint32_t c = column(t, x);
                        // Branch-free: a transparent tap weighs 0.
                        const int seen = int((c >> 24) != 0);
                        const int w = taps[t].weight & -seen;
                        k += seen;
                        sumB += w * int(c & 0xFF);
                        sumG += w * int(c >> 8 & 0xFF);
                        sumR += w * int(c >> 16 & 0xFF);
                    }
                    // Transparent taps' weight is spread over the opaque ones (n / k); a pixel whose
                    // taps are all transparent keeps its own colour. Without any weight the sums are 0.
                    if (k == n)
                        colour = opaque(sumR) << 16 | opaque(sumG) << 8 | opaque(sumB);
                    else if (k > 0)
                    {
                        const int64_t spread = divisor * k;
                        colour = Scale(int64_t(sumR) * n, spread, bias) << 16 |
                                 Scale(int64_t(sumG) * n, spread, bias) << 8 |
                                 Scale(int64_t(sumB) * n, spread, bias);
                    }
                }
                d[i] = (d[i] & 0xFF000000u) | (colour & 0x00FFFFFFu);
            }
        };
        // Each tap's row start; inside the picture a tap is that row's pixel x + its column.
        const uint32_t* tapRows[kTaps];
        for (int t = 0; t < n; ++t)
            tapRows[t] = rows[taps[t].row + 2];
        const int* table = columns.data();
        const int first = rect.left - 2;
        auto clamped = [&](int t, int x) { return tapRows[t][table[x + taps[t].column - first]]; };
        auto direct = [&](int t, int x) { return tapRows[t][x + taps[t].column]; };
        pixels(rect.left, inner0, clamped);
        pixels(inner0, inner1, direct);
        pixels(inner1, rect.right, clamped);
    }
    return kEffectDone;
}
