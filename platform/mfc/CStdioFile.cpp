/*
 * Lays a C stdio stream over the descriptor that CFile opens, and does the CR LF translation
 * itself in GetChar and Write. Open lets CFile open the descriptor, then hands it to fdopen; from
 * then on the stream owns it, so Close and Abort must set m_fd to -1 after giving up the stream.
 * Without a stream, reading and writing throw, while Close, Seek and GetPosition fall back to
 * CFile. A caller who switches between reading and writing must call Seek in between, as C's stdio
 * requires.
 */
#include "CStdioFile.h"

#include <cerrno>
#include <cstring>
#include <unistd.h>
#include <vector>

IMPLEMENT_DYNAMIC(CStdioFile, CFile)

CStdioFile::CStdioFile(LPCSTR lpszFileName, UINT nOpenFlags)
{
    // Open reports through this local object instead of throwing; its contents are then copied to
    // the heap because the exception is thrown by pointer.
    CFileException e;
    if (!Open(lpszFileName, nOpenFlags, &e))
        throw new CFileException(e.m_cause, e.m_lOsError, e.m_strFileName);
}

CStdioFile::~CStdioFile()
{
    // Abort rather than Close, since Close can throw and a destructor must not.
    Abort();
}

BOOL CStdioFile::Open(LPCSTR lpszFileName, UINT nOpenFlags, CFileException* pError)
{
    // Drops any file still open, so one object can be opened again and again.
    Abort();
    if (!CFile::Open(lpszFileName, nOpenFlags, pError))
        return FALSE;
    m_bText = !(nOpenFlags & typeBinary);
    // The modes are binary because line ends are translated here. The low two bits of the flags
    // select the access, and the stream's mode must agree with the access the descriptor was
    // opened with.
    const char* mode = "rb";
    switch (nOpenFlags & 3)
    {
    case modeWrite:
        mode = "wb";
        break;
    case modeReadWrite:
        mode = "r+b";
        break;
    default:
        break;
    }
    // fdopen with "w" does not truncate: the descriptor was opened with the file's own flags.
    m_pStream = ::fdopen(m_fd, mode);
    if (!m_pStream)
    {
        // Saved first, because closing the descriptor may change errno.
        const int err = errno;
        CFile::Abort();
        if (pError)
        {
            pError->m_cause = CFileException::ErrnoToException(err);
            pError->m_lOsError = static_cast<LONG>(ErrnoToWin32(err));
            pError->m_strFileName = lpszFileName;
        }
        return FALSE;
    }
    return TRUE;
}

void CStdioFile::Close()
{
    if (!m_pStream)
        return CFile::Close();
    // The members are reset before fclose, so when a failed final flush throws, the object already
    // counts as closed and the descriptor is not closed a second time.
    FILE* stream = m_pStream;
    m_pStream = nullptr;
    m_fd = -1; // the stream owns the descriptor
    if (std::fclose(stream) != 0)
        ThrowErrno(errno);
}

void CStdioFile::Abort()
{
    if (m_pStream)
    {
        // fclose still writes out buffered data, but its result is ignored here, unlike in Close.
        std::fclose(m_pStream);
        m_pStream = nullptr;
        m_fd = -1;
    }
    CFile::Abort();
}

int CStdioFile::GetChar()
{
    // In text mode one character of lookahead decides what a CR means. "\r\n" yields "\n"; in
    // "\r\r\n" the second CR is pushed back, so the calls yield "\r" and then "\n".
    int c = std::fgetc(m_pStream);
    if (c == '\r' && m_bText)
    {
        const int next = std::fgetc(m_pStream);
        if (next == '\n')
            return '\n';
        if (next != EOF)
            std::ungetc(next, m_pStream);
    }
    return c;
}

UINT CStdioFile::Read(void* lpBuf, UINT nCount)
{
    if (nCount == 0)
        return 0;
    if (!lpBuf)
        AfxThrowInvalidArgException();
    if (!m_pStream)
        AfxThrowFileException(CFileException::invalidFile, ERROR_INVALID_HANDLE, m_strFileName);
    // In text mode nCount counts characters after folding: asking for 3 from "ab\r\ncd" returns
    // "ab\n" and uses up four bytes of the file. A short count means the end was reached.
    char* out = static_cast<char*>(lpBuf);
    UINT n = 0;
    if (!m_bText)
        n = static_cast<UINT>(std::fread(out, 1, nCount, m_pStream));
    else
        for (int c; n < nCount && (c = GetChar()) != EOF;)
            out[n++] = static_cast<char>(c);
    if (std::ferror(m_pStream))
    {
        std::clearerr(m_pStream);
        AfxThrowFileException(CFileException::genericException, static_cast<LONG>(ErrnoToWin32(errno)),
                              m_strFileName);
    }
    return n;
}

