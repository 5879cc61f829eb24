/*
 * Treats every fourth byte of the owner's storage as an 8-bit channel. Each operation asks the
 * owner again for its storage pointer and size, so nothing here has to be refreshed when the
 * storage moves, but the owner must outlive the view. GetLaneBits yields the lane's start, from
 * which the fill, scaling and copies step by 4 and leave the pixel's other three bytes alone.
 */
#include "PixMapARGB32SubPixChannel.h"

#include "ChannelRoutines.h"
#include "PixChannel.h"
#include "PixMapARGB32.h"

#include <cstdint>
#include <cstring>

// The mask keeps the lane offset inside one pixel whatever is passed: 4 becomes 0 and -1 becomes
// 3.
PixMapARGB32SubPixChannel::PixMapARGB32SubPixChannel(PixMapARGB32& owner, int channel)
    : SubPixChannel(FormatARGB32, owner.GetSize()), m_owner(&owner), m_channel(channel & 3)
{
}

PixMapARGB32SubPixChannel::~PixMapARGB32SubPixChannel() = default;

// The inherited size is a copy taken at construction and is stale after a resize until this runs.
// The methods here read the owner's size directly.
void PixMapARGB32SubPixChannel::SyncSize()
{
    m_size = m_owner->GetSize();
}

unsigned char* PixMapARGB32SubPixChannel::GetLaneBits() const
{
    unsigned char* bits = m_owner->GetBits();
    // Null must stay null: adding the offset would slip past the callers' null tests for lanes 1
    // to 3.
    return bits ? bits + m_channel : nullptr;
}

GRect PixMapARGB32SubPixChannel::GetBounds() const
{
    return GetChannelBounds(m_owner->GetBits(), m_owner->GetSize(), 4, m_channel);
}

bool PixMapARGB32SubPixChannel::Blur(int radius, bool showProgress)
{
    return BlurChannel(radius, showProgress, m_owner->GetBits(), m_owner->GetSize(), 4, m_channel);
}

int PixMapARGB32SubPixChannel::GetValueAt(const GPoint& p) const
{
    // The lane's real byte: tools that probe the alpha through the channel interface (the magic
    // wand, selections from objects) must see the object's shape, not an empty channel.
    const GPoint size = m_owner->GetSize();
    const unsigned char* lane = GetLaneBits();
    if (!lane || p.x < 0 || p.y < 0 || p.x >= size.x || p.y >= size.y)
        return 0;
    // With a width of 10, point (3, 2) lies (2 * 10 + 3) * 4 = 92 bytes from the lane's start.
    // Widening before multiplying keeps large maps from overflowing int.
    return lane[(size_t(p.y) * size_t(size.x) + size_t(p.x)) * 4];
}

void PixMapARGB32SubPixChannel::Fill(unsigned char value)
{
    unsigned char* lane = GetLaneBits();
    if (!lane)
        return;
    const size_t count = size_t(m_owner->GetWidth()) * size_t(m_owner->GetHeight());
    for (size_t i = 0; i < count; ++i)
        lane[i * 4] = value;
}

void PixMapARGB32SubPixChannel::Scale(int factor)
{
    unsigned char* lane = GetLaneBits();
    if (!lane)
        return;
    // A factor above 256 or below 0 would carry into the neighbouring lane; the byte is held
    // to 0..255 instead.
    int table[256];
    // Clamping is done once per byte value, not per pixel. Factor 128 turns 255 into 127; factor
    // 512 turns 200 into 400, held to 255.
    for (int v = 0; v < 256; ++v)
    {
        const int64_t scaled = (int64_t(factor) * v) >> 8;
        table[v] = scaled < 0 ? 0 : scaled > 255 ? 255 : static_cast<int>(scaled);
    }
    const size_t count = size_t(m_owner->GetWidth()) * size_t(m_owner->GetHeight());
    for (size_t i = 0; i < count; ++i)
        lane[i * 4] = static_cast<unsigned char>(table[lane[i * 4]]);
}

void PixMapARGB32SubPixChannel::CopyFromChannel(const PixChannel& source, const GRect& sourceRect,
                                                const GPoint& destination)
{
    GPoint from;
    GRect to;
    unsigned char* lane = GetLaneBits();
    const unsigned char* src = source.GetBits();
    if (!lane || !src ||
        !PixMap::ClipCopy(source.GetSize(), sourceRect, m_owner->GetSize(), destination, &from, &to))
        return;
    const size_t dstW = size_t(m_owner->GetWidth());
    const size_t srcW = size_t(source.GetWidth());
    const int w = to.right - to.left;
    for (int y = to.top; y < to.bottom; ++y)
    {
        // The source has one byte per pixel, the lane one in four. With to.top 5 and from.y 2, row
        // 7 reads source row 4.
        const unsigned char* s = src + size_t(from.y + (y - to.top)) * srcW + size_t(from.x);
        unsigned char* d = lane + (size_t(y) * dstW + size_t(to.left)) * 4;
        for (int x = 0; x < w; ++x)
            d[size_t(x) * 4] = s[x];
    }
}

void PixMapARGB32SubPixChannel::CopyRect(const PixMapARGB32SubPixChannel& source, const GRect& sourceRect,
                                         const GPoint& destination)
{
    GPoint from;
    GRect to;
    unsigned char* lane = GetLaneBits();
    const unsigned char* src = source.GetLaneBits();
    if (!lane || !src ||
        !PixMap::ClipCopy(source.GetOwner().GetSize(), sourceRect, m_owner->GetSize(), destination, &from,
                          &to))
        return;
    const size_t dstW = size_t(m_owner->GetWidth());
    const size_t srcW = size_t(source.GetOwner().GetWidth());
    const int w = to.right - to.left;
    const int h = to.bottom - to.top;
    // The two lanes may lie in the same map: walk rows and columns so that no byte is read after
    // it was overwritten (the order of an overlap-safe move).
    const bool same = &source.GetOwner() == m_owner;
    // Moving rows 0..2 down to 1..3 must begin with the last row, or row 1 would be overwritten
    // before it is read.
    const bool upward = same && to.top > from.y;
    // Column order matters only when source and destination rows coincide; otherwise the row order
    // alone protects unread bytes.
    const bool leftward = same && to.top == from.y && to.left > from.x;
    for (int i = 0; i < h; ++i)
    {
        const int row = upward ? h - 1 - i : i;
        const unsigned char* s = src + (size_t(from.y + row) * srcW + size_t(from.x)) * 4;
        unsigned char* d = lane + (size_t(to.top + row) * dstW + size_t(to.left)) * 4;
        if (leftward)
        {
            for (int x = w - 1; x >= 0; --x)
                d[size_t(x) * 4] = s[size_t(x) * 4];
        }
        else
        {
            for (int x = 0; x < w; ++x)
                d[size_t(x) * 4] = s[size_t(x) * 4];
        }
    }
}
