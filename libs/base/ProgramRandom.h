// The one random source of the program for what the user sees vary (brush dots, orbits, colour
// walks): uniform non-negative 31-bit integers. The program never seeds it; a test replaces it
// with a source of its own to fix the sequence, and restores the default afterwards.
#pragma once
#include <cstdint>
#include <functional>

class ProgramRandom
{
  public:
    // The next value, 0 .. 0x7fffffff. User-interface thread only.
    static int32_t Next();
    // Replaces the source; an empty function restores the program's own generator.
    static void SetSource(std::function<int32_t()> source);
};
