// Buffered reading of a picture file for the decoders: file streams go to the system on every
// call, so decoders read through this buffer instead. Reads past the end come back short; the
// caller decides whether that is damage. Positions are 64-bit so size arithmetic never wraps.
#pragma once
#include <cstdint>
#include <memory>

class GStream;

class GStreamReader
{
  public:
    // Starts at the stream's current position.
    explicit GStreamReader(GStream& stream, int bufferSize = 1 << 16);
    // Leaves the stream at the reader's position.
    ~GStreamReader();
    GStreamReader(const GStreamReader&) = delete;
    GStreamReader& operator=(const GStreamReader&) = delete;

    // The next byte, or -1 at the end or on an error.
    int GetByte()
    {
        if (m_pos < m_end)
            return m_buffer[m_pos++];
        return Refill() ? m_buffer[m_pos++] : -1;
    }
    // The number of bytes read (short at the end).
    int64_t Read(void* buffer, int64_t count);
    // True when all count bytes were read.
    bool ReadExact(void* buffer, int64_t count) { return Read(buffer, count) == count; }
    bool Skip(int64_t count);

    bool ReadU8(uint8_t& value);
    bool ReadU16LE(uint16_t& value);
    bool ReadU32LE(uint32_t& value);
    bool ReadU16BE(uint16_t& value);
    bool ReadU32BE(uint32_t& value);

    int64_t Tell() const { return m_bufferStart + m_pos; }
    bool Seek(int64_t position);
    // The stream's length in bytes (from its start), -1 when the stream cannot tell.
    int64_t GetSize();
    // Bytes from the current position to the end, 0 when the size is unknown or passed.
    int64_t GetRemaining();
    bool HasError() const { return m_error; }

  private:
    bool Refill();

    GStream& m_stream;
    std::unique_ptr<unsigned char[]> m_buffer;
    int m_capacity;
    int m_pos = 0;
    int m_end = 0;
    int64_t m_bufferStart; // stream position of m_buffer[0]
    int64_t m_size = -2;   // -2 not asked yet
    bool m_error = false;
};

// Buffered writing for the savers; every failure is remembered and reported by Finish.
class GStreamWriter
{
  public:
    explicit GStreamWriter(GStream& stream, int bufferSize = 1 << 16);
    ~GStreamWriter();
    GStreamWriter(const GStreamWriter&) = delete;
    GStreamWriter& operator=(const GStreamWriter&) = delete;

    void PutByte(int value)
    {
        if (m_used == m_capacity)
            Flush();
        m_buffer[m_used++] = static_cast<unsigned char>(value);
    }
    void Write(const void* data, int64_t count);
    void PutU16LE(uint16_t value);
    void PutU32LE(uint32_t value);
    void PutU16BE(uint16_t value);
    void PutU32BE(uint32_t value);
    int64_t Tell() const { return m_written + m_used; }
    // Writes what is buffered; true when every byte so far reached the stream.
    bool Finish();

  private:
    void Flush();

    GStream& m_stream;
    std::unique_ptr<unsigned char[]> m_buffer;
    int m_capacity;
    int m_used = 0;
    int64_t m_written;
    bool m_error = false;
};

// Sizes this program accepts from a file header: every side below 2^17 and at most 2^28 pixels
// (one gigabyte of 32-bit pixels), so that a hostile header cannot ask for more.
bool IsSanePictureSize(int64_t width, int64_t height);
