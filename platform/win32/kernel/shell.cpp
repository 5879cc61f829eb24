#include "shell.h"

#include "error.h"
#include "file.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <unistd.h>

extern char** environ;

namespace win32
{
namespace
{

bool StartsWithNoCase(std::string_view text, std::string_view prefix)
{
    if (text.size() < prefix.size())
        return false;
    for (size_t i = 0; i < prefix.size(); ++i)
    {
        char c = text[i];
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
        if (c != prefix[i])
            return false;
    }
    return true;
}

bool IsWebAddress(std::string_view target)
{
    for (const char* scheme : {"http:", "https:", "mailto:", "file:"})
        if (StartsWithNoCase(target, scheme))
            return true;
    return false;
}

std::string CurrentDir()
{
    char buf[PATH_MAX];
    return getcwd(buf, sizeof buf) ? std::string(buf) : std::string();
}

std::string MakeAbsolute(const std::string& path)
{
    if (!path.empty() && path[0] == '/')
        return path;
    std::string cwd = CurrentDir();
    if (cwd.empty())
        return path;
    if (cwd.back() != '/')
        cwd += '/';
    return cwd + path;
}

std::string JoinPath(const std::string& folder, const std::string& name)
{
    if (folder.empty())
        return name;
    return folder.back() == '/' ? folder + name : folder + "/" + name;
}

// A file we may run: executable for us and a binary or a "#!" script. The content test keeps
// documents on file systems that mark everything executable from being run.
bool IsRunnable(const std::string& path)
{
    struct stat st;
    if (stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || access(path.c_str(), X_OK) != 0)
        return false;
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return false;
    unsigned char head[4] = {0, 0, 0, 0};
    const ssize_t n = read(fd, head, sizeof head);
    close(fd);
    if (n >= 2 && head[0] == '#' && head[1] == '!')
        return true;
    return n == 4 && head[0] == 0x7f && head[1] == 'E' && head[2] == 'L' && head[3] == 'F';
}

std::string SearchPath(const std::string& name)
{
    const char* path = std::getenv("PATH");
    if (!path)
        return std::string();
    std::string_view rest(path);
    while (!rest.empty())
    {
        const size_t colon = rest.find(':');
        const std::string_view dir = rest.substr(0, colon);
        rest = colon == std::string_view::npos ? std::string_view() : rest.substr(colon + 1);
        if (dir.empty() || dir[0] != '/')
            continue; // relative entries would depend on the current folder
        const std::string candidate = JoinPath(std::string(dir), name);
        if (IsRunnable(candidate))
            return candidate;
    }
    return std::string();
}

int SpawnError(int err)
{
    switch (err)
    {
    case ENOENT:
        return SE_ERR_FNF;
    case ENOTDIR:
        return SE_ERR_PNF;
    case EACCES:
    case EPERM:
        return SE_ERR_ACCESSDENIED;
    case ENOMEM:
        return SE_ERR_OOM;
    default:
        return SE_ERR_NOASSOC;
    }
}

// Starts a program without a shell. search: look the program up in PATH (the opener only).
int Spawn(const std::string& program, const std::vector<std::string>& args, const char* workDir, bool search,
          pid_t& pid)
{
    std::vector<char*> argv;
    argv.reserve(args.size() + 1);
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attr;
    posix_spawn_file_actions_init(&actions);
    posix_spawnattr_init(&attr);
    if (workDir && *workDir)
        posix_spawn_file_actions_addchdir_np(&actions, workDir);
    // The child starts with no blocked signals and default SIGPIPE, whatever we set for ourselves.
    sigset_t none, defaults;
    sigemptyset(&none);
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    posix_spawnattr_setsigmask(&attr, &none);
    posix_spawnattr_setsigdefault(&attr, &defaults);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

    const int rc = search ? posix_spawnp(&pid, program.c_str(), &actions, &attr, argv.data(), environ)
                          : posix_spawn(&pid, program.c_str(), &actions, &attr, argv.data(), environ);
    posix_spawnattr_destroy(&attr);
    posix_spawn_file_actions_destroy(&actions);
    return rc;
}

std::string Opener()
{
    const char* over = std::getenv("BROVISTA_OPENER");
    return over && *over ? std::string(over) : std::string("xdg-open");
}

// ---- copying -------------------------------------------------------------------------------

struct CopyJob
{
    FILEOP_FLAGS flags;
    bool aborted = false;
};

bool Exists(const std::string& path, struct stat& st)
{
    return lstat(path.c_str(), &st) == 0;
}

bool IsFolder(const std::string& path)
{
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::string BaseName(const std::string& path)
{
    std::string p = path;
    while (p.size() > 1 && p.back() == '/')
        p.pop_back();
    const size_t slash = p.rfind('/');
    return slash == std::string::npos ? p : p.substr(slash + 1);
}

std::string ParentOf(const std::string& path)
{
    std::string p = path;
    while (p.size() > 1 && p.back() == '/')
        p.pop_back();
    const size_t slash = p.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : p.substr(0, slash);
}

int MakeFolders(const std::string& path)
{
    if (path.empty() || IsFolder(path))
        return 0;
    const std::string parent = ParentOf(path);
    if (parent != path)
        if (const int rc = MakeFolders(parent))
            return rc;
    if (mkdir(path.c_str(), 0777) != 0 && errno != EEXIST)
        return static_cast<int>(ErrnoToWin32(errno));
    return IsFolder(path) ? 0 : static_cast<int>(ERROR_ACCESS_DENIED);
}

std::string RealPath(const std::string& path)
{
    char buf[PATH_MAX];
    return realpath(path.c_str(), buf) ? std::string(buf) : std::string();
}

int CopyOneFile(CopyJob& job, const std::string& from, const std::string& to)
{
    struct stat st;
    if (Exists(to, st))
    {
        if (S_ISDIR(st.st_mode))
            return static_cast<int>(ERROR_ACCESS_DENIED);
        if (!(job.flags & FOF_NOCONFIRMATION))
        {
            // Nobody can be asked: an unconfirmed overwrite is a cancelled operation.
            job.aborted = true;
            return static_cast<int>(ERROR_CANCELLED);
        }
    }
    if (!CopyFileA(from.c_str(), to.c_str(), FALSE))
    {
        const DWORD err = GetLastError();
        return err == ERROR_SHARING_VIOLATION ? DE_SAMEFILE : static_cast<int>(err);
    }
    return 0;
}

int CopyLink(CopyJob& job, const std::string& from, const std::string& to)
{
    char target[PATH_MAX];
    const ssize_t n = readlink(from.c_str(), target, sizeof target - 1);
    if (n < 0)
        return static_cast<int>(ErrnoToWin32(errno));
    target[n] = 0;
    struct stat st;
    if (Exists(to, st))
    {
        if (!(job.flags & FOF_NOCONFIRMATION))
        {
            job.aborted = true;
            return static_cast<int>(ERROR_CANCELLED);
        }
        if (S_ISDIR(st.st_mode) || unlink(to.c_str()) != 0)
            return static_cast<int>(ERROR_ACCESS_DENIED);
    }
    return symlink(target, to.c_str()) == 0 ? 0 : static_cast<int>(ErrnoToWin32(errno));
}

int CopyFolder(CopyJob& job, const std::string& from, const std::string& to)
{
    struct stat st;
    if (Exists(to, st))
    {
        if (!S_ISDIR(st.st_mode))
            return static_cast<int>(ERROR_ALREADY_EXISTS);
    }
    else if (mkdir(to.c_str(), 0777) != 0)
        return static_cast<int>(ErrnoToWin32(errno));

    std::unique_ptr<DIR, int (*)(DIR*)> dir(opendir(from.c_str()), closedir);
    if (!dir)
        return static_cast<int>(ErrnoToWin32(errno));
    while (const dirent* e = readdir(dir.get()))
    {
        const std::string name = e->d_name;
        if (name == "." || name == "..")
            continue;
        const std::string src = JoinPath(from, name), dst = JoinPath(to, name);
        struct stat sst;
        if (!Exists(src, sst))
            continue; // gone meanwhile
        int rc = 0;
        // Links inside a tree are copied as links, so a loop of links cannot make us copy forever.
        if (S_ISLNK(sst.st_mode))
            rc = CopyLink(job, src, dst);
        else if (S_ISDIR(sst.st_mode))
            rc = CopyFolder(job, src, dst);
        else if (S_ISREG(sst.st_mode))
            rc = CopyOneFile(job, src, dst);
        if (rc)
            return rc;
    }
    return 0;
}

int CopyItem(CopyJob& job, const std::string& from, const std::string& to)
{
    struct stat st;
    if (stat(from.c_str(), &st) != 0)
        return static_cast<int>(ERROR_FILE_NOT_FOUND);
    if (!S_ISDIR(st.st_mode))
        return CopyOneFile(job, from, to);

    // A folder must not be copied into itself.
    const std::string src = RealPath(from);
    std::string dst = RealPath(ParentOf(to));
    if (src.empty() || dst.empty())
        return static_cast<int>(ERROR_PATH_NOT_FOUND);
    dst = JoinPath(dst, BaseName(to));
    if (dst == src || dst.compare(0, src.size() + 1, src + "/") == 0 || src == "/")
        return DE_DESTSUBTREE;
    return CopyFolder(job, from, to);
}

// Splits a list of names that ends in two zero bytes.
std::vector<std::string> NameList(LPCSTR list)
{
    std::vector<std::string> names;
    if (!list)
        return names;
    while (*list)
    {
        names.emplace_back(list);
        list += names.back().size() + 1;
    }
    return names;
}

bool HasWildcard(const std::string& path)
{
    return BaseName(path).find_first_of("*?") != std::string::npos;
}

// The items a source names: itself, or what its wildcards match (no dot entries).
int ExpandSource(const std::string& source, bool filesOnly, std::vector<std::string>& items)
{
    if (!HasWildcard(source))
    {
        struct stat st;
        if (stat(source.c_str(), &st) != 0)
            return static_cast<int>(ERROR_FILE_NOT_FOUND);
        items.push_back(source);
        return 0;
    }
    const size_t slash = source.rfind('/');
    const std::string folder = slash == std::string::npos ? std::string() : source.substr(0, slash + 1);
    WIN32_FIND_DATAA data;
    HANDLE find = FindFirstFileA(source.c_str(), &data);
    if (find == INVALID_HANDLE_VALUE)
        return GetLastError() == ERROR_PATH_NOT_FOUND ? static_cast<int>(ERROR_PATH_NOT_FOUND) : 0;
    do
    {
        const std::string name = data.cFileName;
        if (name == "." || name == "..")
            continue;
        if (filesOnly && (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
            continue;
        items.push_back(folder + name);
    } while (FindNextFileA(find, &data));
    FindClose(find);
    return 0;
}

int CopyOperation(SHFILEOPSTRUCTA& op)
{
    CopyJob job{op.fFlags};
    const std::vector<std::string> sources = NameList(op.pFrom);
    std::vector<std::string> targets = NameList(op.pTo);
    if (sources.empty())
        return static_cast<int>(ERROR_INVALID_PARAMETER);
    if (targets.empty())
        targets.push_back(".");

    int rc = 0;
    if (op.fFlags & FOF_MULTIDESTFILES)
    {
        if (targets.size() != sources.size())
            return static_cast<int>(ERROR_INVALID_PARAMETER);
        for (size_t i = 0; i < sources.size() && rc == 0; ++i)
            if ((rc = MakeFolders(ParentOf(targets[i]))) == 0)
                rc = CopyItem(job, sources[i], targets[i]);
    }
    else
    {
        const std::string& to = targets[0];
        const bool single = sources.size() == 1 && !HasWildcard(sources[0]);
        if (single && !IsFolder(to) && to.back() != '/')
        {
            // One item to a name that is no folder: the copy takes that name.
            struct stat st;
            if (stat(sources[0].c_str(), &st) != 0)
                return static_cast<int>(ERROR_FILE_NOT_FOUND);
            if ((rc = MakeFolders(ParentOf(to))) == 0)
                rc = CopyItem(job, sources[0], to);
        }
        else
        {
            std::vector<std::string> items;
            for (const std::string& s : sources)
                if ((rc = ExpandSource(s, (op.fFlags & FOF_FILESONLY) != 0, items)) != 0)
                    break;
            if (rc == 0 && !items.empty())
                rc = MakeFolders(to);
            for (size_t i = 0; i < items.size() && rc == 0; ++i)
                rc = CopyItem(job, items[i], JoinPath(to, BaseName(items[i])));
        }
    }
    op.fAnyOperationsAborted = job.aborted ? TRUE : FALSE;
    return rc;
}

} // namespace

std::vector<std::string> SplitCommandLine(std::string_view s)
{
    std::vector<std::string> args;
    size_t i = 0;
    const size_t n = s.size();
    for (;;)
    {
        while (i < n && (s[i] == ' ' || s[i] == '\t'))
            ++i;
        if (i >= n)
            break;
        std::string arg;
        bool quoted = false;
        while (i < n)
        {
            const char c = s[i];
            if (!quoted && (c == ' ' || c == '\t'))
                break;
            if (c == '\\')
            {
                size_t j = i;
                while (j < n && s[j] == '\\')
                    ++j;
                const size_t count = j - i;
                if (j < n && s[j] == '"')
                {
                    arg.append(count / 2, '\\');
                    if (count % 2)
                    {
                        arg += '"';
                        i = j + 1;
                    }
                    else
                        i = j; // the quote opens or closes quoting
                }
                else
                {
                    arg.append(count, '\\');
                    i = j;
                }
                continue;
            }
            if (c == '"')
            {
                if (quoted && i + 1 < n && s[i + 1] == '"')
                {
                    arg += '"';
                    i += 2;
                    continue;
                }
                quoted = !quoted;
                ++i;
                continue;
            }
            arg += c;
            ++i;
        }
        args.push_back(std::move(arg));
    }
    return args;
}

} // namespace win32

BOOL ShellExecuteExA(SHELLEXECUTEINFOA* info)
{
    if (!info || info->cbSize != sizeof(SHELLEXECUTEINFOA))
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    const bool wantProcess = (info->fMask & SEE_MASK_NOCLOSEPROCESS) != 0;
    info->hInstApp = nullptr;
    if (wantProcess)
        info->hProcess = nullptr;
    auto fail = [info](DWORD err, int seErr)
    {
        SetLastError(err);
        info->hInstApp = reinterpret_cast<HINSTANCE>(static_cast<intptr_t>(seErr));
        return FALSE;
    };

    if (info->lpVerb && *info->lpVerb &&
        !(win32::StartsWithNoCase(info->lpVerb, "open") && info->lpVerb[4] == 0))
        return fail(ERROR_NO_ASSOCIATION, SE_ERR_NOASSOC);
    if (!info->lpFile || !*info->lpFile)
        return fail(ERROR_FILE_NOT_FOUND, SE_ERR_FNF);

    const std::string file = info->lpFile;
    const char* workDir = info->lpDirectory && *info->lpDirectory ? info->lpDirectory : nullptr;
    std::string program;           // what to run
    std::vector<std::string> argv; // its arguments, argv[0] included
    bool searchProgram = false;

    if (win32::IsWebAddress(file))
    {
        program = win32::Opener();
        argv = {program, file};
        searchProgram = true;
    }
    else
    {
        std::string path = file;
        if (path[0] != '/' && workDir)
            path = win32::JoinPath(workDir, path);
        path = win32::MakeAbsolute(path);
        struct stat st;
        if (stat(path.c_str(), &st) != 0 && file.find('/') == std::string::npos)
        {
            // A bare name that is no file here: a program on the search path, as Windows finds one.
            const std::string found = win32::SearchPath(file);
            if (!found.empty())
                path = found;
        }
        if (stat(path.c_str(), &st) != 0)
        {
            const int err = errno;
            return err == ENOENT ? fail(ERROR_FILE_NOT_FOUND, SE_ERR_FNF)
                                 : fail(err == ENOTDIR ? ERROR_PATH_NOT_FOUND : ErrnoToWin32(err),
                                        err == ENOTDIR ? SE_ERR_PNF : SE_ERR_ACCESSDENIED);
        }
        if (!S_ISDIR(st.st_mode) && win32::IsRunnable(path))
        {
            program = path;
            argv.push_back(path);
            if (info->lpParameters)
                for (std::string& a : win32::SplitCommandLine(info->lpParameters))
                    argv.push_back(std::move(a));
        }
        else
        {
            // Documents and folders: always an absolute path, so no name can pass for an option.
            program = win32::Opener();
            argv = {program, path};
            searchProgram = true;
        }
    }

    pid_t pid = 0;
    const int rc = win32::Spawn(program, argv, workDir, searchProgram, pid);
    if (rc != 0)
    {
        const int seErr = searchProgram && rc == ENOENT ? SE_ERR_NOASSOC : win32::SpawnError(rc);
        return fail(seErr == SE_ERR_NOASSOC ? ERROR_NO_ASSOCIATION : ErrnoToWin32(rc), seErr);
    }
    info->hInstApp = reinterpret_cast<HINSTANCE>(static_cast<intptr_t>(42));
    if (wantProcess)
    {
        info->hProcess = win32::CreateProcessHandle(pid);
        if (!info->hProcess)
            win32::ReapProcessInBackground(pid);
    }
    else
        win32::ReapProcessInBackground(pid);
    return TRUE;
}

bool win32::StartProgram(const std::string& program, const std::vector<std::string>& arguments)
{
    if (program.empty() || program[0] != '/' || !win32::IsRunnable(program))
        return false;
    std::vector<std::string> argv;
    argv.reserve(arguments.size() + 1);
    argv.push_back(program);
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    pid_t pid = 0;
    if (win32::Spawn(program, argv, nullptr, false, pid) != 0)
        return false;
    win32::ReapProcessInBackground(pid);
    return true;
}

HINSTANCE ShellExecuteA(HWND hwnd, LPCSTR lpOperation, LPCSTR lpFile, LPCSTR lpParameters, LPCSTR lpDirectory,
                        INT nShowCmd)
{
    SHELLEXECUTEINFOA info{};
    info.cbSize = sizeof info;
    info.hwnd = hwnd;
    info.lpVerb = lpOperation;
    info.lpFile = lpFile;
    info.lpParameters = lpParameters;
    info.lpDirectory = lpDirectory;
    info.nShow = nShowCmd;
    ShellExecuteExA(&info);
    return info.hInstApp;
}

int SHFileOperationA(LPSHFILEOPSTRUCTA lpFileOp)
{
    if (!lpFileOp)
        return static_cast<int>(ERROR_INVALID_PARAMETER);
    lpFileOp->fAnyOperationsAborted = FALSE;
    if (lpFileOp->wFunc != FO_COPY)
        return static_cast<int>(ERROR_INVALID_PARAMETER);
    return win32::CopyOperation(*lpFileOp);
}
