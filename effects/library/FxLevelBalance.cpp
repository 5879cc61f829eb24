/*
 * Remaps colour levels through lookup tables: BuildTable turns one slot's input range, gamma and
 * output range into 256 entries, and Render sends each colour channel through its own table and
 * then the master's. The public arrays, indexed by slot, hold the settings; loading, resetting and
 * SetWhitePoint write them, and Render reads them when it starts. Loading limits each value on its
 * own, while BuildTable resolves ranges that cross.
 */
#include "FxLevelBalance.h"

#include "GColor.h"
#include "PixChannel.h"
#include "PixMapARGB32.h"
#include "RStr.h"
#include "TFxLevelBalanceDlg.h"

#include <algorithm>
#include <cmath>
#include <new>

namespace
{
const int kNameId = 49417;

// A curve value rounded to the nearest level: truncating i / 255 * 255 would put some levels one
// below themselves even for identity values.
inline double Nearest(double value)
{
    return std::round(value);
}

// Reads into a copy, so the current levels stay when GetInts returns false. Low and high are not
// compared with each other here.
void LoadLevels(const GParamSet& params, const char* key, int* values)
{
    int stored[4];
    std::copy(values, values + 4, stored);
    if (!params.GetInts(key, stored, 4))
        return;
    for (int i = 0; i < 4; ++i)
        values[i] = std::clamp(stored[i], 0, 255);
}

// The channel the panel shows; the levels of all four channels are stored beside it.
const EffectParam kParams[] = {
    EffectParam::Int<&FxLevelBalance::Mode>("Mode", 0, 3, 0).Shown(ParamControl::kNone),
};
const EffectInfo kInfo{kEffectIdLevelBalance, "LevelBalance", 1000, kNameId, kParams, {0, 1}};
} // namespace

Effect* FxLevelBalance::Create()
{
    return new (std::nothrow) FxLevelBalance();
}

// Modes 1, 2 and 3 give slots 0, 1 and 2; 0 and unknown values give slot 3, so the result is a
// valid array index.
int FxLevelBalance::SlotOfMode(int mode)
{
    switch (mode)
    {
    case 1:
        return SlotRed;
    case 2:
        return SlotGreen;
    case 3:
        return SlotBlue;
    default:
        return SlotMaster;
    }
}

FxLevelBalance::Table FxLevelBalance::BuildTable(int low, int high, int outLow, int outHigh, double gamma)
{
    // The negated test also catches NaN, which fails every ordered comparison; infinity needs the
    // second check.
    if (!(gamma > 0) || !std::isfinite(gamma))
        gamma = 1.0;
    gamma = std::clamp(gamma, kMinGamma, kMaxGamma);
    const double p = 1.0 / gamma;
    low = std::clamp(low, 0, 254);
    high = std::clamp(high, 1, 255);
    outLow = std::clamp(outLow, 0, 254);
    outHigh = std::clamp(outHigh, 1, 255);
    // Keeps the divisor below at 1 or more: low 200 with high 100 becomes 99..100.
    if (low >= high)
        low = high - 1;
    if (outLow >= outHigh)
        outLow = outHigh - 1;
    // (i - low) x 255 divided in one step: 255 / (high - low) first is inexact, and a half level
    // would round the wrong way (100 of 0..200 to 127 instead of 128).
    const double range = double(high - low);
    Table table;
    for (int i = 0; i < 256; ++i)
    {
        // With input 0..200, level 50 becomes 63.75; gamma 2 lifts that to 127.5, rounded to 128.
        // Below the range t is negative, and pow of a negative base with a fractional exponent
        // gives NaN, hence the separate sign.
        double t = double(i - low) * 255.0 / range;
        // Beyond the input range the curve goes on (mirrored below 0) instead of being clipped.
        if (gamma != 1.0)
            t = t >= 0 ? std::pow(t / 255.0, p) * 255.0 : -(std::pow(-t / 255.0, p) * 255.0);
        t = Nearest(t);
        const double v = Nearest(double(outHigh - outLow) * t / 255.0 + double(outLow));
        // Converting a double outside the type's range is undefined, so the clamp comes first.
        // With input 100..200 and output 0..128, level 255 gives t = 395 and the entry 198, above
        // outHigh.
        table[size_t(i)] = uint8_t(std::clamp(v, 0.0, 255.0));
    }
    return table;
}

FxLevelBalance::Table FxLevelBalance::BuildTable(int slot) const
{
    return BuildTable(InLow[slot], InHigh[slot], OutLow[slot], OutHigh[slot], Gamma[slot]);
}

void FxLevelBalance::SetWhitePoint(const GColor& color)
{
    const int channels[3] = {color.red >> 8, color.green >> 8, color.blue >> 8};
    for (int slot = SlotRed; slot <= SlotBlue; ++slot)
    {
        // A picked red of 200 gives red the input range 0..200, so 200 maps to 255. Gamma and the
        // master slot are left alone; a channel of 0 is stored as 0, which BuildTable raises to 1.
        InLow[slot] = 0;
        InHigh[slot] = channels[slot];
        OutLow[slot] = 0;
        OutHigh[slot] = 255;
    }
    NotifyParamsChanged();
}

