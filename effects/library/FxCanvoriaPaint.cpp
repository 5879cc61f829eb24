// The painting effect's render: paper, brush strokes over a grid of cells, then the paper texture.
// Every random decision comes from one fixed seed and an index made of the stroke's position and
// colour, and every stroke that can reach the rendered rectangle is painted in full order, so that
// any split of the picture into tiles paints the same pixels.
#include "FxCanvoria.h"

#include "CharMap.h"
#include "CharMapCache.h"
#include "ColorConv.h"
#include "GRandom.h"
#include "GRect.h"
#include "PixChannel.h"
#include "PixMapARGB32.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace
{
// Another seed would give the same settings a different arrangement of strokes wherever chance
// plays a part.
const std::int32_t kSeed = 0x23081973;
// Clip rectangles of more pixels than this report progress, once per row of cells.
const long long kProgressPixels = 90000;

inline int Clamp255(int v)
{
    return v < 0 ? 0 : (v > 255 ? 255 : v);
}

// 32-bit arithmetic that wraps around, as the random indices are made.
inline std::int32_t Wrap(std::uint32_t v)
{
    // The products are formed in unsigned arithmetic, where overflow is defined, and converted
    // last; the same multiplication in signed integers would be undefined.
    return std::int32_t(v);
}
} // namespace

struct FxCanvoria::PaintState
{
    explicit PaintState(const FxCanvoria& effect) : random(kSeed)
    {
        // Read once and held to the panel's ranges: the panel may change the members while a
        // preview renders, and a density of 43 or more would leave no positive cell size.
        for (int i = 0; i < kCanvParamCount; ++i)
            p[i] = std::clamp(effect.Param[i], int(kParams[i].GetMinimum()), int(kParams[i].GetMaximum()));
    }
    // A snapshot of the parameters, which the painting steps read instead of the effect's members.
    int p[kCanvParamCount];
    int width = 0, height = 0;
    // Four bytes per pixel in source and destination, one in the mask. Byte 3 is read as alpha in
    // the source; the painting steps write bytes 0 to 2 of the destination and leave its byte 3
    // alone.
    unsigned char* destination = nullptr;
    const unsigned char* source = nullptr;
    const unsigned char* mask = nullptr;
    // The rectangle (right and bottom exclusive) and the clip rectangle of the pixels the paper
    // step wrote (inclusive; empty when left > right).
    int left = 0, top = 0, right = 0, bottom = 0;
    int clipLeft = 1, clipTop = 1, clipRight = 0, clipBottom = 0;
    int cell = 1, columns = 0, rows = 0;
    std::shared_ptr<const CharMap> brush, paper;
    GRandom random;
};

std::shared_ptr<CharMapCache> FxCanvoria::MakeMapCache()
{
    // Defined in this file because make_shared needs the complete class, which the effect's header
    // merely declares.
    return std::make_shared<CharMapCache>();
}

int FxCanvoria::Render(const GRect& rect, PixMapARGB32& destination, const PixMapARGB32& source,
                       const PixChannel* mask)
{
    PaintState state(*this);
    // The destination's size serves all three buffers: source and mask are indexed with the same
    // width, so they must match it and have no padding between rows.
    state.width = destination.GetWidth();
    state.height = destination.GetHeight();
    state.destination = destination.GetBits();
    state.source = source.GetBits();
    state.mask = mask ? mask->GetBits() : nullptr;
    state.left = rect.left;
    state.top = rect.top;
    state.right = rect.right;
    state.bottom = rect.bottom;
    // The shared pointers keep both maps alive for the whole render. PaintStroke and ApplyPaper
    // dereference them and test just for emptiness, so the cache has to hand back an object even
    // when there is no image.
    state.brush = m_maps->Get(Brush, CharMap::KindBrush, m_mediaFolder);
    state.paper = m_maps->Get(Paper, CharMap::KindPaper, m_mediaFolder);
    return PaintAll(state);
}

