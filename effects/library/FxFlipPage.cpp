/*
 * Paints a turned page corner one pixel at a time, without shifting the picture itself. Render
 * copies the parameters, and Curl's constructor turns them into a fold line, a circle and a table
 * of paper shades that stay fixed for that render. Each pixel the mask lets through is mirrored or
 * transposed so that every corner and direction shares one geometry. Curl::Colour then decides
 * whether it shows the picture, the darkened picture, the paper or the background, and blends the
 * borders between them.
 */
#include "FxFlipPage.h"

#include "PixChannel.h"
#include "PixMapARGB32.h"
#include "RStr.h"
#include "TFxFlipPageDlg.h"

#include <algorithm>
#include <cmath>
#include <new>

namespace
{
const int kNameId = 50004;
const double kPi = 3.14159265358979323846;

// A double truncated toward zero; values no int holds (and NaN, from a degenerate geometry) are
// bounded first, so that no conversion is undefined.
int Trunc(double v)
{
    // The negated test also catches NaN, which fails every ordered comparison; v != v then tells
    // it apart and gives 0.
    if (!(v > -1.0e9))
        return v != v ? 0 : -1000000000;
    if (v > 1.0e9)
        return 1000000000;
    return int(v);
}

uint32_t Channel(uint32_t c, int shift)
{
    return c >> shift & 0xFF;
}

// f of a, the rest of b, per channel; the fraction in 256ths.
uint32_t Mix(uint32_t a, uint32_t b, double f)
{
    // For f in 0..1 the weights n and 256 - n add up to 256, so f = 0 gives b and f = 1 gives a
    // unchanged; 255 mixed with 0 at f = 0.5 gives 255 * 128 >> 8 = 127.
    const int n = Trunc(f * 256);
    uint32_t out = 0;
    for (int shift = 0; shift < 24; shift += 8)
    {
        const int v = (int(Channel(a, shift)) * n + int(Channel(b, shift)) * (256 - n)) >> 8;
        out |= uint32_t(v) << shift;
    }
    return out;
}

// Takes the same amount off each channel, growing with the square of d, and stops at 0; d = 128
// takes off 64, not 128.
uint32_t Darken(uint32_t c, int d)
{
    const double f = d * (1.0 / 255);
    const int q = Trunc(f * f * 255);
    uint32_t out = 0;
    for (int shift = 0; shift < 24; shift += 8)
        out |= uint32_t(std::max(int(Channel(c, shift)) - q, 0)) << shift;
    return out;
}

// Everything a render derives from the parameters and the picture size before its first pixel.
struct Curl
{
    double w, h, x0, alpha, r, bigB, bigC, d2, g, tG, hOverW;
    int ir;
    uint32_t background;
    uint32_t paper[256];

    Curl(double length, double side, int widthPercent, int heightPercent, bool vertical,
         uint32_t backgroundColour, uint32_t paperColour)
    {
        background = backgroundColour & 0xFFFFFF;
        // The shading of the back of the page: a sheen of five bands.
        for (int i = 0; i < 256; ++i)
        {
            const double t = i / 256.0;
            const double s = std::sin(kPi * t) * (std::sin(5 * kPi * t) + 1);
            // s lies in 0..2, so v stays in 0..256 and is not negative when cast below. At i = 0 v
            // is 256 and the paper colour remains; at i = 128 both sines are 1, v is 0 and the
            // entry is white.
            const int v = Trunc(256 - s * 128);
            uint32_t p = 0;
            for (int shift = 0; shift < 24; shift += 8)
                p |= ((Channel(paperColour, shift) * uint32_t(v) + uint32_t(256 - v) * 255) >> 8) << shift;
            paper[i] = p;
        }
        // The percentages belong to the picture's axes, so they change places when the length runs
        // along its height.
        w = length * (vertical ? heightPercent : widthPercent) * 0.01;
        h = side * (vertical ? widthPercent : heightPercent) * 0.01;
        x0 = length - w;
        alpha = std::atan(h / w);
        const double beta = (kPi / 2 - alpha) * 0.5;
        const double tee = std::tan(beta) * h;
        const double u = (3 * kPi / 2 - alpha) * (1 / (2 * kPi));
        // This r makes a circle centred at (bigC, bigB), measured from x0, touch both the far edge
        // dx = w and the fold line from (0, 0) to (w, h). bigB is the arc of radius r over the
        // angle 3 * kPi / 2 - alpha. For w = h = 100, r is about 15.8, bigB 61.9 and bigC 84.2.
        r = 1 / (1 / tee + 2 * kPi * u / h);
        bigB = 2 * kPi * r * u;
        bigC = length - r - x0;
        d2 = bigC * bigC + bigB * bigB;
        double e = std::sqrt(bigB * bigB + (w - r) * (w - r));
        if (e == 0)
            e = 1;
        // Seen from (0, 0) the circle spans 2 * gamma. The fold line is one tangent, at alpha, so
        // g is the other and bounds the paper on the background's side; for w = h = 100 it is
        // about 28 degrees against 45.
        const double gamma = std::asin(r / e);
        g = alpha - 2 * gamma;
        tG = std::tan(g);
        hOverW = h / w;
        ir = Trunc(r);
    }

