#include "FxMotionBlur.h"

#include "PixChannel.h"
#include "PixMapARGB32.h"
#include "RStr.h"
#include "TFxMotionBlurDlg.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <new>
#include <numbers>
#include <utility>
#include <vector>

namespace
{
const int kNameId = 49294;
const int kDirectionId = 49958;
const int kDistanceId = 49466;
const int kMaxDistance = 63;

// floor(2^24 / n) + 1: for sums below 2^24 / n, (sum * r) >> 24 is sum / n exactly, which holds for
// up to 63 samples of 255.
uint32_t Reciprocal(uint32_t n)
{
    return (uint32_t(1) << 24) / n + 1;
}

// The mean of a pixel's samples is taken from sums in four 32-bit lanes per pixel: blue, green,
// red and the number of samples inside the picture. A row's running sums (prefix sums) give the
// sum of any run of neighbouring samples with one subtraction, so a pixel costs one step per run
// of the blur's line rather than one per sample; the sums and counts, and so the means, are those
// of the samples one by one.
constexpr size_t kLanes = 4;

struct Offset
{
    int dx, dy;
};

// Samples (along + i, across) for i in [from, to] in a run along rows: along is x and across y
// (dy); in a run along columns the other way round.
struct Run
{
    int across;
    int from, to;
};

// The line's samples split into maximal runs of neighbouring samples along rows (or columns); a
// sample taken more than once (the line's steps are rounded) starts runs of its own.
std::vector<Run> RunsOf(const std::vector<Offset>& offsets, bool alongRows)
{
    std::map<std::pair<int, int>, int> count; // (across, along) -> times taken
    for (const Offset& o : offsets)
        ++count[alongRows ? std::pair(o.dy, o.dx) : std::pair(o.dx, o.dy)];
    std::vector<Run> runs;
    for (int level = 1;; ++level)
    {
        const size_t first = runs.size();
        for (const auto& [at, times] : count)
        {
            if (times < level)
                continue;
            if (runs.size() > first && runs.back().across == at.first && runs.back().to + 1 == at.second)
                runs.back().to = at.second;
            else
                runs.push_back({at.first, at.second, at.second});
        }
        if (runs.size() == first)
            return runs;
    }
}

struct BlurJob
{
    int width = 0, height = 0;
    // The columns [left, right) and rows [top, bottom) to render, within the picture.
    int left = 0, right = 0, top = 0, bottom = 0;
    uint32_t* destination = nullptr;
    const uint32_t* source = nullptr;
    const unsigned char* mask = nullptr;
    uint32_t reciprocal[kMaxDistance + 1] = {};
};

// sum[i] += high[i] - low[i] over n lanes.
__attribute__((target_clones("avx2", "default"))) void AddDifference(uint32_t* __restrict sum,
                                                                     const uint32_t* __restrict high,
                                                                     const uint32_t* __restrict low, size_t n)
{
    for (size_t i = 0; i < n; ++i)
        sum[i] += high[i] - low[i];
}

// sum[i] += add[i] over n lanes.
__attribute__((target_clones("avx2", "default"))) void AddLanes(uint32_t* __restrict sum,
                                                                const uint32_t* __restrict add, size_t n)
{
    for (size_t i = 0; i < n; ++i)
        sum[i] += add[i];
}

// The pixel's blue, green and red, and 1 for the count, added to (sign 1) or taken from (-1) lanes.
inline void AddPixel(uint32_t* lanes, uint32_t pixel, uint32_t sign)
{
    lanes[0] += sign * (pixel & 0xFF);
    lanes[1] += sign * (pixel >> 8 & 0xFF);
    lanes[2] += sign * (pixel >> 16 & 0xFF);
    lanes[3] += sign;
}

// sum[i] += the lanes of pixels[i] over n pixels.
__attribute__((target_clones("avx2", "default"))) void AddPixels(uint32_t* __restrict sum,
                                                                 const uint32_t* __restrict pixels, size_t n)
{
    for (size_t i = 0; i < n; ++i)
        AddPixel(sum + i * kLanes, pixels[i], 1);
}

// Window sums of a column: the rows entering added, the rows leaving taken away.
__attribute__((target_clones("avx2", "default"))) void
SlideWindow(uint32_t* __restrict sum, const uint32_t* entering, const uint32_t* leaving, size_t n)
{
    for (size_t i = 0; i < n; ++i)
    {
        if (entering)
            AddPixel(sum + i * kLanes, entering[i], 1);
        if (leaving)
            AddPixel(sum + i * kLanes, leaving[i], uint32_t(-1));
    }
}

// Row y of the destination from the sums of its pixels: each channel the truncated mean of its
// samples; where the mask is 0, the source's colour. The destination's alpha stays.
void WriteRow(const BlurJob& job, int y, const uint32_t* sums)
{
    const size_t rowStart = size_t(y) * size_t(job.width);
    uint32_t* dr = job.destination + rowStart;
    const uint32_t* sr = job.source + rowStart;
    const unsigned char* mr = job.mask ? job.mask + rowStart : nullptr;
    for (int x = job.left; x < job.right; ++x)
    {
        uint32_t colour = sr[x];
        // The pixel itself is always a sample, so the count is at least 1.
        if (!mr || mr[x])
        {
            const uint32_t* t = sums + size_t(x - job.left) * kLanes;
            const uint64_t r = job.reciprocal[t[3]];
            const uint32_t red = uint32_t((t[2] * r) >> 24);
            const uint32_t green = uint32_t((t[1] * r) >> 24);
            colour = red << 16 | green << 8 | uint32_t((t[0] * r) >> 24);
        }
        dr[x] = (dr[x] & 0xFF000000u) | (colour & 0x00FFFFFFu);
    }
}

// Runs along rows: each source row's running sums over the columns the rows need, kept for the
// rows the line spans (a ring, each row computed once).
template <class Step> bool BlurAlongRows(const BlurJob& job, const std::vector<Run>& runs, const Step& step)
{
    int acrossMin = runs.front().across, acrossMax = acrossMin, fromMin = runs.front().from, toMax = 0;
    for (const Run& r : runs)
    {
        acrossMin = std::min(acrossMin, r.across);
        acrossMax = std::max(acrossMax, r.across);
        fromMin = std::min(fromMin, r.from);
        toMax = std::max(toMax, r.to);
    }
    const int c0 = std::clamp(job.left + fromMin, 0, job.width);
    const int c1 = std::clamp(job.right + toMax, 0, job.width);
    // Running sums of columns c0 + j for j < span: entry j sums the columns [c0, c0 + j).
    const size_t span = size_t(std::max(c1 - c0, 0));
    const size_t rowLanes = (span + 1) * kLanes;
    const int ringRows = acrossMax - acrossMin + 1;
    std::vector<uint32_t> ring(size_t(ringRows) * rowLanes);
    std::vector<int> held(size_t(ringRows), -1);
    const size_t pixels = size_t(job.right - job.left);
    std::vector<uint32_t> sums(pixels * kLanes);

    const auto runningSums = [&](int sy) -> const uint32_t*
    {
        const size_t slot = size_t(((sy % ringRows) + ringRows) % ringRows);
        uint32_t* out = ring.data() + slot * rowLanes;
        if (held[slot] == sy)
            return out;
        held[slot] = sy;
        const uint32_t* row = job.source + size_t(sy) * size_t(job.width) + c0;
        uint32_t lanes[kLanes] = {};
        std::fill(out, out + kLanes, 0u);
        for (size_t j = 0; j < span; ++j)
        {
            AddPixel(lanes, row[j], 1);
            std::copy(lanes, lanes + kLanes, out + (j + 1) * kLanes);
        }
        return out;
    };

    for (int y = job.top; y < job.bottom; ++y)
    {
        if (!step(y))
            return false;
        std::fill(sums.begin(), sums.end(), 0u);
        for (const Run& run : runs)
        {
            const int sy = y + run.across;
            if (sy < 0 || sy >= job.height)
                continue;
            const uint32_t* prefix = runningSums(sy);
            // The samples x + from ... x + to, cut to the picture: the running sums at the ends.
            const auto at = [&](int column)
            { return prefix + size_t(std::clamp(column, 0, job.width) - c0) * kLanes; };
            const int inFrom = std::clamp(-run.from, job.left, job.right);
            const int inTo = std::clamp(job.width - run.to, inFrom, job.right);
            for (int x = job.left; x < inFrom; ++x)
                AddDifference(sums.data() + size_t(x - job.left) * kLanes, at(x + run.to + 1),
                              at(x + run.from), kLanes);
            if (inTo > inFrom)
                AddDifference(sums.data() + size_t(inFrom - job.left) * kLanes, at(inFrom + run.to + 1),
                              at(inFrom + run.from), size_t(inTo - inFrom) * kLanes);
            for (int x = std::max(inTo, inFrom); x < job.right; ++x)
                AddDifference(sums.data() + size_t(x - job.left) * kLanes, at(x + run.to + 1),
                              at(x + run.from), kLanes);
        }
        WriteRow(job, y, sums.data());
    }
    return true;
}

// Runs along columns: for every row range the runs share, the sums of each column over the range,
// slid down a row at a time; runs of a single row read the source row itself.
template <class Step>
bool BlurAlongColumns(const BlurJob& job, const std::vector<Run>& runs, const Step& step)
{
    struct Window
    {
        int from, to;
        std::vector<int> columns; // the runs' offsets across
        std::vector<uint32_t> sums;
    };
    std::vector<Window> windows;
    int acrossMin = runs.front().across, acrossMax = acrossMin;
    for (const Run& r : runs)
    {
        acrossMin = std::min(acrossMin, r.across);
        acrossMax = std::max(acrossMax, r.across);
        auto it = std::find_if(windows.begin(), windows.end(),
                               [&](const Window& w) { return w.from == r.from && w.to == r.to; });
        if (it == windows.end())
            it = windows.insert(windows.end(), Window{r.from, r.to, {}, {}});
        it->columns.push_back(r.across);
    }
    const int c0 = std::clamp(job.left + acrossMin, 0, job.width);
    const int c1 = std::clamp(job.right + acrossMax, c0, job.width);
    const size_t span = size_t(c1 - c0);
    const size_t pixels = size_t(job.right - job.left);
    std::vector<uint32_t> sums(pixels * kLanes);
    const auto row = [&](int sy) -> const uint32_t*
    { return sy < 0 || sy >= job.height ? nullptr : job.source + size_t(sy) * size_t(job.width) + c0; };

    for (Window& w : windows)
    {
        if (w.from == w.to)
            continue;
        w.sums.assign(span * kLanes, 0u);
        for (int sy = job.top + w.from; sy <= job.top + w.to; ++sy)
            if (const uint32_t* r = row(sy))
                AddPixels(w.sums.data(), r, span);
    }
    for (int y = job.top; y < job.bottom; ++y)
    {
        if (!step(y))
            return false;
        std::fill(sums.begin(), sums.end(), 0u);
        for (Window& w : windows)
        {
            if (w.from != w.to && y > job.top)
                SlideWindow(w.sums.data(), row(y + w.to), row(y - 1 + w.from), span);
            const uint32_t* single = w.from == w.to ? row(y + w.from) : nullptr;
            if (w.from == w.to && !single)
                continue;
            for (const int dx : w.columns)
            {
                // Columns x + dx inside the picture.
                const int from = std::clamp(-dx, job.left, job.right);
                const int to = std::clamp(job.width - dx, from, job.right);
                if (to <= from)
                    continue;
                uint32_t* out = sums.data() + size_t(from - job.left) * kLanes;
                const size_t column = size_t(from + dx - c0);
                if (single)
                    AddPixels(out, single + column, size_t(to - from));
                else
                    AddLanes(out, w.sums.data() + column * kLanes, size_t(to - from) * kLanes);
            }
        }
        WriteRow(job, y, sums.data());
    }
    return true;
}

const EffectParam kParams[] = {
    EffectParam::Int<&FxMotionBlur::Degree>("Degree", 0, 359, 0).Label(kDirectionId),
    EffectParam::Int<&FxMotionBlur::Distance>("Distance", 1, kMaxDistance, 4).Neutral(1).Label(kDistanceId),
};
const EffectInfo kInfo{kEffectIdMotionBlur, "MotionBlur", 12000, kNameId, kParams};
} // namespace

