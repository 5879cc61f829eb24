/*
 * Softens or sharpens a picture by one square convolution whose kernel is rebuilt from the slider
 * for each render. MakeKernel turns the value into weights that add up to 1. Render copies the
 * source pixels within the kernel's reach, then sums weight times channel for each pixel the mask
 * lets through, with coordinates clamped to the picture. The sums pass through Channel on their
 * way back to bytes. Pixels left out by the mask take the source colour, and the destination keeps
 * its own top byte.
 */
#include "FxBiDirSharpen.h"

#include "PixChannel.h"
#include "PixMapARGB32.h"
#include "RStr.h"
#include "TFxBiDirSharpenDlg.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <new>

namespace
{
const int kNameId = 49976;

int Channel(float sum)
{
    // Truncated toward zero, then clamped.
    const int v = int(sum);
    // Sharpening has negative weights, so a sum can leave the byte range: a centre of 255 weighted
    // 5 in a black ring gives 1275, and a black centre among white neighbours goes below 0.
    // Without the clamp, either would spill into other channels when Render packs them.
    return v < 0 ? 0 : v > 255 ? 255 : v;
}

// Soft below 0, sharp above.
const EffectParam kParams[] = {
    EffectParam::Int<&FxBiDirSharpen::Sharp>("Sharp", FxBiDirSharpen::kMinSharp, FxBiDirSharpen::kMaxSharp, 2)
        .Neutral(0),
};
const EffectInfo kInfo{kEffectIdBiDirSharpen, "BiDirSharpen", 5000, kNameId, kParams, {0, 1}};
} // namespace

Effect* FxBiDirSharpen::Create()
{
    return new (std::nothrow) FxBiDirSharpen();
}

std::vector<float> FxBiDirSharpen::MakeKernel(int sharp)
{
    const long long s = std::clamp(sharp, kMinSharp, kMaxSharp);
    const long long magnitude = s < 0 ? -s : s;
    const int a = s > 0 ? 0 : 3;
    const int c = int((a * magnitude) >> 15);
    // Only softening widens the kernel: -32768 gives c = 3 * 32768 >> 15 = 3 and n = 9, while a
    // positive value has a = 0 and stays at 3 x 3.
    const int n = 2 * c + 3;
    const float t = float(magnitude * (a + 1)) * (1.0f / 32768.0f);
    const float fraction = t - std::floor(t);
    const float inner = float((n - 2) * (n - 2) - 1);
    const float ringCells = float(4 * n - 4);
    float wc, wi, wr;
    if (s > 0)
    {
        wi = -1.0f;
        wr = -fraction;
        // The centre makes up whatever brings the total to 1. Sharp = 16384 gives fraction 0.5, a
        // ring of -0.5 and a centre of 1 + 8 * 0.5 = 5.
        wc = 1.0f - inner * wi - ringCells * wr;
    }
    else
    {
        // Dividing by the total keeps the overall brightness: -4096 gives a sum of 1 + 8 * 0.5 =
        // 5, so the centre is 0.2 and each ring cell 0.1. Zero also comes here and yields centre
        // 1, ring 0.
        const float sum = inner + 1.0f + ringCells * fraction;
        wc = 1.0f / sum;
        wi = 1.0f / sum;
        wr = fraction / sum;
    }
    std::vector<float> kernel(size_t(n * n), wi);
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i)
            if (j == 0 || i == 0 || j == n - 1 || i == n - 1)
                kernel[size_t(j * n + i)] = wr;
    kernel[size_t((n / 2) * n + n / 2)] = wc;
    return kernel;
}

const EffectInfo* FxBiDirSharpen::GetInfo() const
{
    return &kInfo;
}

void FxBiDirSharpen::LoadPreset(int preset)
{
    // The preset is the neutral value, not the default of 2; other numbers change nothing.
    if (preset == 0)
        Sharp = 0;
}

InternEffectPanel* FxBiDirSharpen::CreatePanel()
{
    return new (std::nothrow) TFxBiDirSharpenDlg(this);
}

int FxBiDirSharpen::Render(const GRect& rect, PixMapARGB32& destination, const PixMapARGB32& source,
                           const PixChannel* mask)
{
    // Read once: the panel may change the member while a preview renders.
    std::vector<float> kernel;
    std::vector<uint32_t> window;
    const int w = destination.GetWidth(), h = destination.GetHeight();
    int n = 0, half = 0, x0 = 0, y0 = 0, ww = 0;
    try
    {
        kernel = MakeKernel(Sharp);
        n = int(std::lround(std::sqrt(double(kernel.size()))));
        half = n / 2;
        // Only the pixels the rectangle's neighbourhoods reach are copied: the preview renders one
        // row at a time.
        x0 = std::max(rect.left - half, 0);
        y0 = std::max(rect.top - half, 0);
        const int x1 = std::min(rect.right + half, w), y1 = std::min(rect.bottom + half, h);
        ww = x1 - x0;
        window.resize(size_t(ww) * size_t(y1 - y0));
        for (int y = y0; y < y1; ++y)
            std::copy_n(source.GetPixelPtr(x0, y), ww, window.data() + size_t(y - y0) * size_t(ww));
    }
    catch (const std::bad_alloc&)
    {
        return kEffectFailed;
    }

    // Progress counts the rows of the whole picture.
    if ((long long)w * h > kProgressArea)
        ProgressBegin(unsigned(h - 1));
    const unsigned char* m = mask ? mask->GetBits() : nullptr;
    std::vector<const uint32_t*> rows(static_cast<size_t>(n));
    std::vector<int> columns(static_cast<size_t>(n));
    for (int y = rect.top; y < rect.bottom; ++y)
    {
        if ((long long)w * h > kProgressArea && !ProgressStep(unsigned(y)))
            return kEffectCancelled;
        // Edge pixels repeat.
        for (int i = 0; i < n; ++i)
            rows[size_t(i)] = window.data() + size_t(std::clamp(y + i - half, 0, h - 1) - y0) * size_t(ww);
        uint32_t* d = destination.GetPixelPtr(0, y);
        const uint32_t* s = source.GetPixelPtr(0, y);
        const unsigned char* mr = m ? m + size_t(y) * size_t(w) : nullptr;
        for (int x = rect.left; x < rect.right; ++x)
        {
            uint32_t colour = s[x] & 0xFFFFFFu;
            if (!mr || mr[x])
            {
                // Subtracting x0 turns picture columns into window columns. At x = 0 with half = 1
                // they are 0, 0 and 1.
                for (int j = 0; j < n; ++j)
                    columns[size_t(j)] = std::clamp(x + j - half, 0, w - 1) - x0;
                float sb = 0.0f, sg = 0.0f, sr = 0.0f;
                const float* weight = kernel.data();
                for (int i = 0; i < n; ++i)
                {
                    const uint32_t* row = rows[size_t(i)];
                    for (int j = 0; j < n; ++j, ++weight)
                    {
                        const uint32_t c = row[columns[size_t(j)]];
                        sb += *weight * float(c & 0xFF);
                        sg += *weight * float(c >> 8 & 0xFF);
                        sr += *weight * float(c >> 16 & 0xFF);
                    }
                }
                colour = uint32_t(Channel(sr)) << 16 | uint32_t(Channel(sg)) << 8 | uint32_t(Channel(sb));
            }
            d[x] = (d[x] & 0xFF000000u) | colour;
        }
    }
    return kEffectDone;
}
