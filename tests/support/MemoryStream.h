// A growable in-memory stream for the tests: writes extend it, reads stop at its end.
#pragma once
#include "GStream.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace testenv
{

// Keeps the content in one byte vector with a single position shared by reads and writes, so text
// written must be sought back or rewound before it is read. GetByte and PutByte go through Read
// and Write, which alone handle the end of the data and its growth. The position may lie past the
// end: reads then give nothing, and a write fills the gap.
class MemoryStream : public GStream
{
  public:
    MemoryStream() : GStream(AccessReadWrite) {}
    explicit MemoryStream(std::vector<unsigned char> bytes)
        : GStream(AccessReadWrite), m_bytes(std::move(bytes))
    {
    }

    bool Seek(int offset, unsigned char origin) override
    {
        // An origin other than SeekStart and SeekCurrent counts from the end: with 10 bytes,
        // offset -3 gives position 7.
        const int64_t base = origin == SeekStart     ? 0
                             : origin == SeekCurrent ? m_pos
                                                     : static_cast<int64_t>(m_bytes.size());
        // A refused seek leaves the position where it was.
        if (base + offset < 0)
            return false;
        m_pos = base + offset;
        return true;
    }
    int Tell() override { return static_cast<int>(m_pos); }
    int GetByte() override
    {
        unsigned char b;
        // The byte is unsigned, so 0xff comes back as 255 and stays distinct from the -1 for the
        // end.
        return Read(&b, 1) == 1 ? b : -1;
    }
    int PutByte(int value) override
    {
        const unsigned char b = static_cast<unsigned char>(value);
        return Write(&b, 1) == 1 ? (value & 0xff) : -1;
    }
    int Read(void* buffer, int count) override
    {
        if (count <= 0 || m_pos >= static_cast<int64_t>(m_bytes.size()))
            return 0;
        // With 10 bytes and the position at 8, a request for 5 gives 2.
        const int n =
            static_cast<int>(std::min<int64_t>(count, static_cast<int64_t>(m_bytes.size()) - m_pos));
        std::memcpy(buffer, m_bytes.data() + m_pos, static_cast<size_t>(n));
        m_pos += n;
        return n;
    }
    int Write(const void* buffer, int count) override
    {
        if (count <= 0)
            return 0;
        // Grows only when the write passes the end, so overwriting the middle keeps the tail. The
        // resize fills a gap with zeros: 2 bytes written at position 6 of a 4-byte stream make 8,
        // bytes 4 and 5 being 0.
        if (m_bytes.size() < static_cast<size_t>(m_pos + count))
            m_bytes.resize(static_cast<size_t>(m_pos + count));
        std::memcpy(m_bytes.data() + m_pos, buffer, static_cast<size_t>(count));
        m_pos += count;
        return count;
    }
    bool SetSize(int size) override
    {
        // A negative size counts as 0. The position stays, even past the new end.
        m_bytes.resize(static_cast<size_t>(std::max(size, 0)));
        return true;
    }
    bool HasError() override { return false; }
    bool IsEof() override { return m_pos >= static_cast<int64_t>(m_bytes.size()); }
    bool Flush() override { return true; }

    std::vector<unsigned char>& Bytes() { return m_bytes; }
    const std::vector<unsigned char>& Bytes() const { return m_bytes; }
    // The content as a string, for comparing whole snapshots.
    std::string Text() const { return std::string(m_bytes.begin(), m_bytes.end()); }
    void Rewind() { m_pos = 0; }

  private:
    std::vector<unsigned char> m_bytes;
    int64_t m_pos = 0;
};

} // namespace testenv
