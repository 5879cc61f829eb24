// The shell: starting programs, documents, folders and web addresses, and copying, moving,
// renaming and deleting files (fileoperation.cpp).
// Programs are started directly with their arguments; everything else goes to the desktop's
// opener (xdg-open, or the program named by BROVISTA_OPENER). No shell ever sees outside text.
#pragma once
#include "handle.h"
#include "wintypes.h"

#include <string>
#include <string_view>
#include <vector>

#ifndef SW_HIDE
#define SW_HIDE 0
#endif
#ifndef SW_SHOWNORMAL
#define SW_SHOWNORMAL 1
#endif
#ifndef SW_NORMAL
#define SW_NORMAL 1
#endif
#ifndef SW_SHOWMINIMIZED
#define SW_SHOWMINIMIZED 2
#endif
#ifndef SW_SHOWMAXIMIZED
#define SW_SHOWMAXIMIZED 3
#endif
#ifndef SW_MAXIMIZE
#define SW_MAXIMIZE 3
#endif
#ifndef SW_SHOWNOACTIVATE
#define SW_SHOWNOACTIVATE 4
#endif
#ifndef SW_SHOW
#define SW_SHOW 5
#endif
#ifndef SW_MINIMIZE
#define SW_MINIMIZE 6
#endif
#ifndef SW_SHOWMINNOACTIVE
#define SW_SHOWMINNOACTIVE 7
#endif
#ifndef SW_SHOWNA
#define SW_SHOWNA 8
#endif
#ifndef SW_RESTORE
#define SW_RESTORE 9
#endif
#ifndef SW_SHOWDEFAULT
#define SW_SHOWDEFAULT 10
#endif

#ifndef ERROR_NO_ASSOCIATION
#define ERROR_NO_ASSOCIATION 1155L
#endif

#define SEE_MASK_DEFAULT 0x00000000u
#define SEE_MASK_NOCLOSEPROCESS 0x00000040u
#define SEE_MASK_NOASYNC 0x00000100u
#define SEE_MASK_FLAG_NO_UI 0x00000400u

// ShellExecute's results at or below 32 are these errors.
#define SE_ERR_FNF 2
#define SE_ERR_PNF 3
#define SE_ERR_ACCESSDENIED 5
#define SE_ERR_OOM 8
#define SE_ERR_NOASSOC 31

struct SHELLEXECUTEINFOA
{
    DWORD cbSize;
    ULONG fMask;
    HWND hwnd;
    LPCSTR lpVerb;
    LPCSTR lpFile;
    LPCSTR lpParameters;
    LPCSTR lpDirectory;
    int nShow;
    HINSTANCE hInstApp;
    void* lpIDList;
    LPCSTR lpClass;
    HKEY hkeyClass;
    DWORD dwHotKey;
    union
    {
        HANDLE hIcon;
        HANDLE hMonitor;
    };
    HANDLE hProcess;
};
typedef SHELLEXECUTEINFOA* LPSHELLEXECUTEINFOA;
typedef SHELLEXECUTEINFOA SHELLEXECUTEINFO;

#define FO_MOVE 0x0001
#define FO_COPY 0x0002
#define FO_DELETE 0x0003
#define FO_RENAME 0x0004

typedef WORD FILEOP_FLAGS;
#define FOF_MULTIDESTFILES 0x0001
#define FOF_SILENT 0x0004
#define FOF_RENAMEONCOLLISION 0x0008
#define FOF_NOCONFIRMATION 0x0010
#define FOF_WANTMAPPINGHANDLE 0x0020
#define FOF_ALLOWUNDO 0x0040
#define FOF_FILESONLY 0x0080
#define FOF_SIMPLEPROGRESS 0x0100
#define FOF_NOCONFIRMMKDIR 0x0200
#define FOF_NOERRORUI 0x0400
#define FOF_NOCOPYSECURITYATTRIBS 0x0800
#define FOF_NORECURSION 0x1000

// Results of SHFileOperation beside Windows error codes.
#define DE_SAMEFILE 0x71
#define DE_DESTSUBTREE 0x76

struct SHFILEOPSTRUCTA
{
    HWND hwnd;
    UINT wFunc;
    LPCSTR pFrom; // names, each ending in a zero byte, the list ending in one more
    LPCSTR pTo;
    FILEOP_FLAGS fFlags;
    BOOL fAnyOperationsAborted;
    LPVOID hNameMappings;
    LPCSTR lpszProgressTitle;
};
typedef SHFILEOPSTRUCTA* LPSHFILEOPSTRUCTA;
typedef SHFILEOPSTRUCTA SHFILEOPSTRUCT;