int FxCanvoria::PaintAll(PaintState& state)
{
    // The later loops index the buffers without further bounds checks and rely on this trimming. A
    // rectangle wholly outside the picture leaves empty loops.
    state.left = std::max(state.left, 0);
    state.top = std::max(state.top, 0);
    state.right = std::min(state.right, state.width);
    state.bottom = std::min(state.bottom, state.height);
    FillPaper(state);
    // An empty clip means the mask shut out every pixel. The strokes are skipped, but ApplyPaper
    // still has to run, because it copies the source into those pixels.
    if (state.clipLeft <= state.clipRight)
    {
        // Density runs from 1 to 40, so a cell is 42 down to 3 pixels wide; the default 33 gives
        // 10.
        const int b = 43 - state.p[kCanvBrushDensity];
        state.cell = b;
        // The grid is laid over the whole picture, not the rectangle, so a cell keeps its number
        // in every tile. The added column covers the remainder: a width of 105 with cells of 10
        // gives 11 columns.
        state.columns = state.width / b + 1;
        state.rows = state.height / b + 1;
        // Every stroke that can reach the clip rectangle takes part, so that tiles join without seams.
        const int largest = std::max(state.p[kCanvMinSize], state.p[kCanvMaxSize]);
        // A turned square spans up to its diagonal. With a largest size of 24 and cells of 10 this
        // is int(34.9) / 10 = 3 cells, and one more on each side allows for displaced strokes. A
        // clip starting at 200 thus begins with column 16.
        const int margin = int(std::sqrt(2.0) * largest + 1) / b;
        const int firstColumn = std::clamp(state.clipLeft / b - margin - 1, 0, state.columns - 1);
        const int lastColumn = std::clamp(state.clipRight / b + margin + 1, 0, state.columns - 1);
        const int firstRow = std::clamp(state.clipTop / b - margin - 1, 0, state.rows - 1);
        const int lastRow = std::clamp(state.clipBottom / b + margin + 1, 0, state.rows - 1);
        if ((long long)(state.clipRight - state.clipLeft) * (state.clipBottom - state.clipTop) >
            kProgressPixels)
            ProgressBegin(unsigned(lastRow - firstRow + 1));
        for (int i = firstRow; i <= lastRow; ++i)
        {
            // Cancelling returns before ApplyPaper, so the destination is left partly painted and
            // without the mask blended in.
            if (!ProgressStep(unsigned(i - firstRow)))
                return kEffectCancelled;
            for (int j = firstColumn; j <= lastColumn; ++j)
            {
                int x = 0, y = 0;
                GetCellCenter(state, i * state.columns + j, x, y);
                unsigned char c[3];
                if (!SampleColor(state, x, y, c))
                    continue;
                // The colour comes from the undisturbed cell centre, while the size, angle and
                // transparency values below are read at the displaced point.
                DisplacePoint(state, x, y, c);
                const int vs = GetSourceValue(state, state.p[kCanvSizeType], x, y, c);
                const int vo = GetSourceValue(state, state.p[kCanvOrientType], x, y, c);
                const int vt = GetSourceValue(state, state.p[kCanvTranspType], x, y, c);
                const std::uint32_t s3 = std::uint32_t(c[0] + c[1] + c[2]);
                const std::uint32_t ux = std::uint32_t(x), uy = std::uint32_t(y),
                                    w = std::uint32_t(state.width);
                // The three draws mix colour and position with different factors, so that a
                // stroke's size, angle and transparency do not follow one another.
                const int o = Vary(state, vs, state.p[kCanvSizeVar], Wrap((s3 + ux + uy * w) * 28475u));
                const int t = Vary(state, vo, state.p[kCanvOrientVar], Wrap((s3 + ux * w + uy) * 1897u));
                const int u =
                    Vary(state, vt, state.p[kCanvTranspVar], Wrap((s3 + ux * w - 2u * uy) * 35322u));
                const int* p = state.p;
                // Maps 0..255 onto the range: 128 between 18 and 24 gives 128 * 6 / 255 + 18 = 21.
                // A minimum above the maximum is allowed and turns the relation round.
                const int size = o * (p[kCanvMaxSize] - p[kCanvMinSize]) / 255 + p[kCanvMinSize];
                // The value becomes degrees first, then a share of the range: 128 gives 180, and
                // between 0 and 120 that is 180 * 120 / 359 = 60.
                const int angle =
                    (t * 359 / 255) * (p[kCanvMaxOrient] - p[kCanvMinOrient]) / 359 + p[kCanvMinOrient];
                const int t0 = p[kCanvMinTransp] * 255 / 100, t1 = p[kCanvMaxTransp] * 255 / 100;
                const int transparency = t0 + u * (t1 - t0) / 255;
                // The fixed colour replaces the sampled one after the values above are computed,
                // so the picture still drives size, angle and transparency. JitterColor runs
                // afterwards and varies the fixed colour too.
                if (p[kCanvBrushType] == 1)
                {
                    c[0] = (unsigned char)(p[kCanvBrushColor] & 0xFF);
                    c[1] = (unsigned char)(p[kCanvBrushColor] >> 8 & 0xFF);
                    c[2] = (unsigned char)(p[kCanvBrushColor] >> 16 & 0xFF);
                }
                JitterColor(state, c, x, y);
                PaintStroke(state, size, angle, transparency, x, y, c);
            }
        }
    }
    ApplyPaper(state);
    return kEffectDone;
}