Effect* FxMotionBlur::Create()
{
    return new (std::nothrow) FxMotionBlur();
}

const EffectInfo* FxMotionBlur::GetInfo() const
{
    return &kInfo;
}

std::pair<int, int> FxMotionBlur::GetMargin(const GPoint*)
{
    return {Distance, Distance};
}

void FxMotionBlur::LoadPreset(int preset)
{
    if (preset == 0)
    {
        Degree = 270;
        Distance = 27;
    }
}

InternEffectPanel* FxMotionBlur::CreatePanel()
{
    return new (std::nothrow) TFxMotionBlurDlg(this);
}

std::pair<int, int> FxMotionBlur::DirectionStep(int degree)
{
    // The angle in single precision first: at 90 degrees the sine then falls just short of 1.
    const float angle = float(degree) * std::numbers::pi_v<float> * (1.0f / 180.0f);
    return {int(std::cos(double(angle)) * 65536.0), int(std::sin(double(angle)) * 65536.0)};
}

int FxMotionBlur::Render(const GRect& rect, PixMapARGB32& destination, const PixMapARGB32& source,
                         const PixChannel* mask)
{
    // Read once: the panel may change the members while a preview renders.
    const int distance = std::clamp(Distance, 1, kMaxDistance);
    const auto [c, s] = DirectionStep(Degree);
    std::vector<Offset> offsets;
    for (int k = -(distance / 2); k < distance / 2 + distance % 2; ++k)
        offsets.push_back({int(int16_t((c * k) >> 16)), int(int16_t((s * k) >> 16))});

    BlurJob job;
    job.width = destination.GetWidth();
    job.height = destination.GetHeight();
    job.left = std::max(rect.left, 0);
    job.right = std::min(rect.right, job.width);
    if (job.left >= job.right)
        return kEffectDone;
    job.top = std::max(rect.top, 0);
    job.bottom = std::min(rect.bottom, job.height);
    job.destination = reinterpret_cast<uint32_t*>(destination.GetBits());
    job.source = reinterpret_cast<const uint32_t*>(source.GetBits());
    job.mask = mask ? mask->GetBits() : nullptr;
    for (int n = 1; n <= kMaxDistance; ++n)
        job.reciprocal[n] = Reciprocal(uint32_t(n));

    // The line's samples as straight runs along rows or along columns, whichever makes fewer: a
    // blur along a row is one run whatever its length.
    std::vector<Run> alongRows = RunsOf(offsets, true);
    std::vector<Run> alongColumns = RunsOf(offsets, false);
    BeginRowProgress(rect);
    const auto step = [&](int y) { return ProgressStep(unsigned(y - rect.top)); };
    const bool done = alongRows.size() <= alongColumns.size() ? BlurAlongRows(job, alongRows, step)
                                                              : BlurAlongColumns(job, alongColumns, step);
    return done ? kEffectDone : kEffectCancelled;
}
