// The building steps of a brush's working tip. Every conversion to integer truncates toward zero,
// so that tips match, pixel for pixel, the brushes users already have.
#include "BrushTip.h"

#include "Brush.h"
#include "TBitmap.h"
#include "TCanvas.h"
#include "WorkerPool.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <string>

namespace
{

// A new tip buffer, or none when the memory cannot be had: the step then keeps the old tip.
bool Allocate(std::vector<uint8_t>& tip, int64_t side)
{
    // The catch turns a failed allocation into a plain false, so that a building step can give up
    // without an exception leaving it.
    try
    {
        // Zero-filled because the steps write only the pixels they cover; the rest has to read as
        // transparent. The sides are widened before multiplying, so the product is not formed in
        // int.
        tip.assign(size_t(side) * size_t(side), 0);
        return true;
    }
    catch (const std::bad_alloc&)
    {
        return false;
    }
}

} // namespace

uint8_t sampleBilinear8(int x, int y, double scale, const uint8_t* data, int n)
{
    if (n <= 0)
        return 0;
    // At equal size the bytes are copied without filtering; positions outside the mask read as 0.
    if (scale == 1.0)
        return (x < n && y < n) ? data[size_t(y) * n + x] : 0;
    if (scale > 1.0)
    {
        // Target pixel x maps to x / scale with no half-pixel shift. At scale 2, x = 3 gives fx =
        // 1.5, so source columns 1 and 2 share the weight equally.
        const double fx = x / scale, fy = y / scale;
        const int x0 = static_cast<int>(fx), y0 = static_cast<int>(fy);
        const double tx = fx - x0, ty = fy - y0;
        // At the right and bottom edges both neighbours clamp to the last pixel, which repeats it
        // instead of reading past the mask.
        const int cx0 = std::min(x0, n - 1), cy0 = std::min(y0, n - 1);
        const int cx1 = std::min(static_cast<int>(fx + 1), n - 1);
        const int cy1 = std::min(static_cast<int>(fy + 1), n - 1);
        // Each weight is truncated on its own, so the four may add up to less than 256. With tx =
        // ty = 1/3 they are 113, 56, 56 and 28, together 253, and a solid area of 255 comes out as
        // 252. Rounding them would change existing tips.
        const int w00 = static_cast<int>((1 - tx) * (1 - ty) * 256);
        const int w10 = static_cast<int>(tx * (1 - ty) * 256);
        const int w01 = static_cast<int>((1 - tx) * ty * 256);
        const int w11 = static_cast<int>(tx * ty * 256);
        const int sum = w00 * data[size_t(cy0) * n + cx0] + w10 * data[size_t(cy0) * n + cx1] +
                        w01 * data[size_t(cy1) * n + cx0] + w11 * data[size_t(cy1) * n + cx1];
        return static_cast<uint8_t>(sum >> 8);
    }
    // The end of one box is computed like the start of the next, so neighbouring boxes neither
    // overlap nor leave a gap. At scale 0.4, x = 0 takes source columns 0 to 2 and x = 1 takes
    // columns 3 and 4.
    const int x0 = std::min(n, static_cast<int>(x / scale + 0.5));
    const int y0 = std::min(n, static_cast<int>(y / scale + 0.5));
    const int x1 = std::min(n, static_cast<int>((x + 1) / scale + 0.5));
    const int y1 = std::min(n, static_cast<int>((y + 1) / scale + 0.5));
    int64_t sum = 0, count = 0;
    for (int j = y0; j < y1; ++j)
        for (int i = x0; i < x1; ++i)
        {
            sum += data[size_t(j) * n + i];
            ++count;
        }
    // A box clipped to nothing gives 0 instead of dividing by zero.
    return count ? static_cast<uint8_t>(sum / count) : 0;
}

// Each step reads m_tip and tipSize as the one before left them and swaps its own result in, so
// the order shapes the tip: flattening squeezes along the unturned vertical axis, and the turn,
// which may change the side, comes last.
void Brush::RebuildTip()
{
    m_params.tipSize = std::clamp(m_params.size, 1, kMaxSize);
    ScaleTip();
    FlattenTip();
    // The check matters: SoftenTip uses a radius of at least 1, so calling it with softness 0
    // would still blur the tip.
    if (m_params.soft > 0)
        SoftenTip();
    if (m_params.rotate != 0)
        RotateTip();
}

