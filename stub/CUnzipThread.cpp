/*
 * Unpacks an archive on the worker thread, entry by entry and chunk by chunk, and keeps a window
 * informed. Configure must run before the start, because Run reads the same fields without a lock.
 * Progress and the overwrite question are sent, so the worker waits for the window; the closing
 * messages are posted, so it can end without waiting for them to be handled.
 */
#include "CUnzipThread.h"

#include "CUnzipper.h"
#include "PathFunctions.h"

namespace
{
// Progress goes out at most this often, in milliseconds of the tick count.
constexpr DWORD kProgressInterval = 50;

bool IsExistingFile(LPCSTR path)
{
    const DWORD attributes = GetFileAttributes(path);
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}
} // namespace

CUnzipThread::~CUnzipThread()
{
    // Run uses this object's members: it must be over before they go.
    Stop(true);
}

void CUnzipThread::Configure(HWND dialog, LPCSTR archivePath, LPCSTR destination)
{
    m_hWndDialog = dialog;
    m_archivePath = archivePath;
    m_destination = destination;
}

// Result and path are stored before the message is posted, so the window finds them when it
// handles it. The exit code is 0 here too; the outcome is in m_result.
UINT CUnzipThread::Fail(const UnzipResult& result, const CString& path)
{
    m_result = result;
    m_failingPath = path;
    PostMessage(m_hWndDialog, WM_SFX_UNZIP_ERROR, 0, 0);
    return 0;
}

UINT CUnzipThread::Run()
{
    CUnzipper unzipper;
    m_failingPath.Empty();
    m_result = unzipper.Open(m_archivePath);
    if (!m_result.Succeeded())
        return Fail(m_result, CString());
    ULONGLONG total = 0;
    m_result = unzipper.GetTotalSize(total);
    if (!m_result.Succeeded())
        return Fail(m_result, CString());
    m_result = unzipper.SetOutputFolder(m_destination);
    if (!m_result.Succeeded())
        return Fail(m_result, m_destination);
    m_result = unzipper.GoToFirstEntry();
    // Asked before Succeeded, because the end of the list would otherwise be reported as an error.
    if (m_result.IsEndOfList())
    {
        // An archive without entries: nothing to do.
        PostMessage(m_hWndDialog, WM_SFX_UNZIP_DONE, 0, 0);
        return 0;
    }
    if (!m_result.Succeeded())
        return Fail(m_result, CString());

    ULONGLONG done = 0;
    DWORD lastReport = GetTickCount();
    do
    {
        UnzipEntryInfo info;
        const bool known = unzipper.GetEntryInfo(info).Succeeded();
        const CString path = cptlib::AddTrailingBackslash(m_destination) + info.name;
        // Checked before the existence test, so the user is not asked about a path that will be
        // refused. Folders, and entries whose information can't be read, are left to
        // ExtractCurrentEntry.
        if (known && !info.isDirectory &&
            (!CUnzipper::IsSafeEntryName(info.name) ||
             !CUnzipper::StaysInsideFolder(m_destination, info.name)))
            return Fail(UnzipResult::Make(UnzipResult::Archive, UnzipResult::BadZipFile), path);
        if (known && !info.isDirectory && !m_overwriteAll && IsExistingFile(path))
        {
            // The path pointer stays valid because SendMessage returns only after the window has
            // replied. Reply 0 cancels and 1 replaces this and all later files; other replies
            // replace just this one.
            const LRESULT reply =
                SendMessage(m_hWndDialog, WM_SFX_OVERWRITE, 0, reinterpret_cast<LPARAM>(path.GetString()));
            if (reply == 0)
            {
                m_result = UnzipResult::Ok();
                PostMessage(m_hWndDialog, WM_SFX_UNZIP_CANCELLED, 0, 0);
                return 0;
            }
            if (reply == 1)
                m_overwriteAll = true;
        }
        m_result = unzipper.ExtractCurrentEntry(info, "");
        if (!m_result.Succeeded())
            return Fail(m_result, path);
        if (!info.isDirectory)
        {
            for (;;)
            {
                DWORD moved = 0;
                m_result = unzipper.ReadChunk(moved);
                if (!m_result.Succeeded())
                    return Fail(m_result, path);
                done += moved;
                const DWORD now = GetTickCount();
                // An archive of empty files has no total to measure progress against.
                if (total > 0 && now - lastReport > kProgressInterval)
                {
                    lastReport = now;
                    // Progress is in thousandths: 3,000,000 of 4,000,000 bytes gives 750.
                    SendMessage(m_hWndDialog, WM_SFX_PROGRESS, 0,
                                static_cast<LPARAM>(static_cast<DWORD>(done * 1000 / total)));
                }
                // A return from here leaves the entry half read; the destructor of unzipper closes
                // the archive and the output file.
                if (IsStopRequested())
                {
                    PostMessage(m_hWndDialog, WM_SFX_UNZIP_CANCELLED, 0, 0);
                    return 0;
                }
                if (moved == 0)
                    break;
            }
        }
        m_result = unzipper.GoToNextEntry();
    } while (m_result.Succeeded());

    if (m_result.IsEndOfList())
    {
        m_result = UnzipResult::Ok();
        PostMessage(m_hWndDialog, WM_SFX_UNZIP_DONE, 0, 0);
        return 0;
    }
    return Fail(m_result, CString());
}
