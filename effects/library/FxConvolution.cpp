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
    params.SetInts("Kernel", Kernel, kTaps);
    params.SetInt("Divisor", Divisor);
    params.SetInt("Bias", Bias);
}

void FxConvolution::LoadParamsFromSet(const GParamSet& params)
{
    int kernel[kTaps];
    if (params.GetInts("Kernel", kernel, kTaps))
        for (int i = 0; i < kTaps; ++i)
            Kernel[i] = std::clamp(kernel[i], -kWeightLimit, kWeightLimit);
    // The range starts at 1: a stored divisor of 0 must not reach the render.
    LoadInt(params, "Divisor", Divisor, 1, kDivisorMax);
    LoadInt(params, "Bias", Bias, -kBiasLimit, kBiasLimit);
}

void FxConvolution::ResetParams()
{
    std::fill(std::begin(Kernel), std::end(Kernel), 0);
    Kernel[kCentre] = 1;
    Divisor = 1;
    Bias = 0;
}

GString FxConvolution::GetInternalName()
{
    return GString("FxConvolution");
}

GString FxConvolution::GetDisplayName()
{
    return LoadRStrGString(kNameId);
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
        for (int x = rect.left; x < rect.right; ++x)
        {
            const size_t i = rowStart + size_t(x);
            uint32_t colour = s[i];
            if (!m || m[i])
            {
                const int* column = columns.data() + (x - rect.left + 2);
                int sumB = 0, sumG = 0, sumR = 0, k = 0;
                for (int t = 0; t < n; ++t)
                {
                    const uint32_t c = rows[taps[t].row + 2][column[taps[t].column]];
                    if ((c >> 24) == 0)
                        continue;
                    ++k;
                    const int w = taps[t].weight;
                    sumB += w * int(c & 0xFF);
                    sumG += w * int(c >> 8 & 0xFF);
                    sumR += w * int(c >> 16 & 0xFF);
                }
                // Transparent taps' weight is spread over the opaque ones (n / k); a pixel whose
                // taps are all transparent keeps its own colour. Without any weight the sums are 0.
                if (k > 0 || n == 0)
                {
                    const int64_t numerator = k > 0 ? n : 1;
                    const int64_t denominator = divisor * (k > 0 ? k : 1);
                    auto channel = [&](int sum)
                    {
                        const int64_t v = int64_t(sum) * numerator / denominator + bias;
                        return uint32_t(std::clamp<int64_t>(v, 0, 255));
                    };
                    colour = channel(sumR) << 16 | channel(sumG) << 8 | channel(sumB);
                }
            }
            d[i] = (d[i] & 0xFF000000u) | (colour & 0x00FFFFFFu);
        }
    }
    return kEffectDone;
}
