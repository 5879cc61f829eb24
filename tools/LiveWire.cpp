#include "LiveWire.h"

#include "GEx.h"
#include "Layer.h"
#include "Picture.h"
#include "PixMapARGB32.h"
#include "windows.h"

#include <sys/mman.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

namespace
{

// Directions 0..7 clockwise from the upper left, y growing downward.
constexpr int kDx[8] = {-1, 0, 1, 1, 1, 0, -1, -1};
constexpr int kDy[8] = {-1, -1, -1, 0, 1, 1, 1, 0};

// 1 / sqrt(2) in single precision: the unit diagonal step and the weight of straight steps.
constexpr float kDiagonal = 0.70710677f;

struct Vec
{
    float x;
    float y;
};

// Scaled to length 1; a vector shorter than 1e-6 stays (0, 0).
Vec Normalize(float x, float y)
{
    const float length = std::sqrt(x * x + y * y);
    if (length < 1e-6f)
        return {0.0f, 0.0f};
    const float inverse = 1.0f / length;
    return {x * inverse, y * inverse};
}

// Rounding of the unit vectors can carry a dot product past 1, where acos has no value.
float Dot(const Vec& a, const Vec& b)
{
    const float dot = static_cast<float>(static_cast<double>(a.x) * b.x + static_cast<double>(a.y) * b.y);
    return std::clamp(dot, -1.0f, 1.0f);
}

bool DefaultInputPending()
{
    return HIWORD(GetQueueStatus(QS_KEY | QS_MOUSEMOVE | QS_MOUSEBUTTON)) != 0;
}

} // namespace

LiveWire::LiveWire() = default;

LiveWire::~LiveWire()
{
    ReleaseNodes();
    FreeMap();
}

bool LiveWire::SetPicture(BV::Picture* picture)
{
    ReleaseNodes();
    FreeMap();
    m_picture = picture;
    m_pixels = nullptr;
    m_width = m_height = 0;
    if (!picture)
        return false;
    const int width = picture->GetWidth();
    const int height = picture->GetHeight();
    if (width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide)
        return false;
    const size_t bytes = static_cast<size_t>(width) * static_cast<size_t>(height) * kRecordSize;
    // Fresh anonymous pages read as zero; large pages spare the search most of its address
    // translation misses, as it jumps along its front over the whole map.
    void* map = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (map == MAP_FAILED)
        return false;
    madvise(map, bytes, MADV_HUGEPAGE);
    m_map = static_cast<uint8_t*>(map);
    m_mapBytes = bytes;
    m_touched = GRect();
    m_width = width;
    m_height = height;
    return true;
}

void LiveWire::FreeMap()
{
    if (m_map)
        munmap(m_map, m_mapBytes);
    m_map = nullptr;
    m_mapBytes = 0;
}

void LiveWire::Reset()
{
    ReleaseNodes();
    FreeMap();
    m_pixels = nullptr;
    m_width = m_height = 0;
}

void LiveWire::SetInputProbe(InputProbe probe)
{
    m_probe = std::move(probe);
}

bool LiveWire::IsInputPending()
{
    return m_probe ? m_probe() : DefaultInputPending();
}

// The background's pixels, when they still have the size the map was made for.
bool LiveWire::Bind()
{
    m_pixels = nullptr;
    if (!m_map || !m_picture)
        return false;
    BV::Layer* background = m_picture->GetLayer(0);
    const PixMapARGB32* pixels = background ? background->GetPixels(false) : nullptr;
    if (!pixels || pixels->GetWidth() != m_width || pixels->GetHeight() != m_height)
        return false;
    m_pixels = pixels;
    m_bits = pixels->GetPixelPtr(0, 0);
    return true;
}

