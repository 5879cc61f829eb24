// Modules: the program, and the test library libTestModule.so that CMake builds beside it.
#include "module.h"
#include "TestEnv.h"
#include "builtinmodule.h"
#include "error.h"
#include "resource.h"
#include "winver.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <dlfcn.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace
{

std::string SelfPath()
{
    // readlink writes no terminator, so the string is built from the returned length. A failure
    // gives an empty string, which ProgramPathAndTruncation checks for first.
    char buf[PATH_MAX];
    ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
    return n > 0 ? std::string(buf, static_cast<size_t>(n)) : std::string();
}

// The folder comes without its trailing slash; callers add their own.
std::string SelfDir()
{
    std::string p = SelfPath();
    return p.substr(0, p.rfind('/'));
}

// Builds the string from the returned count, so a wrong count shows up as a wrong path; a count of
// 0 gives an empty string.
std::string ModulePath(HMODULE module)
{
    char buf[PATH_MAX];
    DWORD n = GetModuleFileNameA(module, buf, sizeof buf);
    return std::string(buf, n);
}

// An id without a string gives a count of 0 and so an empty result.
std::string ModuleText(HMODULE module, UINT id)
{
    char buf[256];
    int n = LoadStringA(module, id, buf, sizeof buf);
    return std::string(buf, static_cast<size_t>(n));
}

} // namespace

TEST(Modules, ProgramHandleIsTheLoadAddressOfTheProgram)
{
    HMODULE program = GetModuleHandleA(nullptr);
    ASSERT_NE(program, nullptr);
    // The handle is the start of the program's image: it begins with the ELF header.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(program), 4), "\x7f"
                                                                      "ELF");
    // An address inside the program's code must lead back to the same handle as the null name and
    // the full path.
    EXPECT_EQ(win32::ModuleHandleOfAddress(reinterpret_cast<const void*>(&SelfPath)), program);
    EXPECT_EQ(GetModuleHandleA(SelfPath().c_str()), program);
}

TEST(Modules, ProgramPathAndTruncation)
{
    const std::string self = SelfPath();
    ASSERT_FALSE(self.empty());
    EXPECT_EQ(ModulePath(nullptr), self);
    EXPECT_EQ(ModulePath(GetModuleHandleA(nullptr)), self);
    EXPECT_EQ(win32::ProgramDir(), SelfDir());

    char small[6];
    SetLastError(0);
    // A return value equal to the buffer size means the path was cut. The 6 bytes then hold 5
    // characters and a terminator, so /build/app would give "/buil".
    EXPECT_EQ(GetModuleFileNameA(nullptr, small, sizeof small), sizeof small);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
    EXPECT_EQ(std::string(small), self.substr(0, sizeof small - 1));

    char exact[PATH_MAX];
    // The smallest buffer that holds the path and its terminator. The return value is then the
    // length without the terminator, one less than the size passed, which tells a full fit from a
    // cut.
    DWORD fits = static_cast<DWORD>(self.size() + 1);
    EXPECT_EQ(GetModuleFileNameA(nullptr, exact, fits), self.size());
    EXPECT_EQ(std::string(exact), self);
}

