// The zoom texts of the zoom bar and the picture windows' captions.
#include "FormatZoomPercent.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>

TEST(FormatZoomPercent, EachRangeHasItsWidthAndDecimals)
{
    const struct
    {
        double zoom;
        const char* text;
    } cases[] = {
        // Whole factors: an integer right-aligned in four places.
        {1.0, " 100%"},
        {2.0, " 200%"},
        {20.0, "2000%"},
        // Below a tenth: three decimals.
        {0.05, "5.000%"},
        {0.0999, "9.990%"},
        // Below one: two.
        {0.1, "10.00%"},
        {0.333, "33.30%"},
        {0.5, "50.00%"},
        // Below ten: one.
        {1.5, "150.0%"},
        {2.5, "250.0%"},
        {9.99, "999.0%"},
        // From ten on: the percentage cut to a whole number.
        {12.5, "1250%"},
        {12.345, "1234%"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(std::string(FormatZoomPercent(c.zoom).GetData()), c.text) << c.zoom;
}

TEST(FormatZoomPercent, NumbersNoZoomCanBeStillGiveAText)
{
    // No conversion to int: factors beyond its range and non-numbers print without overflow.
    EXPECT_EQ(std::string(FormatZoomPercent(1e12).GetData()), "100000000000000%");
    EXPECT_FALSE(std::string(FormatZoomPercent(std::numeric_limits<double>::quiet_NaN()).GetData()).empty());
    EXPECT_FALSE(std::string(FormatZoomPercent(1e300).GetData()).empty());
    EXPECT_EQ(std::string(FormatZoomPercent(0).GetData()), "   0%");
}