// The features of the group of kFeatureGroup pixels of the row that holds (x, y): the search reaches
// a pixel's row neighbours soon after it, and a group reads the picture row by row instead of
// jumping along the search's front for every pixel.
void LiveWire::ComputeFeatures(int x, int y)
{
    const int first = x - x % kFeatureGroup;
    const int last = std::min(first + kFeatureGroup, m_width);
    // Per channel and column from first - 1 to last: the top and bottom rows' values and the
    // column's Sobel sum (1, 2, 1 from top to bottom); outside the picture the nearest edge pixel.
    constexpr int kColumns = kFeatureGroup + 2;
    int top[3][kColumns], bottom[3][kColumns], column[3][kColumns];
    const size_t stride = static_cast<size_t>(m_width);
    const uint32_t* above = m_bits + static_cast<size_t>(y > 0 ? y - 1 : 0) * stride;
    const uint32_t* middle = m_bits + static_cast<size_t>(y) * stride;
    const uint32_t* below = m_bits + static_cast<size_t>(y + 1 < m_height ? y + 1 : y) * stride;
    for (int i = first - 1; i <= last; ++i)
    {
        const int c = std::clamp(i, 0, m_width - 1);
        const int k = i - first + 1;
        for (int channel = 0; channel < 3; ++channel)
        {
            const int shift = 16 - 8 * channel; // red, green, blue
            const int t = static_cast<int>((above[c] >> shift) & 0xFF);
            const int m = static_cast<int>((middle[c] >> shift) & 0xFF);
            const int b = static_cast<int>((below[c] >> shift) & 0xFF);
            top[channel][k] = t;
            bottom[channel][k] = b;
            column[channel][k] = t + 2 * m + b;
        }
    }
    uint8_t* record = Record(first, y);
    for (int i = first; i < last; ++i, record += kRecordSize)
    {
        if (record[4] & FlagFeatures)
            continue;
        const int k = i - first + 1;
        int bestH = 0, bestV = 0, best = -1;
        for (int channel = 0; channel < 3; ++channel)
        {
            const int h = column[channel][k + 1] - column[channel][k - 1];
            const int v = (top[channel][k - 1] + 2 * top[channel][k] + top[channel][k + 1]) -
                          (bottom[channel][k - 1] + 2 * bottom[channel][k] + bottom[channel][k + 1]);
            const int strength = std::abs(h) + std::abs(v);
            if (strength > best) // ties keep the earlier channel
            {
                best = strength;
                bestH = h;
                bestV = v;
            }
        }
        record[5] = static_cast<uint8_t>(255 - std::min(255, best >> 2));
        record[6] = static_cast<uint8_t>(static_cast<int8_t>(bestH >> 3));
        record[7] = static_cast<uint8_t>(static_cast<int8_t>(bestV >> 3));
        record[4] |= FlagFeatures;
    }
}

void LiveWire::Touch(int x, int y)
{
    m_touched.left = std::min(m_touched.left, x);
    m_touched.top = std::min(m_touched.top, y);
    m_touched.right = std::max(m_touched.right, x + 1);
    m_touched.bottom = std::max(m_touched.bottom, y + 1);
}

LiveWire::Features LiveWire::GetFeatures(const GPoint& p)
{
    if (!IsInside(p) || !Bind())
        return {0, 0, 0};
    uint8_t* record = Record(p.x, p.y);
    if (!(record[4] & FlagFeatures))
        ComputeFeatures(p.x, p.y);
    return {record[5], static_cast<int8_t>(record[6]), static_cast<int8_t>(record[7])};
}

namespace
{

// The angle between an edge direction and a unit step, acos of their dot product, for every pair of
// stored gradients (horizontal byte high, vertical byte low) and each of the eight steps. The step
// opposite to d is the negated step, so its entry is acos of the negated dot product.
const double* AngleTable()
{
    static const std::vector<double> table = []
    {
        std::vector<double> angles(65536 * 8);
        for (int index = 0; index < 65536; ++index)
        {
            const int h = static_cast<int8_t>(index >> 8);
            const int v = static_cast<int8_t>(index & 0xFF);
            // An edge runs across its gradient: (vertical, -horizontal).
            const Vec edge = Normalize(static_cast<float>(v), static_cast<float>(-h));
            for (int d = 0; d < 8; ++d)
            {
                const Vec step = (kDx[d] && kDy[d])
                                     ? Vec{kDx[d] * kDiagonal, kDy[d] * kDiagonal}
                                     : Vec{static_cast<float>(kDx[d]), static_cast<float>(kDy[d])};
                angles[static_cast<size_t>(index) * 8 + d] = std::acos(static_cast<double>(Dot(edge, step)));
            }
        }
        return angles;
    }();
    return table.data();
}

inline const double* AnglesIn(const double* table, int h, int v)
{
    return table + static_cast<size_t>((static_cast<uint8_t>(h) << 8) | static_cast<uint8_t>(v)) * 8;
}

const double* AnglesOf(int h, int v)
{
    return AnglesIn(AngleTable(), h, v);
}

int DirectionOf(int dx, int dy)
{
    for (int d = 0; d < 8; ++d)
        if (kDx[d] == dx && kDy[d] == dy)
            return d;
    return -1;
}

// acos(0): a larger angle means a negative dot product.
const double kRightAngle = std::acos(0.0);

// The direction term for step d between pixels with the angle rows an and aq.
double DirectionTerm(const double* an, const double* aq, int d)
{
    // With a = cos(an[d]) negative, both dot products change sign: the opposite step's angles.
    const int e = an[d] > kRightAngle ? (d + 4) & 7 : d;
    // 2 / (3 pi) scales the sum of the two angles (at most pi once a is made positive) to 0..1.5.
    return (an[e] + aq[e]) * 0.21220659 * 76.5;
}

int CostOf(double directionTerm, int edgeQ, int d)
{
    const double weight = (kDx[d] && kDy[d]) ? 1.0 : static_cast<double>(kDiagonal);
    const int low = static_cast<int>((edgeQ * 0.7 + directionTerm) * weight) & 0xFF;
    return low ? low : 1;
}

} // namespace