TEST(Modules, NamesResolveIntoTheProgramFolder)
{
    // A .dll ending in either letter case, or no ending at all, becomes a lib prefix and .so.
    // Another extension is kept, and a trailing dot is dropped and blocks the added ending.
    // Relative names with a folder land below the program's folder, while absolute paths stay as
    // they are.
    const std::string dir = SelfDir() + "/";
    struct Case
    {
        const char* name;
        std::string path;
    } cases[] = {
        {"Bridge.dll", dir + "libBridge.so"},   {"NVNFCHOST.DLL", dir + "libNVNFCHOST.so"},
        {"Bridge", dir + "libBridge.so"},       {"libBridge.so", dir + "libBridge.so"},
        {"filter.8bf", dir + "filter.8bf"},     {"noext.", dir + "noext"},
        {"plugins/x.so", dir + "plugins/x.so"}, {"/opt/abs/libZ.so", "/opt/abs/libZ.so"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(win32::ResolveModulePath(c.name), c.path) << c.name;
}

TEST(Modules, LoadLibraryFindsOurLibraryInTheProgramFolder)
{
    HMODULE lib = LoadLibraryA("TestModule.dll");
    ASSERT_NE(lib, nullptr) << GetLastError();
    EXPECT_NE(lib, GetModuleHandleA(nullptr));
    // The Windows-style name must have been mapped to the real file, and the path reported is that
    // of the file.
    EXPECT_EQ(ModulePath(lib), SelfDir() + "/libTestModule.so");
    EXPECT_EQ(GetModuleHandleA("TestModule.dll"), lib);
    EXPECT_EQ(GetModuleHandleA("libTestModule.so"), lib);

    auto answer = reinterpret_cast<int (*)()>(GetProcAddress(lib, "TestModuleAnswer"));
    ASSERT_NE(answer, nullptr);
    EXPECT_EQ(answer(), 42);
    EXPECT_EQ(win32::ModuleHandleOfAddress(reinterpret_cast<const void*>(answer)), lib);

    // Only the library's own exports: not those of the libraries it uses, not missing ones.
    for (const char* name : {"malloc", "NoSuchFunction"})
    {
        SetLastError(0);
        EXPECT_EQ(GetProcAddress(lib, name), nullptr) << name;
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PROC_NOT_FOUND));
    }
    // An ordinal travels as a small number in place of the name pointer, so it has to be
    // recognised before anything reads it as text.
    EXPECT_EQ(GetProcAddress(lib, MAKEINTRESOURCEA(1)), nullptr);

    // Each module answers with its own string table.
    EXPECT_EQ(ModuleText(lib, 100), "Text of the test module");
    EXPECT_EQ(ModuleText(nullptr, 100), "Hello, world");
    // The name is asked for in lower case here and in upper case further down; resource names
    // match without regard to case.
    HRSRC only = FindResourceA(lib, "only_in_module", RT_RCDATA);
    ASSERT_NE(only, nullptr);
    // The length comes from SizeofResource, so the check doesn't depend on a terminator after the
    // data.
    EXPECT_EQ(std::string(static_cast<const char*>(LockResource(LoadResource(lib, only))),
                          SizeofResource(lib, only)),
              "only in the module");
    // Null stands for the program, which must not answer with a resource of a library it has
    // loaded.
    EXPECT_EQ(FindResourceA(nullptr, "ONLY_IN_MODULE", RT_RCDATA), nullptr);

    // A second load takes a second reference: the library stays until both are given back.
    HMODULE again = LoadLibraryA((SelfDir() + "/libTestModule.so").c_str());
    EXPECT_EQ(again, lib);
    EXPECT_TRUE(FreeLibrary(again));
    EXPECT_EQ(ModuleText(lib, 100), "Text of the test module");
    EXPECT_TRUE(FreeLibrary(lib));
    EXPECT_EQ(GetModuleHandleA("TestModule.dll"), nullptr);
    // The handle is stale after the last release. It must be recognised as such, because following
    // it would read memory that may no longer be mapped.
    EXPECT_EQ(FindResourceA(lib, "ONLY_IN_MODULE", RT_RCDATA), nullptr);
    EXPECT_FALSE(FreeLibrary(lib));
}

TEST(Modules, MissingLibrariesFail)
{
    for (const char* name : {"NoSuchLibrary.dll", "/nonexistent/libX.so", ""})
    {
        SetLastError(0);
        EXPECT_EQ(LoadLibraryA(name), nullptr) << name;
        EXPECT_NE(GetLastError(), 0u) << name;
    }
    EXPECT_EQ(LoadLibraryA(nullptr), nullptr);
    // A file that is no library.
    const std::string dir = testenv::MakeScratchDir("modules");
    // File names are appended directly, so the scratch folder's path has to end in a slash.
    testenv::WriteFile(dir + "libFake.so", "not an ELF file");
    SetLastError(0);
    EXPECT_EQ(LoadLibraryA((dir + "libFake.so").c_str()), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_MOD_NOT_FOUND));
}

TEST(Modules, DataFileLoadReadsResourcesWithoutRunningTheLibrary)
{
    HMODULE data = LoadLibraryExA("TestModule.dll", nullptr, LOAD_LIBRARY_AS_DATAFILE);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(GetModuleHandleA("TestModule.dll"), nullptr); // not loaded as code
    // A handle opened as data serves resources but no functions, even though the file does export
    // this one.
    EXPECT_EQ(GetProcAddress(data, "TestModuleAnswer"), nullptr);
    EXPECT_EQ(ModuleText(data, 100), "Text of the test module");
    EXPECT_NE(FindResourceA(data, "ONLY_IN_MODULE", RT_RCDATA), nullptr);
    EXPECT_TRUE(FreeLibrary(data));
    EXPECT_EQ(FindResourceA(data, "ONLY_IN_MODULE", RT_RCDATA), nullptr);

    const std::string dir = testenv::MakeScratchDir("datafile");
    // A readable file is not enough for a data load: without resources in it the load fails.
    testenv::WriteFile(dir + "plain.bin", "no resources here");
    EXPECT_EQ(LoadLibraryExA((dir + "plain.bin").c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE), nullptr);
}

