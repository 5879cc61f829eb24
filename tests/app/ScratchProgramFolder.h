// A scratch program folder for tests that build the main window: its tool bars read their images
// from the program's skins, so the generated skin set is linked in.
#pragma once
#include "TestEnv.h"

#include <filesystem>
#include <string>

namespace apptest
{

// A new scratch folder (ending in a slash) holding "skins/bv/classic" as a link to the build's skins.
inline std::string MakeScratchProgramFolder(const std::string& hint)
{
    const std::string folder = testenv::MakeScratchDir(hint);
#ifdef BROVISTA_SKINS_DIR
    std::filesystem::create_directories(folder + "skins/bv");
    std::filesystem::create_symlink(BROVISTA_SKINS_DIR, folder + "skins/bv/classic");
#endif
    return folder;
}

} // namespace apptest