double LiveWire::DirectionCost(int hn, int vn, int hq, int vq, int dx, int dy)
{
    const int d = DirectionOf(dx, dy);
    if (d < 0)
        return 0.0;
    return DirectionTerm(AnglesOf(hn, vn), AnglesOf(hq, vq), d);
}

int LiveWire::StepCost(int hn, int vn, int hq, int vq, int edgeQ, int dx, int dy)
{
    const int d = DirectionOf(dx, dy);
    if (d < 0)
        return 1;
    return CostOf(DirectionTerm(AnglesOf(hn, vn), AnglesOf(hq, vq), d), edgeQ, d);
}

int LiveWire::LinkCost(const GPoint& n, const GPoint& q)
{
    const Features fn = GetFeatures(n);
    const Features fq = GetFeatures(q);
    return StepCost(fn.horizontal, fn.vertical, fq.horizontal, fq.vertical, fq.edgeCost, q.x - n.x,
                    q.y - n.y);
}

void LiveWire::Push(int x, int y, uint8_t cost)
{
    Record(x, y)[0] = cost;
    try
    {
        m_buckets[cost].push_back(static_cast<uint32_t>(y) << 16 | static_cast<uint32_t>(x));
    }
    catch (const std::bad_alloc&)
    {
        throw GExNoMemory();
    }
}

void LiveWire::ReleaseNodes()
{
    for (auto& bucket : m_buckets)
        bucket.clear();
    m_currentBucket = 0;
    m_active = false;
}

void LiveWire::Init(const GPoint& seed, const GPoint& freeEnd)
{
    ReleaseNodes();
    // Only the pixels the last search reached hold state beyond their features.
    for (int y = m_touched.top; y < m_touched.bottom; ++y)
    {
        uint8_t* record = Record(m_touched.left, y);
        for (int x = m_touched.left; x < m_touched.right; ++x, record += kRecordSize)
        {
            record[0] = 0;
            record[4] &= FlagFeatures;
            record[8] = 0;
        }
    }
    m_touched = GRect(seed.x, seed.y, seed.x + 1, seed.y + 1);
    uint8_t* record = Record(seed.x, seed.y);
    if (!(record[4] & FlagFeatures))
        ComputeFeatures(seed.x, seed.y);
    record[4] |= FlagReached;
    Push(seed.x, seed.y, 0);
    m_remaining = static_cast<int64_t>(m_width) * m_height;
    m_seed = seed;
    m_freeEnd = freeEnd;
    m_active = true;
}

void LiveWire::Prefetch(uint32_t entry) const
{
    const int x = static_cast<int>(entry & 0xFFFF);
    const int y = static_cast<int>(entry >> 16);
    const ptrdiff_t stride = static_cast<ptrdiff_t>(m_width) * kRecordSize;
    const uint8_t* record = Record(x, y);
    for (int dy = -1; dy <= 1; ++dy)
    {
        if (y + dy < 0 || y + dy >= m_height)
            continue;
        const uint8_t* row = record + dy * stride;
        __builtin_prefetch(x > 0 ? row - kRecordSize : row);
        __builtin_prefetch(x + 1 < m_width ? row + 2 * kRecordSize - 1 : row);
    }
}