TEST(Modules, VersionOfALibraryFile)
{
    // The name goes through the same mapping to the program's folder as a library load, though no
    // module is loaded here.
    DWORD size = GetFileVersionInfoSizeA("TestModule.dll", nullptr);
    ASSERT_GT(size, 0u);
    std::string block(size, '\0');
    ASSERT_TRUE(GetFileVersionInfoA("TestModule.dll", 0, size, block.data()));
    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT length = 0;
    // A lone backslash asks for the fixed part of the version block. The pointer leads into block,
    // so block must outlive fixed.
    ASSERT_TRUE(VerQueryValueA(block.data(), "\\", reinterpret_cast<LPVOID*>(&fixed), &length));
    EXPECT_EQ(fixed->dwFileType, VFT_DLL);
    // The high half of each word is the first number: 2 << 16 reads as 2.0, and with 1 in the low
    // word the file version is 2.0.0.1. The product version below ends in 7.9.
    EXPECT_EQ(fixed->dwFileVersionMS, 2u << 16);
    EXPECT_EQ(fixed->dwFileVersionLS, 1u);
    EXPECT_EQ(fixed->dwProductVersionLS, (7u << 16) | 9u);
}

namespace
{
// The tests compare this function's address and don't call it, so an empty body is enough.
void WINAPI BuiltinProbe() {}
} // namespace

// The system's modules by their system names are the platform's own: no file is looked for, and
// only the functions the platform registers are found in them.
// The TWAIN source manager is a module of the platform's only where the scanning layer installs
// it, and loads only where its loader finds what it needs.
TEST(Module, AModuleAHigherLayerProvidesIsMissingUntilItIsInstalled)
{
    SetLastError(0);
    EXPECT_EQ(LoadLibraryA("TWAIN_32.DLL"), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_MOD_NOT_FOUND));
    EXPECT_EQ(GetModuleHandleA("twain_32"), nullptr);
    // Static, so the loader installed below can read it without a capture and it outlives the
    // test. The loader isn't removed again at the end, so the checks above need a process in which
    // no other test installed it earlier.
    static bool present = false;
    win32::SetBuiltinModuleLoader("twain_32.dll", [] { return present; });
    EXPECT_EQ(LoadLibraryA("TWAIN_32.DLL"), nullptr) << "installed, but what it needs is missing";
    present = true;
    // The loader's earlier refusal must not be remembered: the same name is asked again and now
    // succeeds.
    HMODULE module = LoadLibraryA("TWAIN_32.DLL");
    ASSERT_NE(module, nullptr);
    EXPECT_EQ(GetModuleHandleA("twain_32"), module);
    EXPECT_EQ(LoadLibraryA("kernel32"), GetModuleHandleA("KERNEL32.DLL"))
        << "the system's own are always there";
}

