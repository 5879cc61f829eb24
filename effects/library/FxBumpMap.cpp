/*
 * Lights the picture as if its brightness were a relief. HeightRow gives smoothed heights, and
 * Render compares each height with those to the left and above to bend the pixel's offset from the
 * light. The longer the bent offset, the darker the pixel. A metallic surface shows the light's
 * colour with a highlight, any other the picture's own colour scaled by the light. Heights are
 * taken from the whole picture and not just the rectangle, so a part renders like the full
 * picture.
 */
#include "FxBumpMap.h"

#include "GParamSet.h"
#include "PixChannel.h"
#include "PixMapARGB32.h"
#include "RStr.h"
#include "TFxBumpMapDlg.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <vector>

namespace
{
const int kNameId = 49348;

// The heights of row y for columns x0..x1 - 1 (x0 >= 0): for each channel the pixel and its
// neighbours inside the picture summed and divided by 5 (always 5), the largest of the three.
void HeightRow(const uint32_t* s, int w, int h, int y, int x0, int x1, int* out)
{
    const uint32_t* row = s + size_t(y) * size_t(w);
    const uint32_t* above = y > 0 ? row - w : nullptr;
    const uint32_t* below = y + 1 < h ? row + w : nullptr;
    for (int x = x0; x < x1; ++x)
    {
        int best = 0;
        for (int shift = 0; shift < 24; shift += 8)
        {
            int sum = int(row[x] >> shift & 0xFF);
            if (x > 0)
                sum += int(row[x - 1] >> shift & 0xFF);
            if (x + 1 < w)
                sum += int(row[x + 1] >> shift & 0xFF);
            if (above)
                sum += int(above[x] >> shift & 0xFF);
            if (below)
                sum += int(below[x] >> shift & 0xFF);
            best = std::max(best, sum / 5);
        }
        // Dividing by 5 even at the edges lowers them: in an all-white picture a corner sums three
        // pixels and gets 3 * 255 / 5 = 153, the inside 255.
        out[x - x0] = best;
    }
}

// The light's colour counts only for a metallic surface.
const EffectParam kParams[] = {
    EffectParam::Int<&FxBumpMap::HorzPos>("HorzPos", 0, 100, 50),
    EffectParam::Int<&FxBumpMap::VertPos>("VertPos", 0, 100, 50),
    EffectParam::Int<&FxBumpMap::LightWidth>("LightWidth", 1, 100, 90),
    EffectParam::Int<&FxBumpMap::LightHeight>("LightHeight", 1, 100, 90),
    EffectParam::Int<&FxBumpMap::Roughness>("Roughness", 1, 100, 20),
    EffectParam::Int<&FxBumpMap::Intensity>("Intensity", 1, 100, 30),
    EffectParam::Int<&FxBumpMap::Color>("Color", 0, 0xFFFFFF, 0xFFFFFF).Shown(ParamControl::kColorButton),
    EffectParam::Bool<&FxBumpMap::Metallic>("Metallic", true),
};
const EffectInfo kInfo{kEffectIdBumpMap, "BumpMap", 6000, kNameId, kParams};
} // namespace

Effect* FxBumpMap::Create()
{
    return new (std::nothrow) FxBumpMap();
}

const EffectInfo* FxBumpMap::GetInfo() const
{
    return &kInfo;
}

InternEffectPanel* FxBumpMap::CreatePanel()
{
    return new (std::nothrow) TFxBumpMapDlg(this);
}

