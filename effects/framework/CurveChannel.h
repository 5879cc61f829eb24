// One tone curve: the 256-entry table that rendering uses, the control points the table is
// computed from, and the number of the colour channel it belongs to (0 all, 1 red, 2 green,
// 3 blue). Stored as the table, a point count and the points, little-endian, without a header.
#pragma once
#include "GPoint.h"
#include "GVector.h"

#include <array>
#include <cstdint>

class GStream;

class CurveChannel
{
  public:
    // How ComputeTable joins the points.
    enum : int
    {
        ModeSpline = 1,
        ModeLinear = 2,
    };
    // A stored record holds at most this many points; more is taken for damage (the editor makes 20).
    static constexpr int kMaxStoredPoints = 256;

    explicit CurveChannel(int channel);

    // The two end points, the identity table, and its first entry kept for freehand mode.
    void Reset();
    // Points (0, 0) and (255, 255) and the table of straight lines between them.
    void SetDefaultPoints();
    // Points (0, 0), (v, 255), (255, 255) with straight lines: level v and above become 255.
    void SetWhitePoint(int v);
    // Takes a table stored without its points: the points are traced from it (at most maxPoints,
    // joined by straight lines they come within a level of it where that many suffice), and the
    // table itself stands, in every mode, until the points are edited (ComputeTable).
    void TakeTable(const std::array<std::uint8_t, 256>& stored, int maxPoints);
    // Whether the table is one taken without its points that no edit has replaced yet: showing
    // the channel in another mode must not rebuild it from the traced points.
    bool TableStands() const { return m_tableStands; }
    // The table from the points in spline or linear mode.
    void ComputeTable(int mode);
    bool IsIdentity() const;
    // A five-entry box average over entries 1..254.
    void Smooth();
    // Puts back the table entry kept by Reset (the output for level 0).
    void RestoreSavedEntry() { table[0] = m_saved[0]; }

    int StreamSize() const { return 256 + 4 + 8 * int(points.size()); }
    bool Write(GStream& stream) const;
    // Takes a whole, sound record or nothing: false (channel unchanged) when the record is cut
    // short, has fewer than two or more than kMaxStoredPoints points.
    bool Read(GStream& stream);

    int GetChannel() const { return m_channel; }

    std::array<std::uint8_t, 256> table{};
    // Sorted by x; at least two.
    GVector<GPoint> points;

  private:
    std::array<std::uint8_t, 256> m_saved{};
    int m_channel;
    bool m_tableStands = false;
};
