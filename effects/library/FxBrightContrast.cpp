/*
 * Folds contrast, brightness and gamma into a single 256-entry table, so that each channel value
 * needs one lookup however many settings are changed. BuildContrastTable makes a ramp with Fill
 * and shifts it by the brightness; Render sends the result through the gamma table and passes the
 * combined table to RenderToneTables for the pixels.
 */
#include "FxBrightContrast.h"

#include "RStr.h"
#include "TFxBrightContrastDlg.h"
#include "ToneGammaTable.h"
#include "ToneLookupRender.h"

#include <algorithm>
#include <new>

namespace
{
const int kNameId = 49558;
const int kBrightnessId = 49556;
const int kContrastId = 49648;
const int kGammaId = 49524;

// table[start..end] on a ramp from `from` to `to` in 16.16 fixed point.
void Fill(std::array<int, 256>& table, int start, int end, int from, int to)
{
    if (end == start)
        return;
    // The extra 1 lets the truncated step still reach the top: for 0 to 255 over 255 intervals it
    // is 65793, and 255 * 65793 >> 16 is 255. Contrast 0 thus gives each level back unchanged.
    const int step = ((to - from + 1) * 65536) / (end - start);
    int v = from * 65536;
    for (int i = start; i <= end; ++i)
    {
        table[size_t(i)] = v >> 16;
        v += step;
    }
}

// In the descriptor table the contrast comes first, over a range one step higher, and the gamma in
// hundredths.
const EffectParam kParams[] = {
    EffectParam::Int<&FxBrightContrast::Contrast>("Contrast", -128, 127, 0)
        .Neutral(0)
        .Label(kContrastId)
        .Described(-127, 128, 0),
    EffectParam::Int<&FxBrightContrast::Brightness>("Brightness", -255, 255, 0)
        .Neutral(0)
        .Label(kBrightnessId),
    EffectParam::Float<&FxBrightContrast::Gamma>("Gamma", 0.25f, 2.5f, 1.0f)
        .Neutral(1.0)
        .Label(kGammaId)
        .Described(0, 250, 100, 100),
};
const EffectInfo kInfo{kEffectIdBrightContrast, "BrightContrast", 1000, kNameId, kParams, {0, 1}};
} // namespace

Effect* FxBrightContrast::Create()
{
    return new (std::nothrow) FxBrightContrast();
}

std::array<int, 256> FxBrightContrast::BuildContrastTable(int contrast, int brightness)
{
    std::array<int, 256> table{};
    const int c = std::clamp(contrast, -128, 127);
    // Below 0 the ends move together: -128 runs from 128 to 128. Above 0 the ramp narrows: 12 puts
    // levels below 12 at 0 and those from 244 at 255.
    if (c < 0)
        Fill(table, 0, 255, -c, c + 256);
    else
    {
        for (int i = 0; i < c; ++i)
            table[size_t(i)] = 0;
        Fill(table, c, 255 - c, 0, 255);
        for (int i = 256 - c; i < 256; ++i)
            table[size_t(i)] = 255;
    }
    // The clamp is needed even without brightness, since a ramp can end one too high: contrast 127
    // gives entry 128 the value 256. Render also uses the entries as indices into the gamma table.
    for (int& entry : table)
        entry = std::clamp(entry + brightness, 0, 255);
    return table;
}

const EffectInfo* FxBrightContrast::GetInfo() const
{
    return &kInfo;
}

void FxBrightContrast::LoadPreset(int preset)
{
    if (preset == 0)
    {
        Brightness = 7;
        Contrast = 12;
        Gamma = 1.83f;
    }
    else if (preset == 1)
    {
        Brightness = 0;
        Contrast = 0;
        Gamma = 1.5f;
    }
}

InternEffectPanel* FxBrightContrast::CreatePanel()
{
    return new (std::nothrow) TFxBrightContrastDlg(this);
}

int FxBrightContrast::Render(const GRect& rect, PixMapARGB32& destination, const PixMapARGB32& source,
                             const PixChannel* mask)
{
    // Read once: the panel may change the members while a preview renders.
    const int brightness = std::clamp(Brightness, -255, 255);
    // Passed on as read, because BuildContrastTable clamps the contrast itself; it takes the
    // brightness as given.
    const int contrast = Contrast;
    const float gamma = Gamma;
    const std::array<int, 256> contrastTable = BuildContrastTable(contrast, brightness);
    const std::array<int, 256> gammaTable = BuildGammaTable(gamma);
    // The two tables in their order as one.
    std::array<uint8_t, 256> combined;
    for (size_t i = 0; i < 256; ++i)
        combined[i] = uint8_t(gammaTable[size_t(contrastTable[i])]);
    ToneTables tables;
    tables.SetAll(combined);
    return RenderToneTables(*this, tables, rect, destination, source, mask);
}
