/*
 * Starts programs and opens documents, folders and web addresses for the ShellExecute calls.
 * ShellExecuteA packs its arguments into the structure form, and ShellExecuteExA does the work: it
 * checks the verb, decides whether the target is a web address, a program or something for the
 * opener, and builds a program with an argument list. Spawn then runs that list directly, without
 * a shell in between. A started child ends up either behind a process handle or with the
 * background reaper, since a child nobody waits for would stay a zombie. Errors go out twice, as
 * the last error and as a small code in hInstApp.
 */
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

// Folds only the text to lower case, so the prefix must be given in lower case already. Only ASCII
// letters are folded, whatever the locale.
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

// The colon is part of each prefix, so a file called "httpdocs" is not taken for an address.
bool IsWebAddress(std::string_view target)
{
    for (const char* scheme : {"http:", "https:", "mailto:", "file:"})
        if (StartsWithNoCase(target, scheme))
            return true;
    return false;
}

// Gives an empty string when the current folder cannot be determined, for instance because it was
// deleted.
std::string CurrentDir()
{
    char buf[PATH_MAX];
    return getcwd(buf, sizeof buf) ? std::string(buf) : std::string();
}

std::string MakeAbsolute(const std::string& path)
{
    if (!path.empty() && path[0] == '/')
        return path;
    // Without a current folder the path goes back unchanged and is still relative.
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
    // A folder that ends in a slash gets no second one: "/" and "a" give "/a".
    return folder.back() == '/' ? folder + name : folder + "/" + name;
}

// A file we may run: executable for us and a binary or a "#!" script. The content test keeps
// documents on file systems that mark everything executable from being run.
bool IsRunnable(const std::string& path)
{
    struct stat st;
    if (stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || access(path.c_str(), X_OK) != 0)
        return false;
    // Opening for reading means that a program we may execute but not read counts as not runnable.
    // O_NONBLOCK keeps the open from hanging if the path is a FIFO by now.
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return false;
    unsigned char head[4] = {0, 0, 0, 0};
    const ssize_t n = read(fd, head, sizeof head);
    close(fd);
    // Two bytes are enough for a script, while the ELF mark below needs all four.
    if (n >= 2 && head[0] == '#' && head[1] == '!')
        return true;
    return n == 4 && head[0] == 0x7f && head[1] == 'E' && head[2] == 'L' && head[3] == 'F';
}

// Returns the first runnable match in PATH order, or an empty string when there is none or PATH is
// not set.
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
        // After the last entry there is no colon, and the rest becomes empty, which ends the loop.
        // For "/usr/bin:/bin" the first round takes "/usr/bin" and leaves "/bin".
        rest = colon == std::string_view::npos ? std::string_view() : rest.substr(colon + 1);
        if (dir.empty() || dir[0] != '/')
            continue; // relative entries would depend on the current folder
        const std::string candidate = JoinPath(std::string(dir), name);
        if (IsRunnable(candidate))
            return candidate;
    }
    return std::string();
}

// Turns the error number from Spawn into a ShellExecute code. Whatever has no counterpart, such as
// ENOEXEC, becomes SE_ERR_NOASSOC, which the caller also turns into ERROR_NO_ASSOCIATION.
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
    // The pointers refer to the strings in args, which therefore have to stay unchanged until the
    // spawn call returns. The list must end in a null pointer.
    std::vector<char*> argv;
    argv.reserve(args.size() + 1);
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attr;
    posix_spawn_file_actions_init(&actions);
    posix_spawnattr_init(&attr);
    // The folder change happens in the child, so our own current folder, which all our threads
    // share, stays as it is.
    if (workDir && *workDir)
        posix_spawn_file_actions_addchdir_np(&actions, workDir);
    // The child starts with no blocked signals and default SIGPIPE, whatever we set for ourselves.
    sigset_t none, defaults;
    sigemptyset(&none);
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    posix_spawnattr_setsigmask(&attr, &none);
    posix_spawnattr_setsigdefault(&attr, &defaults);
    // Without these flags the mask and the default set stored above would be ignored.
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

    // Both calls return the error number instead of setting errno; pid is meaningful only when the
    // result is 0.
    const int rc = search ? posix_spawnp(&pid, program.c_str(), &actions, &attr, argv.data(), environ)
                          : posix_spawn(&pid, program.c_str(), &actions, &attr, argv.data(), environ);
    posix_spawnattr_destroy(&attr);
    posix_spawn_file_actions_destroy(&actions);
    return rc;
}