// Lays the ground and records the bounding box of the pixels it wrote, which becomes the clip for
// the strokes. Mask entries of 10..20 in row 5 and 8..12 in row 6 give a box of 8..20 by 5..6.
// Pixels inside the box but outside the mask may be painted over until ApplyPaper restores them.
void FxCanvoria::FillPaper(PaintState& state)
{
    state.clipLeft = state.clipTop = 1;
    state.clipRight = state.clipBottom = 0;
    const int type = state.p[kCanvBgType];
    const unsigned bg = unsigned(state.p[kCanvBgColor]);
    for (int y = state.top; y < state.bottom; ++y)
    {
        const size_t row = size_t(y) * size_t(state.width);
        int first = -1, last = -1;
        for (int x = state.left; x < state.right; ++x)
        {
            const size_t i = row + size_t(x);
            if (state.mask && state.mask[i] == 0)
                continue;
            unsigned char* d = state.destination + 4 * i;
            if (type == 0)
            {
                d[0] = (unsigned char)(bg & 0xFF);
                d[1] = (unsigned char)(bg >> 8 & 0xFF);
                d[2] = (unsigned char)(bg >> 16 & 0xFF);
            }
            else
            {
                const unsigned char* s = state.source + 4 * i;
                d[0] = s[0];
                d[1] = s[1];
                d[2] = s[2];
            }
            if (first < 0)
                first = x;
            last = x;
        }
        if (first < 0)
            continue;
        // True at the first row with a written pixel, which alone sets the top edge; later rows
        // widen the sides and move the bottom down.
        if (state.clipLeft > state.clipRight)
        {
            state.clipLeft = first;
            state.clipRight = last;
            state.clipTop = y;
        }
        state.clipLeft = std::min(state.clipLeft, first);
        state.clipRight = std::max(state.clipRight, last);
        state.clipBottom = y;
    }
}

void FxCanvoria::GetCellCenter(const PaintState& state, int cell, int& x, int& y)
{
    const int b = state.cell;
    // Undoes the numbering row * columns + column. With cells of 10 and 11 columns, cell 25 is
    // column 3 of row 2, centred at 35, 25. Centres in the last column or row may lie outside the
    // picture, so the readers clamp them.
    x = (cell % state.columns) * b + b / 2;
    y = (cell / state.columns) * b + b / 2;
}

