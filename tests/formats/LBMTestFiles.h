// IFF picture pieces shared by the loader tests and the damaged-file sweep.
#pragma once

#include "FormatTestSupport.h"

#include <cstdint>
#include <string>

namespace lbm_test
{
// The bitmap header chunk's content.
inline std::string Bmhd(uint32_t width, uint32_t height, int planes, int compression, int masking = 0)
{
    const auto& U16 = fmt_test::BigEndian16;
    return U16(width) + U16(height) + U16(0) + U16(0) + char(planes) + char(masking) + char(compression) +
           char(0) + U16(0) + char(10) + char(11) + U16(width) + U16(height);
}

// Byte-run coding of one row: literals of up to 128 bytes, repeats of 3 to 128.
inline std::string ByteRun(const std::string& row)
{
    std::string out;
    size_t i = 0;
    while (i < row.size())
    {
        size_t run = 1;
        while (i + run < row.size() && row[i + run] == row[i] && run < 128)
            ++run;
        if (run >= 3)
        {
            out += {char(257 - run), row[i]};
            i += run;
            continue;
        }
        size_t start = i, n = 0;
        while (i < row.size() && n < 128 &&
               !(i + 2 < row.size() && row[i] == row[i + 1] && row[i] == row[i + 2]))
        {
            ++i;
            ++n;
        }
        out += char(n - 1);
        out += row.substr(start, n);
    }
    return out;
}
} // namespace lbm_test