TEST(Module, SystemModulesAreBuiltIn)
{
    HMODULE user = LoadLibraryA("USER32.DLL");
    ASSERT_NE(user, nullptr);
    // Letter case and the .dll ending make no difference, so these spellings must all give one
    // handle.
    EXPECT_EQ(LoadLibraryA("user32"), user);
    EXPECT_EQ(LoadLibraryA("User32.DLL"), user);
    EXPECT_EQ(GetModuleHandleA("user32.dll"), user);
    HMODULE kernel = LoadLibraryA("kernel32.dll");
    HMODULE shell = LoadLibraryA("shell32.dll");
    ASSERT_NE(kernel, nullptr);
    ASSERT_NE(shell, nullptr);
    EXPECT_NE(kernel, user);
    EXPECT_NE(shell, user);
    EXPECT_NE(user, GetModuleHandleA(nullptr));

    // Names that are not the system's go to files as before.
    SetLastError(0);
    EXPECT_EQ(LoadLibraryA("user33.dll"), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_MOD_NOT_FOUND));
    // A name with a folder in it is a path and doesn't match a system module, even when its last
    // part does.
    EXPECT_EQ(LoadLibraryA("sub/user32.dll"), nullptr);

    SetLastError(0);
    EXPECT_EQ(GetProcAddress(user, "NotAFunctionOfUser32"), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PROC_NOT_FOUND));
    // Registered after the lookup of a missing function and under a name without .dll: exports can
    // be added while handles to the module are already in use.
    win32::RegisterBuiltinExport("USER32", "BuiltinProbe", BuiltinProbe);
    EXPECT_EQ(GetProcAddress(user, "BuiltinProbe"), reinterpret_cast<FARPROC>(BuiltinProbe));
    EXPECT_EQ(GetProcAddress(kernel, "BuiltinProbe"), nullptr); // another module's
    // By ordinal, as the platform numbers them.
    SetLastError(0);
    EXPECT_EQ(GetProcAddress(user, MAKEINTRESOURCEA(7)), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PROC_NOT_FOUND));
    // The module name is given with its ending here and without it above; both forms register into
    // the same module.
    win32::RegisterBuiltinOrdinal("user32.dll", 7, BuiltinProbe);
    EXPECT_EQ(GetProcAddress(user, MAKEINTRESOURCEA(7)), reinterpret_cast<FARPROC>(BuiltinProbe));
    EXPECT_EQ(GetProcAddress(user, MAKEINTRESOURCEA(8)), nullptr);
    EXPECT_EQ(GetProcAddress(kernel, MAKEINTRESOURCEA(7)), nullptr);

    char name[64];
    EXPECT_GT(GetModuleFileNameA(user, name, sizeof name), 0u);
    // There is no file behind the module, so its path is the bare name in lower case.
    EXPECT_STREQ(name, "user32.dll");
    // Freeing reports success but takes nothing away, so callers can pair loads and frees as they
    // would for a file.
    EXPECT_TRUE(FreeLibrary(user));
    EXPECT_EQ(GetModuleHandleA("USER32.DLL"), user); // never unloaded
    char buf[16];
    EXPECT_EQ(LoadStringA(user, 1, buf, sizeof buf), 0); // no resources of ours behind it
}

// Looking up a module's path while another thread loads and unloads libraries: the two must never
// wait for each other. The work runs in a child, so a hang fails the test instead of stopping it.
TEST(ModuleLocks, PathLookupsBesideLoadsOnAnotherThreadNeverHang)
{
    // Loaded before the fork, so the child inherits the mapping and the handle stays valid in it.
    HMODULE module = LoadLibraryA("libTestModule.so");
    ASSERT_NE(module, nullptr);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0)
    {
        std::atomic<bool> stop{false};
        std::thread loader(
            [&]
            {
                // Loading and closing in a tight loop keeps taking the dynamic loader's locks
                // while the main thread asks for paths.
                while (!stop)
                    if (void* handle = dlopen("libz.so.1", RTLD_NOW | RTLD_LOCAL))
                        dlclose(handle);
            });
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(400);
        bool same = true;
        while (std::chrono::steady_clock::now() < end)
        {
            // Both lookups are compared with the known module, so the child also reports wrong
            // answers and not just hangs. After the first mismatch same stays false.
            same = same && ModulePath(module).find("libTestModule.so") != std::string::npos;
            same = same && GetModuleHandleA("libTestModule.so") == module;
        }
        stop = true;
        loader.join();
        // Leaves the child without exit handlers or the rest of the test run, which belong to the
        // parent. The exit code carries the result: 1 for a wrong answer.
        _exit(same ? 0 : 1);
    }
    int status = 0;
    bool ended = false;
    // Polls up to 1000 times, 10 ms apart. That is about 10 seconds for work meant to last 0.4, so
    // a slow machine isn't taken for a hang.
    for (int waited = 0; waited < 10000 && !ended; waited += 10)
    {
        ended = waitpid(child, &status, WNOHANG) == child;
        if (!ended)
            usleep(10000);
    }
    if (!ended)
    {
        // A hung child can't end by itself. The blocking wait after the kill collects it, so no
        // zombie process stays behind.
        kill(child, SIGKILL);
        waitpid(child, &status, 0);
    }
    ASSERT_TRUE(ended) << "a path lookup and a library load waited for each other";
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    FreeLibrary(module);
}