void FxLevelBalance::SaveParamsToSet(GParamSet& params)
{
    // The arrays are stored in slot order, so renumbering Slot would hand saved levels to other
    // channels.
    params.SetInts("InLow", InLow, 4);
    params.SetInts("InHigh", InHigh, 4);
    params.SetInts("OutLow", OutLow, 4);
    params.SetInts("OutHigh", OutHigh, 4);
    params.SetDoubles("Gamma", Gamma, 4);
    InternEffect::SaveParamsToSet(params);
}

void FxLevelBalance::LoadParamsFromSet(const GParamSet& params)
{
    LoadLevels(params, "InLow", InLow);
    LoadLevels(params, "InHigh", InHigh);
    LoadLevels(params, "OutLow", OutLow);
    LoadLevels(params, "OutHigh", OutHigh);
    double gamma[4];
    std::copy(Gamma, Gamma + 4, gamma);
    if (params.GetDoubles("Gamma", gamma, 4))
        for (int i = 0; i < 4; ++i)
            // A stored value that is no number at all keeps the neutral gamma.
            Gamma[i] = std::isnan(gamma[i]) ? 1.0 : std::clamp(gamma[i], kMinGamma, kMaxGamma);
    InternEffect::LoadParamsFromSet(params);
}

void FxLevelBalance::ResetParams()
{
    for (int i = 0; i < 4; ++i)
    {
        InLow[i] = 0;
        InHigh[i] = 255;
        OutLow[i] = 0;
        OutHigh[i] = 255;
        Gamma[i] = 1.0;
    }
    InternEffect::ResetParams();
}

const EffectInfo* FxLevelBalance::GetInfo() const
{
    return &kInfo;
}

bool FxLevelBalance::IsNeutral()
{
    // Mode is left out because it does not affect the pixels. The exact gamma comparison works
    // because ResetParams assigns exactly 1.0.
    for (int i = 0; i < 4; ++i)
        if (InLow[i] != 0 || OutLow[i] != 0 || InHigh[i] != 255 || OutHigh[i] != 255 || Gamma[i] != 1.0)
            return false;
    return true;
}

bool FxLevelBalance::SetNeutralParams()
{
    ResetParams();
    return true;
}

InternEffectPanel* FxLevelBalance::CreatePanel()
{
    return new (std::nothrow) TFxLevelBalanceDlg(this);
}

int FxLevelBalance::Render(const GRect& rect, PixMapARGB32& destination, const PixMapARGB32& source,
                           const PixChannel* mask)
{
    // Built once per render from the members as they are now: the panel may change them while a
    // preview renders. Each colour table is composed with the master table, one lookup a channel.
    const Table master = BuildTable(SlotMaster);
    Table composed[3];
    for (int slot = SlotRed; slot <= SlotBlue; ++slot)
    {
        const Table own = BuildTable(slot);
        // The order matters: if red's table takes 100 to 128 and the master takes 128 to 140, red
        // 100 ends as 140.
        for (int i = 0; i < 256; ++i)
            composed[slot][size_t(i)] = master[own[size_t(i)]];
    }
    const uint8_t* red = composed[SlotRed].data();
    const uint8_t* green = composed[SlotGreen].data();
    const uint8_t* blue = composed[SlotBlue].data();

    const int width = destination.GetWidth();
    uint32_t* d = reinterpret_cast<uint32_t*>(destination.GetBits());
    const uint32_t* s = reinterpret_cast<const uint32_t*>(source.GetBits());
    const unsigned char* m = mask ? mask->GetBits() : nullptr;
    BeginRowProgress(rect);
    for (int y = rect.top; y < rect.bottom; ++y)
    {
        if (!ProgressStep(unsigned(y - rect.top)))
            return kEffectCancelled;
        // The destination's width also steps through source and mask, so all three must share one
        // size; rect is not clipped here and must lie inside it.
        const size_t rowStart = size_t(y) * size_t(width);
        uint32_t* dRow = d + rowStart;
        const uint32_t* sRow = s + rowStart;
        const unsigned char* mRow = m ? m + rowStart : nullptr;
        if (!mRow)
            for (int x = rect.left; x < rect.right; ++x)
            {
                const uint32_t colour = sRow[x];
                dRow[x] = (dRow[x] & 0xFF000000u) | uint32_t(red[colour >> 16 & 0xFF]) << 16 |
                          uint32_t(green[colour >> 8 & 0xFF]) << 8 | blue[colour & 0xFF];
            }
        else
            for (int x = rect.left; x < rect.right; ++x)
            {
                const uint32_t colour = sRow[x];
                // The mask is a plain switch: 1 acts as fully as 255, and 0 copies the source
                // colour. The destination's alpha stays either way.
                uint32_t out = colour & 0x00FFFFFFu;
                if (mRow[x])
                    out = uint32_t(red[colour >> 16 & 0xFF]) << 16 |
                          uint32_t(green[colour >> 8 & 0xFF]) << 8 | blue[colour & 0xFF];
                dRow[x] = (dRow[x] & 0xFF000000u) | out;
            }
    }
    return kEffectDone;
}