// An empty variable counts as unset. The result may be a bare name, which is why the callers ask
// Spawn to search PATH for it.
std::string Opener()
{
    const char* over = std::getenv("BROVISTA_OPENER");
    return over && *over ? std::string(over) : std::string("xdg-open");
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
                // Count the whole run of backslashes first, because their meaning depends on
                // whether a quote follows. Three before a quote give one backslash and a literal
                // quote; two before a letter stay two.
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
                        // The quote was used up as a literal character, so step past it and leave
                        // the quoting state alone.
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
                // A doubled quote inside quoting adds one quote and quoting stays on: "a""b"
                // becomes a"b as a single argument.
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
        // Reached for an empty argument too, so a lone "" counts as one. A quote that is never
        // closed runs to the end of the text.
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
    // The output fields are cleared before anything can fail, so no stale handle is left for the
    // caller to read. Without the mask bit hProcess is not touched at all.
    info->hInstApp = nullptr;
    if (wantProcess)
        info->hProcess = nullptr;
    auto fail = [info](DWORD err, int seErr)
    {
        SetLastError(err);
        info->hInstApp = reinterpret_cast<HINSTANCE>(static_cast<intptr_t>(seErr));
        return FALSE;
    };

    // The prefix match guarantees four characters, so index 4 is at worst the terminating zero.
    // "OPEN" passes, "opens" does not.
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
        // A relative name is taken against lpDirectory first and the current folder second:
        // "a.txt" with "docs" in "/home/u" gives "/home/u/docs/a.txt".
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
        // Looked up again because path may have changed, and because the search in between may
        // have overwritten both errno and st.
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
        // ENOENT here concerns starting the opener, not the file asked for, so it is reported as a
        // missing association rather than a missing file.
        const int seErr = searchProgram && rc == ENOENT ? SE_ERR_NOASSOC : win32::SpawnError(rc);
        return fail(seErr == SE_ERR_NOASSOC ? ERROR_NO_ASSOCIATION : ErrnoToWin32(rc), seErr);
    }
    // Any value above 32 means success to callers of ShellExecuteA.
    info->hInstApp = reinterpret_cast<HINSTANCE>(static_cast<intptr_t>(42));
    if (wantProcess)
    {
        info->hProcess = win32::CreateProcessHandle(pid);
        // The program is already running, so a failed handle does not fail the call: the child is
        // left to the reaper and hProcess stays null.
        if (!info->hProcess)
            win32::ReapProcessInBackground(pid);
    }
    else
        win32::ReapProcessInBackground(pid);
    return TRUE;
}

HINSTANCE ShellExecuteA(HWND hwnd, LPCSTR lpOperation, LPCSTR lpFile, LPCSTR lpParameters, LPCSTR lpDirectory,
                        INT nShowCmd)
{
    // Zeroed, so fMask asks for no process handle that the caller would have no way to receive.
    SHELLEXECUTEINFOA info{};
    info.cbSize = sizeof info;
    info.hwnd = hwnd;
    info.lpVerb = lpOperation;
    info.lpFile = lpFile;
    info.lpParameters = lpParameters;
    info.lpDirectory = lpDirectory;
    info.nShow = nShowCmd;
    // The BOOL can be ignored, because hInstApp holds the outcome in both cases.
    ShellExecuteExA(&info);
    return info.hInstApp;
}
