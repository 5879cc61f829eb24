#include "ProgramRandom.h"

#include <random>
#include <utility>

namespace
{

std::function<int32_t()>& Source()
{
    static std::function<int32_t()> source;
    return source;
}

std::minstd_rand& Engine()
{
    static std::minstd_rand engine{std::random_device{}()};
    return engine;
}

} // namespace

int32_t ProgramRandom::Next()
{
    if (Source())
        return Source()() & 0x7fffffff;
    // minstd yields 1 .. 2^31 - 2: a 31-bit value without the top; close enough to uniform.
    return static_cast<int32_t>(Engine()() & 0x7fffffff);
}

void ProgramRandom::SetSource(std::function<int32_t()> source)
{
    Source() = std::move(source);
}
