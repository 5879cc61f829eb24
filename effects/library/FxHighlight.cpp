/*
 * Shades a picture as if its outline, or that of the mask, were a bevelled edge under a
 * directional light. Render works in three passes over the rectangle: DistanceField gives each
 * position its distance to the border, a 5 x 5 box average smooths those bytes, and the last pass
 * turns them into heights through the chosen profile and lights the slope between neighbouring
 * pixels. The settings are copied and clamped first, and the divisions and table lookups later on
 * rely on those ranges. The rectangle is used as given, so it must lie within the picture.
 */
#include "FxHighlight.h"

#include "EffectSrv.h"
#include "GParamSet.h"
#include "PixChannel.h"
#include "PixMapARGB32.h"
#include "RStr.h"
#include "TFxHighlightDlg.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <new>
#include <vector>

namespace
{
const int kNameId = 49561;
const double kPi = 3.14159265358979323846;

// The parameters one render reads.
struct Settings
{
    // ClampParams and Render fill these fields by position, so their order must match both
    // initialisers; swapped ints would still compile.
    int Direction, BevelW, Depth, EnvLight, Smooth, Glanz, Inclination, Metal, Color, BevelNr;
    bool Edge;

    // Some limits protect later arithmetic: BevelW divides in DistanceField::Row, and Depth and
    // EnvLight keep the divisors k and q above 0.
    void Clamp()
    {
        Direction = std::clamp(Direction, 0, FxHighlight::kMaxDirection);
        BevelW = std::clamp(BevelW, 1, FxHighlight::kMaxBevelWidth);
        Depth = std::clamp(Depth, 1, 100);
        EnvLight = std::clamp(EnvLight, 1, 100);
        Smooth = std::clamp(Smooth, 0, 100);
        Glanz = std::clamp(Glanz, 0, 300);
        Inclination = std::clamp(Inclination, 0, 90);
        Metal = std::clamp(Metal, 0, 255);
        Color &= 0xFFFFFF;
        BevelNr = std::clamp(BevelNr, 0, FxHighlight::kProfiles - 1);
    }
};

// The lighting of one render, read once from the members (already in range).
struct Lighting
{
    int cr, cg, cb;
    // 1..100, falling as EnvLight rises; a larger value raises the divisor q in Render and darkens
    // the result.
    int e;
    int s255;
    // 0.7 at Depth 1 down to 0.205 at Depth 100. Height differences are divided by it, so a small
    // value makes the relief steeper.
    float k;
    float lx, ly;
    // The highlight added to a shade above 255, indexed by that shade less 256.
    unsigned char gloss[256];
};

Lighting MakeLighting(const Settings& fx)
{
    Lighting l;
    l.cr = fx.Color >> 16 & 0xFF;
    l.cg = fx.Color >> 8 & 0xFF;
    l.cb = fx.Color & 0xFF;
    l.e = 101 - fx.EnvLight;
    l.s255 = fx.Smooth * 255 / 100;
    // The added 10 keeps this above 0 for the reciprocal below. Glanz 0 gives an exponent of 10
    // and a narrow highlight, Glanz 300 about 0.32 and a broad one.
    const float gl = float((fx.Glanz + 10) * 0.01);
    const float m = float(fx.Metal * 0.0078125 + 1);
    const float incidence = float(fx.Inclination * 255 * (1.0 / 90));
    l.k = float((141 - fx.Depth) * 0.005);
    // Direction counts hundredths of a degree. At 0, lx is 0 and ly negative, which favours slopes
    // whose height grows downwards. Inclination 90 makes both 0, so direction no longer matters.
    const double a = fx.Direction * 0.01 * kPi / 180;
    l.lx = float(std::sin(a) * double(l.k) * (255 - double(incidence)));
    l.ly = float(-std::cos(a) * double(l.k) * (255 - double(incidence)));
    for (int i = 0; i < 256; ++i)
    {
        // With Metal 0 the sine climbs once from -1 to 1 over the table. Metal 128 makes m equal
        // 2, so the highlight peaks in the middle and falls back to 0 at the end, giving a band.
        const double t = std::sin(i * kPi * (1.0 / 255) * double(m) - double(1.5707964f));
        const float u = float((t + 1) * 0.5);
        l.gloss[i] = (unsigned char)int(std::pow(double(u), 1.0 / double(gl)) * 255);
    }
    return l;
}

// The height at each distance 0..255 from the profile.
void FillHeights(const unsigned char* profile, int heights[256])
{
    for (int d = 0; d < 256; ++d)
    {
        // Eight distances share one profile step: distance 20 gives 2.5, halfway between entries 2
        // and 3. The last steps would reach for entry 32, so the upper index is held at the
        // profile's end.
        const float f = float(d * 0.125);
        const int k0 = int(f);
        const int k1 = std::min(int(f + 1), FxHighlight::kProfileLength - 1);
        const float t = f - float(k0);
        heights[d] = int(profile[k0] * (1 - double(t)) + profile[k1] * double(t));
    }
}

// The distances of one render: the vertical distance of each column to the area's border, then
// the nearest border point within the bevel width.
class DistanceField
{
  public:
    // The mask is kept as a bare pointer, so its pixels must outlive this object. Null means the
    // whole picture is the shape.
    DistanceField(int width, int height, const unsigned char* mask, int bevelWidth, bool edge)
        : m_width(width), m_height(height), m_mask(mask), m_bw(bevelWidth), m_edge(edge)
    {
    }

