#include "FxRotationBlur.h"

#include "GPoint.h"
#include "PixChannel.h"
#include "PixMapARGB32.h"
#include "RStr.h"
#include "RotationSteps.h"
#include "TFxRotationBlurDlg.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <mutex>
#include <new>
#include <numbers>
#include <vector>

namespace
{
const int kNameId = 49967;
const int kAmountId = 49288;
const int kModeId = 49765;
// Rectangles of more pixels than this report progress: each pixel costs many samples.
const long long kProgressPixels = 40000;

const EffectParam kParams[] = {
    EffectParam::Int<&FxRotationBlur::Distance>("Distance", 1, 100, 10).Neutral(1).Label(kAmountId),
    EffectParam::Int<&FxRotationBlur::Mode>("Mode", 0, 2, 0)
        .ResetWhenNeutral()
        .LabelOfLines(kModeId)
        .Shown(ParamControl::kComboBox),
};
const EffectInfo kInfo{kEffectIdRotationBlur, "RotationBlur", 12000, kNameId, kParams};
} // namespace

Effect* FxRotationBlur::Create()
{
    return new (std::nothrow) FxRotationBlur();
}

const EffectInfo* FxRotationBlur::GetInfo() const
{
    return &kInfo;
}

std::pair<int, int> FxRotationBlur::GetMargin(const GPoint* size)
{
    if (!size)
        return {0, 0};
    const int w = size->x, h = size->y;
    return {int(w * std::numbers::sqrt2) - w, int(h * std::numbers::sqrt2) - h};
}

void FxRotationBlur::LoadPreset(int preset)
{
    if (preset == 0)
    {
        Distance = 58;
        Mode = 0;
    }
}

std::shared_ptr<const RotationSteps> FxRotationBlur::StepsFor(float angle, int maxSteps)
{
    std::lock_guard<std::mutex> lock(m_stepsLock);
    if (!m_steps || !m_steps->Serves(angle, maxSteps))
    {
        // The old tables go first: only one set is ever held.
        m_steps.reset();
        m_steps = std::make_shared<const RotationSteps>(angle, maxSteps);
    }
    return m_steps;
}

std::shared_ptr<const RotationSteps> FxRotationBlur::GetStepTables()
{
    std::lock_guard<std::mutex> lock(m_stepsLock);
    return m_steps;
}

InternEffectPanel* FxRotationBlur::CreatePanel()
{
    return new (std::nothrow) TFxRotationBlurDlg(this);
}

int FxRotationBlur::Render(const GRect& rect, PixMapARGB32& destination, const PixMapARGB32& source,
                           const PixChannel* mask)
{
    // Read once: the panel may change the members while a preview renders.
    const int amount = std::clamp(Distance, 1, 100);
    const int mode = Mode == 1 || Mode == 2 ? Mode : 0;
    // Amount 1 is the neutral value: it leaves the picture as it is, as the neutral short cut
    // does, rather than turning only the pixels far from the centre.
    const float angle = amount <= 1 ? 0.0f : float(amount) * (std::numbers::pi_v<float> / 16.0f) * 0.01f;

    const int width = destination.GetWidth();
    const int height = destination.GetHeight();
    const int cx = width / 2, cy = height / 2;
    const int radius = int(std::sqrt(double(cx) * cx + double(cy) * cy));
    const int left = std::max(rect.left, 0), right = std::min(rect.right, width);
    const int top = std::max(rect.top, 0), bottom = std::min(rect.bottom, height);

    uint32_t* d = reinterpret_cast<uint32_t*>(destination.GetBits());
    const uint32_t* src = reinterpret_cast<const uint32_t*>(source.GetBits());
    const unsigned char* m = mask ? mask->GetBits() : nullptr;
    const long long area = (long long)rect.GetWidth() * rect.GetHeight();
    if (area > kProgressPixels)
        ProgressBegin(unsigned(rect.bottom - rect.top - 1));
    // Apply keeps the rows to put back after a cancel only for larger rectangles than that; a
    // smaller render runs to its end rather than leave a half-blurred picture.
    const bool cancellable = area > kProgressArea;

    // cos and sin of k * step for each step count n, made once for all renders of this angle and
    // size (the preview renders a row at a time) and bounded; counts beyond the bound go through
    // the render's own scratch, one at a time.
    const int maxSteps = int(float(radius) * angle);
    std::shared_ptr<const RotationSteps> steps;
    RotationSteps::Scratch scratch;
    try
    {
        steps = StepsFor(angle, maxSteps);
    }
    catch (const std::bad_alloc&)
    {
        return kEffectFailed;
    }
    for (int y = top; y < bottom; ++y)
    {
        if (!ProgressStep(unsigned(y - rect.top)) && cancellable)
            return kEffectCancelled;
        const size_t rowStart = size_t(y) * size_t(width);
        const float fy = float(y - cy);
        for (int x = left; x < right; ++x)
        {
            const size_t i = rowStart + size_t(x);
            uint32_t colour = src[i];
            if (!m || m[i])
            {
                const double dx = cx - x, dy = cy - y;
                const int r = std::min(radius, int(std::sqrt(dx * dx + dy * dy)));
                const int n = int(float(r) * angle);
                if (n != 0)
                {
                    const float* cosine;
                    const float* sine;
                    try
                    {
                        cosine = steps->Cosines(n, scratch);
                        sine = steps->Sines(n, scratch);
                    }
                    catch (const std::bad_alloc&)
                    {
                        return kEffectFailed;
                    }
                    const int from = mode == 1 ? 0 : -n;
                    const int to = mode == 2 ? 0 : n;
                    const float fx = float(x - cx);
                    uint32_t sb = 0, sg = 0, sr = 0, samples = 0;
                    for (int k = from; k <= to; ++k)
                    {
                        const float c = cosine[k + n], s = sine[k + n];
                        const float ax = fx * c;
                        const float bx = fy * s;
                        const float ay = fx * s;
                        const float by = fy * c;
                        const int sx = int(ax - bx) + cx;
                        const int sy = int(ay + by) + cy;
                        if (sx < 0 || sx >= width || sy < 0 || sy >= height)
                            continue;
                        const uint32_t p = src[size_t(sy) * size_t(width) + size_t(sx)];
                        sb += p & 0xFF;
                        sg += p >> 8 & 0xFF;
                        sr += p >> 16 & 0xFF;
                        ++samples;
                    }
                    if (samples)
                        colour = (sr / samples) << 16 | (sg / samples) << 8 | sb / samples;
                }
            }
            d[i] = (d[i] & 0xFF000000u) | (colour & 0x00FFFFFFu);
        }
    }
    return kEffectDone;
}
