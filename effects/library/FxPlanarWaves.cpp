/*
 * Displaces pixels along two sine waves: the row number drives the sideways shift and the column
 * number the vertical one. Render turns the settings into amplitudes in pixels, steps in degrees
 * and phases in radians, tabulates the column shifts, then computes one shift per row. For each
 * pixel the mask scales both shifts, and the resulting source position is read either as one pixel
 * or as a mix of four, with the border mode deciding what stands in outside the picture.
 */
#include "FxPlanarWaves.h"

#include "GPoint.h"
#include "PixChannel.h"
#include "PixMapARGB32.h"
#include "RStr.h"
#include "TFxPlanarWavesDlg.h"
#include "WaveSampling.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <new>

namespace
{
const int kNameId = 49415;
const int kHorzWavelengthId = 49593;
const int kHorzAmplitudeId = 49594;
const int kHorzPhaseId = 49595;
const int kVertWavelengthId = 50141;
const int kVertAmplitudeId = 50142;
const int kVertPhaseId = 50143;
const int kHighQualityId = 49577;
const int kModeId = 49763;
const double kPi = 3.14159265358979323846;

enum Border
{
    kBlack = 0,
    kWrap = 1,
    kOwn = 2,
};

// Brings a coordinate into 0..size - 1 from any distance. The remainder of a negative number is
// negative in C++, so -3 with size 10 gives -3 and then 7. The size must be positive.
int Wrap(int v, int size)
{
    const int r = v % size;
    return r < 0 ? r + size : r;
}

// A wave shifts nothing when it has no amplitude, or no frequency and no phase.
bool Still(int amplitude, int frequency, int phase)
{
    // In the second case the sine's argument is 0 for every row or column, so the shift is 0
    // whatever the amplitude.
    return amplitude == 0 || (frequency == 0 && phase == 0);
}

// Without wavelengths the waves stand still; the other values are then the defaults.
const EffectParam kParams[] = {
    EffectParam::Int<&FxPlanarWaves::HWL>("HWL", 0, 100, 30).Neutral(0).Label(kHorzWavelengthId),
    EffectParam::Int<&FxPlanarWaves::HA>("HA", 0, 100, 2).ResetWhenNeutral().Label(kHorzAmplitudeId),
    EffectParam::Int<&FxPlanarWaves::HOffset>("HOffset", 0, 100, 0).ResetWhenNeutral().Label(kHorzPhaseId),
    EffectParam::Int<&FxPlanarWaves::VWL>("VWL", 0, 100, 30).Neutral(0).Label(kVertWavelengthId),
    EffectParam::Int<&FxPlanarWaves::VA>("VA", 0, 100, 2).ResetWhenNeutral().Label(kVertAmplitudeId),
    EffectParam::Int<&FxPlanarWaves::VOffset>("VOffset", 0, 100, 0).ResetWhenNeutral().Label(kVertPhaseId),
    EffectParam::Bool<&FxPlanarWaves::HQ>("HQ", true).ResetWhenNeutral().Label(kHighQualityId),
    EffectParam::Int<&FxPlanarWaves::Border>("Border", 0, 2, 0)
        .ResetWhenNeutral()
        .Label(kModeId)
        .Shown(ParamControl::kComboBox),
};
const EffectInfo kInfo{kEffectIdPlanarWaves, "PlanarWaves", 10000, kNameId, kParams};
} // namespace

Effect* FxPlanarWaves::Create()
{
    return new (std::nothrow) FxPlanarWaves();
}

const EffectInfo* FxPlanarWaves::GetInfo() const
{
    return &kInfo;
}

bool FxPlanarWaves::IsNeutral()
{
    return Still(HA, HWL, HOffset) && Still(VA, VWL, VOffset);
}

std::pair<int, int> FxPlanarWaves::GetMargin(const GPoint* size)
{
    if (!size)
        return {0, 0};
    // The sine is divided by pi / 2 in Render, so the real peak is about 64 percent of this bound:
    // at width 1000 and HA 2 the margin is 20 while no row moves further than about 12.7.
    return {int(double(size->x) * HA / 100), int(double(size->y) * VA / 100)};
}

InternEffectPanel* FxPlanarWaves::CreatePanel()
{
    return new (std::nothrow) TFxPlanarWavesDlg(this);
}