int FxBumpMap::Render(const GRect& rect, PixMapARGB32& destination, const PixMapARGB32& source,
                      const PixChannel* mask)
{
    const int width = destination.GetWidth(), height = destination.GetHeight();
    if (rect.right <= rect.left || rect.bottom <= rect.top || width <= 0 || height <= 0)
        return kEffectDone;
    // Read once and kept in range: the panel may change the members while a preview renders.
    const int lx = std::clamp(HorzPos, 0, 100) * width / 100;
    // The light's position in pixels: 50 in a picture 640 wide is column 320.
    const int ly = std::clamp(VertPos, 0, 100) * height / 100;
    // A larger width or height gives a smaller factor, so the light fades more slowly along that
    // axis: 100 gives 0.01, 1 gives 1.0.
    const float kx = float((101 - std::clamp(LightWidth, 1, 100)) * 0.01);
    const float ky = float((101 - std::clamp(LightHeight, 1, 100)) * 0.01);
    const float r = float(std::clamp(Roughness, 1, 100) * 0.05);
    const float k = float(std::clamp(Intensity, 1, 100) * 0.1);
    const bool metallic = Metallic;
    const uint32_t color = Color;
    const int lightRed = int(color >> 16 & 0xFF), lightGreen = int(color >> 8 & 0xFF),
              lightBlue = int(color & 0xFF);

    // Heights of the row and of the row above, from the column left of the rectangle.
    const int x0 = std::max(rect.left - 1, 0);
    // Both rows start at column x0, so a picture column x is found at index x - x0. The extra
    // column on the left serves the first pixel's comparison.
    std::vector<int> here, up;
    try
    {
        here.resize(size_t(rect.right - x0));
        up.resize(size_t(rect.right - x0));
    }
    catch (const std::bad_alloc&)
    {
        // Nothing has been written to the destination at this point.
        return kEffectFailed;
    }
    const uint32_t* s = reinterpret_cast<const uint32_t*>(source.GetBits());
    uint32_t* d = reinterpret_cast<uint32_t*>(destination.GetBits());
    const unsigned char* m = mask ? mask->GetBits() : nullptr;
    BeginRowProgress(rect);
    for (int y = rect.top; y < rect.bottom; ++y)
    {
        if (!ProgressStep(unsigned(y - rect.top)))
            return kEffectCancelled;
        // The row above is the last row's heights, made again only for the first row.
        if (y > rect.top)
            here.swap(up);
        else if (y > 0)
            HeightRow(s, width, height, y - 1, x0, rect.right, up.data());
        // After the swap this buffer holds heights from two rows up, so it has to be refilled
        // before the pixels are lit.
        HeightRow(s, width, height, y, x0, rect.right, here.data());
        // Source, destination and mask share this index, so all three must have the destination's
        // width and no padding between rows.
        const size_t row = size_t(y) * size_t(width);
        const uint32_t* above = y > 0 ? s + row - width : nullptr;
        for (int x = rect.left; x < rect.right; ++x)
        {
            const size_t i = row + size_t(x);
            const uint32_t c = s[i];
            uint32_t out = c;
            if (!m || m[i])
            {
                const int j = x - x0;
                const int h = here[size_t(j)];
                // In the first column and the first row there is no neighbour to compare with, so
                // the surface counts as flat there.
                const int dx = x >= 1 ? here[size_t(j - 1)] - h : 0;
                const int dy = y >= 1 ? up[size_t(j)] - h : 0;
                const int tx = int(float(dx) * r), ty = int(float(dy) * r);
                const int u = int(float(tx) + float(lx - x) * kx);
                const int v = int(float(ty) + float(ly - y) * ky);
                // Squared in 64 bits, so that large offsets don't overflow.
                const float root = float(std::sqrt(double((long long)u * u + (long long)v * v)));
                // With the default intensity k is 3: an offset of length 50 leaves 255 - 150 =
                // 105, and from 85 on the pixel is dark.
                const float light = 255.0f - root * k;
                const int f = light > 0 ? int(light) : 0;
                if (metallic)
                {
                    // The highlight: how much brighter the pixel above is than the one to the right.
                    int rise = 0;
                    // Pixels outside the picture count as black. In the first row there is thus no
                    // highlight, and in the last column it is the full brightness of the pixel
                    // above.
                    const uint32_t right = x + 1 < width ? s[i + 1] : 0;
                    const uint32_t top = above ? above[x] : 0;
                    for (int shift = 0; shift < 24; shift += 8)
                        rise = std::max(rise, int(top >> shift & 0xFF) - int(right >> shift & 0xFF));
                    // The highlight multiplies the light, so a dark pixel stays dark: f = 105 with
                    // a rise of 51 gives 105 * 306 / 255 = 126.
                    const int l = std::min(f * (255 + rise) / 255, 255);
                    out = uint32_t(l * lightRed / 255) << 16 | uint32_t(l * lightGreen / 255) << 8 |
                          uint32_t(l * lightBlue / 255);
                }
                else
                {
                    out = 0;
                    for (int shift = 0; shift < 24; shift += 8)
                    {
                        // A light of 128 keeps the colour, and more brightens it up to nearly
                        // double. 32640 is 255 * 128, the point where the channel is full: 200 *
                        // 200 = 40000 becomes 255, 100 * 105 becomes 82.
                        const int value = int(c >> shift & 0xFF) * f;
                        out |= uint32_t(value > 32640 ? 255 : value / 128) << shift;
                    }
                }
            }
            d[i] = (d[i] & 0xFF000000u) | (out & 0x00FFFFFFu);
        }
    }
    return kEffectDone;
}