bool FxCanvoria::SampleColor(const PaintState& state, int x, int y, unsigned char colour[3])
{
    int alpha = 0, count = 0, sum[3] = {0, 0, 0};
    for (int dy = -1; dy <= 1; ++dy)
    {
        // Clamping repeats edge pixels, so a centre at or beyond the border still gets nine
        // samples.
        const int sy = std::clamp(y + dy, 0, state.height - 1);
        for (int dx = -1; dx <= 1; ++dx)
        {
            const int sx = std::clamp(x + dx, 0, state.width - 1);
            const unsigned char* s = state.source + 4 * (size_t(sy) * size_t(state.width) + size_t(sx));
            alpha += s[3];
            // Fully transparent pixels add nothing to the colour, which keeps their hidden values
            // out of the average. The others count equally, whatever their alpha.
            if (s[3] == 0)
                continue;
            sum[0] += s[0];
            sum[1] += s[1];
            sum[2] += s[2];
            ++count;
        }
    }
    // The first test guards the division below. The second also drops nearly transparent spots: an
    // alpha sum of 3 over the nine samples gives 0.
    if (count == 0 || alpha / 4 <= 0)
        return false;
    for (int k = 0; k < 3; ++k)
        colour[k] = (unsigned char)(sum[k] / count);
    return true;
}

void FxCanvoria::DisplacePoint(const PaintState& state, int& x, int& y, const unsigned char colour[3])
{
    const int v = GetSourceValue(state, state.p[kCanvPlaceType], x, y, colour);
    // A value of 128 leaves the point in place, and the extremes move it by about half a cell.
    // With cells of 10, 0 gives -5 and 255 gives 4; at 80 per cent these become -4 and 3.
    const int delta = ((state.cell / 2) * (v - 128)) / 128;
    // The same amount moves both coordinates.
    if (state.p[kCanvPlaceHorz] != 0)
        x += delta * state.p[kCanvPlaceHorz] / 100;
    if (state.p[kCanvPlaceVert] != 0)
        y += delta * state.p[kCanvPlaceVert] / 100;
}

// Turns one property of the point or its colour into 0..255, the scale that the size, angle,
// transparency and displacement formulas share. An unknown kind gives 0.
int FxCanvoria::GetSourceValue(const PaintState& state, int kind, int x, int y, const unsigned char colour[3])
{
    const int w = state.width, h = state.height;
    // A displaced point can lie outside the picture, and the position kinds would then leave their
    // range.
    x = std::clamp(x, 0, w - 1);
    y = std::clamp(y, 0, h - 1);
    switch (kind)
    {
    case 0:
        return int(state.random.Get(256, Wrap(std::uint32_t(x) * std::uint32_t(y))));
    case 1:
        return std::max({colour[0], colour[1], colour[2]});
    case 2:
    case 3:
    {
        const HSBFloat hsb = RGBToHSB(colour[0] / 255.0f, colour[1] / 255.0f, colour[2] / 255.0f);
        // Hue is scaled from 360 degrees, so 120 becomes 85; saturation is scaled from 0..1.
        return kind == 2 ? Clamp255(int(255.0f * hsb.hue / 360.0f)) : Clamp255(int(255.0f * hsb.saturation));
    }
    case 4:
        return y * 255 / h;
    case 5:
        return x * 255 / w;
    case 6:
    {
        // Distance from the centre as a share of the distance to the top left corner. In a picture
        // of 200 by 100, the point 150, 50 gives 255 * 50 / 111.8 = 114.
        const double cx = w / 2, cy = h / 2;
        const double d = std::sqrt((cx - x) * (cx - x) + (cy - y) * (cy - y));
        const double largest = std::sqrt(cx * cx + cy * cy);
        // A picture of one pixel has its centre at the corner.
        return largest > 0 ? Clamp255(int(255.0 * d / largest)) : 0;
    }
    case 7:
    {
        const int cx = w / 2, cy = h / 2;
        if (x == cx)
            return 0;
        // Adding pi shifts the angle from -pi..pi to 0..2 pi before scaling. A point level with
        // the centre and left of it has angle 0 and gives 127.
        return Clamp255(int((std::atan2(double(cy - y), double(cx - x)) + std::numbers::pi) * 255.0 /
                            (2.0 * std::numbers::pi)));
    }
    case 8:
        return colour[0];
    case 9:
        return colour[1];
    case 10:
        return colour[2];
    case 11:
        return (colour[0] + colour[1] + colour[2]) / 3;
    default:
        return 0;
    }
}

