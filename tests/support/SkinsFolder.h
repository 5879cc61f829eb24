// The program's generated skins for tests that draw with the real skin set: the folder that
// BROVISTA_SKINS_DIR names in the environment, else the build's (the test target's definition),
// with a trailing slash; empty when neither is there.
#pragma once
#include <cstdlib>
#include <string>

namespace testenv
{

inline std::string SkinsFolder()
{
    if (const char* dir = std::getenv("BROVISTA_SKINS_DIR"); dir && *dir)
        return std::string(dir) + "/";
#ifdef BROVISTA_SKINS_DIR
    return std::string(BROVISTA_SKINS_DIR) + "/";
#else
    return std::string();
#endif
}

} // namespace testenv
