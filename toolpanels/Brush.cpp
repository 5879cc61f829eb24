#include "Brush.h"

#include "Effect.h"

#include <algorithm>
#include <climits>
#include <cstdint>

namespace {

int ClampToInt(int64_t v)
{
    return static_cast<int>(std::clamp<int64_t>(v, INT_MIN, INT_MAX));
}

} // namespace

Brush::Brush() = default;

Brush::~Brush() = default;

void Brush::SetTipSize(int size)
{
    m_tipSize = std::max(size, 1);
}

void Brush::SetSoftBorder(int border)
{
    m_softBorder = std::max(border, 0);
}

void Brush::SetStep(int step)
{
    m_step = std::max(step, 0);
}

void Brush::BeginStroke()
{
    m_hasLastPos = false;
}

void Brush::ResetStrokePos()
{
    m_hasLastPos = false;
}

GRect Brush::GetSegmentRect(const GPoint& from, const GPoint& to, Effect* effect) const
{
    // Widened by the whole tip, not half of it: that covers a dab wherever the tip is anchored.
    int64_t widen = int64_t(m_softBorder) + m_step;
    if (effect)
        widen += std::max(effect->GetMargin(), 0);
    const int64_t wx = widen + m_tipSize;
    const int64_t wy = widen + m_tipSize;
    return GRect(ClampToInt(int64_t(std::min(from.x, to.x)) - wx), ClampToInt(int64_t(std::min(from.y, to.y)) - wy),
                 ClampToInt(int64_t(std::max(from.x, to.x)) + 1 + wx),
                 ClampToInt(int64_t(std::max(from.y, to.y)) + 1 + wy));
}