    // The distance byte of every position x0 .. x0 + count - 1 of row y.
    void Row(int y, int x0, int count, std::vector<int>& vertical, unsigned char* out) const
    {
        // Columns x0 - bw .. x0 + count - 1 + bw.
        const int first = x0 - m_bw;
        const int columns = count + 2 * m_bw;
        // The caller's buffer is reused from row to row; Render reserves its largest size
        // beforehand.
        vertical.resize(size_t(columns));
        // Without a mask every column of the picture has the same vertical distance: search once.
        const int inPicture = m_mask || m_width <= 0 ? 0 : Vertical(0, y);
        for (int i = 0; i < columns; ++i)
        {
            const int c = first + i;
            // Columns beyond the sides are asked for one by one, since their answer depends on the
            // edge setting and not on the row.
            vertical[size_t(i)] = m_mask || c < 0 || c >= m_width ? Vertical(c, y) : inPicture;
        }
        const int limit = m_bw * m_bw;
        for (int i = 0; i < count; ++i)
        {
            int m = 65535;
            const int* v = vertical.data() + i;
            // Each column offers its nearest border point, dc across and h up or down, and the
            // smallest squared length wins. Scanning bw columns to both sides finds any border
            // point within the bevel width.
            for (int dc = -m_bw; dc <= m_bw; ++dc)
            {
                const int h = v[dc + m_bw];
                m = std::min(m, dc * dc + h * h);
            }
            // Scales the bevel width to 255: with width 10, a squared distance of 25 gives 5 * 255
            // / 10 = 127. Anything farther is flat at 255.
            out[i] = m > limit ? 255 : (unsigned char)(int(std::sqrt(double(m)) * 255) / m_bw);
        }
    }

  private:
    bool Inside(int x, int y) const
    {
        // Mask values under 128 count as outside the shape here, although Render still shades
        // every pixel whose mask is not 0.
        return !m_mask || m_mask[size_t(y) * size_t(m_width) + size_t(x)] >= 128;
    }