// A variation of p percent spreads the value evenly over p * 256 / 100 steps centred on it. (A
// draw of only p values below the centre would move every value downward: strokes would only
// shrink, turn one way and grow more opaque.)
int FxCanvoria::Vary(const PaintState& state, int value, int variation, std::int32_t index)
{
    if (variation == 0)
        return value;
    // A variation of 20 gives a span of 51. The draw of 0..51 less 25 moves the value by -25 to
    // +26, so 128 ends between 103 and 154.
    const int span = variation * 256 / 100;
    const int r = int(state.random.Get(std::uint32_t(span + 1), index));
    return Clamp255(value + r - span / 2);
}

// Hue, saturation and brightness each move up or down by at most their variation (in 255ths of
// the whole range).
void FxCanvoria::JitterColor(const PaintState& state, unsigned char colour[3], int x, int y)
{
    const int hv = state.p[kCanvColorHVar], sv = state.p[kCanvColorSVar], bv = state.p[kCanvColorBVar];
    // Leaving early keeps the colour exact; the trip through floating-point hue, saturation and
    // brightness could change it by rounding.
    if (hv == 0 && sv == 0 && bv == 0)
        return;
    HSBFloat hsb = RGBToHSB(colour[0] / 255.0f, colour[1] / 255.0f, colour[2] / 255.0f);
    const std::uint32_t s3 = std::uint32_t(colour[0] + colour[1] + colour[2]);
    const std::uint32_t ux = std::uint32_t(x), uy = std::uint32_t(y), w = std::uint32_t(state.width);
    // Draws a whole number from -variation to +variation: 10 gives 21 possible values, from -10 to
    // 10.
    auto draw = [&](int variation, std::uint32_t index)
    { return int(state.random.Get(std::uint32_t(2 * variation + 1), Wrap(index))) - variation; };
    hsb.hue += 359.0f * float(draw(hv, s3 + ux + uy * w)) / 255.0f;
    // The move is at most 359 degrees either way, so one correction is enough: -5 becomes 354.
    if (hsb.hue < 0)
        hsb.hue += 359.0f;
    if (hsb.hue > 359.0f)
        hsb.hue -= 359.0f;
    // Greys stay grey: they have no hue of their own, and adding saturation would tint them at
    // random.
    if (hsb.saturation != 0)
        hsb.saturation = std::clamp(hsb.saturation + float(draw(sv, s3 + ux - uy * w)) / 255.0f, 0.0f, 1.0f);
    hsb.brightness = std::clamp(hsb.brightness + float(draw(bv, s3 + ux * w - uy)) / 255.0f, 0.0f, 1.0f);
    const std::uint32_t bgr = RGBToColorRef(HSBToRGB(hsb));
    colour[0] = (unsigned char)(bgr & 0xFF);
    colour[1] = (unsigned char)(bgr >> 8 & 0xFF);
    colour[2] = (unsigned char)(bgr >> 16 & 0xFF);
}

