// Gathers small writes (a pixel row at a time) into blocks before they reach another stream, so
// that a file gets one system call per block instead of one per row. The stream below lags
// behind until Finish, which the destructor calls at the latest.
#pragma once
#include "GStream.h"

#include <memory>

class GBufferedWriter : public GStream
{
  public:
    // Bytes gathered before they are passed on; writes of this size or more go straight through.
    static constexpr int kCapacity = 64 * 1024;

    explicit GBufferedWriter(GStream& target);
    ~GBufferedWriter() override;

    // Passes the gathered bytes on; false when the stream below took fewer, now or before.
    bool Finish();

    // Anything but a write first passes the gathered bytes on, so the stream below answers for
    // the same position as without the buffer.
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
    // Finish, then the stream below's own flush.
    bool Flush() override;

  private:
    GStream& m_target;
    std::unique_ptr<char[]> m_buffer;
    int m_used = 0;
    bool m_failed = false;
};
