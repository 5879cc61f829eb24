// The skins' colours in the configuration, as the running program has them: a program folder whose
// skins are the generated set, and the colours read from it. The caller restores the configuration.
#pragma once
#include "ProgramFolders.h"
#include "ScopedEnv.h"
#include "SkinColors.h"
#include "SkinsFolder.h"
#include "TestEnv.h"

#include <filesystem>
#include <string>

namespace apptest
{

class RealSkinColors
{
  public:
    RealSkinColors()
        : m_program(testenv::MakeScratchDir("skincolors")),
          m_folder("BROVISTA_PROGRAM_DIR", m_program.c_str())
    {
        std::filesystem::create_directories(m_program + "skins/bv");
        std::filesystem::create_directory_symlink(testenv::SkinsFolder(), m_program + "skins/bv/classic");
        g_skinColors.Read(GetSkinsFolder());
    }

  private:
    std::string m_program;
    testenv::ScopedEnv m_folder;
};

} // namespace apptest
