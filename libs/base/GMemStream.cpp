/*
 * Reads and writes a caller's memory block through one shared position. The byte calls go through
 * Read and Write, which move as much as fits before the end and return that count. The position
 * stays between 0 and the size, and the copy arithmetic relies on it.
 */
#include "GMemStream.h"

#include <cstring>

// A null block or a size of 0 or less is stored as size 0, so Read and Write never reach m_data.
GMemStream::GMemStream(void* data, int size, unsigned char accessMode)
    : GStream(accessMode), m_data(static_cast<unsigned char*>(data)), m_size(data && size > 0 ? size : 0)
{
}

GMemStream::~GMemStream() = default;

bool GMemStream::Seek(int offset, unsigned char origin)
{
    long long target;
    switch (origin)
    {
    case SeekStart:
        target = offset;
        break;
    case SeekCurrent:
        target = static_cast<long long>(m_position) + offset;
        break;
    case SeekEnd:
        target = static_cast<long long>(m_size) + offset;
        break;
    default:
        return false;
    }
    // The sum is made in 64 bits, so it cannot wrap. With size 100, SeekEnd and -10 give 90; +1
    // gives 101 and is refused, the position unchanged.
    if (target < 0 || target > m_size)
        return false;
    m_position = static_cast<int>(target);
    if (m_position == m_size)
        m_eof = true;
    return true;
}

int GMemStream::Tell()
{
    return m_position;
}

int GMemStream::GetByte()
{
    unsigned char b;
    return Read(&b, 1) == 1 ? b : -1;
}

int GMemStream::PutByte(int value)
{
    const unsigned char b = static_cast<unsigned char>(value);
    return Write(&b, 1) == 1 ? value : -1;
}

int GMemStream::Read(void* buffer, int count)
{
    if (count < 0)
        count = 0;
    // With size 10 and position 8, a request for 5 gives n = 2.
    const int n = count < m_size - m_position ? count : m_size - m_position;
    if (n > 0 && !buffer)
        return 0;
    if (n > 0)
        std::memcpy(buffer, m_data + m_position, static_cast<size_t>(n));
    m_position += n;
    if (m_position == m_size)
        m_eof = true;
    return n;
}

int GMemStream::Write(const void* buffer, int count)
{
    if (count < 0)
        count = 0;
    const int n = count < m_size - m_position ? count : m_size - m_position;
    if (n > 0 && !buffer)
        return 0;
    // memmove, since the source may overlap the block itself.
    if (n > 0)
        std::memmove(m_data + m_position, buffer, static_cast<size_t>(n));
    m_position += n;
    if (m_position == m_size)
        m_eof = true;
    return n;
}

bool GMemStream::SetSize(int)
{
    return false;
}

bool GMemStream::HasError()
{
    return false;
}

bool GMemStream::IsEof()
{
    return m_eof;
}

bool GMemStream::Flush()
{
    return true;
}
