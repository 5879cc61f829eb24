/*
 * Builds whole-count transfers, copying and size queries on the Read, Write and Seek that derived
 * streams supply.
 */
#include "TStream.h"

#include "EReadError.h"
#include "EWriteError.h"

#include <algorithm>
#include <vector>

void TStream::ReadBuffer(void* buffer, int count)
{
    if (count > 0 && Read(buffer, count) != count)
        throw EReadError("Stream read error");
}

void TStream::WriteBuffer(const void* buffer, int count)
{
    if (count > 0 && Write(buffer, count) != count)
        throw EWriteError("Stream write error");
}

int64_t TStream::CopyFrom(TStream* source, int64_t count)
{
    if (count == 0)
    {
        source->SetPosition(0);
        count = source->GetSize();
    }
    constexpr int64_t kChunk = 61440;
    // The buffer is no larger than needed: 150000 bytes go as 61440, 61440 and 27120, while 100
    // bytes take a 100-byte buffer.
    std::vector<char> buffer(size_t(std::min(std::max<int64_t>(count, 0), kChunk)));
    int64_t left = count;
    while (left > 0)
    {
        int n = int(std::min(left, kChunk));
        source->ReadBuffer(buffer.data(), n);
        WriteBuffer(buffer.data(), n);
        left -= n;
    }
    return count;
}

int64_t TStream::GetSize()
{
    // The size is found by seeking to the end, so the position must be put back.
    int64_t position = Seek(0, soCurrent);
    int64_t size = Seek(0, soEnd);
    Seek(position, soBeginning);
    return size;
}

void TStream::SetSize(int64_t) {}
