/*
 * Maps every pixel the mask lets through to one of 256 gradient colours. Render first copies Map
 * into a local table in pixel byte order, then picks the RenderRows instance for the mode, whose
 * inner loop calls IndexIn for the index and looks the colour up. IndexOf gives the same index for
 * a single colour through the same IndexIn. Map lies outside the parameter table, so the
 * constructor, saving, loading and resetting each handle it explicitly.
 */
#include "FxColorGradient.h"

#include "PixChannel.h"
#include "PixMapARGB32.h"
#include "RStr.h"
#include "TFxColorGradientDlg.h"

#include <algorithm>
#include <new>

namespace
{
const int kNameId = 49755;

// The factor repeats the level in all three colour bytes, 128 becoming 0x808080, and leaves the
// top byte 0.
void GreyRamp(uint32_t* map)
{
    for (uint32_t i = 0; i < 256; ++i)
        map[i] = i * 0x010101u;
}

inline int HueIndex(int r, int g, int b)
{
    const int high = std::max(r, std::max(g, b));
    const int low = std::min(r, std::min(g, b));
    const int d = high - low;
    // Greys have no hue and would divide by zero below; they share index 0 with pure red.
    if (d == 0)
        return 0;
    float hue;
    if (r == high)
        hue = float(g - b) * 60.0f / float(d);
    else if (g == high)
        hue = float(b - r) * 60.0f / float(d) + 120.0f;
    else
        hue = float(r - g) * 60.0f / float(d) + 240.0f;
    // Reds with more blue than green come out negative: magenta gives -60, which becomes 300.
    if (hue < 0.0f)
        hue += 360.0f;
    if (hue >= 360.0f)
        hue -= 360.0f;
    const float index = hue * 255.0f * (1.0f / 360.0f);
    return std::clamp(int(index), 0, 255);
}
// The index of a colour (0x00RRGGBB) in one mode, made for the render's inner loop.
template <int kMode> inline int IndexIn(uint32_t rgb)
{
    const int r = int(rgb >> 16 & 0xFF), g = int(rgb >> 8 & 0xFF), b = int(rgb & 0xFF);
    if constexpr (kMode == FxColorGradient::ModeBrightness)
        return std::max(r, std::max(g, b));
    else if constexpr (kMode == FxColorGradient::ModeHue)
        return HueIndex(r, g, b);
    else if constexpr (kMode == FxColorGradient::ModeSaturation)
    {
        const int high = std::max(r, std::max(g, b));
        const int low = std::min(r, std::min(g, b));
        // Black is caught first because high is the divisor. (200, 100, 50) gives 150 * 255 / 200,
        // index 191.
        return high == 0 ? 0 : (high - low) * 255 / high;
    }
    else if constexpr (kMode == FxColorGradient::ModeRed)
        return r;
    else if constexpr (kMode == FxColorGradient::ModeGreen)
        return g;
    else if constexpr (kMode == FxColorGradient::ModeBlue)
        return b;
    else
        return 0;
}

// The gradient itself (Map) is stored beside the table's parameters.
const EffectParam kParams[] = {
    EffectParam::Int<&FxColorGradient::Mode>("Mode", FxColorGradient::ModeBrightness,
                                             FxColorGradient::ModeBlue, FxColorGradient::ModeBrightness)
        .Shown(ParamControl::kComboBox),
    EffectParam::Bool<&FxColorGradient::Reverse>("Reverse", false),
};
const EffectInfo kInfo{kEffectIdColorGradient, "ColorGradient", 1000, kNameId, kParams, {0, 1}};
} // namespace

Effect* FxColorGradient::Create()
{
    return new (std::nothrow) FxColorGradient();
}

FxColorGradient::FxColorGradient()
{
    // Map has no initialiser of its own, so its entries would be indeterminate without this.
    GreyRamp(Map);
}

int FxColorGradient::IndexOf(uint32_t rgb, int mode)
{
    // IndexIn takes the mode as a template argument, so the runtime value has to be matched to an
    // instance here.
    switch (mode)
    {
    case ModeBrightness:
        return IndexIn<ModeBrightness>(rgb);
    case ModeHue:
        return IndexIn<ModeHue>(rgb);
    case ModeSaturation:
        return IndexIn<ModeSaturation>(rgb);
    case ModeRed:
        return IndexIn<ModeRed>(rgb);
    case ModeGreen:
        return IndexIn<ModeGreen>(rgb);
    case ModeBlue:
        return IndexIn<ModeBlue>(rgb);
    default:
        return 0;
    }
}

void FxColorGradient::SaveParamsToSet(GParamSet& params)
{
    InternEffect::SaveParamsToSet(params);
    params.SetUInts("Map", Map, 256);
}

