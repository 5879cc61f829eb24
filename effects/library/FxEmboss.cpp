#include "FxEmboss.h"

#include "GParamSet.h"
#include "PixChannel.h"
#include "PixMapARGB32.h"
#include "RStr.h"
#include "TFxEmbossDlg.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <optional>
#include <vector>

namespace
{
const int kNameId = 49914;
// Slopes run -255..255 in both directions.
const int kSlopes = 511;
// Below this many pixels the shade of each pixel is computed directly; above it a table of every
// slope pays for itself. Both give the same bytes.
const long long kTableArea = 200000;

// The brightest channel of each of n pixels.
__attribute__((target_clones("avx2", "default"))) void BrightestRun(const uint32_t* __restrict row,
                                                                    int* __restrict out, int n)
{
    for (int i = 0; i < n; ++i)
    {
        const uint32_t c = row[i];
        out[i] = int(std::max(std::max(c >> 16 & 0xFF, c >> 8 & 0xFF), c & 0xFF));
    }
}

// The brightest channel of the source pixels of columns x0 - 1 .. x1 + 1 (clamped to the picture),
// for the last three rows asked for: each row is computed once, though three height rows use it.
class BrightRows
{
  public:
    BrightRows(const uint32_t* s, int w, int h, int x0, int x1)
        : m_s(s), m_w(w), m_h(h), m_x0(x0), m_count(size_t(x1 - x0 + 3))
    {
        for (Row& r : m_rows)
            r.values.resize(m_count);
    }

    // Row sy (within the picture).
    const int* Get(int sy)
    {
        for (Row& r : m_rows)
            if (r.y == sy)
                return r.values.data();
        Row& r = m_rows[m_next];
        m_next = (m_next + 1) % 3;
        r.y = sy;
        const uint32_t* row = m_s + size_t(sy) * size_t(m_w);
        // The columns inside the picture in one run; those outside repeat the edge.
        const int first = std::max(0, m_x0 - 1), last = std::min(m_w - 1, m_x0 - 1 + int(m_count) - 1);
        int* values = r.values.data();
        BrightestRun(row + first, values + (first - (m_x0 - 1)), last - first + 1);
        for (int i = 0; m_x0 - 1 + i < first; ++i)
            values[i] = values[first - (m_x0 - 1)];
        for (int i = int(m_count) - 1; m_x0 - 1 + i > last; --i)
            values[i] = values[last - (m_x0 - 1)];
        return values;
    }

