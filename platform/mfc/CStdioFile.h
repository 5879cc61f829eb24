// A buffered file with lines. In text mode (the default unless typeBinary is given) it keeps the
// Windows line ends: a "\n" written becomes CR LF, and CR LF reads back as "\n".
#pragma once
#include "CFile.h"

#include <cstdio>

class CStdioFile : public CFile
{
    DECLARE_DYNAMIC(CStdioFile)
  public:
    CStdioFile() = default;
    CStdioFile(LPCSTR lpszFileName, UINT nOpenFlags);
    ~CStdioFile() override;

    BOOL Open(LPCSTR lpszFileName, UINT nOpenFlags, CFileException* pError = nullptr) override;
    void Close() override;
    void Abort() override;
    UINT Read(void* lpBuf, UINT nCount) override;
    void Write(const void* lpBuf, UINT nCount) override;
    ULONGLONG Seek(LONGLONG lOff, UINT nFrom) override;
    ULONGLONG GetPosition() const override;
    ULONGLONG GetLength() const override;
    void Flush() override;

    // The next line without its line end; FALSE at the end of the file (with nothing read).
    virtual BOOL ReadString(CString& rString);
    // Up to nMax - 1 characters, the line feed kept; null at the end of the file.
    virtual LPSTR ReadString(LPSTR lpsz, UINT nMax);
    // Writes the text; a null text throws CInvalidArgException.
    virtual void WriteString(LPCSTR lpsz);

    BOOL IsTextMode() const { return m_bText; }

    FILE* m_pStream = nullptr;

  private:
    // One character with text-mode line ends folded; EOF at the end.
    int GetChar();

    BOOL m_bText = TRUE;
};
