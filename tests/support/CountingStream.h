// A memory stream that counts the calls that reach it, for tests of buffering; a room of 0 or
// more makes writes stop short once that many bytes are written, as a full disk does.
#pragma once
#include "MemoryStream.h"

namespace testenv
{

class CountingStream : public MemoryStream
{
  public:
    CountingStream() = default;
    explicit CountingStream(std::vector<unsigned char> bytes) : MemoryStream(std::move(bytes)) {}

    int Read(void* buffer, int count) override
    {
        ++reads;
        return MemoryStream::Read(buffer, count);
    }
    int Write(const void* buffer, int count) override
    {
        ++writes;
        if (room >= 0 && count > room)
            count = room;
        if (room >= 0)
            room -= count;
        return MemoryStream::Write(buffer, count);
    }

    int reads = 0;
    int writes = 0;
    int room = -1;
};

} // namespace testenv
