/*
 * Puts a block buffer between the codecs and a GStream, in both directions, and holds the size
 * limit for pictures. In the reader, m_bufferStart plus m_pos is the logical position, and Refill
 * moves the window on once it is used up. The stream's own position may differ from it until the
 * destructor sets it. The writer collects bytes until its buffer is full; callers end with Finish,
 * which reports a failure that earlier calls only recorded.
 */
#include "GStreamReader.h"

#include "GStream.h"

#include <algorithm>
#include <climits>
#include <cstring>

GStreamReader::GStreamReader(GStream& stream, int bufferSize)
    : m_stream(stream), m_buffer(new unsigned char[bufferSize]), m_capacity(bufferSize),
      m_bufferStart(stream.Tell())
{
    if (m_bufferStart < 0)
    {
        // Without a known start position the reader counts as failed, and Refill refuses every
        // request.
        m_bufferStart = 0;
        m_error = true;
    }
}

GStreamReader::~GStreamReader()
{
    // The stream usually stands further on than the caller has read: with 65536 bytes buffered
    // from 0 and 10 used, it goes back to 10.
    int64_t position = Tell();
    if (position <= INT_MAX)
        m_stream.Seek(int(position), GStream::SeekStart);
}

bool GStreamReader::Refill()
{
    if (m_error)
        return false;
    // Refill runs only when the window is used up, so its length is the distance to the next one;
    // after a far Seek it is 0.
    m_bufferStart += m_end;
    m_pos = m_end = 0;
    if (m_bufferStart > INT_MAX || !m_stream.Seek(int(m_bufferStart), GStream::SeekStart))
        return false;
    int got = m_stream.Read(m_buffer.get(), m_capacity);
    if (got <= 0)
    {
        // A plain end of the stream leaves m_error clear; only a reported failure blocks later
        // refills.
        if (m_stream.HasError())
            m_error = true;
        return false;
    }
    m_end = got;
    return true;
}

int64_t GStreamReader::Read(void* buffer, int64_t count)
{
    unsigned char* out = static_cast<unsigned char*>(buffer);
    int64_t done = 0;
    while (done < count)
    {
        if (m_pos == m_end && !Refill())
            break;
        int64_t take = std::min<int64_t>(count - done, m_end - m_pos);
        memcpy(out + done, m_buffer.get() + m_pos, size_t(take));
        m_pos += int(take);
        done += take;
    }
    return done;
}

bool GStreamReader::Skip(int64_t count)
{
    if (count < 0)
        return false;
    return Seek(Tell() + count);
}

bool GStreamReader::Seek(int64_t position)
{
    if (position < 0 || position > INT_MAX)
        return false;
    // The end of the window counts as inside: m_pos then equals m_end and the next read refills.
    if (position >= m_bufferStart && position <= m_bufferStart + m_end)
    {
        m_pos = int(position - m_bufferStart);
        return true;
    }
    // The stream is not touched yet; Refill does the seek, so a position past the end succeeds
    // here and shows up as a short read.
    m_bufferStart = position;
    m_pos = m_end = 0;
    return true;
}

int64_t GStreamReader::GetSize()
{
    if (m_size == -2)
    {
        int here = m_stream.Tell();
        if (m_stream.Seek(0, GStream::SeekEnd))
            m_size = m_stream.Tell();
        else
            m_size = -1;
        m_stream.Seek(here, GStream::SeekStart);
    }
    return m_size;
}

int64_t GStreamReader::GetRemaining()
{
    int64_t size = GetSize();
    return size < 0 ? 0 : std::max<int64_t>(0, size - Tell());
}

bool GStreamReader::ReadU8(uint8_t& value)
{
    int b = GetByte();
    if (b < 0)
        return false;
    value = uint8_t(b);
    return true;
}

bool GStreamReader::ReadU16LE(uint16_t& value)
{
    unsigned char b[2];
    if (!ReadExact(b, 2))
        return false;
    value = uint16_t(b[0] | b[1] << 8);
    return true;
}

bool GStreamReader::ReadU32LE(uint32_t& value)
{
    unsigned char b[4];
    if (!ReadExact(b, 4))
        return false;
    // Each byte is widened first, since a shift by 24 as int could reach the sign bit.
    value = uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;
    return true;
}

bool GStreamReader::ReadU16BE(uint16_t& value)
{
    unsigned char b[2];
    if (!ReadExact(b, 2))
        return false;
    value = uint16_t(b[0] << 8 | b[1]);
    return true;
}

bool GStreamReader::ReadU32BE(uint32_t& value)
{
    unsigned char b[4];
    if (!ReadExact(b, 4))
        return false;
    value = uint32_t(b[0]) << 24 | uint32_t(b[1]) << 16 | uint32_t(b[2]) << 8 | uint32_t(b[3]);
    return true;
}

GStreamWriter::GStreamWriter(GStream& stream, int bufferSize)
    : m_stream(stream), m_buffer(new unsigned char[bufferSize]), m_capacity(bufferSize),
      m_written(stream.Tell())
{
}

GStreamWriter::~GStreamWriter()
{
    // After Finish the buffer is empty and this writes nothing.
    Flush();
}

void GStreamWriter::Flush()
{
    if (m_used == 0)
        return;
    // After a failure nothing more is sent, yet the count goes on and the buffer empties, so Write
    // still ends and Tell keeps advancing.
    if (!m_error && m_stream.Write(m_buffer.get(), m_used) != m_used)
        m_error = true;
    m_written += m_used;
    m_used = 0;
}

void GStreamWriter::Write(const void* data, int64_t count)
{
    const unsigned char* in = static_cast<const unsigned char*>(data);
    while (count > 0)
    {
        if (m_used == m_capacity)
            Flush();
        int take = int(std::min<int64_t>(count, m_capacity - m_used));
        memcpy(m_buffer.get() + m_used, in, size_t(take));
        m_used += take;
        in += take;
        count -= take;
    }
}

void GStreamWriter::PutU16LE(uint16_t value)
{
    PutByte(value & 0xff);
    PutByte(value >> 8);
}

void GStreamWriter::PutU32LE(uint32_t value)
{
    // Low half first: 0x12345678 goes out as 78 56 34 12.
    PutU16LE(uint16_t(value));
    PutU16LE(uint16_t(value >> 16));
}

void GStreamWriter::PutU16BE(uint16_t value)
{
    PutByte(value >> 8);
    PutByte(value & 0xff);
}

void GStreamWriter::PutU32BE(uint32_t value)
{
    PutU16BE(uint16_t(value >> 16));
    PutU16BE(uint16_t(value));
}

bool GStreamWriter::Finish()
{
    Flush();
    if (m_stream.HasError())
        m_error = true;
    return !m_error;
}

bool IsSanePictureSize(int64_t width, int64_t height)
{
    // Testing the sides first keeps the product below 2^34. 16384 x 16384 is exactly 2^28 and
    // passes, 16385 x 16384 does not.
    return width > 0 && height > 0 && width < (int64_t(1) << 17) && height < (int64_t(1) << 17) &&
           width * height <= (int64_t(1) << 28);
}
