// What the fuzz targets of the file and record readers share: a private folder for the files
// they hand to the readers, writing an input into a file there, reporting a finding, and the
// environment they run in.
#pragma once
#include <cerrno>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ftw.h>
#include <initializer_list>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace fuzz
{

[[noreturn]] inline void Finding(const char* format, ...)
{
    std::fputs("FINDING: ", stderr);
    va_list args;
    va_start(args, format);
    std::vfprintf(stderr, format, args);
    va_end(args);
    std::fputc('\n', stderr);
    std::fflush(stderr);
    __builtin_trap();
}

[[noreturn]] inline void Fail(const char* what, const std::string& path)
{
    std::perror((std::string(what) + " " + path).c_str());
    std::abort();
}

// A folder of this process below TMPDIR (mode 0700), made on first use and removed at exit; a
// run stopped by a finding leaves it behind for run-fuzzers.sh to sweep away.
inline const std::string& PrivateFolder()
{
    static const std::string folder = []
    {
        const char* dir = std::getenv("TMPDIR");
        std::string pattern = std::string(dir && *dir ? dir : "/tmp") + "/brovista-fuzz-XXXXXX";
        if (!mkdtemp(pattern.data()))
            Fail("mkdtemp", pattern);
        static std::string removed = pattern;
        std::atexit(
            []
            {
                nftw(
                    removed.c_str(),
                    [](const char* path, const struct stat*, int, struct FTW*) { return std::remove(path); },
                    16, FTW_DEPTH | FTW_PHYS);
            });
        return pattern;
    }();
    return folder;
}

// A folder below the private one, made when missing.
inline std::string SubFolder(const std::string& name, mode_t mode = 0700)
{
    const std::string path = PrivateFolder() + "/" + name;
    if (mkdir(path.c_str(), mode) != 0 && errno != EEXIST)
        Fail("mkdir", path);
    return path;
}

inline void WriteFile(const std::string& path, const void* data, size_t size, mode_t mode = 0600)
{
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f || (size && std::fwrite(data, 1, size, f) != size) || std::fclose(f) != 0)
        Fail("writing", path);
    chmod(path.c_str(), mode);
}

} // namespace fuzz

// Every target runs on the headless display, and the platform's folders (settings, registry,
// runtime files) lie in the private folder: no input reaches the user's own files. Defined here
// once per target: each target is one source that includes this header.
extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    setenv("BROVISTA_DISPLAY", "headless", 1);
    for (const char* name : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME"})
        setenv(name, fuzz::SubFolder(name).c_str(), 1);
    setenv("BROVISTA_WINDOWS_DIR", fuzz::SubFolder("windows").c_str(), 1);
    setenv("BROVISTA_REGISTRY_DIR", fuzz::SubFolder("registry").c_str(), 1);
    setenv("BROVISTA_RUNTIME_DIR", fuzz::SubFolder("run").c_str(), 1);
    return 0;
}
