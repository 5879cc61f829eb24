// Sun raster pieces shared by the loader tests and the damaged-file sweep.
#pragma once

#include <cstddef>
#include <string>

namespace ras_test
{
// Run-length coding of a whole byte stream, rows and all, so runs go on across row ends.
inline std::string SunRle(const std::string& data)
{
    std::string out;
    for (size_t i = 0; i < data.size();)
    {
        const unsigned char v = data[i];
        size_t n = 1;
        while (i + n < data.size() && static_cast<unsigned char>(data[i + n]) == v && n < 256)
            ++n;
        if (n >= 3)
            out += {char(128), char(n - 1), char(v)};
        else if (v == 128)
            for (size_t k = 0; k < n; ++k)
                out += {char(128), char(0)};
        else
            out.append(n, char(v));
        i += n;
    }
    return out;
}
} // namespace ras_test
