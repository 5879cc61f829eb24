/*
 * Supplies cosine and sine tables for an angle split into n steps each way. The constructor
 * precomputes the tables for small n as far as the byte budget allows; Cosines and Sines return
 * those or fill the caller's scratch for larger n, and Serves tells whether an existing object
 * fits a request.
 */
#include "RotationSteps.h"

#include <algorithm>
#include <cmath>

RotationSteps::RotationSteps(float angle, int maxSteps, size_t keptBytes) : m_angle(angle)
{
    // The most counts whose tables, (n + 1)^2 - 1 entries of each kind, fit the bytes.
    const size_t entries = keptBytes / (2 * sizeof(float));
    // The square root may round either way, so the two loops settle the exact largest count.
    int budget = int(std::sqrt(double(entries) + 1.0)) - 1;
    while (budget > 0 && Start(budget + 1) > entries)
        --budget;
    while (Start(budget + 2) <= entries)
        ++budget;
    m_budgetSteps = std::max(budget, 0);
    m_kept = std::clamp(maxSteps, 0, m_budgetSteps);
    if (m_kept == 0)
        return;
    m_cosines.resize(Start(m_kept + 1));
    m_sines.resize(Start(m_kept + 1));
    for (int n = 1; n <= m_kept; ++n)
        Fill(angle, n, m_cosines.data() + Start(n), m_sines.data() + Start(n));
}

bool RotationSteps::Serves(float angle, int maxSteps) const
{
    // The same bits: another angle, however close, turns by other steps.
    return angle == m_angle && std::signbit(angle) == std::signbit(m_angle) &&
           std::clamp(maxSteps, 0, m_budgetSteps) <= m_kept;
}

void RotationSteps::Fill(float angle, int n, float* cosines, float* sines)
{
    // n = 2 gives -angle, -angle/2, 0, angle/2 and angle, at indices 0 to 4.
    const float step = angle / float(n);
    for (int k = -n; k <= n; ++k)
    {
        const float theta = float(k) * step;
        cosines[k + n] = float(std::cos(double(theta)));
        sines[k + n] = float(std::sin(double(theta)));
    }
}

void RotationSteps::Prepare(int n, Scratch& scratch) const
{
    // Only n is compared, so a scratch must stay with one angle.
    if (scratch.steps == n)
        return;
    // Zero marks the scratch invalid until both tables are filled, so a throwing resize cannot
    // leave it looking ready.
    scratch.steps = 0;
    scratch.cosines.resize(size_t(2 * n + 1));
    scratch.sines.resize(size_t(2 * n + 1));
    Fill(m_angle, n, scratch.cosines.data(), scratch.sines.data());
    scratch.steps = n;
}

const float* RotationSteps::Cosines(int n, Scratch& scratch) const
{
    if (n <= m_kept)
        return m_cosines.data() + Start(n);
    Prepare(n, scratch);
    return scratch.cosines.data();
}

const float* RotationSteps::Sines(int n, Scratch& scratch) const
{
    if (n <= m_kept)
        return m_sines.data() + Start(n);
    Prepare(n, scratch);
    return scratch.sines.data();
}