  private:
    struct Row
    {
        int y = -1;
        std::vector<int> values;
    };
    const uint32_t* m_s;
    int m_w, m_h, m_x0;
    size_t m_count;
    Row m_rows[3];
    size_t m_next = 0;
};

// Heights of n columns from the brightest channels of three rows (n + 2 entries each, the first
// and last the neighbours outside): the middle row's own value mixed with the mean of the 3 x 3
// around it, by smooth / 255.
__attribute__((target_clones("avx2", "default"))) void
Heights(const int* __restrict b0, const int* __restrict b1, const int* __restrict b2, int n, unsigned smooth,
        int* __restrict colSum, int* __restrict out)
{
    for (int i = 0; i < n + 2; ++i)
        colSum[i] = b0[i] + b1[i] + b2[i];
    const unsigned sharp = 255 - smooth;
    for (int j = 0; j < n; ++j)
    {
        const unsigned sum = unsigned(colSum[j] + colSum[j + 1] + colSum[j + 2]);
        // The sum is divided by 25, not 9: full smoothing flattens the relief.
        out[j] = int((unsigned(b1[j + 1]) * sharp + sum / 25 * smooth) / 255);
    }
}

// The shade added to each of n pixels, then clamped per channel; the alpha of the destination is
// kept. Pixels the mask leaves out (mask null: none) keep the source's colour.
__attribute__((target_clones("avx2", "default"))) void ShadeRow(const uint32_t* s, uint32_t* d,
                                                                const signed char* __restrict shade,
                                                                const unsigned char* __restrict mask, int n,
                                                                int addRed, int addGreen, int addBlue)
{
    for (int j = 0; j < n; ++j)
    {
        const uint32_t c = s[j];
        const int a = shade[j];
        const int red = std::clamp(int(c >> 16 & 0xFF) + addRed + a, 0, 255);
        const int green = std::clamp(int(c >> 8 & 0xFF) + addGreen + a, 0, 255);
        const int blue = std::clamp(int(c & 0xFF) + addBlue + a, 0, 255);
        uint32_t out = uint32_t(red) << 16 | uint32_t(green) << 8 | uint32_t(blue);
        if (mask && !mask[j])
            out = c & 0x00FFFFFFu;
        d[j] = (d[j] & 0xFF000000u) | out;
    }
}

// The heights of row py for columns x0..x1 (x1 may be the width: coordinates are clamped).
// colSum holds x1 - x0 + 3 entries.
void HeightRow(BrightRows& bright, int h, int py, int x0, int x1, int s255, int* colSum, int* out)
{
    const int* b0 = bright.Get(std::clamp(py - 1, 0, h - 1));
    const int* b1 = bright.Get(std::clamp(py, 0, h - 1));
    const int* b2 = bright.Get(std::clamp(py + 1, 0, h - 1));
    Heights(b0, b1, b2, x1 - x0 + 1, unsigned(s255), colSum, out);
}

// The direction in hundredths of a degree, set with a dial.
const EffectParam kParams[] = {
    EffectParam::Int<&FxEmboss::Direction>("Direction", 0, 36000, 0).Shown(ParamControl::kNone),
    EffectParam::Int<&FxEmboss::Depth>("Depth", 1, 100, 75),
    EffectParam::Int<&FxEmboss::EnvLight>("EnvLight", 1, 100, 50),
    EffectParam::Int<&FxEmboss::Smooth>("Smooth", 0, 100, 100),
    EffectParam::Int<&FxEmboss::Glanz>("Glanz", 0, 300, 100),
    EffectParam::Int<&FxEmboss::Inclination>("Inclination", 0, 90, 0),
    EffectParam::Int<&FxEmboss::Metal>("Metal", 0, 255, 0),
    EffectParam::Int<&FxEmboss::Color>("Color", 0, 0xFFFFFF, 0xFFFFFF).Shown(ParamControl::kColorButton),
};
const EffectInfo kInfo{kEffectIdEmboss, "Emboss", 6000, kNameId, kParams};
} // namespace

Effect* FxEmboss::Create()
{
    return new (std::nothrow) FxEmboss();
}

const EffectInfo* FxEmboss::GetInfo() const
{
    return &kInfo;
}

InternEffectPanel* FxEmboss::CreatePanel()
{
    return new (std::nothrow) TFxEmbossDlg(this);
}

FxEmboss::Shade::Shade(int direction, int depth, int envLight, int glanz, int inclination, int metal)
{
    // Single-precision values computed in double: the bytes depend on these roundings.
    const float theta = float(360 - direction * 0.01);
    m_k = float((141 - depth) * 0.0025);
    m_e = 101 - envLight;
    const float gl = float((glanz + 10) * 0.01);
    const float m = float(metal * 0.0078125 + 1);
    const float iota = float(inclination * 255 * (1.0 / 90));
    const double radians = double(theta) * M_PI / 180;
    m_lx = float(std::sin(radians) * double(m_k) * (255 - double(iota)));
    m_ly = float(std::cos(radians) * double(m_k) * (255 - double(iota)));
    const double quarter = double(1.5707964f);
    for (int i = 0; i < 256; ++i)
    {
        const float t = float(std::sin(i * M_PI * (1.0 / 255) * double(m) - quarter));
        const float u = float((double(t) + 1) * 0.5);
        const double g = std::pow(double(u), 1.0 / double(gl)) * 255;
        m_gloss[i] = (unsigned char)std::clamp(int(g), 0, 255);
    }
}

