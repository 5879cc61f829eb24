// A file opened by name, unbuffered. Opening and closing report failure by CFileException
// (Open by its result and the exception record it fills); short writes throw with disk full.
//
// Share modes hold between openers of this library, in this and other processes: an exclusive
// opener locks the file whole, deny-write and deny-read openers share it; an open that the file's
// lock refuses fails with a sharing violation. Programs that do not lock are not stopped.
#pragma once
#include "CFileException.h"
#include "CInvalidArgException.h"
#include "CObject.h"
#include "CString.h"

class CFile : public CObject
{
    DECLARE_DYNAMIC(CFile)
  public:
    enum OpenFlags : UINT
    {
        modeRead = 0x0000,
        modeWrite = 0x0001,
        modeReadWrite = 0x0002,
        shareCompat = 0x0000,
        shareExclusive = 0x0010,
        shareDenyWrite = 0x0020,
        shareDenyRead = 0x0030,
        shareDenyNone = 0x0040,
        modeNoInherit = 0x0080,
        modeCreate = 0x1000,
        modeNoTruncate = 0x2000,
        typeText = 0x4000,
        typeBinary = 0x8000,
        osNoBuffer = 0x10000,
        osWriteThrough = 0x20000,
        osRandomAccess = 0x40000,
        osSequentialScan = 0x80000,
    };
    enum SeekPosition
    {
        begin = 0,
        current = 1,
        end = 2
    };

    CFile() = default;
    // Opens at once; a failure throws CFileException.
    CFile(LPCSTR lpszFileName, UINT nOpenFlags);
    ~CFile() override;

    virtual BOOL Open(LPCSTR lpszFileName, UINT nOpenFlags, CFileException* pError = nullptr);
    virtual void Close();
    // Closes without reporting anything.
    virtual void Abort();
    virtual UINT Read(void* lpBuf, UINT nCount);
    virtual void Write(const void* lpBuf, UINT nCount);
    virtual ULONGLONG Seek(LONGLONG lOff, UINT nFrom);
    void SeekToBegin() { Seek(0, begin); }
    ULONGLONG SeekToEnd() { return Seek(0, end); }
    virtual ULONGLONG GetPosition() const;
    virtual ULONGLONG GetLength() const;
    virtual void SetLength(ULONGLONG dwNewLen);
    virtual void Flush();

    BOOL IsOpen() const { return m_fd >= 0; }
    // The last component of the path, and the whole path as given to Open.
    virtual CString GetFileName() const;
    virtual CString GetFilePath() const { return m_strFileName; }

    static void PASCAL Remove(LPCSTR lpszFileName);
    static void PASCAL Rename(LPCSTR lpszOldName, LPCSTR lpszNewName);

  protected:
    // Opens the descriptor with the flags' access, creation and share mode; the errno of a
    // failure (EWOULDBLOCK for a share-mode refusal), or 0.
    int OpenDescriptor(LPCSTR lpszFileName, UINT nOpenFlags);
    [[noreturn]] void ThrowErrno(int err) const;

    int m_fd = -1;
    CString m_strFileName;
};