void Brush::ScaleTip()
{
    const int side = std::clamp(m_params.size, 1, kMaxSize);
    const int n = m_params.maskSize;
    std::vector<uint8_t> tip;
    if (!Allocate(tip, side))
        return;
    // Pressure becomes a factor of 0 to 255. Pressure 50 gives 127, so a sample of 200 becomes 200
    // * 127 / 255 = 99; pressure 100 gives 255 and leaves the samples unchanged.
    const int factor = std::clamp(m_params.pressure, 0, 100) * 255 / 100;
    const double scale = double(side) / n;
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x)
            tip[size_t(y) * side + x] =
                static_cast<uint8_t>(sampleBilinear8(x, y, scale, m_mask.data(), n) * factor / 255);
    m_tip.swap(tip);
    m_params.tipSize = side;
}

// Squeezes the tip vertically into h centred rows, each an average of source rows; the width and
// the side stay. At side 100 and flat 50, h is 50 and top is 25. Flat 100 still leaves one row.
void Brush::FlattenTip()
{
    const int side = m_params.tipSize;
    const int flat = std::clamp(m_params.flat, 0, 100);
    const int h = std::max(1, static_cast<int>((100 - flat) * side * 0.01 + 0.5));
    // Source rows per result row in 16.16 fixed point; 100 rows into 50 give 131072, which is 2.0.
    const int64_t step = (int64_t(side) << 16) / h;
    const int top = (side - h) / 2;
    std::vector<uint8_t> tip;
    if (!Allocate(tip, side))
        return;
    int64_t e = 0;
    for (int row = 0; row < h; ++row, e += step)
    {
        // The row at the end position is included, so a step of 2.0 averages three rows, 0 to 2,
        // for the first result row. Even flat 0 averages each row with the one below it. Rows past
        // the bottom add nothing but still count, which leaves the last row at half strength.
        const int64_t first = e >> 16, last = (e + step) >> 16;
        const int64_t count = last - first + 1;
        uint8_t* out = &tip[size_t(top + row) * side];
        for (int x = 0; x < side; ++x)
        {
            int64_t sum = 0;
            for (int64_t r = first; r <= last && r < side; ++r)
                sum += m_tip[size_t(r) * side + x];
            out[x] = static_cast<uint8_t>(sum / count);
        }
    }
    m_tip.swap(tip);
}

