#include "MemChunk.h"

#include "GStream.h"
#include "MemSrv.h"

#include <cstdint>
#include <cstring>

MemChunk::MemChunk(int size, void* data, MemSrv* owner)
    : m_owner(owner), m_size(size), m_data(static_cast<unsigned char*>(data))
{
}

MemChunk::~MemChunk()
{
    if (m_data && m_owner)
        m_owner->ReleaseChunk(this);
}

bool MemChunk::Resize(int newSize)
{
    if (newSize == m_size)
        return true;
    if (newSize < 0 || !m_owner)
        return false;
    void* data = m_owner->Allocate(static_cast<uint32_t>(newSize), false);
    if (!data)
        return false;
    m_owner->Release(m_data, static_cast<uint32_t>(m_size));
    m_data = static_cast<unsigned char*>(data);
    m_size = newSize;
    return true;
}

MemChunk* MemChunk::Clone() const
{
    if (!m_owner)
        return nullptr;
    MemChunk* copy = m_owner->NewChunk(static_cast<uint32_t>(m_size), false);
    if (copy && m_size > 0 && m_data)
        std::memcpy(copy->m_data, m_data, static_cast<size_t>(m_size));
    return copy;
}

bool MemChunk::Write(GStream& stream) const
{
    const uint32_t u = static_cast<uint32_t>(m_size);
    const unsigned char count[4] = {static_cast<unsigned char>(u), static_cast<unsigned char>(u >> 8),
                                    static_cast<unsigned char>(u >> 16), static_cast<unsigned char>(u >> 24)};
    if (stream.Write(count, 4) != 4)
        return false;
    if (m_size == 0)
        return true;
    return m_data && stream.Write(m_data, m_size) == m_size;
}

bool MemChunk::Read(GStream& stream)
{
    unsigned char b[4];
    if (stream.Read(b, 4) != 4)
        return false;
    const int count =
        static_cast<int>(uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24);
    // A record without bytes cannot deliver any; a negative count is no record at all.
    if (count <= 0 || !m_owner)
        return false;

    // Refuse a record that claims more bytes than the stream still holds before allocating for it:
    // a damaged count neither costs a huge block nor yields a block with a zero tail. The probe
    // reads the record's last byte, as seeking to the end would raise a memory stream's end flag.
    const int position = stream.Tell();
    const bool fits = stream.Seek(count - 1, GStream::SeekCurrent) && stream.GetByte() != -1;
    if (!stream.Seek(position, GStream::SeekStart) || !fits)
        return false;

    if (count == m_size && m_data)
    {
        // Read in place: the block is not doubled for the common case of restoring a same-size map.
        const int got = stream.Read(m_data, count);
        if (got == count)
            return true;
        std::memset(m_data, 0, static_cast<size_t>(m_size));
        return false;
    }

    unsigned char* data = static_cast<unsigned char*>(m_owner->Allocate(static_cast<uint32_t>(count), false));
    if (!data)
        return false;
    if (stream.Read(data, count) != count)
    {
        m_owner->Release(data, static_cast<uint32_t>(count));
        return false;
    }
    m_owner->Release(m_data, static_cast<uint32_t>(m_size));
    m_data = data;
    m_size = count;
    return true;
}