    // Returns 0 on or outside the border and 255 when no border lies within the bevel width. With
    // the edge setting the picture's own sides count as border, otherwise only the mask does.
    int Vertical(int c, int y) const
    {
        if (c < 0 || c >= m_width)
            return m_edge ? 0 : 255;
        // Rows above or below the picture borrow the mask of the nearest row; the clamp needs a
        // height of at least 1, which Render checks first.
        if (!Inside(c, std::clamp(y, 0, m_height - 1)))
            return 0;
        int up = 255, down = 255;
        for (int yy = y - 1; yy >= y - m_bw; --yy)
        {
            if (yy < 0 || yy >= m_height)
            {
                if (m_edge)
                    up = yy < 0 ? std::abs(y + 1) : std::abs(y - m_height - 1);
                break;
            }
            if (!Inside(c, yy))
            {
                up = y - yy;
                break;
            }
        }
        for (int yy = y + 1; yy <= y + m_bw; ++yy)
        {
            if (yy < 0 || yy >= m_height)
            {
                if (m_edge)
                    down = yy < 0 ? std::abs(y) : std::abs(y - m_height - 1);
                break;
            }
            if (!Inside(c, yy))
            {
                down = yy - y;
                break;
            }
        }
        return std::min(up, down);
    }

    int m_width, m_height;
    const unsigned char* m_mask;
    int m_bw;
    bool m_edge;
};

// Progress on rows whose share of the pass is a multiple of 5 percent.
bool Milestone(int row, int rows)
{
    // Several rows can share a percentage: of 1000 rows, 50 to 59 all count as 5 percent.
    // Cancelling is noticed only on such rows.
    return rows > 0 && row * 100 / rows % 5 == 0;
}

// The panel shows them on its pages and in the list of stored bevels.
const EffectParam kParams[] = {
    EffectParam::Int<&FxHighlight::Direction>("Direction", 0, FxHighlight::kMaxDirection, 0),
    EffectParam::Int<&FxHighlight::BevelW>("BevelW", 1, FxHighlight::kMaxBevelWidth, 10),
    EffectParam::Int<&FxHighlight::Depth>("Depth", 1, 100, 75),
    EffectParam::Int<&FxHighlight::EnvLight>("EnvLight", 1, 100, 50),
    EffectParam::Int<&FxHighlight::Smooth>("Smooth", 0, 100, 100),
    EffectParam::Int<&FxHighlight::Glanz>("Glanz", 0, 300, 100),
    EffectParam::Int<&FxHighlight::Inclination>("Inclination", 0, 90, 0),
    EffectParam::Int<&FxHighlight::Metal>("Metal", 0, 255, 0),
    EffectParam::Color<&FxHighlight::Color>("Color", 0xFFFFFF),
    EffectParam::Int<&FxHighlight::BevelNr>("BevelNr", 0, FxHighlight::kProfiles - 1, 0),
    EffectParam::Bool<&FxHighlight::Edge>("Edge", true),
    EffectParam::Bool<&FxHighlight::Userdefined>("Userdefined", true),
};
const EffectInfo kInfo{kEffectIdHighlight, "Highlight", 14000, kNameId, kParams};
} // namespace

Effect* FxHighlight::Create()
{
    return new (std::nothrow) FxHighlight(EffectSrv::GetUserFxFolder());
}

FxHighlight::FxHighlight(const GFileName& userFolder) : m_userFolder(userFolder)
{
    ResetParams();
}

void FxHighlight::ClampParams()
{
    Settings settings{Direction,   BevelW, Depth, EnvLight, Smooth, Glanz,
                      Inclination, Metal,  Color, BevelNr,  Edge};
    // Uses the same limits as Render, so the members and a render cannot disagree on a range. Edge
    // is not copied back because Clamp leaves it alone.
    settings.Clamp();
    Direction = settings.Direction, BevelW = settings.BevelW, Depth = settings.Depth;
    EnvLight = settings.EnvLight, Smooth = settings.Smooth, Glanz = settings.Glanz;
    Inclination = settings.Inclination, Metal = settings.Metal, Color = settings.Color;
    BevelNr = settings.BevelNr;
    // The name is a C string wherever it goes.
    Name[kNameSize - 1] = 0;
}