int FxEmboss::Shade::operator()(int hx, int hy) const
{
    const float gx = float(hx / double(m_k) + double(m_lx));
    const float gy = float(hy / double(m_k) + double(m_ly));
    const long double len = std::sqrt((long double)gx * gx + (long double)gy * gy);
    const long double shade = 255 - len * 0.525L / (long double)m_k;
    const int v = shade < 1 ? 0 : int(shade);
    const int e = (m_e + 50) * 255 / 100;
    int i = v * 255 / e * 2;
    if (i > 255)
        i = m_gloss[std::min(i, 511) - 256] + 255;
    return i / 2 - 128;
}

int FxEmboss::Render(const GRect& rect, PixMapARGB32& destination, const PixMapARGB32& source,
                     const PixChannel* mask)
{
    // Read once and kept in range: the panel may change the members while a preview renders, and
    // a depth of 141 or more or an ambient light of 151 or more would divide by zero.
    const Shade shade(std::clamp(Direction, 0, 36000), std::clamp(Depth, 1, 100),
                      std::clamp(EnvLight, 1, 100), std::clamp(Glanz, 0, 300), std::clamp(Inclination, 0, 90),
                      std::clamp(Metal, 0, 255));
    const int s255 = std::clamp(Smooth, 0, 100) * 255 / 100;
    const uint32_t color = Color;
    const int addRed = int(color >> 16 & 0xFF) - 255, addGreen = int(color >> 8 & 0xFF) - 255,
              addBlue = int(color & 0xFF) - 255;

    const int width = destination.GetWidth(), height = destination.GetHeight();
    if (rect.right <= rect.left || rect.bottom <= rect.top || width <= 0 || height <= 0)
        return kEffectDone;
    const int left = rect.left, right = rect.right;
    const int columns = right - left + 1;
    const long long area = (long long)(right - left) * (rect.bottom - rect.top);
    std::vector<int> colSum, upper, lower;
    std::vector<signed char> table, shades;
    try
    {
        colSum.resize(size_t(columns) + 2);
        shades.resize(size_t(columns));
        upper.resize(size_t(columns));
        lower.resize(size_t(columns));
        if (area > kTableArea)
            table.resize(size_t(kSlopes) * kSlopes);
    }
    catch (const std::bad_alloc&)
    {
        return kEffectFailed;
    }
    if (!table.empty())
        for (int hx = -255; hx <= 255; ++hx)
            for (int hy = -255; hy <= 255; ++hy)
                table[size_t(hx + 255) * kSlopes + size_t(hy + 255)] = (signed char)shade(hx, hy);

    const uint32_t* s = reinterpret_cast<const uint32_t*>(source.GetBits());
    uint32_t* d = reinterpret_cast<uint32_t*>(destination.GetBits());
    const unsigned char* m = mask ? mask->GetBits() : nullptr;
    std::optional<BrightRows> bright;
    try
    {
        bright.emplace(s, width, height, left, right);
    }
    catch (const std::bad_alloc&)
    {
        return kEffectFailed;
    }
    BeginRowProgress(rect);
    HeightRow(*bright, height, rect.top, left, right, s255, colSum.data(), upper.data());
    for (int y = rect.top; y < rect.bottom; ++y)
    {
        if (!ProgressStep(unsigned(y - rect.top)))
            return kEffectCancelled;
        HeightRow(*bright, height, y + 1, left, right, s255, colSum.data(), lower.data());
        const size_t row = size_t(y) * size_t(width);
        const int* h0 = upper.data();
        const int* h1 = lower.data();
        signed char* a = shades.data();
        const int n = right - left;
        if (table.empty())
        {
            for (int j = 0; j < n; ++j)
                a[j] = (signed char)shade(h0[j + 1] - h0[j], h1[j] - h0[j]);
        }
        else
        {
            // Centred on slope (0, 0).
            const signed char* t = table.data() + size_t(255) * kSlopes + 255;
            for (int j = 0; j < n; ++j)
                a[j] = t[(h0[j + 1] - h0[j]) * kSlopes + (h1[j] - h0[j])];
        }
        ShadeRow(s + row + size_t(left), d + row + size_t(left), a, m ? m + row + size_t(left) : nullptr, n,
                 addRed, addGreen, addBlue);
        upper.swap(lower);
    }
    return kEffectDone;
}
