// The class library's byte streams: reading, writing and seeking over a file or memory. Read and
// Write move what they can and say how much; ReadBuffer and WriteBuffer insist on the whole count.
#pragma once
#include "TObject.h"

#include <cstdint>

enum TSeekOrigin
{
    soBeginning,
    soCurrent,
    soEnd,
};

// The older names of the origins, same values.
constexpr int soFromBeginning = soBeginning;
constexpr int soFromCurrent = soCurrent;
constexpr int soFromEnd = soEnd;

class TStream : public TObject
{
  public:
    AnsiString ClassName() const override { return "TStream"; }

    // Bytes moved, 0 at the end or on failure; a count below 1 moves nothing.
    virtual int Read(void* buffer, int count) = 0;
    virtual int Write(const void* buffer, int count) = 0;
    // The new position, or -1 when the stream cannot move there.
    virtual int64_t Seek(int64_t offset, int origin) = 0;

    // EReadError / EWriteError when not all the bytes could be moved.
    void ReadBuffer(void* buffer, int count);
    void WriteBuffer(const void* buffer, int count);
    // Copies count bytes from the source's position (0: the whole source from its beginning) and
    // returns the count; EReadError or EWriteError when a side runs short.
    int64_t CopyFrom(TStream* source, int64_t count);

    int64_t GetPosition() { return Seek(0, soCurrent); }
    void SetPosition(int64_t position) { Seek(position, soBeginning); }
    virtual int64_t GetSize();
    // Streams that can change their size override it; the base keeps its size.
    virtual void SetSize(int64_t size);
};