// Finds the turned square's bounding box, then walks its pixels and maps each one back to a brush
// texel. The texel, scaled by the opacity, is the weight with which the colour is blended over
// what lies there, so the order of the strokes shows in the result.
void FxCanvoria::PaintStroke(PaintState& state, int size, int angle, int transparency, int x, int y,
                             const unsigned char colour[3])
{
    const CharMap& brush = *state.brush;
    if (brush.IsEmpty() || size == 0)
        return;
    // The stroke square turned about its centre.
    const double h = size * 0.5;
    const double a = angle * std::numbers::pi / 180.0;
    // Corners in the order top left, top right, bottom right, bottom left. As y grows downward,
    // subtracting the angle turns the square anticlockwise: at 90 degrees the top left corner
    // moves to the bottom left.
    const double offsets[4][2] = {{-h, -h}, {size - h, -h}, {size - h, size - h}, {-h, size - h}};
    double px[4], py[4];
    for (int k = 0; k < 4; ++k)
    {
        const double r = std::sqrt(offsets[k][0] * offsets[k][0] + offsets[k][1] * offsets[k][1]);
        const double theta = std::atan2(offsets[k][1], offsets[k][0]);
        px[k] = r * std::cos(theta - a) + h;
        py[k] = r * std::sin(theta - a) + h;
    }
    const int xMin = int(std::min({px[0], px[1], px[2], px[3]}));
    const int yMin = int(std::min({py[0], py[1], py[2], py[3]}));
    for (int k = 0; k < 4; ++k)
    {
        px[k] -= xMin;
        py[k] -= yMin;
    }
    // Side of a square box around the shifted corners. A stroke of 20 at 45 degrees spans -4.14 to
    // 24.14, is shifted by 4 and gets a side of 29.
    const int e = std::max(int(std::max({px[0], px[1], px[2], px[3]})) + 1,
                           int(std::max({py[0], py[1], py[2], py[3]})) + 1);
    if (x + e / 2 < state.clipLeft || x - e / 2 > state.clipRight || y + e / 2 < state.clipTop ||
        y - e / 2 > state.clipBottom)
        return;
    const int x0 = x - e / 2, y0 = y - e / 2;

    // Brush coordinates by cross products against the turned first row (P1 to P2) and first
    // column (P1 to P4), kept in single precision and stepped one pixel at a time.
    const double d2x = px[1] - px[0], d2y = py[1] - py[0];
    const double d4x = px[3] - px[0], d4y = py[3] - py[0];
    const float uColumn = float(d4y), uRow = float(-d4x), uConst = float(py[0] * d4x - px[0] * d4y);
    const float vColumn = float(-d2y), vRow = float(d2x), vConst = float(px[0] * d2y - py[0] * d2x);
    // The cross product of the two edges, equal to the square's area, 400 for a size of 20.
    // Dividing u and v by it gives 0..1 across the brush; it is not zero because size 0 has
    // already returned.
    const float wd = float(d2x * d4y - d2y * d4x);
    const int bw = brush.GetWidth(), bh = brush.GetHeight();
    const float fbw = float(bw), fbh = float(bh);
    const unsigned char* texels = brush.GetBits();
    auto texel = [&](float u, float v) -> int
    {
        // Halfway across a brush 64 wide gives column 32. Conversion truncates toward zero, so a
        // value slightly below 0 through rounding still meets the first texel; anything outside
        // the brush counts as unpainted.
        const int tx = int(fbw * u / wd), ty = int(fbh * v / wd);
        if (tx < 0 || tx >= bw || ty < 0 || ty >= bh)
            return 0;
        return texels[size_t(ty) * size_t(bw) + size_t(tx)];
    };

    const int opacity = 255 - transparency;
    const int relief = state.p[kCanvBrushRelief];
    // Divisor for the relief shade: settings 1, 2 and 3 give 3, 2 and 1, so a higher setting
    // shades more strongly. 0 turns the relief off.
    const int q = relief == 0 ? 0 : (4 - relief == 0 ? 3 : 4 - relief);
    // Only pixels inside the clip rectangle are written, but every row is stepped from its start
    // so that a pixel maps to the same texel whatever the clip.
    const int jFirst = std::max(0, state.clipTop - y0), jLast = std::min(e - 1, state.clipBottom - y0);
    const int iFirst = std::max(0, state.clipLeft - x0), iLast = std::min(e - 1, state.clipRight - x0);
    for (int j = jFirst; j <= jLast; ++j)
    {
        float u = float(j) * uRow + uConst, v = float(j) * vRow + vConst;
        // The diagonal neighbour's row, one step ahead, for the relief.
        float u2 = float(j + 1) * uRow + uConst + uColumn, v2 = float(j + 1) * vRow + vConst + vColumn;
        unsigned char* row = state.destination + 4 * size_t(y0 + j) * size_t(state.width);
        // Starting at 0 repeats the same chain of float additions in every tile. A jump straight
        // to iFirst could round differently and pick another texel at a tile's edge.
        for (int i = 0; i <= iLast; ++i)
        {
            u += uColumn;
            v += vColumn;
            u2 += uColumn;
            v2 += vColumn;
            if (i < iFirst)
                continue;
            const int t1 = texel(u, v);
            if (t1 == 0)
                continue;
            // Brush strength and opacity multiply: a texel of 128 at an opacity of 127 gives a
            // weight of 63.
            const int alpha = t1 * opacity / 255;
            unsigned char* pixel = row + 4 * size_t(x0 + i);
            if (q == 0)
            {
                for (int k = 0; k < 3; ++k)
                    pixel[k] = (unsigned char)(((255 - alpha) * pixel[k] + alpha * colour[k]) / 255);
            }
            else
            {
                // Compares the texel with its neighbour one pixel right and down. Where the brush
                // thins out in that direction the colour darkens, where it thickens it lightens:
                // 200 against 140 with a divisor of 3 takes 20 off each channel.
                const int shade = (t1 - texel(u2, v2)) / q;
                for (int k = 0; k < 3; ++k)
                    pixel[k] =
                        (unsigned char)((alpha * Clamp255(colour[k] - shade) + (255 - alpha) * pixel[k]) /
                                        255);
            }
        }
    }
}

