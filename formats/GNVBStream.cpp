#include "GNVBStream.h"

#include <algorithm>
#include <cstring>

namespace
{
// Fixed for the format: files written with one key cannot be read with another.
constexpr char kKey[] = "Norvane Brovista bitmap key.";
constexpr uint32_t kKeyLength = sizeof(kKey) - 1;
static_assert(kKeyLength == 28, "the key has 28 characters");

inline unsigned char Mix(unsigned char byte, uint32_t position, uint32_t sum)
{
    return static_cast<unsigned char>(~byte ^ static_cast<unsigned char>(kKey[position % kKeyLength]) ^
                                      static_cast<unsigned char>(sum >> 8));
}
} // namespace

GNVBStream::GNVBStream(GStream& inner, unsigned char accessMode) : GStream(accessMode), m_inner(inner) {}

unsigned char GNVBStream::Scramble(unsigned char byte, uint32_t position)
{
    return Mix(byte, position, position * position);
}

uint32_t GNVBStream::SumAt(uint32_t position)
{
    // Each step adds the next odd number; going back starts again from 0.
    if (position < m_sumPosition)
    {
        m_sumPosition = 0;
        m_sum = 0;
    }
    // Long jumps forward are added in closed form: the sum of the odd numbers below 2p is p^2.
    if (position - m_sumPosition > 64)
    {
        m_sumPosition = position;
        m_sum = position * position;
    }
    while (m_sumPosition < position)
    {
        m_sum += 2 * m_sumPosition + 1;
        ++m_sumPosition;
    }
    return m_sum;
}

void GNVBStream::Transform(unsigned char* bytes, int count, int position)
{
    if (count <= 0 || position < 0)
        return;
    uint32_t p = uint32_t(position);
    int i = 0;
    // Bytes before the start position pass unchanged.
    while (i < count && p < m_startPosition)
    {
        ++i;
        ++p;
    }
    if (i == count)
        return;
    uint32_t sum = SumAt(p);
    for (; i < count; ++i, ++p)
    {
        bytes[i] = Mix(bytes[i], p, sum);
        sum += 2 * p + 1;
    }
    m_sumPosition = p;
    m_sum = sum;
}

int GNVBStream::Read(void* buffer, int count)
{
    const int position = m_inner.Tell();
    const int got = m_inner.Read(buffer, count);
    Transform(static_cast<unsigned char*>(buffer), got, position);
    return got;
}

int GNVBStream::Write(const void* buffer, int count)
{
    if (count <= 0 || !buffer)
        return m_inner.Write(buffer, count);
    const unsigned char* in = static_cast<const unsigned char*>(buffer);
    unsigned char chunk[4096];
    int total = 0;
    while (total < count)
    {
        const int position = m_inner.Tell();
        const int n = std::min<int>(count - total, int(sizeof chunk));
        memcpy(chunk, in + total, size_t(n));
        Transform(chunk, n, position);
        const int put = m_inner.Write(chunk, n);
        if (put > 0)
            total += put;
        if (put != n)
            break;
    }
    return total;
}
