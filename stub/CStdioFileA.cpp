/*
 * Reads and writes 8-bit lines straight through the C stream of the base class, turning stream
 * errors into file exceptions. Both methods need an open stream and throw when there is none.
 */
#include "CStdioFileA.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace cptlib
{
BOOL CStdioFileA::ReadString(CStringA& text)
{
    text.Empty();
    if (!m_pStream)
        AfxThrowFileException(CFileException::invalidFile, ERROR_INVALID_HANDLE, m_strFileName);
    bool readAny = false;
    // Room for 128 characters and the terminator. A full piece without a line feed means the line
    // goes on: 300 characters and a line feed arrive as 128, 128 and 45.
    char piece[129];
    for (;;)
    {
        if (!std::fgets(piece, sizeof piece, m_pStream))
        {
            if (std::ferror(m_pStream))
            {
                // Saved before clearerr, which could change errno.
                const int err = errno;
                std::clearerr(m_pStream);
                AfxThrowFileException(CFileException::genericException, static_cast<LONG>(ErrnoToWin32(err)),
                                      m_strFileName);
            }
            break;
        }
        readAny = true;
        const size_t n = std::strlen(piece);
        text.Append(piece, static_cast<int>(n));
        if (n < 128 || piece[n - 1] == '\n')
            break;
    }
    // A carriage return before the line feed stays in the text.
    if (!text.IsEmpty() && text[text.GetLength() - 1] == '\n')
        text.Truncate(text.GetLength() - 1);
    return readAny ? TRUE : FALSE;
}

void CStdioFileA::WriteString(LPCSTR text)
{
    if (!text)
        throw new CInvalidArgException();
    if (!m_pStream)
        AfxThrowFileException(CFileException::invalidFile, ERROR_INVALID_HANDLE, m_strFileName);
    if (std::fputs(text, m_pStream) == EOF)
        AfxThrowFileException(CFileException::diskFull, static_cast<LONG>(ErrnoToWin32(errno)),
                              m_strFileName);
}
} // namespace cptlib
