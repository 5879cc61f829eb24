#include "Gradients.h"

#include <cstring>

namespace
{

Gradient* s_current = nullptr;

// Compares as Windows lower-casing would for the letters A to Z, byte by byte.
int CompareNames(const char* a, const char* b)
{
    for (;; ++a, ++b)
    {
        unsigned char ca = static_cast<unsigned char>(*a), cb = static_cast<unsigned char>(*b);
        if (ca >= 'A' && ca <= 'Z')
            ca = static_cast<unsigned char>(ca - 'A' + 'a');
        if (cb >= 'A' && cb <= 'Z')
            cb = static_cast<unsigned char>(cb - 'A' + 'a');
        if (ca != cb)
            return ca < cb ? -1 : 1;
        if (!ca)
            return 0;
    }
}

} // namespace

Gradients::~Gradients()
{
    for (Gradient* gradient : m_gradients)
    {
        if (gradient == s_current)
            s_current = nullptr;
        delete gradient;
    }
}

Gradient* Gradients::GetGradient(int index) const
{
    return index >= 0 && index < GetCount() ? m_gradients[index] : nullptr;
}

int Gradients::IndexOf(const Gradient* gradient) const
{
    for (int i = 0; i < GetCount(); ++i)
        if (m_gradients[i] == gradient)
            return i;
    return GetCount();
}

void Gradients::Append(Gradient* gradient)
{
    if (!gradient)
        return;
    m_gradients.push_back(gradient);
    // Bubble sort that swaps only strictly greater neighbours, so equal names keep their order.
    for (size_t end = m_gradients.size(); end > 1; --end)
        for (size_t i = 0; i + 1 < end; ++i)
            if (CompareNames(m_gradients[i]->name, m_gradients[i + 1]->name) > 0)
                std::swap(m_gradients[i], m_gradients[i + 1]);
}

Gradient* Gradients::CreateDefault()
{
    Gradient* gradient = new Gradient;
    std::strcpy(gradient->name, "Default");
    gradient->firstStop->position = 0;
    gradient->firstStop->midpoint = 0x8000;
    gradient->firstStop->color = 0xFFFFFFFFu;
    GradientStop* last = new GradientStop;
    last->position = 0xffff;
    last->midpoint = 0x8000;
    last->color = 0;
    gradient->firstStop->next = last;
    gradient->modified = true;
    return gradient;
}

uint32_t Gradients::GetColorAt(const Gradient* gradient, uint32_t first, uint32_t last, uint32_t value)
{
    if (!gradient || !gradient->firstStop || last < first)
        return 0;
    if (value < first || (value & 0x80000000u))
        value = first;
    else if (value > last)
        value = last;
    const uint32_t t = (value - first) * 0xffffu / (last - first + 1);
    return Evaluate(FindSegment(gradient, t), t);
}

const GradientStop* Gradients::FindSegment(const Gradient* gradient, uint32_t position)
{
    const GradientStop* stop = gradient ? gradient->firstStop : nullptr;
    if (!stop || position < stop->position)
        return stop;
    for (; stop->next; stop = stop->next)
        if (stop->position <= position && position < stop->next->position)
            return stop;
    return stop;
}

uint32_t Gradients::Evaluate(const GradientStop* stop, uint32_t position)
{
    if (!stop)
        return 0;
    const GradientStop* next = stop->next;
    if (position <= stop->position || !next)
        return stop->color;
    const uint32_t f = next->position == stop->position
                           ? 0x7fffu
                           : (position - stop->position) * 0xffffu / (next->position - stop->position);
    const uint32_t m = stop->midpoint;
    uint32_t h;
    if (f <= m)
        h = m == 0 ? 0 : f * 0x8000u / m;
    else
        h = m >= 0xffff ? 0x10000u : (f - m) * 0x8000u / (0xffffu - m) + 0x8000u;
    uint32_t color = 0;
    for (int shift = 0; shift < 32; shift += 8)
    {
        const uint32_t a = (stop->color >> shift) & 0xff, b = (next->color >> shift) & 0xff;
        color |= (((b * h + a * (0x10000u - h)) >> 16) & 0xff) << shift;
    }
    return color;
}

Gradient* Gradients::GetCurrentGradient()
{
    return s_current;
}

void Gradients::SetCurrentGradient(Gradient* gradient)
{
    s_current = gradient;
}