void CStdioFile::Write(const void* lpBuf, UINT nCount)
{
    if (nCount == 0)
        return;
    if (!lpBuf)
        AfxThrowInvalidArgException();
    if (!m_pStream)
        AfxThrowFileException(CFileException::invalidFile, ERROR_INVALID_HANDLE, m_strFileName);
    const char* in = static_cast<const char*>(lpBuf);
    bool ok = true;
    if (!m_bText)
        ok = std::fwrite(in, 1, nCount, m_pStream) == nCount;
    else
    {
        // Writes the stretches between line feeds whole, so "a\nb" goes out as "a", CR LF, "b". A
        // CR already in the input is kept, which turns "\r\n" into CR CR LF.
        const char* runStart = in;
        for (UINT i = 0; i < nCount && ok; ++i)
            if (in[i] == '\n')
            {
                const size_t run = static_cast<size_t>(in + i - runStart);
                ok = std::fwrite(runStart, 1, run, m_pStream) == run &&
                     std::fwrite("\r\n", 1, 2, m_pStream) == 2;
                runStart = in + i + 1;
            }
        const size_t rest = static_cast<size_t>(in + nCount - runStart);
        if (ok)
            ok = std::fwrite(runStart, 1, rest, m_pStream) == rest;
    }
    if (!ok)
    {
        const int err = errno;
        std::clearerr(m_pStream);
        AfxThrowFileException(CFileException::diskFull, static_cast<LONG>(ErrnoToWin32(err)), m_strFileName);
    }
}

ULONGLONG CStdioFile::Seek(LONGLONG lOff, UINT nFrom)
{
    if (!m_pStream)
        return CFile::Seek(lOff, nFrom);
    // Offsets count bytes in the file, so in text mode each line end written here counts as two.
    const int whence = nFrom == end ? SEEK_END : nFrom == current ? SEEK_CUR : SEEK_SET;
    if (::fseeko(m_pStream, static_cast<off_t>(lOff), whence) != 0)
        AfxThrowFileException(CFileException::badSeek, 131, m_strFileName);
    return static_cast<ULONGLONG>(::ftello(m_pStream));
}

ULONGLONG CStdioFile::GetPosition() const
{
    if (!m_pStream)
        return CFile::GetPosition();
    const off_t r = ::ftello(m_pStream);
    if (r < 0)
        ThrowErrno(errno);
    return static_cast<ULONGLONG>(r);
}

ULONGLONG CStdioFile::GetLength() const
{
    // Pushes buffered bytes to the descriptor first, since CFile knows only what has reached it.
    if (m_pStream)
        std::fflush(m_pStream);
    return CFile::GetLength();
}

void CStdioFile::Flush()
{
    if (m_pStream && std::fflush(m_pStream) != 0)
        ThrowErrno(errno);
}

BOOL CStdioFile::ReadString(CString& rString)
{
    rString.Empty();
    if (!m_pStream)
        AfxThrowFileException(CFileException::invalidFile, ERROR_INVALID_HANDLE, m_strFileName);
    std::string line;
    // Tells an empty line from the end of the file: "a\n\nb" gives "a", "" and "b" with TRUE, then
    // FALSE. A last line without a line feed still counts.
    bool any = false;
    for (int c; (c = GetChar()) != EOF;)
    {
        any = true;
        if (c == '\n')
            break;
        line.push_back(static_cast<char>(c));
    }
    if (std::ferror(m_pStream))
    {
        std::clearerr(m_pStream);
        AfxThrowFileException(CFileException::genericException, static_cast<LONG>(ErrnoToWin32(errno)),
                              m_strFileName);
    }
    rString = CString(line);
    return any;
}

LPSTR CStdioFile::ReadString(LPSTR lpsz, UINT nMax)
{
    if (!lpsz || nMax == 0)
        AfxThrowInvalidArgException();
    if (!m_pStream)
        AfxThrowFileException(CFileException::invalidFile, ERROR_INVALID_HANDLE, m_strFileName);
    UINT n = 0;
    // Stops one short of nMax to leave room for the terminator. The next call continues a long
    // line: "hello\n" with nMax 4 gives "hel", then "lo\n".
    for (int c; n + 1 < nMax && (c = GetChar()) != EOF;)
    {
        lpsz[n++] = static_cast<char>(c);
        if (c == '\n')
            break;
    }
    lpsz[n] = '\0';
    return n ? lpsz : nullptr;
}

// Adds no line end of its own; the text must contain "\n" where a line should finish.
void CStdioFile::WriteString(LPCSTR lpsz)
{
    if (!lpsz)
        AfxThrowInvalidArgException();
    Write(lpsz, static_cast<UINT>(std::strlen(lpsz)));
}
