/*
 * Checks MulDiv against a table covering rounding of halves for either sign, a product wider than
 * 32 bits, and the -1 result for a zero divisor or oversized quotient.
 */
#include "platform/base/windef.h"

#include <gtest/gtest.h>

TEST(MulDiv, RoundsHalfAwayFromZeroAndFailsOnZeroOrOverflow)
{
    struct Case {
        int a, b, c, want;
    } cases[] = {
        {8, 96, 72, 11},   // 10.67
        {3, 1, 2, 2},      // 1.5 rounds up
        {-3, 1, 2, -2},    // -1.5 rounds away from zero
        {3, 1, -2, -2},
        {7, 1, 3, 2},      // 2.33
        {100000, 100000, 100000, 100000}, // product past 32 bits
        {1, 1, 0, -1},
        {0x7FFFFFFF, 4, 1, -1},
    };
    for (const Case& k : cases) EXPECT_EQ(MulDiv(k.a, k.b, k.c), k.want) << k.a << "*" << k.b << "/" << k.c;
}