void FxHighlight::ResetParams()
{
    InternEffect::ResetParams();
    // Name has no entry in kParams, so it is cleared here; zeroing all of it also leaves it
    // terminated.
    std::memset(Name, 0, sizeof(Name));
}

const EffectInfo* FxHighlight::GetInfo() const
{
    return &kInfo;
}

InternEffectPanel* FxHighlight::CreatePanel()
{
    return new (std::nothrow) TFxHighlightDlg(this);
}

int FxHighlight::Render(const GRect& rect, PixMapARGB32& destination, const PixMapARGB32& source,
                        const PixChannel* mask)
{
    // Read once and kept in range: the panel may change the members while a preview renders, and a
    // stored set or a settings file may hold anything.
    Settings params{Direction,   BevelW, Depth, EnvLight, Smooth, Glanz,
                    Inclination, Metal,  Color, BevelNr,  Edge};
    params.Clamp();

    const int width = destination.GetWidth(), height = destination.GetHeight();
    if (rect.right <= rect.left || rect.bottom <= rect.top || width <= 0 || height <= 0)
        return kEffectDone;
    const Lighting light = MakeLighting(params);
    int heights[256];
    FillHeights(kEdgeProfiles[params.BevelNr], heights);
    const int bw = params.BevelW;
    const int rw = rect.right - rect.left, rh = rect.bottom - rect.top;

    // The distances are those of a render of the whole picture, whose buffer covers columns
    // -2 .. W + 3 and rows -2 .. H + 3; the smoothing sums only bytes of that buffer. A tile
    // computes the distances two positions beyond what it shades and leaves the places outside
    // that buffer 0, so that every tiling gives the bytes of the whole render.
    const int rawX0 = rect.left - 2, rawY0 = rect.top - 2;
    // Two extra positions on each side serve the 5 x 5 average, and one more on the right and
    // below serves the neighbours read in shading: 100 columns need 105.
    const int rawW = rw + 5, rawH = rh + 5;
    // Shading reads the smoothed distances of the pixel, its right and its lower neighbour.
    const int smoothW = rw + 1, smoothH = rh + 1;
    std::vector<unsigned char> raw, smoothed;
    std::vector<int> vertical;
    try
    {
        raw.assign(size_t(rawW) * size_t(rawH), 0);
        smoothed.resize(size_t(smoothW) * size_t(smoothH));
        // Reserved inside the try block so that the resize in Row does not allocate later, where
        // bad_alloc would escape Render.
        vertical.reserve(size_t(rawW + 2 * bw));
    }
    catch (const std::bad_alloc&)
    {
        return kEffectFailed;
    }

    const bool progress = (long long)rw * rh > kProgressArea;
    // Four steps per row: the distance pass takes two of them, smoothing and shading one each, so
    // each pass continues where the last one ended.
    if (progress)
        ProgressBegin(unsigned(rh * 4));

    const unsigned char* m = mask ? mask->GetBits() : nullptr;
    const DistanceField field(width, height, m, bw, params.Edge);
    // Columns of the whole render's buffer within this tile's raw range.
    const int cx0 = std::max(rawX0, -2), cx1 = std::min(rawX0 + rawW - 1, width + 3);
    for (int j = 0; j < rawH; ++j)
    {
        const int y = rawY0 + j;
        const int ty = y - rect.top;
        if (progress && ty >= 0 && ty < rh && Milestone(ty, rh) && !ProgressStep(unsigned(ty * 2)))
            return kEffectCancelled;
        if (y < -2 || y > height + 3 || cx0 > cx1)
            continue;
        field.Row(y, cx0, cx1 - cx0 + 1, vertical,
                  raw.data() + size_t(j) * size_t(rawW) + size_t(cx0 - rawX0));
    }

    const int s255 = light.s255;
    for (int j = 0; j < smoothH; ++j)
    {
        if (progress && j < rh && Milestone(j, rh) && !ProgressStep(unsigned(rh * 2 + j)))
            return kEffectCancelled;
        // Skips the two border rows and columns, so that entry (i, j) of the smoothed bytes
        // belongs to the pixel i right of and j below the rectangle's corner.
        const unsigned char* centre = raw.data() + size_t(j + 2) * size_t(rawW) + 2;
        unsigned char* out = smoothed.data() + size_t(j) * size_t(smoothW);
        for (int i = 0; i < smoothW; ++i)
        {
            int sum = 0;
            for (int dy = -2; dy <= 2; ++dy)
            {
                const unsigned char* r = centre + dy * rawW + i;
                sum += r[-2] + r[-1] + r[0] + r[1] + r[2];
            }
            // Blends the average with the unsmoothed byte: at Smooth 50, s255 is 127, and an
            // average of 100 over a centre of 200 gives (12700 + 25600) / 255 = 150.
            out[i] = (unsigned char)((sum / 25 * s255 + (255 - s255) * centre[i]) / 255);
        }
    }

    const uint32_t* s = reinterpret_cast<const uint32_t*>(source.GetBits());
    uint32_t* d = reinterpret_cast<uint32_t*>(destination.GetBits());
    const double k = double(light.k);
    // The brightness that leaves a white light neutral, from 65 at EnvLight 100 to 192 at EnvLight
    // 1, so never a zero divisor.
    const int q = (light.e + 50) * 128 / 100;
    for (int ty = 0; ty < rh; ++ty)
    {
        if (progress && Milestone(ty, rh) && !ProgressStep(unsigned(rh * 3 + ty)))
            return kEffectCancelled;
        const int y = rect.top + ty;
        const unsigned char* row = smoothed.data() + size_t(ty) * size_t(smoothW);
        const unsigned char* below = row + smoothW;
        for (int tx = 0; tx < rw; ++tx)
        {
            const size_t i = size_t(y) * size_t(width) + size_t(rect.left + tx);
            const uint32_t c = s[i];
            uint32_t colour = c;
            if (!m || m[i])
            {
                const int h0 = heights[row[tx]];
                // The extra smoothed column and row make these neighbours available at the
                // rectangle's right and lower ends too.
                const int hx = heights[row[tx + 1]] - h0;
                const int hy = heights[below[tx]] - h0;
                const float gx = float(hx / k + double(light.lx));
                const float gy = float(hy / k + double(light.ly));
                // The brightest value, 255, comes where the slope cancels the light vector. On
                // flat ground k drops out: with Inclination 0 the result is 255 - 255 * 0.525,
                // about 121, whatever the Depth.
                int v = int(255 - std::sqrt(double(gx) * gx + double(gy) * gy) * 0.525 / k);
                if (v < 1)
                    v = 0;
                int shade = v * 255 / q;
                // Above 255 the highlight curve takes over. At EnvLight 50, q is 129 and v = 255
                // gives 504, which reads gloss entry 248; the cap at 511 keeps the index within
                // the table.
                if (shade > 255)
                    shade = light.gloss[std::min(shade, 511) - 256] + 255;
                // With a full light channel, shade 255 leaves the pixel unchanged, 0 makes it
                // black and 510 adds 255. A weaker channel darkens: 128 at shade 255 takes off
                // 127.
                const int r = std::clamp(int(c >> 16 & 0xFF) + light.cr * shade / 255 - 255, 0, 255);
                const int g = std::clamp(int(c >> 8 & 0xFF) + light.cg * shade / 255 - 255, 0, 255);
                const int b = std::clamp(int(c & 0xFF) + light.cb * shade / 255 - 255, 0, 255);
                colour = uint32_t(r) << 16 | uint32_t(g) << 8 | uint32_t(b);
            }
            // Pixels with mask 0 receive the source colour, and the destination's alpha stays in
            // either case.
            d[i] = (d[i] & 0xFF000000u) | (colour & 0x00FFFFFFu);
        }
    }
    return kEffectDone;
}
