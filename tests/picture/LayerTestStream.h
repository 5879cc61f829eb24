// A growable in-memory stream for the layer tests, and the memory service the pixel maps need.
#pragma once
#include "GStream.h"
#include "MemSrv.h"
#include "PixChannel.h"
#include "PixMapARGB32.h"

#include <algorithm>
#include <cstring>
#include <vector>

// Keeps the whole stream in a byte vector, with one position shared by reading and writing, so
// bytes just written can be read back only after Rewind or Seek. GetByte and PutByte go through
// Read and Write, which copy the bytes and advance the position.
class LayerTestStream : public GStream
{
public:
    LayerTestStream() : GStream(AccessReadWrite) {}
    explicit LayerTestStream(std::vector<unsigned char> bytes) : GStream(AccessReadWrite), m_bytes(std::move(bytes)) {}

    bool Seek(int offset, unsigned char origin) override
    {
        long base = origin == SeekStart ? 0 : origin == SeekCurrent ? m_pos : static_cast<long>(m_bytes.size());
        // A target before the start leaves m_pos unchanged; one past the end is accepted.
        if (base + offset < 0)
            return false;
        m_pos = base + offset;
        return true;
    }
    int Tell() override { return static_cast<int>(m_pos); }
    int GetByte() override
    {
        unsigned char b;
        return Read(&b, 1) == 1 ? b : -1;
    }
    int PutByte(int value) override
    {
        const unsigned char b = static_cast<unsigned char>(value);
        return Write(&b, 1) == 1 ? (value & 0xff) : -1;
    }
    int Read(void* buffer, int count) override
    {
        if (count <= 0 || m_pos >= static_cast<long>(m_bytes.size()))
            return 0;
        // Cuts a read short at the end: with 10 bytes and m_pos 8, a count of 5 copies 2.
        const int n = static_cast<int>(std::min<long>(count, static_cast<long>(m_bytes.size()) - m_pos));
        std::memcpy(buffer, m_bytes.data() + m_pos, static_cast<size_t>(n));
        m_pos += n;
        return n;
    }
    int Write(const void* buffer, int count) override
    {
        if (count <= 0)
            return 0;
        // After a seek past the end, resize zero-fills the gap: 4 bytes, m_pos 6 and count 2 give
        // 8 bytes, with 4 and 5 zero.
        if (m_bytes.size() < static_cast<size_t>(m_pos + count))
            m_bytes.resize(static_cast<size_t>(m_pos + count));
        std::memcpy(m_bytes.data() + m_pos, buffer, static_cast<size_t>(count));
        m_pos += count;
        return count;
    }
    bool SetSize(int size) override
    {
        // m_pos stays put, so after shrinking it may lie past the end, where Read returns 0.
        m_bytes.resize(static_cast<size_t>(std::max(size, 0)));
        return true;
    }
    bool HasError() override { return false; }
    bool IsEof() override { return m_pos >= static_cast<long>(m_bytes.size()); }
    bool Flush() override { return true; }

    const std::vector<unsigned char>& Bytes() const { return m_bytes; }
    void Rewind() { m_pos = 0; }

private:
    std::vector<unsigned char> m_bytes;
    long m_pos = 0;
};

// Pixel maps take their storage from a class-wide memory service, which the Core sets at start-up.
inline void UsePixelMemory()
{
    // Static because its address is handed out and must stay valid after this call returns.
    static MemSrv srv;
    PixMapARGB32::SetMemSrv(&srv);
    PixChannel::SetMemSrv(&srv);
}