bool LiveWire::Expand(bool interruptible, bool stopAtFreeEnd)
{
    const double* angles = AngleTable();
    for (;;)
    {
        if (interruptible && m_remaining % kPollInterval == 0 && IsInputPending())
            return false;
        if (m_remaining == 0)
            return true;
        // The next pixel of least cost: the last one pushed into the first non-empty bucket from the
        // current one on. A pixel whose cost fell was pushed again into its new bucket; its earlier
        // entry is passed over, as is every entry of a pixel made final since.
        int x, y;
        uint8_t* nRecord;
        for (int empty = 0;;)
        {
            auto& bucket = m_buckets[m_currentBucket];
            if (bucket.empty())
            {
                ++m_currentBucket;
                if (++empty == 256)
                {
                    m_remaining = 0; // nothing left to reach
                    return true;
                }
                continue;
            }
            empty = 0;
            // The search jumps along its whole front: fetch the records of pixels soon due while
            // this one is worked on.
            if (bucket.size() > kLookAhead)
                Prefetch(bucket[bucket.size() - 1 - kLookAhead]);
            const uint32_t entry = bucket.back();
            bucket.pop_back();
            x = static_cast<int>(entry & 0xFFFF);
            y = static_cast<int>(entry >> 16);
            nRecord = Record(x, y);
            if (!(nRecord[4] & FlagFinal) && nRecord[0] == m_currentBucket)
                break;
        }
        nRecord[4] |= FlagFinal;
        const uint8_t nCost = nRecord[0];
        --m_remaining;
        const double* nAngles =
            AnglesIn(angles, static_cast<int8_t>(nRecord[6]), static_cast<int8_t>(nRecord[7]));
        for (int d = 7; d >= 0; --d)
        {
            const int qx = x + kDx[d];
            const int qy = y + kDy[d];
            if (qx < 0 || qy < 0 || qx >= m_width || qy >= m_height)
                continue;
            uint8_t* qRecord = Record(qx, qy);
            const uint8_t flags = qRecord[4];
            if (flags & FlagFinal)
                continue;
            if (!(flags & FlagReached))
            {
                if (!(flags & FlagFeatures))
                    ComputeFeatures(qx, qy);
                Touch(qx, qy);
                qRecord[4] |= FlagReached;
            }
            const double* qAngles =
                AnglesIn(angles, static_cast<int8_t>(qRecord[6]), static_cast<int8_t>(qRecord[7]));
            const int step = CostOf(DirectionTerm(nAngles, qAngles, d), qRecord[5], d);
            const uint8_t g = static_cast<uint8_t>(nCost + step);
            if ((flags & FlagReached) && !IsBetter(g, m_currentBucket, qRecord[0]))
                continue;
            qRecord[4] = static_cast<uint8_t>((qRecord[4] & ~DirectionMask) | ((d + 4) & 7));
            Push(qx, qy, g);
        }
        if (stopAtFreeEnd && x == m_freeEnd.x && y == m_freeEnd.y)
            return true;
    }
}

size_t LiveWire::GetQueuedCount() const
{
    size_t count = 0;
    for (const auto& bucket : m_buckets)
        count += bucket.size();
    return count;
}

std::unique_ptr<LiveWireResult> LiveWire::ExtractPath()
{
    // Only a reached pixel has a way back to the seed.
    if (!(Record(m_freeEnd.x, m_freeEnd.y)[4] & (FlagReached | FlagFinal)))
        return nullptr;
    auto result = std::make_unique<LiveWireResult>();
    result->path = std::make_unique<GPolygon>();
    GPolygon& backwards = *result->path; // from the free end, reversed at the end
    int previousCount = 0;
    bool stable = false;
    size_t stableIndex = 0;
    GPoint p = m_freeEnd;
    // Each step goes to a pixel that became final earlier, so the walk ends at the seed; the bound
    // only guards against a damaged map.
    const int64_t limit = static_cast<int64_t>(m_width) * m_height;
    for (int64_t steps = 0; !(p == m_seed); ++steps)
    {
        if (steps >= limit)
            return nullptr;
        backwards.push_back(p);
        uint8_t* record = Record(p.x, p.y);
        if (!stable)
        {
            ++record[8];
            if (record[8] - previousCount > kStableVisits)
            {
                stable = true;
                stableIndex = backwards.size() - 1;
            }
        }
        previousCount = record[8];
        const int d = record[4] & DirectionMask;
        p = GPoint(p.x + kDx[d], p.y + kDy[d]);
        if (!IsInside(p))
            return nullptr;
    }
    backwards.push_back(m_seed);
    std::reverse(backwards.begin(), backwards.end());
    if (stable)
        backwards.resize(backwards.size() - stableIndex);
    result->stable = stable;
    return result;
}

void LiveWire::StartAt(const GPoint& p)
{
    if (!IsInside(p) || !Bind())
        return;
    Init(p, p);
    Expand(true, false);
}

std::unique_ptr<LiveWireResult> LiveWire::PathTo(const GPoint& p)
{
    if (!m_active || !IsInside(p) || !Bind())
        return nullptr;
    m_freeEnd = p;
    if (!IsFinal(p) && (!Expand(true, true) || !IsFinal(p)))
        return nullptr;
    return ExtractPath();
}

std::unique_ptr<LiveWireResult> LiveWire::Continue()
{
    if (!m_active || !Bind() || IsInputPending())
        return nullptr;
    Expand(true, !IsFinal(m_freeEnd));
    return ExtractPath();
}

std::unique_ptr<LiveWireResult> LiveWire::PathToNow()
{
    if (!m_active || !Bind())
        return nullptr;
    if (!IsFinal(m_freeEnd))
        Expand(false, true);
    return ExtractPath();
}

std::unique_ptr<LiveWireResult> LiveWire::FindPath(const GPoint& a, const GPoint& b)
{
    if (!IsInside(a) || !IsInside(b) || !Bind())
        return nullptr;
    Init(a, b);
    Expand(false, true);
    return ExtractPath();
}
