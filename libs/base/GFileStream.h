// A stream over an operating-system file. Every Read and Write goes straight to the system (no
// buffer of our own); the position is kept by the stream.
#pragma once
#include "GFileName.h"
#include "GStream.h"

#include <sys/types.h>

class GFileStream : public GStream
{
  public:
    // Open modes.
    enum : unsigned char
    {
        OpenExisting = 0, // the file must exist
        CreateNew = 1,    // the file must not exist
        OpenAlways = 2,   // created when missing
        CreateAlways = 3, // created when missing, cut to length 0
    };

    // Raises GExFileStreamError when the file cannot be opened.
    GFileStream(const GFileName& name, unsigned char openMode, unsigned char accessMode);
    ~GFileStream() override;

    bool Open(unsigned char openMode, unsigned char accessMode);
    bool Close();
    // Closes, then deletes the file; the result of the deletion.
    bool CloseAndDelete();
    const GFileName& GetName() const { return m_name; }

    bool Seek(int offset, unsigned char origin) override;
    int Tell() override;
    int GetByte() override;
    int PutByte(int value) override;
    int Read(void* buffer, int count) override;
    int Write(const void* buffer, int count) override;
    bool SetSize(int size) override;
    bool HasError() override;
    bool IsEof() override;
    bool Flush() override;

  protected:
    // No file yet: for kinds that choose their name themselves.
    explicit GFileStream(unsigned char accessMode);
    void SetName(const GFileName& name) { m_name = name; }
    // Permission bits of a file this stream creates (before the umask).
    mode_t m_createMode = 0666;

  private:
    bool CloseFile(bool flush);

    GFileName m_name;
    int m_fd = -1;
    int m_position = 0;
    bool m_openError = false;
    bool m_eof = false;
    bool m_written = false; // since the last flush
};
