// Reads a run of known length from another stream in blocks and hands it out in small reads (a
// pixel row at a time), so that a file gets one system call per block instead of one per row.
// It never reads ahead past the run, and gives back what it read ahead and did not hand out when
// it goes, so the stream below ends where the small reads alone would have left it.
#pragma once
#include "GRect.h"
#include "GStream.h"

#include <cstdint>
#include <memory>

class GBufferedReader : public GStream
{
  public:
    // Bytes read ahead at most; reads of this size or more go straight through.
    static constexpr int kCapacity = 64 * 1024;

    // The run is the next length bytes of the source.
    GBufferedReader(GStream& source, int64_t length);
    ~GBufferedReader() override;

    // The bytes of a rectangle's rows at so many bytes a pixel: 0 for an empty or inverted one,
    // and never more than a stream can address.
    static int64_t RectBytes(const GRect& rect, int bytesPerPixel);

    // Anything but a read first gives back what was read ahead; the run then ends.
    bool Seek(int offset, unsigned char origin) override;
    int Tell() override;
    int GetByte() override;
    int PutByte(int value) override;
    int Read(void* buffer, int count) override;
    int Write(const void* buffer, int count) override;
    bool SetSize(int size) override;
    bool IsOk() override;
    bool HasError() override;
    bool IsEof() override;
    bool Flush() override;

  private:
    // Seeks the source back over the bytes read ahead and not handed out; no more reading ahead.
    void GiveBack();

    GStream& m_source;
    int64_t m_runLeft; // bytes of the run not yet read from the source
    std::unique_ptr<char[]> m_buffer;
    int m_next = 0; // the first byte of the buffer not handed out
    int m_end = 0;  // the end of the bytes in the buffer
};
