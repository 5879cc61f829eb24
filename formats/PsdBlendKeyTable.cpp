/*
 * Both lookups scan one small table from the top, so a pair added there works in both directions,
 * and its first entry doubles as the fallback for writing.
 */
#include "PsdBlendKeyTable.h"

#include <cstring>

namespace
{
struct Entry
{
    char key[5];
    uint32_t mixOp;
};

// Normal, Multiplication, Difference, If brighter, If darker, Color, Hue, Saturation,
// Brightness, Invert.
const Entry Table[] = {
    {"norm", 0}, {"mul ", 3}, {"diff", 5},  {"lite", 6},  {"dark", 7},
    {"colr", 8}, {"hue ", 9}, {"sat ", 10}, {"lum ", 11}, {"smud", 12},
};
} // namespace

uint32_t PsdBlendKeyTable::MixOpFromKey(const char key[4])
{
    for (const Entry& e : Table)
        if (memcmp(e.key, key, 4) == 0)
            return e.mixOp;
    return 0;
}

const char* PsdBlendKeyTable::KeyForMixOp(uint32_t mixOperation)
{
    // The higher bits are dropped before the search: 0x103 becomes 3 and gives "mul ".
    const uint32_t op = mixOperation & 0xff;
    for (const Entry& e : Table)
        if (e.mixOp == op)
            return e.key;
    return Table[0].key;
}
