/*
 * Checks the gamma tables, 256 bytes each for red, green and blue laid end to end, and the lookup
 * of a packed pixel through them. The tables are global, so each test ends by building the
 * identity again.
 */
#include "MonitorGammaTable.h"

#include <gtest/gtest.h>

TEST(MonitorGammaTableTest, GammaTwoBrightensTheMidTonesOfItsChannelOnly)
{
    BuildGammaTables(true, 2.0, 1.0, 0.5);
    const unsigned char* table = MonitorGammaTable.data();
    // 255 * (64 / 255)^(1/2) is 127.7, cut to 127.
    EXPECT_EQ(table[64], 127);
    EXPECT_EQ(table[0], 0);
    EXPECT_EQ(table[255], 255);
    EXPECT_EQ(table[256 + 64], 64);
    EXPECT_EQ(table[512 + 255], 255);
    // Gamma 0.5 squares the value: 128 * 128 / 255 is about 64.
    EXPECT_LT(table[512 + 128], 128);
    // Red from bits 16-23, green 8-15, blue 0-7; the top byte is cleared.
    EXPECT_EQ(ApplyChannelTables(0xAB40C0FFu, table), 0x007FC0FFu);
    BuildGammaTables(false, 1.0, 1.0, 1.0);
}

TEST(MonitorGammaTableTest, DisabledIsTheIdentity)
{
    BuildGammaTables(true, 3.0, 3.0, 3.0);
    // The gammas stay at 3.0, so the flag alone must bring the identity.
    BuildGammaTables(false, 3.0, 3.0, 3.0);
    for (int i = 0; i < 768; ++i)
        ASSERT_EQ(MonitorGammaTable[i], i % 256) << i;
    EXPECT_EQ(ApplyChannelTables(0xFF123456u, MonitorGammaTable.data()), 0x00123456u);
}

TEST(MonitorGammaTableTest, GammasOutsideTheRangeAreLimited)
{
    BuildGammaTables(true, 0.0, 100.0, -1.0);
    const unsigned char* table = MonitorGammaTable.data();
    EXPECT_EQ(table[64], 1);         // gamma 0.25; gamma 0 itself would give 0
    EXPECT_EQ(table[256 + 64], 209); // gamma 7; gamma 100 would give 251
    EXPECT_EQ(table[512 + 255], 255);
    BuildGammaTables(false, 1.0, 1.0, 1.0);
}