void FxColorGradient::LoadParamsFromSet(const GParamSet& params)
{
    // A map of another length is no gradient of this effect: the current one stays.
    uint32_t map[256];
    // Reading into a local array first means that a failed read cannot leave Map partly
    // overwritten.
    if (params.GetUInts("Map", map, 256))
        std::copy(map, map + 256, Map);
    InternEffect::LoadParamsFromSet(params);
}

void FxColorGradient::ResetParams()
{
    InternEffect::ResetParams();
    // The base class resets what kParams lists, and Map is not in it.
    GreyRamp(Map);
}

const EffectInfo* FxColorGradient::GetInfo() const
{
    return &kInfo;
}

void FxColorGradient::LoadPreset(int preset)
{
    // Only the direction changes; the mode and the gradient stay as they were.
    if (preset == 0)
        Reverse = true;
}

InternEffectPanel* FxColorGradient::CreatePanel()
{
    return new (std::nothrow) TFxColorGradientDlg(this);
}

// The entries of colours must have a clear top byte, since they are combined with the
// destination's alpha by OR. Source and mask are addressed with the destination's width and must
// share it.
template <int kMode>
int FxColorGradient::RenderRows(const GRect& rect, PixMapARGB32& destination, const PixMapARGB32& source,
                                const PixChannel* mask, const uint32_t* colours)
{
    const int width = destination.GetWidth();
    uint32_t* d = reinterpret_cast<uint32_t*>(destination.GetBits());
    const uint32_t* s = reinterpret_cast<const uint32_t*>(source.GetBits());
    const unsigned char* m = mask ? mask->GetBits() : nullptr;
    BeginRowProgress(rect);
    for (int y = rect.top; y < rect.bottom; ++y)
    {
        // Asked before each row; on a refusal the rows already written stay in the destination.
        if (!ProgressStep(unsigned(y - rect.top)))
            return kEffectCancelled;
        const size_t rowStart = size_t(y) * size_t(width);
        uint32_t* dRow = d + rowStart;
        const uint32_t* sRow = s + rowStart;
        const unsigned char* mRow = m ? m + rowStart : nullptr;
        // The mask's presence is checked once per row, which keeps that test out of the inner
        // loops.
        if (!mRow)
            for (int x = rect.left; x < rect.right; ++x)
                dRow[x] = (dRow[x] & 0xFF000000u) | colours[IndexIn<kMode>(sRow[x])];
        else
            for (int x = rect.left; x < rect.right; ++x)
            {
                const uint32_t colour = sRow[x];
                // A masked-out pixel passes its source colour on, stripped of alpha so that the OR
                // below leaves the destination's alpha intact.
                const uint32_t out = mRow[x] ? colours[IndexIn<kMode>(colour)] : colour & 0x00FFFFFFu;
                dRow[x] = (dRow[x] & 0xFF000000u) | out;
            }
    }
    return kEffectDone;
}

int FxColorGradient::Render(const GRect& rect, PixMapARGB32& destination, const PixMapARGB32& source,
                            const PixChannel* mask)
{
    // The colours by index as the pixels hold them (red high), reversal included, taken once: the
    // panel may change the members while a preview renders.
    uint32_t colours[256];
    const bool reverse = Reverse;
    for (int i = 0; i < 256; ++i)
    {
        // Reversed, index 0 takes entry 255 and index 255 takes entry 0.
        const uint32_t entry = Map[reverse ? 255 - i : i];
        // Swaps red and blue and drops the transparency: the entry 0x332211 becomes 0x112233.
        colours[i] = (entry & 0xFF) << 16 | (entry & 0xFF00) | (entry >> 16 & 0xFF);
    }
    // One loop per mode, so that the choice is not made again for every pixel.
    switch (Mode)
    {
    case ModeBrightness:
        return RenderRows<ModeBrightness>(rect, destination, source, mask, colours);
    case ModeHue:
        return RenderRows<ModeHue>(rect, destination, source, mask, colours);
    case ModeSaturation:
        return RenderRows<ModeSaturation>(rect, destination, source, mask, colours);
    case ModeRed:
        return RenderRows<ModeRed>(rect, destination, source, mask, colours);
    case ModeGreen:
        return RenderRows<ModeGreen>(rect, destination, source, mask, colours);
    case ModeBlue:
        return RenderRows<ModeBlue>(rect, destination, source, mask, colours);
    default:
        // No mode matches -1, so every index is 0 and all unmasked pixels take colours[0], in line
        // with IndexOf.
        return RenderRows<-1>(rect, destination, source, mask, colours);
    }
}
