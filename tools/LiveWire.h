// The edge-following lasso's path search: the cheapest 8-connected pixel path from a seed to a free
// end over the picture's background, where steps along strong colour edges are cheap. Dijkstra's
// search with 256 buckets on byte costs that wrap around (every step costs 1 to 255, so all queued
// costs lie within 255 of the bucket being emptied); a pixel's edge features are computed when the
// search first reaches it and kept for later searches on the same picture. The interruptible
// operations give way as soon as mouse or key input waits, and the next call goes on where the
// search stopped.
#pragma once
#include "GPoint.h"
#include "GRect.h"
#include "LassoPathSearch.h"
#include "LiveWireResult.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class PixMapARGB32;

namespace BV
{
class Picture;
}

class LiveWire : public LassoPathSearch
{
  public:
    // Coordinates are kept in 16 bits: larger pictures are refused.
    static constexpr int kMaxSide = 65535;
    // Bytes of search state per pixel: the queued cost and three spare bytes, the flags, the edge
    // cost, the two gradients and the visit count.
    static constexpr int kRecordSize = 9;
    // The search polls for input each time this many more pixels have become final.
    static constexpr int kPollInterval = 4096;
    // An extraction that passes a pixel this many times more than the pixel after it on the path
    // marks the path stable up to that pixel.
    static constexpr int kStableVisits = 10;
    // Features are computed for this many pixels of a row at once.
    static constexpr int kFeatureGroup = 32;
    // How far ahead in the queue the search fetches records.
    static constexpr size_t kLookAhead = 8;

    // Whether mouse or key input waits for the user-interface thread.
    using InputProbe = std::function<bool()>;

    LiveWire();
    LiveWire(const LiveWire&) = delete;
    LiveWire& operator=(const LiveWire&) = delete;
    ~LiveWire() override;

    // Binds the picture and makes a fresh map of its size. False, leaving no map, for no picture, a
    // side above kMaxSide or when the memory cannot be had; every search then answers none.
    bool SetPicture(BV::Picture* picture) override;
    // Ends the search and frees the map.
    void Reset() override;
    bool HasMap() const { return m_map != nullptr; }
    bool IsActive() const { return m_active; }

    bool IsInside(const GPoint& p) const { return p.x >= 0 && p.y >= 0 && p.x < m_width && p.y < m_height; }

    // A new search from p, expanded until input waits or every pixel is final.
    void StartAt(const GPoint& p) override;
    // The path to p once p's pixel is final; none for a point outside, or when input came first.
    std::unique_ptr<LiveWireResult> PathTo(const GPoint& p) override;
    // Goes on with the search (until the free end is final, or while no input waits when it is) and
    // answers the path to the free end; none without a search or while input waits.
    std::unique_ptr<LiveWireResult> Continue() override;
    // Completes the search to the free end without giving way; the path.
    std::unique_ptr<LiveWireResult> PathToNow() override;
    // A new search from a to b, run to the end without giving way; none for points outside.
    std::unique_ptr<LiveWireResult> FindPath(const GPoint& a, const GPoint& b) override;

    // Replaces the poll of the thread's queue (tests); an empty probe restores it.
    void SetInputProbe(InputProbe probe);
    bool IsInputPending();

    // The cost of the step from n to a neighbour q, 1..255, computing their features when needed.
    // Both must be inside and neighbours.
    int LinkCost(const GPoint& n, const GPoint& q);

    // The step cost from the two pixels' features: horizontal and vertical gradients (divided by 8)
    // of n and q, q's edge cost and the step (dx, dy), each -1..1 and not both 0.
    static int StepCost(int hn, int vn, int hq, int vq, int edgeQ, int dx, int dy);
    // The part of the step cost that the directions make, 0..76.5: how far the step turns away from
    // the edge directions at both ends.
    static double DirectionCost(int hn, int vn, int hq, int vq, int dx, int dy);
    // Whether cost g improves a queued cost h while bucket l is being emptied, all modulo 256.
    static bool IsBetter(uint8_t g, uint8_t l, uint8_t h)
    {
        return static_cast<uint8_t>(g - l) < static_cast<uint8_t>(h - l);
    }

    // The features of a pixel as the search keeps them (computed when needed): edge cost 0..255 and
    // the gradients divided by 8.
    struct Features
    {
        int edgeCost;
        int horizontal;
        int vertical;
    };
    Features GetFeatures(const GPoint& p);

    // Entries in the queue, including those of pixels whose cost fell since.
    size_t GetQueuedCount() const;

  private:
    enum : uint8_t
    {
        FlagFinal = 0x80,
        FlagReached = 0x40,
        FlagFeatures = 0x20,
        DirectionMask = 0x07
    };

    uint8_t* Record(int x, int y) const
    {
        return m_map +
               (static_cast<size_t>(y) * static_cast<size_t>(m_width) + static_cast<size_t>(x)) * kRecordSize;
    }

    bool Bind();
    void FreeMap();
    // Widens the area whose records the next search must clear.
    void Touch(int x, int y);
    // The features of the group of kFeatureGroup pixels of the row that holds (x, y), for those that
    // lack them: the search reaches a pixel's row neighbours soon after it.
    void ComputeFeatures(int x, int y);
    void ReleaseNodes();
    void Init(const GPoint& seed, const GPoint& freeEnd);
    // False when input stopped the expansion.
    bool Expand(bool interruptible, bool stopAtFreeEnd);
    void Push(int x, int y, uint8_t cost);
    void Prefetch(uint32_t entry) const;
    bool IsFinal(const GPoint& p) const { return (Record(p.x, p.y)[4] & FlagFinal) != 0; }
    std::unique_ptr<LiveWireResult> ExtractPath();

    BV::Picture* m_picture = nullptr;
    const PixMapARGB32* m_pixels = nullptr;
    const uint32_t* m_bits = nullptr;
    // The pixels reached since the map was cleared.
    GRect m_touched;
    GPoint m_seed;
    GPoint m_freeEnd;
    uint8_t* m_map = nullptr;
    size_t m_mapBytes = 0;
    uint8_t m_currentBucket = 0;
    // Pixels queued by the low byte of their cost, x in the low 16 bits, y in the high ones; the
    // last one pushed comes out first.
    std::array<std::vector<uint32_t>, 256> m_buckets;
    int64_t m_remaining = 0;
    int m_width = 0;
    int m_height = 0;
    bool m_active = false;
    InputProbe m_probe;
};
