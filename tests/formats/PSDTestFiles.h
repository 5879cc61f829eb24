// Photoshop files written field by field, apart from the saver; shared by the loader tests and the
// damaged-file sweep.
#pragma once

#include <cstdint>
#include <string>

namespace psd_test
{
// Big-endian fields appended in order.
struct Be
{
    std::string b;
    Be& U8(int v)
    {
        b += char(v & 0xff);
        return *this;
    }
    Be& U16(int v) { return U8(v >> 8).U8(v); }
    Be& U32(int64_t v) { return U16(int(v >> 16 & 0xffff)).U16(int(v & 0xffff)); }
    Be& S(const std::string& s)
    {
        b += s;
        return *this;
    }
};

inline std::string Header(int channels, int64_t height, int64_t width, int depth, int mode,
                          const char* signature = "8BPS")
{
    return Be()
        .S(std::string(signature, 4))
        .U16(1)
        .S(std::string(6, '\0'))
        .U16(channels)
        .U32(height)
        .U32(width)
        .U16(depth)
        .U16(mode)
        .b;
}

// A section: its length, then its content.
inline std::string Section(const std::string& content)
{
    return Be().U32(int64_t(content.size())).S(content).b;
}
} // namespace psd_test