int FxPlanarWaves::Render(const GRect& rect, PixMapARGB32& destination, const PixMapARGB32& source,
                          const PixChannel* mask)
{
    // Read once: the panel may change the members while a preview renders.
    const int hwl = std::clamp(HWL, 0, 100), vwl = std::clamp(VWL, 0, 100);
    const int ha = std::clamp(HA, 0, 100), va = std::clamp(VA, 0, 100);
    const int hOffset = std::clamp(HOffset, 0, 100), vOffset = std::clamp(VOffset, 0, 100);
    const int border = std::clamp(Border, 0, 2);
    const bool hq = HQ;

    const int width = destination.GetWidth();
    const int height = destination.GetHeight();
    // Must come before the steps below, which divide by the height and the width, and before Wrap,
    // which takes remainders by them.
    if (width <= 0 || height <= 0)
        return kEffectDone;
    const float ax = float(ha * 0.01 * width), ay = float(va * 0.01 * height);
    // Degrees per row and per column. HWL 30 at height 900 gives 3 degrees a row, so 2700 degrees,
    // or 7.5 periods, over the whole picture.
    const float kx = float(hwl * 90.0 / height), ky = float(vwl * 90.0 / width);
    // Percent of a full turn in radians: 25 gives pi / 2, which starts the wave at its crest.
    const float px = float(hOffset * 0.01 * 2 * kPi), py = float(vOffset * 0.01 * 2 * kPi);
    const float q = float(kPi / 2);

    // The vertical shift depends on the column alone: once per render for the rectangle's columns,
    // as sin / q × ay, the first steps of the per-pixel expression in its own order.
    const int columns = rect.right - rect.left;
    std::unique_ptr<double[]> columnShift(new (std::nothrow) double[size_t(columns)]);
    if (!columnShift)
        return kEffectFailed;
    // The table is indexed from the rectangle's left edge, so every lookup has to subtract
    // rect.left.
    for (int x = rect.left; x < rect.right; ++x)
        columnShift[size_t(x - rect.left)] =
            std::sin(x * double(ky) * kPi / 180 + double(py)) / double(q) * double(ay);

    uint32_t* d = reinterpret_cast<uint32_t*>(destination.GetBits());
    const uint32_t* s = reinterpret_cast<const uint32_t*>(source.GetBits());
    const unsigned char* m = mask ? mask->GetBits() : nullptr;
    const size_t w = size_t(width);
    BeginRowProgress(rect);
    for (int y = rect.top; y < rect.bottom; ++y)
    {
        if (!ProgressStep(unsigned(y - rect.top)))
            return kEffectCancelled;
        const size_t row = size_t(y) * w;
        // The sideways shift depends on the row alone, so one value serves the whole row.
        const double rowShift = std::sin(y * double(kx) * kPi / 180 + double(px)) / double(q) * double(ax);
        for (int x = rect.left; x < rect.right; ++x)
        {
            const size_t i = row + size_t(x);
            const unsigned t = m ? m[i] : 255u;
            if (t == 0)
            {
                d[i] = s[i];
                continue;
            }
            // The mask scales the distance moved rather than blending two colours: a mask byte of
            // 51 moves the pixel by a fifth of the full shift.
            const float sx = float(rowShift * t / 255 + x);
            const float sy = float(columnShift[size_t(x - rect.left)] * t / 255 + y);
            if (!hq)
            {
                // The conversion cuts towards zero, so a position of -0.5 still counts as column
                // 0, and 7.9 reads column 7.
                int c = int(sx), r = int(sy);
                if (c >= 0 && c < width && r >= 0 && r < height)
                    d[i] = s[size_t(r) * w + size_t(c)];
                else if (border == kBlack)
                    d[i] = 0;
                else if (border == kWrap)
                    d[i] = s[size_t(Wrap(r, height)) * w + size_t(Wrap(c, width))];
                else
                    d[i] = s[i];
                continue;
            }
            const wavesampling::Cell cell = wavesampling::CellAt(sx, sy);
            int c0 = cell.x0, c1 = cell.x0 + 1, r0 = cell.y0, r1 = cell.y0 + 1;
            uint32_t p00, p10, p01, p11;
            if (border == kBlack)
            {
                // Each corner is tested by itself, so a position straddling the edge mixes picture
                // pixels with black. With c0 at width - 1, c1 is outside and its two corners
                // contribute 0.
                const bool c0In = c0 >= 0 && c0 < width, c1In = c1 >= 0 && c1 < width;
                const bool r0In = r0 >= 0 && r0 < height, r1In = r1 >= 0 && r1 < height;
                p00 = c0In && r0In ? s[size_t(r0) * w + size_t(c0)] : 0;
                p10 = c1In && r0In ? s[size_t(r0) * w + size_t(c1)] : 0;
                p01 = c0In && r1In ? s[size_t(r1) * w + size_t(c0)] : 0;
                p11 = c1In && r1In ? s[size_t(r1) * w + size_t(c1)] : 0;
            }
            else
            {
                if (border == kWrap)
                {
                    c0 = Wrap(c0, width);
                    c1 = Wrap(c1, width);
                    r0 = Wrap(r0, height);
                    r1 = Wrap(r1, height);
                }
                else
                {
                    // Column and row are replaced independently: a corner outside only sideways
                    // takes the pixel's own column but keeps its shifted row. The single-pixel
                    // path above falls back to the whole source pixel instead.
                    if (c0 < 0 || c0 >= width)
                        c0 = x;
                    if (c1 < 0 || c1 >= width)
                        c1 = x;
                    if (r0 < 0 || r0 >= height)
                        r0 = y;
                    if (r1 < 0 || r1 >= height)
                        r1 = y;
                }
                p00 = s[size_t(r0) * w + size_t(c0)];
                p10 = s[size_t(r0) * w + size_t(c1)];
                p01 = s[size_t(r1) * w + size_t(c0)];
                p11 = s[size_t(r1) * w + size_t(c1)];
            }
            // Only the colour bytes come from the mix; alpha stays the destination's, whereas the
            // masked-out and single-pixel paths write all four bytes.
            d[i] = (d[i] & 0xFF000000u) | wavesampling::MixColour(p00, p10, p01, p11, cell.fx, cell.fy);
        }
    }
    return kEffectDone;
}
