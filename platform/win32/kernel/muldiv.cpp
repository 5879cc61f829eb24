/*
 * Divides magnitudes in unsigned 64-bit arithmetic and restores the sign last, so both signs round
 * alike.
 */
#include "muldiv.h"

#include <climits>
#include <cstdint>

int MulDiv(int nNumber, int nNumerator, int nDenominator)
{
    if (nDenominator == 0)
        return -1;
    const int64_t product = int64_t(nNumber) * nNumerator;
    const int64_t d = nDenominator;
    const bool negative = (product < 0) != (d < 0);
    const uint64_t p = uint64_t(product < 0 ? -product : product);
    const uint64_t q = uint64_t(d < 0 ? -d : d);
    // Adding half the divisor rounds halves up: 7 * 1 / 2 gives (7 + 1) / 2 = 4.
    const uint64_t rounded = (p + q / 2) / q;
    // A negative result may reach 2147483648, the magnitude of INT_MIN.
    if (rounded > uint64_t(INT_MAX) + (negative ? 1 : 0))
        return -1;
    return negative ? int(-int64_t(rounded)) : int(rounded);
}
