// A stream over an open file descriptor, which the caller keeps owning.
#pragma once
#include "TStream.h"

class THandleStream : public TStream
{
  public:
    explicit THandleStream(int handle) : m_handle(handle) {}
    AnsiString ClassName() const override { return "THandleStream"; }

    int GetHandle() const { return m_handle; }

    int Read(void* buffer, int count) override;
    int Write(const void* buffer, int count) override;
    int64_t Seek(int64_t offset, int origin) override;
    // Truncates or extends the file (with zeros); EWriteError when the file refuses.
    void SetSize(int64_t size) override;

  protected:
    int m_handle;
};