    uint32_t Colour(int a, int b, uint32_t col) const
    {
        const int dx = Trunc(a - x0);
        if (dx < 0)
            return col;
        const int hb = Trunc(dx * h / w);
        if (b > hb)
            return col;
        const bool edge1 = b == hb;
        const int hc = Trunc(dx * tG);
        uint32_t out;
        if (b < hc)
            out = background;
        else
        {
            const bool edge2 = b == hc;
            // The pixel's angle between the two tangents, scaled so that g gives 0 and alpha gives
            // 255. At dx = 0 the quotient would divide by zero, so the middle shade is used.
            const int shade =
                dx == 0 ? 128
                        : std::clamp(Trunc((std::atan(double(b) / dx) - g) * 255 / (alpha - g)), 0, 255);
            const double ddx = dx - bigC, ddb = b - bigB;
            const double dist = std::sqrt(ddx * ddx + ddb * ddb);
            const int id = Trunc(dist);
            if (ir > id)
                out = Darken(col, 255 - shade);
            else
            {
                // Outside the circle and farther from the fold's start than its centre there is no
                // paper, only background or darkened picture.
                if (double(dx) * dx + double(b) * b > d2)
                    out = b < bigB ? background : Darken(col, 255 - shade);
                else
                    out = paper[shade];
                // The ring one pixel wide around the circle fades from the darkened picture inside
                // it to the colour outside.
                if (ir == id)
                    out = Mix(out, Darken(col, 255 - shade), dist - id);
            }
            if (edge2)
                out = Mix(background, out, dx * tG - hc);
        }
        // Smooths the fold line by its fraction: at 10.25 the pixel b = 10 takes a quarter of out
        // and three quarters of the picture.
        if (edge1)
            out = Mix(out, col, dx * h / w - hb);
        return out;
    }
};

// The corner is chosen with four buttons, the direction with two radio buttons.
const EffectParam kParams[] = {
    EffectParam::Int<&FxFlipPage::Edge>("Edge", 0, 3, 0).Shown(ParamControl::kNone),
    EffectParam::Int<&FxFlipPage::Width>("Width", 1, 100, 100),
    EffectParam::Int<&FxFlipPage::Height>("Height", 1, 100, 100),
    EffectParam::Color<&FxFlipPage::BackgroundColor>("BackgroundColor", 0xFFFFFF),
    EffectParam::Color<&FxFlipPage::PaperColor>("PaperColor", 0x6C7C84),
    EffectParam::Bool<&FxFlipPage::Vertical>("Vertical", false).Shown(ParamControl::kNone),
};
const EffectInfo kInfo{kEffectIdFlipPage, "FlipPage", 14000, kNameId, kParams};
} // namespace

Effect* FxFlipPage::Create()
{
    return new (std::nothrow) FxFlipPage();
}

const EffectInfo* FxFlipPage::GetInfo() const
{
    return &kInfo;
}

void FxFlipPage::LoadPreset(int preset)
{
    if (preset == 0)
    {
        Edge = 1;
        Width = 79;
        Height = 68;
        BackgroundColor = 0xFFFFFF;
        PaperColor = 0x6C7C84;
        Vertical = true;
    }
}

InternEffectPanel* FxFlipPage::CreatePanel()
{
    return new (std::nothrow) TFxFlipPageDlg(this);
}

int FxFlipPage::Render(const GRect& rect, PixMapARGB32& destination, const PixMapARGB32& source,
                       const PixChannel* mask)
{
    // Read once, within the range: the panel may change the members while a preview renders.
    const bool vertical = Vertical;
    const int widthPercent = std::clamp(Width, 1, 100);
    const int heightPercent = std::clamp(Height, 1, 100);
    // Not clamped: a value outside 0..3 leaves the picture's colours as they are.
    int corner = Edge;
    // The corner numbers name the same corner of the picture in both directions.
    if (vertical && (corner == 0 || corner == 3))
        corner = 3 - corner;
    const int width = destination.GetWidth();
    const int height = destination.GetHeight();
    const int length = vertical ? height : width;
    const int side = vertical ? width : height;
    const Curl curl(length, side, widthPercent, heightPercent, vertical, uint32_t(BackgroundColor),
                    uint32_t(PaperColor));

    // Source and mask are indexed with the destination's width too, so they must share its layout.
    const size_t stride = size_t(width);
    uint32_t* d = reinterpret_cast<uint32_t*>(destination.GetBits());
    const uint32_t* s = reinterpret_cast<const uint32_t*>(source.GetBits());
    const unsigned char* m = mask ? mask->GetBits() : nullptr;
    BeginRowProgress(rect);
    for (int y = rect.top; y < rect.bottom; ++y)
    {
        if (!ProgressStep(unsigned(y - rect.top)))
            return kEffectCancelled;
        for (int x = rect.left; x < rect.right; ++x)
        {
            const size_t i = size_t(y) * stride + size_t(x);
            const uint32_t col = s[i] & 0xFFFFFF;
            uint32_t out = col;
            if (!m || m[i])
            {
                // Transposing alone would take corner 0 from top right to bottom left, hence the
                // exchange of 0 and 3 above.
                int a = vertical ? y : x;
                int b = vertical ? x : y;
                if (corner == 1 || corner == 3)
                    b = side - b;
                if (corner == 2 || corner == 3)
                    a = length - a;
                if (corner >= 0 && corner <= 3)
                    out = curl.Colour(a, b, col);
            }
            d[i] = (d[i] & 0xFF000000u) | (out & 0xFFFFFFu);
        }
    }
    return kEffectDone;
}
