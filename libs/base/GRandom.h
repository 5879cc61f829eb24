// A seeded pseudo-random function: Get draws the value for an index without drawing the ones
// before it, so a pixel gets the same noise whatever part of the picture is rendered and however
// often. Get does not change the generator; one GRandom may serve several threads.
#pragma once
#include <cstdint>

class GRandom
{
  public:
    // A seed of 0 is replaced by one from the run-time library's generator.
    explicit GRandom(std::int32_t seed);
    // Stores the seed as it is, 0 included.
    void SetSeed(std::int32_t seed) { m_seed = seed; }
    std::int32_t GetSeed() const { return m_seed; }

    // A value in 0 .. range - 1 that depends only on the seed and the index; 0 for a range of 0.
    std::uint32_t Get(std::uint32_t range, std::int32_t index) const;

  private:
    std::int32_t m_seed;
};
