// MulDiv rounds the exact quotient to the nearest integer, halves away from zero, through a
// 64-bit product, and answers -1 for a zero divisor or a result beyond 32 bits.
#include "muldiv.h"

#include <gtest/gtest.h>

#include <climits>

TEST(MulDivTest, RoundsTheExactQuotient)
{
    struct Case
    {
        int a, b, c, expected;
    };
    const Case cases[] = {
        {-12, 300, 72, -50},          // a 12 point character height at 300 dpi
        {-18, 600, 72, -150},         //
        {-12, 96, 72, -16},           //
        {10, 1, 4, 3},                // 2.5 rounds away from zero
        {-10, 1, 4, -3},              //
        {10, 1, -4, -3},              //
        {7, 1, 4, 2},                 // 1.75
        {5, 1, 4, 1},                 // 1.25
        {65536, 65536, 65536, 65536}, // the product needs 64 bits
        {INT_MAX, 2, 2, INT_MAX},     //
        {INT_MIN, 1, 1, INT_MIN},     //
        {1, 1, 0, -1},                // no divisor
        {INT_MAX, 2, 1, -1},          // beyond 32 bits
        {INT_MIN, -1, 1, -1},         //
    };
    for (const Case& t : cases)
        EXPECT_EQ(MulDiv(t.a, t.b, t.c), t.expected) << t.a << " * " << t.b << " / " << t.c;
}
