/*
 * Reads and writes a growing byte vector at a position that is kept apart from the size. Write
 * grows the vector through SetSize, which turns allocation failures into EOutOfMemory; loading and
 * saving copy the whole block in pieces that fit an int.
 */
#include "TMemoryStream.h"

#include "EOutOfMemory.h"
#include "TFileStream.h"

#include <algorithm>
#include <cstring>
#include <new>

int TMemoryStream::Read(void* buffer, int count)
{
    int64_t size = GetSize();
    if (count <= 0 || m_position >= size)
        return 0;
    // A short read is no error: 10 bytes asked at position 6 of 8 give 2.
    int n = int(std::min<int64_t>(count, size - m_position));
    std::memcpy(buffer, m_data.data() + m_position, size_t(n));
    m_position += n;
    return n;
}

int TMemoryStream::Write(const void* buffer, int count)
{
    if (count <= 0)
        return 0;
    int64_t end = m_position + count;
    // With 4 bytes and the position at 10, writing 3 grows the block to 13, and bytes 4 to 9 are
    // zeros.
    if (end > GetSize())
        SetSize(end);
    std::memcpy(m_data.data() + m_position, buffer, size_t(count));
    m_position = end;
    return count;
}

int64_t TMemoryStream::Seek(int64_t offset, int origin)
{
    int64_t base = origin == soCurrent ? m_position : origin == soEnd ? GetSize() : 0;
    int64_t target = base + offset;
    // A target before the start is refused and the position stays; one past the end is accepted.
    if (target < 0)
        return -1;
    m_position = target;
    return m_position;
}

void TMemoryStream::SetSize(int64_t size)
{
    if (size < 0)
        size = 0;
    try
    {
        m_data.resize(size_t(size));
    }
    catch (const std::bad_alloc&)
    {
        throw EOutOfMemory("Out of memory");
    }
    catch (const std::length_error&)
    {
        throw EOutOfMemory("Out of memory");
    }
}

void TMemoryStream::Clear()
{
    m_data.clear();
    // Clearing alone would keep the capacity, so the memory is asked back too.
    m_data.shrink_to_fit();
    m_position = 0;
}

void TMemoryStream::LoadFromStream(TStream* stream)
{
    stream->SetPosition(0);
    int64_t size = stream->GetSize();
    SetSize(size);
    m_position = 0;
    if (size > 0)
    {
        // Large streams in chunks: ReadBuffer counts in int.
        int64_t done = 0;
        while (done < size)
        {
            // At most 1 GiB a turn: 2.5 GiB goes in three reads.
            int n = int(std::min<int64_t>(size - done, 1 << 30));
            stream->ReadBuffer(m_data.data() + done, n);
            done += n;
        }
    }
}

void TMemoryStream::LoadFromFile(const AnsiString& fileName)
{
    TFileStream file(fileName, fmOpenRead | fmShareDenyWrite);
    LoadFromStream(&file);
}

void TMemoryStream::SaveToStream(TStream* stream)
{
    int64_t done = 0;
    int64_t size = GetSize();
    while (done < size)
    {
        int n = int(std::min<int64_t>(size - done, 1 << 30));
        stream->WriteBuffer(m_data.data() + done, n);
        done += n;
    }
}

void TMemoryStream::SaveToFile(const AnsiString& fileName)
{
    TFileStream file(fileName, fmCreate);
    SaveToStream(&file);
}
