// The byte-stream interface through which files, picture state, clipboard blocks and undo
// backups are read and written.
#pragma once
#include <cstdarg>

class GStream
{
  public:
    // Access modes.
    enum : unsigned char
    {
        AccessRead = 0,
        AccessWrite = 1,
        AccessReadWrite = 2,
    };
    // Seek origins.
    enum : unsigned char
    {
        SeekStart = 0,
        SeekCurrent = 1,
        SeekEnd = 2,
    };

    explicit GStream(unsigned char accessMode) : m_accessMode(accessMode) {}
    GStream(const GStream&) = delete;
    GStream& operator=(const GStream&) = delete;

    virtual ~GStream() = default;
    virtual bool Seek(int offset, unsigned char origin) = 0;
    virtual int Tell() = 0;
    // The next byte as 0 to 255, or -1 when none was read.
    virtual int GetByte() = 0;
    // Writes the low byte; the value passed, or -1 when the byte was not written.
    virtual int PutByte(int value) = 0;
    virtual int Read(void* buffer, int count) = 0;
    virtual int Write(const void* buffer, int count) = 0;
    // Formats (at most 1023 characters) and writes the characters without terminator.
    virtual int Printf(const char* format, ...) __attribute__((format(printf, 2, 3)));
    virtual bool SetSize(int size) = 0;
    virtual bool IsOk() { return !HasError(); }
    // True when the stream could not be opened.
    virtual bool HasError() = 0;
    virtual bool IsEof() = 0;
    virtual bool Flush() = 0;

    unsigned char GetAccessMode() const { return m_accessMode; }

  private:
    unsigned char m_accessMode;
};
