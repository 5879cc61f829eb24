#include "FxAddNoise.h"

#include "GRandom.h"
#include "PixChannel.h"
#include "PixMapARGB32.h"
#include "RStr.h"
#include "TFxAddNoiseDlg.h"

#include <algorithm>
#include <new>

namespace
{
const int kNameId = 49936;
const int kStrengthId = 50049;
const int kDensityId = 49378;
const int kColoredNoiseId = 49479;
// Fixed, so that the same picture always gets the same noise.
const std::int32_t kSeed = 0x23081973;

// x % d for x below 2^24 and d in 1..255 by a multiplication instead of a division per channel:
// with m = floor(2^32 / d) + 1, x * m / 2^32 exceeds x / d by at most x / 2^32 < 1/256, too little
// to reach the next whole number, so the quotient is exact.
struct SmallModulo
{
    explicit SmallModulo(uint32_t d) : divisor(d), multiplier((uint64_t(1) << 32) / d + 1) {}
    uint32_t operator()(uint32_t x) const { return x - uint32_t((uint64_t(x) * multiplier) >> 32) * divisor; }
    uint32_t divisor;
    uint64_t multiplier;
};

inline uint32_t Darken(uint32_t value, uint32_t noise)
{
    const int v = int(value) - int(noise >> 1);
    return uint32_t(v < 0 ? 0 : v);
}

const EffectParam kParams[] = {
    EffectParam::Int<&FxAddNoise::Amount>("Amount", 0, 100, 50).ResetWhenNeutral().Label(kStrengthId),
    EffectParam::Int<&FxAddNoise::Density>("Density", 0, 100, 80).Neutral(0).Label(kDensityId),
    EffectParam::Bool<&FxAddNoise::Color>("Color", true).ResetWhenNeutral().Label(kColoredNoiseId),
};
const EffectInfo kInfo{kEffectIdAddNoise, "AddNoise", 7000, kNameId, kParams};
} // namespace

Effect* FxAddNoise::Create()
{
    return new (std::nothrow) FxAddNoise();
}

const EffectInfo* FxAddNoise::GetInfo() const
{
    return &kInfo;
}

void FxAddNoise::LoadPreset(int preset)
{
    // Tables are the caller's own here, so the preset takes the table's default colour switch: on.
    if (preset == 0)
    {
        Amount = 40;
        Density = 42;
        Color = true;
    }
}

InternEffectPanel* FxAddNoise::CreatePanel()
{
    return new (std::nothrow) TFxAddNoiseDlg(this);
}

int FxAddNoise::Render(const GRect& rect, PixMapARGB32& destination, const PixMapARGB32& source,
                       const PixChannel* mask)
{
    // Read once: the panel may change the members while a preview renders.
    const int amount = std::clamp(Amount, 0, 100);
    const int density = std::clamp(Density, 0, 100);
    const bool color = Color;
    const uint32_t scale = uint32_t(amount * 255 / 100);
    // Apply never renders neutral parameters; a scale of 0 would leave every pixel as it is.
    if (scale == 0)
        return kEffectDone;
    const GRandom random(kSeed);
    const SmallModulo modulo(scale);

    const int width = destination.GetWidth();
    uint32_t* d = reinterpret_cast<uint32_t*>(destination.GetBits());
    const uint32_t* s = reinterpret_cast<const uint32_t*>(source.GetBits());
    const unsigned char* m = mask ? mask->GetBits() : nullptr;
    BeginRowProgress(rect);
    for (int y = rect.top; y < rect.bottom; ++y)
    {
        if (!ProgressStep(unsigned(y - rect.top)))
            return kEffectCancelled;
        const size_t rowStart = size_t(y) * size_t(width);
        for (int x = rect.left; x < rect.right; ++x)
        {
            const size_t i = rowStart + size_t(x);
            uint32_t colour = s[i];
            const std::int32_t index = std::int32_t(i);
            if ((!m || m[i]) && int(random.Get(100, index) % 100) < density)
            {
                uint32_t nr, ng, nb;
                if (color)
                {
                    const uint32_t g = random.Get(16777216, index);
                    nr = modulo(g);
                    ng = modulo(g >> 8);
                    nb = modulo(g >> 16);
                }
                else
                {
                    nr = ng = nb = random.Get(scale, index);
                }
                const uint32_t b = Darken(colour & 0xFF, nb);
                const uint32_t gr = Darken((colour >> 8) & 0xFF, ng);
                const uint32_t r = Darken((colour >> 16) & 0xFF, nr);
                colour = (r << 16) | (gr << 8) | b;
            }
            d[i] = (d[i] & 0xFF000000u) | (colour & 0x00FFFFFFu);
        }
    }
    return kEffectDone;
}
