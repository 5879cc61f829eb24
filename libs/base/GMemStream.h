// A stream over a memory block that the caller owns; the block never grows.
#pragma once
#include "GStream.h"

class GMemStream : public GStream
{
  public:
    GMemStream(void* data, int size, unsigned char accessMode);
    ~GMemStream() override;

    bool Seek(int offset, unsigned char origin) override;
    int Tell() override;
    int GetByte() override;
    int PutByte(int value) override;
    int Read(void* buffer, int count) override;
    int Write(const void* buffer, int count) override;
    // Not supported: the block is the caller's.
    bool SetSize(int size) override;
    bool HasError() override;
    bool IsEof() override;
    bool Flush() override;

  private:
    unsigned char* m_data;
    int m_size;
    int m_position = 0;
    bool m_eof = false;
};
