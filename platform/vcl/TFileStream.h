// A stream over a file it opens by name and closes when destroyed.
#pragma once
#include "THandleStream.h"

// Open modes; one access mode may be combined with one share mode. fmCreate makes the file (or
// empties it) and opens it for reading and writing.
constexpr unsigned short fmOpenRead = 0x0000;
constexpr unsigned short fmOpenWrite = 0x0001;
constexpr unsigned short fmOpenReadWrite = 0x0002;
constexpr unsigned short fmCreate = 0xFF00;
// Share modes are taken and not enforced: other openers of the file are not locked out.
constexpr unsigned short fmShareCompat = 0x0000;
constexpr unsigned short fmShareExclusive = 0x0010;
constexpr unsigned short fmShareDenyWrite = 0x0020;
constexpr unsigned short fmShareDenyRead = 0x0030;
constexpr unsigned short fmShareDenyNone = 0x0040;

class TFileStream : public THandleStream
{
  public:
    // EFCreateError (fmCreate) or EFOpenError when the file cannot be had; the message names it.
    TFileStream(const AnsiString& fileName, unsigned short mode);
    ~TFileStream() override;
    AnsiString ClassName() const override { return "TFileStream"; }

    AnsiString GetFileName() const { return m_fileName; }

  private:
    AnsiString m_fileName;
};
