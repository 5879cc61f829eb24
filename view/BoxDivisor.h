// The box filter's average, sum / total, by a multiply and a shift instead of a division: the filter divides
// four channel sums of every screen pixel by the same total.
//
// Exact for every total in [1, kMaxTotal] and every sum below 256 * total (the averages are bytes): with
// m = ceil(2^52 / total) = (2^52 + e) / total, 0 <= e < total, sum * m / 2^52 = sum / total + sum * e /
// (total * 2^52). The excess is below 1 / total, the smallest distance from sum / total up to the next
// integer, as long as sum * e < 2^52, and sum * e < 256 * total^2 <= 256 * 1536^4 < 2^51. The product
// sum * m stays below 256 * 2^52 + 256 * total < 2^64.
#pragma once
#include <cstdint>

class BoxDivisor
{
  public:
    // A span of the filter has at most six cells of weight 256: totals are products of two such sums.
    static constexpr uint32_t kMaxTotal = 1536u * 1536u;
    static constexpr int kShift = 52;

    BoxDivisor() = default;
    explicit BoxDivisor(uint32_t total) : m_factor(((uint64_t(1) << kShift) + total - 1) / total) {}

    uint32_t Divide(uint32_t sum) const { return uint32_t((uint64_t(sum) * m_factor) >> kShift); }

  private:
    uint64_t m_factor = 0;
};
