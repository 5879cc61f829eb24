// The cosines and sines of the rotation blur's sample angles. A pixel that takes n steps to each
// side turns by k * (a / n) for k = -n..n, a the effect's angle; each table holds the cosines or the
// sines of those 2n + 1 angles, rounded to single precision, at index k + n. The tables of every step
// count up to a bound are made once, when the object is made, and are then only read: renders on
// several threads share them, and the preview, which renders one row at a time, keeps them from row
// to row. Larger counts, which only pictures of many thousands of pixels reach, are made into a
// scratch of the render's own, one count at a time, as the pixels of a row come to it.
#pragma once
#include <cstddef>
#include <vector>

class RotationSteps
{
  public:
    // What the kept tables may take at most: every count up to about 1450 steps, so pictures up to
    // about 10000 x 10000 pixels at the largest angle.
    static constexpr size_t kKeptBytes = size_t(16) << 20;

    // One render's tables of a count above the kept ones.
    struct Scratch
    {
        int steps = 0;
        std::vector<float> cosines, sines;
    };

    // Raises std::bad_alloc without memory.
    RotationSteps(float angle, int maxSteps, size_t keptBytes = kKeptBytes);

    float GetAngle() const { return m_angle; }
    // The largest count kept; counts above it go through a scratch.
    int GetKeptSteps() const { return m_kept; }
    size_t GetKeptBytes() const { return (m_cosines.size() + m_sines.size()) * sizeof(float); }
    // Whether these tables serve a render of the angle whose largest count is maxSteps as well as
    // tables made for it would.
    bool Serves(float angle, int maxSteps) const;

    // The cosines and sines for n steps (1 <= n), each at index k + n: the kept tables, or the
    // scratch, filled first when it holds another count. Raises std::bad_alloc without memory.
    const float* Cosines(int n, Scratch& scratch) const;
    const float* Sines(int n, Scratch& scratch) const;

  private:
    // Where the tables of n steps begin: those of 1..n - 1 steps come first, 2m + 1 entries each.
    static size_t Start(int n) { return size_t(n) * size_t(n) - 1; }
    // The angles of n steps into the two tables, from index 0.
    static void Fill(float angle, int n, float* cosines, float* sines);
    void Prepare(int n, Scratch& scratch) const;

    float m_angle;
    int m_budgetSteps;
    int m_kept;
    std::vector<float> m_cosines, m_sines;
};