// Adds the paper's texture, then blends with the source through the mask. It covers the whole
// rectangle rather than the clip, since pixels outside the mask get their source colour here.
void FxCanvoria::ApplyPaper(PaintState& state)
{
    const CharMap& paper = *state.paper;
    const int relief = state.p[kCanvPaperRelief], threshold = state.p[kCanvPaperThreshold];
    // With relief and threshold both 0 the texture would change nothing. The emptiness test also
    // protects the remainders by the paper's width and height below.
    const bool texture = !paper.IsEmpty() && (relief != 0 || threshold != 0);
    const unsigned bg = unsigned(state.p[kCanvBgColor]);
    const int bgBytes[3] = {int(bg & 0xFF), int(bg >> 8 & 0xFF), int(bg >> 16 & 0xFF)};
    for (int y = state.top; y < state.bottom; ++y)
    {
        const size_t row = size_t(y) * size_t(state.width);
        // The paper repeats from the picture's origin, not the rectangle's, so its pattern
        // continues across tiles.
        const unsigned char* paperRow =
            texture ? paper.GetBits() + size_t(y % paper.GetHeight()) * paper.GetWidth() : nullptr;
        for (int x = state.left; x < state.right; ++x)
        {
            const size_t i = row + size_t(x);
            const int m = state.mask ? state.mask[i] : 255;
            unsigned char* d = state.destination + 4 * i;
            const unsigned char* s = state.source + 4 * i;
            int p[3] = {d[0], d[1], d[2]};
            if (texture)
            {
                const int tau = paperRow[x % paper.GetWidth()];
                // Low spots of the paper show the background colour through the strokes, even when
                // the ground was copied from the picture.
                if (tau < threshold)
                {
                    p[0] = bgBytes[0];
                    p[1] = bgBytes[1];
                    p[2] = bgBytes[2];
                }
                else
                {
                    // A paper value of 128 is neutral, higher ones lighten and lower ones darken.
                    // With a relief of 50, 200 adds 14 and 60 takes away 13.
                    const int e = relief * (tau - 128) / 255;
                    for (int k = 0; k < 3; ++k)
                        p[k] = Clamp255(p[k] + e);
                }
            }
            // A mask of 255 keeps the painted value and 0 brings back the source, which also
            // removes strokes that ran over the mask's edge. Between them the two mix: 100 painted
            // over 200 at a mask of 128 gives 149.
            for (int k = 0; k < 3; ++k)
                d[k] = (unsigned char)((p[k] * m + (255 - m) * s[k]) / 255);
        }
    }
}
