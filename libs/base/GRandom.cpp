#include "GRandom.h"

#include <cstdlib>

GRandom::GRandom(std::int32_t seed)
    : m_seed(seed != 0 ? seed : static_cast<std::int32_t>(std::rand() % 0x7FFFFFFF))
{
}

std::uint32_t GRandom::Get(std::uint32_t range, std::int32_t index) const
{
    // 32-bit arithmetic with wrap-around throughout: unsigned operands, except the one signed
    // division, which truncates toward zero.
    const std::uint32_t i = static_cast<std::uint32_t>(index);
    const std::uint32_t s = static_cast<std::uint32_t>(m_seed);
    const std::int32_t scaled = static_cast<std::int32_t>(15u * i - 1u);
    std::uint32_t t = static_cast<std::uint32_t>(scaled / 13) + (i >> 1);
    t ^= 0x94D374B5u;
    t = t * s - s + (~i) * (~s);
    t ^= s;
    std::uint32_t u = (~t) * (~s) + t * s;
    u ^= s;
    // A range of 0 would divide by zero.
    return range != 0 ? u % range : 0;
}