// Blurs the tip twice with a separable kernel, averaging the fourth roots of the pixels and
// raising the mean to the fourth power again. Pixels that were 0 stay 0, so the tip softens inward
// and its outline does not grow.
void Brush::SoftenTip()
{
    const int side = m_params.tipSize;
    const int soft = std::clamp(m_params.soft, 0, 100);
    // The radius grows with side and softness: side 100 at softness 50 gives r = 26 and a window
    // of 53 taps.
    const int r = soft * side / 200 + 1;
    const int n = 2 * r + 1;
    // The Gaussian table and its square-root kernel, once per pass as the tips always had them.
    std::vector<double> g(1024);
    for (int i = 0; i < 1024; ++i)
    {
        const double x = i * 6.6 * (1.0 / 1024) - 3.3;
        g[i] = std::exp(-x * x / 2) * 0.15915494309189535;
    }
    std::vector<double> k(n);
    double s = 0;
    for (int i = 0; i < n; ++i)
    {
        // The index stays below 1024 because i < n. The taps start at the table's left end and are
        // not centred: for n = 3 they are entries 0, 341 and 682, so the last two weigh nearly
        // alike and the first far less.
        k[i] = std::sqrt(g[static_cast<int>(double(i) / n * 1024)]);
        s += k[i];
    }
    // Each pixel gets the kernel once by columns and once by rows, so the full weight is s
    // squared.
    const double s2 = s * s;
    // Fourth roots of all byte values. Averaging in this scale pulls edges down hard: an equal mix
    // of 255 and 0 gives 15, where a plain mean would give 127.
    double root[256];
    for (int v = 0; v < 256; ++v)
        root[v] = std::pow(double(v), 0.25);

    // Each sum adds its terms in the order of the kernel, as the tips always had them, but the
    // loops run along the rows: the column sums of a result row take the window's source rows one
    // after another, and the row sums take the kernel's taps one after another, each for the whole
    // row. That keeps the memory reads in order and lets the compiler work on several pixels at
    // once; large tips share their rows among the program's workers. A 1024-pixel tip at softness
    // 100 has a 1027-tap window: about four thousand million multiplications.
    for (int pass = 0; pass < 2; ++pass)
    {
        std::vector<uint8_t> tip;
        std::vector<double> rooted;
        if (!Allocate(tip, side))
            return;
        try
        {
            rooted.resize(size_t(side) * size_t(side));
        }
        catch (const std::bad_alloc&)
        {
            return;
        }
        for (size_t i = 0; i < rooted.size(); ++i)
            rooted[i] = root[m_tip[i]];
        // Result rows y0 .. y1 - 1.
        const auto softenRows = [&](int y0, int y1)
        {
            // The column sums, with the window's r empty columns on either side, and the row sums.
            std::vector<double> column(size_t(side + 2 * r), 0.0);
            std::vector<double> sums(size_t(side), 0.0);
            // The r zeros on either side stand for columns beyond the tip, so the row sums can
            // read column[x + dx] without a bounds check; the largest index, side - 1 + 2 * r, is
            // the last element.
            double* const inner = column.data() + r;
            for (int y = y0; y < y1; ++y)
            {
                const uint8_t* row = &m_tip[size_t(y) * side];
                // An empty row would yield only zeros, which the new tip already holds.
                if (std::all_of(row, row + side, [](uint8_t v) { return v == 0; }))
                    continue;
                std::fill(inner, inner + side, 0.0);
                for (int dy = 0; dy < n; ++dy)
                {
                    const int sy = y - r + dy;
                    // Rows beyond the tip are left out of the sum while the division by s2 stays
                    // the same, so they act as transparent and the tip fades towards its border.
                    if (sy < 0 || sy >= side)
                        continue;
                    const double weight = k[size_t(dy)];
                    const double* source = &rooted[size_t(sy) * side];
                    for (int x = 0; x < side; ++x)
                        inner[x] += weight * source[x];
                }
                std::fill(sums.begin(), sums.end(), 0.0);
                for (int dx = 0; dx < n; ++dx)
                {
                    const double weight = k[size_t(dx)];
                    const double* source = column.data() + dx;
                    for (int x = 0; x < side; ++x)
                        sums[size_t(x)] += weight * source[x];
                }
                for (int x = 0; x < side; ++x)
                {
                    if (!row[x])
                        continue;
                    float q = s2 > 0.001 ? static_cast<float>(sums[size_t(x)] / s2) : 0.0f;
                    // Squaring twice gives the fourth power, which undoes the root table.
                    q = q * q;
                    q = q * q;
                    tip[size_t(y) * side + x] = static_cast<uint8_t>(std::min(q, 255.0f));
                }
            }
        };
        // Small tips take less than handing them out would cost.
        if (int64_t(side) * side * n < (int64_t(1) << 24))
            softenRows(0, side);
        else
        {
            WorkerPool& pool = WorkerPool::Shared();
            const int bands = std::min(side, int(pool.GetThreadCount()) * 4);
            try
            {
                pool.Run(size_t(bands),
                         [&](size_t band, unsigned) {
                             // The end of a band is computed like the start of the next, so each
                             // row is handled once and no two bands write the same row. With 300
                             // rows in 32 bands the first two are 0 to 8 and 9 to 17. The bands
                             // share m_tip and rooted for reading only.
                             softenRows(int(int64_t(side) * band / bands),
                                        int(int64_t(side) * (band + 1) / bands));
                         });
            }
            catch (const std::bad_alloc&)
            {
                return;
            }
        }
        // Swapped only after every row is done, since the rows read m_tip; the second pass then
        // starts from the first one's result.
        m_tip.swap(tip);
    }
}

// Bilinear sample of the tip at a fractional position, with everything outside the tip as 0.
// Unlike sampleBilinear8 it rounds the result.
uint8_t Brush::SampleRotated(double x, double y) const
{
    // Needed before the truncation below, which would move -0.5 to pixel 0.
    if (x < 0 || y < 0)
        return 0;
    const int side = m_params.tipSize;
    const int x0 = static_cast<int>(x), y0 = static_cast<int>(y);
    const double tx = x - x0, ty = y - y0;
    auto at = [&](int i, int j) -> double
    { return (i < side && j < side) ? m_tip[size_t(j) * side + i] : 0.0; };
    const double v = at(x0, y0) * (1 - tx) * (1 - ty) + at(x0 + 1, y0) * tx * (1 - ty) +
                     at(x0, y0 + 1) * (1 - tx) * ty + at(x0 + 1, y0 + 1) * tx * ty;
    return static_cast<uint8_t>(v + 0.5);
}