// Verb "open" (or none): an executable file (a binary or a script with "#!") is started with the
// parameters split as a Windows command line; a document, a folder or a web address (http:,
// https:, mailto:, file:) is handed to the opener. Other verbs find no association.
BOOL ShellExecuteExA(SHELLEXECUTEINFOA* lpExecInfo);
// The same; the result is above 32 on success, else an SE_ERR_ code.
HINSTANCE ShellExecuteA(HWND hwnd, LPCSTR lpOperation, LPCSTR lpFile, LPCSTR lpParameters, LPCSTR lpDirectory,
                        INT nShowCmd);
// Copies, moves, renames or deletes files, wildcards and whole folders (recursively). pFrom and
// pTo are lists of names, each ending in a zero byte, the list ending in one more.
// - FO_COPY, FO_MOVE: into the folder pTo (made when missing), or, for one item, to the new name
//   pTo; with FOF_MULTIDESTFILES item by item to the names of pTo. Copies keep the permission bits
//   and last-write times. A move within one file system renames; between file systems it copies
//   and then removes the source. Folders that meet an existing folder are merged.
// - FO_RENAME: the one item of pFrom to the name pTo; an existing name is refused
//   (ERROR_ALREADY_EXISTS), never replaced.
// - FO_DELETE: removes the items; with FOF_ALLOWUNDO they go to the user's Trash instead (the
//   freedesktop layout: files/ and info/NAME.trashinfo below $XDG_DATA_HOME/Trash), and an item
//   that cannot be put there is left where it is.
// Without FOF_NOCONFIRMATION every existing destination file is asked about (Yes, Yes to all, No,
// Cancel) and a deletion is asked about once; without FOF_SILENT a progress window shows, whose
// Cancel stops the operation. The questions and the progress are the window system's (see
// win32::FileOperationUi); without it nobody can be asked: an existing destination is not
// overwritten and the operation ends as cancelled, and a deletion goes ahead.
// fAnyOperationsAborted is set when an item was declined or the operation was cancelled.
// Returns 0 on success, ERROR_CANCELLED when cancelled, else an error code.
int SHFileOperationA(LPSHFILEOPSTRUCTA lpFileOp);

#define ShellExecuteEx ShellExecuteExA
#define ShellExecute ShellExecuteA
#define SHFileOperation SHFileOperationA

namespace win32
{

// A person's answer to the question whether an existing file is to be replaced.
enum class OverwriteAnswer
{
    Yes,
    YesToAll,
    No,
    Cancel,
};

// What a file operation asks and shows while it runs. The window system puts one in place
// (InstallFileOperationUi); the kernel alone has none.
class FileOperationUi
{
  public:
    virtual ~FileOperationUi() = default;
    // target exists and the item named source would replace it.
    virtual OverwriteAnswer AskOverwrite(HWND owner, const std::string& target,
                                         const std::string& source) = 0;
    // Whether the items are to be deleted (toTrash: moved to the Trash).
    virtual bool AskDelete(HWND owner, const std::vector<std::string>& items, bool toTrash) = 0;
    // Progress over total items of the operation (FO_COPY, FO_MOVE, FO_DELETE).
    virtual void BeginProgress(HWND owner, UINT operation, size_t total, const char* title) = 0;
    // The item now at work and how many are done; false when the person cancelled.
    virtual bool StepProgress(const std::string& item, size_t done) = 0;
    virtual void EndProgress() = 0;
};

// Puts the interface in place (none removes it); returns the one before. Not owned.
FileOperationUi* SetFileOperationUi(FileOperationUi* ui);
FileOperationUi* GetFileOperationUi();

// The user's Trash folder: $XDG_DATA_HOME/Trash, or ~/.local/share/Trash; no trailing "/".
std::string TrashFolder();
// Moves the file or folder into the Trash with its info file; false, and the item left where it
// was, when that cannot be done. The name it got in the Trash's files/ folder goes to trashedName.
bool MoveToTrash(const std::string& path, std::string* trashedName = nullptr);
// "%XX"-escapes the bytes of a path that may not stand in a URI as they are ("/" stays).
std::string EscapePathForUri(std::string_view path);

// Splits a Windows command line into arguments: blanks and tabs separate outside double quotes;
// 2n backslashes before a quote give n backslashes and the quote opens or closes quoting, 2n + 1
// give n backslashes and a literal quote; other backslashes are literal; "" inside quotes gives a
// literal quote.
std::vector<std::string> SplitCommandLine(std::string_view commandLine);

} // namespace win32
