#include "wallpaper.h"

#include "sysmetrics.h"

#include <cctype>
#include <cerrno>
#include <mutex>
#include <spawn.h>
#include <sys/wait.h>
#include <vector>

extern char** environ;

namespace
{

std::mutex g_lock;
win32::WallpaperHandler g_handler;

// The path as a file URI: every byte but the unreserved characters and the slashes percent-encoded,
// so spaces and quotes in a name reach the desktop as they are.
std::string FileUri(const std::string& path)
{
    static const char kHex[] = "0123456789ABCDEF";
    std::string uri = "file://";
    for (const unsigned char c : path)
    {
        if (std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~' || c == '/')
            uri += char(c);
        else
        {
            uri += '%';
            uri += kHex[c >> 4];
            uri += kHex[c & 15];
        }
    }
    return uri;
}

// The desktop's own tool, given the file as a URI in an argument of its own.
bool SetThroughDesktopTool(const std::string& path)
{
    std::string uri = FileUri(path);
    std::vector<std::string> args = {"gsettings", "set", "org.gnome.desktop.background", "picture-uri", uri};
    std::vector<char*> argv;
    for (std::string& arg : args)
        argv.push_back(arg.data());
    argv.push_back(nullptr);
    pid_t child = 0;
    if (posix_spawnp(&child, argv[0], nullptr, nullptr, argv.data(), environ) != 0)
        return false;
    int status = 0;
    while (waitpid(child, &status, 0) < 0)
    {
        if (errno != EINTR)
            return false;
    }
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

} // namespace

namespace win32
{

WallpaperHandler SetWallpaperHandler(WallpaperHandler handler)
{
    std::lock_guard<std::mutex> guard(g_lock);
    WallpaperHandler previous = std::move(g_handler);
    g_handler = std::move(handler);
    return previous;
}

} // namespace win32

BOOL SetDesktopWallpaper(const char* path)
{
    if (!path || !*path)
        return FALSE;
    win32::WallpaperHandler handler;
    {
        std::lock_guard<std::mutex> guard(g_lock);
        handler = g_handler;
    }
    if (handler)
        return handler(path) ? TRUE : FALSE;
    SystemParametersInfoA(SPI_SETDESKWALLPAPER, 0, const_cast<char*>(path),
                          SPIF_UPDATEINIFILE | SPIF_SENDCHANGE);
    return SetThroughDesktopTool(path) ? TRUE : FALSE;
}
