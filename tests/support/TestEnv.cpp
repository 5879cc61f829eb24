/*
 * Creates the sandbox folder, points the environment into it, and offers file and command helpers
 * to the tests. InitSandbox must run before the others, because scratch folders are named from the
 * path it stores and child processes inherit the variables it sets.
 */
#include "TestEnv.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace testenv
{
namespace
{

std::string& Sandbox()
{
    // Built on first use; empty until InitSandbox fills it.
    static std::string dir;
    return dir;
}

} // namespace

void InitSandbox()
{
    // Read before TMPDIR is redirected below, so the sandbox itself lies in the system's temporary
    // folder.
    std::string base = std::filesystem::temp_directory_path().string();
    std::string templ = base + "/brovista-test-XXXXXX";
    // mkdtemp replaces the X's in place, hence the writable buffer.
    char* made = mkdtemp(templ.data());
    if (!made)
    {
        std::perror("mkdtemp");
        std::exit(2);
    }
    Sandbox() = std::string(made) + "/";
    const std::string& s = Sandbox();
    for (const char* sub : {"home", "config", "data", "cache", "tmp", "runtime"})
        mkdir((s + sub).c_str(), 0700);
    setenv("HOME", (s + "home").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (s + "config").c_str(), 1);
    setenv("XDG_DATA_HOME", (s + "data").c_str(), 1);
    setenv("XDG_CACHE_HOME", (s + "cache").c_str(), 1);
    setenv("XDG_RUNTIME_DIR", (s + "runtime").c_str(), 1);
    setenv("TMPDIR", (s + "tmp").c_str(), 1);
    setenv("BROVISTA_DISPLAY", "headless", 1);
    unsetenv("DISPLAY");
}

void RemoveSandbox()
{
    if (!Sandbox().empty() && !std::getenv("BROVISTA_KEEP_SANDBOX"))
    {
        // With the error code, a failed removal does not throw after the tests have finished.
        std::error_code ec;
        std::filesystem::remove_all(Sandbox(), ec);
    }
}

const std::string& SandboxDir()
{
    return Sandbox();
}

std::string MakeScratchDir(const std::string& hint)
{
    // One counter serves all hints: "sane" then "scan" could give "sane-1/" and "scan-2/".
    static int counter = 0;
    std::string dir = Sandbox() + hint + "-" + std::to_string(++counter) + "/";
    std::filesystem::create_directories(dir);
    return dir;
}

bool WriteFile(const std::string& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}

std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

std::string RunCommand(const std::string& command, int* status)
{
    std::string out;
    FILE* p = popen(command.c_str(), "r");
    if (!p)
    {
        if (status)
            *status = -1;
        return out;
    }
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0)
        out.append(buf, n);
    int rc = pclose(p);
    if (status)
        *status = WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
    return out;
}

} // namespace testenv