// Turns the tip about its centre into a square of side M large enough for the turned corners, then
// cuts out the smallest centred square that holds all visible pixels. The side may therefore grow
// or shrink.
void Brush::RotateTip()
{
    const double alpha = m_params.rotate * 0.017453292519943295;
    const int S = m_params.tipSize;
    const int half = S / 2, u = S - half;
    const double c = std::cos(-alpha), sn = std::sin(-alpha);
    const int corners[4][2] = {{u, u}, {u, half - S}, {half - S, u}, {half - S, half - S}};
    int lo = 0, hi = 0;
    for (int i = 0; i < 4; ++i)
    {
        // One coordinate is enough, because a turned square extends equally far along both axes.
        // Side 100 at 45 degrees gives -70 to 70, so M is 142; the 2 added there makes up for the
        // truncation.
        const int v = static_cast<int>(c * corners[i][0] + sn * corners[i][1]);
        lo = i ? std::min(lo, v) : v;
        hi = i ? std::max(hi, v) : v;
    }
    const int M = hi - lo + 2;
    std::vector<uint8_t> rotated;
    if (!Allocate(rotated, M))
        return;
    const double ca = std::cos(alpha), sa = std::sin(alpha);
    int L = M, T = M, R = -1, B = -1;
    for (int i = 0; i < M; ++i)
        for (int j = 0; j < M; ++j)
        {
            // Works backwards from each result pixel to its place in the old tip, so the result
            // has no holes.
            const double dx = j - M * 0.5, dy = i - M * 0.5;
            const uint8_t v = SampleRotated(S * 0.5 + ca * dx - sa * dy, S * 0.5 + sa * dx + ca * dy);
            rotated[size_t(i) * M + j] = v;
            if (v)
            {
                L = std::min(L, j);
                R = std::max(R, j);
                T = std::min(T, i);
                B = std::max(B, i);
            }
        }
    int side;
    if (B - T > R - L)
    {
        // Widens the shorter direction evenly on both sides: a box 10 wide and 30 high moves L
        // left by 10 and gets side 30. L or T may become negative, hence the bounds check when
        // copying.
        L -= ((B - T) - (R - L)) / 2;
        side = B - T + 1;
    }
    else
    {
        T -= ((R - L) - (B - T)) / 2;
        side = R - L + 1;
    }
    // With no visible pixel the bounds keep their starting values and the side comes out negative;
    // the tip then becomes a single transparent pixel.
    side = std::max(side, 1);
    std::vector<uint8_t> tip;
    if (!Allocate(tip, side))
        return;
    for (int j = 0; j < side; ++j)
        for (int i = 0; i < side; ++i)
        {
            const int sx = L + i, sy = T + j;
            if (sx >= 0 && sx < M && sy >= 0 && sy < M)
                tip[size_t(j) * side + i] = rotated[size_t(sy) * M + sx];
        }
    m_tip.swap(tip);
    m_params.tipSize = side;
}

// Draws the tip centred as dark on white and returns the whole-number reduction k that makes it
// fit. Side 100 gives k = 2 and an offset of 14. When reducing, several tip pixels fall on one
// preview pixel and the last one written stays.
int Brush::MakePreviewPixels(std::vector<uint8_t>& grey) const
{
    const int side = m_params.tipSize;
    grey.assign(64 * 64, 255);
    const int k = (side - 1) / 64 + 1;
    const int o = (k * 64 - side) / 2;
    for (int j = 0; j < side; ++j)
        for (int i = 0; i < side; ++i)
        {
            const int px = (i + o) / k, py = (j + o) / k;
            if (px >= 0 && px < 64 && py >= 0 && py < 64)
                grey[size_t(py) * 64 + px] = static_cast<uint8_t>(255 - m_tip[size_t(j) * side + i]);
        }
    return k;
}

void Brush::MakePreview(TBitmap& bitmap) const
{
    std::vector<uint8_t> grey;
    const int k = MakePreviewPixels(grey);
    TBitmap preview;
    preview.SetPixelFormat(pf24bit);
    preview.SetSize(64, 64);
    for (int y = 0; y < 64; ++y)
    {
        auto* line = static_cast<uint8_t*>(preview.GetScanLine(y));
        for (int x = 0; x < 64; ++x)
            line[3 * x] = line[3 * x + 1] = line[3 * x + 2] = grey[size_t(y) * 64 + x];
    }
    // Only a reduced tip is labelled, for example "2x" for a side of 100.
    if (k > 1)
    {
        TCanvas* canvas = preview.GetCanvas();
        canvas->GetBrush()->SetStyle(bsClear);
        TFont* font = canvas->GetFont();
        font->SetName("Arial");
        font->SetSize(12);
        font->SetStyle(TFontStyles() << fsBold);
        font->SetColor(clRed);
        canvas->TextOut(46, 45, AnsiString((std::to_string(k) + "x").c_str()));
    }
    bitmap.Assign(&preview);
}
