// What the benchmarks that time outside tools share: a private scratch folder in the temporary
// folder, removed when the program ends, and running a shell command.
#pragma once
#include <cstdlib>
#include <filesystem>
#include <stdlib.h>
#include <string>

namespace benchscratch
{

struct Scratch
{
    std::string dir;
    explicit Scratch(const char* prefix)
    {
        const char* tmp = std::getenv("TMPDIR");
        std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/" + prefix + "-XXXXXX";
        if (mkdtemp(pattern.data()))
            dir = pattern + "/";
    }
    ~Scratch()
    {
        if (!dir.empty())
        {
            std::error_code ignored;
            std::filesystem::remove_all(dir, ignored);
        }
    }
};

// The folder of this program's benchmarks, with a "/" at its end; empty when it cannot be made.
inline const std::string& ScratchFolder(const char* prefix)
{
    static Scratch scratch(prefix);
    return scratch.dir;
}

inline bool Run(const std::string& command)
{
    return std::system(command.c_str()) == 0;
}

} // namespace benchscratch
