// The program's own services made by the Core from a scratch program folder that holds the
// generated skins: every service the program has is made and reachable, and a skin file that is
// missing ends the start with one message naming it instead of an exception.
#include "CoreServicesImpl.h"
#include "BrushSrv.h"
#include "Core.h"
#include "CtColorChooser.h"
#include "EffectSrv.h"
#include "GSkin.h"
#include "LoaderSrv.h"
#include "PixMapARGB32.h"
#include "PresetSrv.h"
#include "ProgramFolders.h"
#include "ScopedEnv.h"
#include "SessionSrv.h"
#include "SkinSrv.h"
#include "TestEnv.h"
#include "ToolModeSrv.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace fs = std::filesystem;

namespace
{

class CoreServicesImplTest : public ::testing::Test
{
  protected:
    CoreServicesImplTest()
        : m_program(testenv::MakeScratchDir("implprogram")), m_data(testenv::MakeScratchDir("impldata")),
          m_programEnv("BROVISTA_PROGRAM_DIR", m_program.c_str()), m_dataEnv("XDG_DATA_HOME", m_data.c_str())
    {
        for (const char* name : {"albums", "brushes", "fx", "gradients", "scripts"})
        {
            fs::create_directories(m_program + "default/" + name);
            testenv::WriteFile(m_program + "default/" + name + "/readme.txt", name);
        }
        fs::copy_file(BROVISTA_SHIPPED_BRUSHES, m_program + "default/brushes/brshs.dat");
        m_previousMemSrv = PixMapARGB32::GetMemSrv();
    }

    // The generated skin set, file by file, so that one can be left out.
    void CopySkins(const std::string& without = std::string())
    {
        const std::string to = m_program + "skins/bv/classic/";
        fs::create_directories(to);
        for (const fs::directory_entry& entry : fs::directory_iterator(BROVISTA_SKINS_DIR))
            if (entry.path().filename() != without)
                fs::create_symlink(entry.path(), to + entry.path().filename().string());
    }

    std::string m_program;
    std::string m_data;
    testenv::ScopedEnv m_programEnv;
    testenv::ScopedEnv m_dataEnv;
    MemSrv* m_previousMemSrv = nullptr;
    CoreServicesImpl m_services;
};

TEST_F(CoreServicesImplTest, MakesTheProgramsServicesAndTakesThemAwayAgain)
{
    CopySkins();
    {
        Core core(m_services);
        ASSERT_TRUE(core.Init()) << core.GetInitFailure().GetData();
        EXPECT_NE(dynamic_cast<BV::SessionSrv*>(Core::GetSessionSrv()), nullptr);
        EXPECT_NE(dynamic_cast<EffectSrv*>(Core::GetEffectSrv()), nullptr);
        EXPECT_NE(dynamic_cast<LoaderSrv*>(Core::GetLoaderSrv()), nullptr);
        EXPECT_NE(dynamic_cast<ToolModeSrv*>(Core::GetToolModeSrv()), nullptr);
        ASSERT_NE(Core::GetSkinSrv(), nullptr);
        EXPECT_NE(Core::GetSkinSrv()->GetMainSkin(), nullptr);
        EXPECT_NE(Core::GetSkinSrv()->GetToolParamsTbIconsSkin(), nullptr);
        // The colour choosers copy the tool-parameter skin's "Color" phases.
        ASSERT_NE(CtColorChooser::GetDefaultPhases(), nullptr);
        EXPECT_EQ(CtColorChooser::GetDefaultPhases(),
                  Core::GetSkinSrv()->GetToolParamsTbIconsSkin()->GetButtonPhases("Color"));
        ASSERT_NE(core.GetMemSrv(), nullptr);
        EXPECT_EQ(PixMapARGB32::GetMemSrv(), core.GetMemSrv());
        EXPECT_NE(core.GetBridge(), nullptr);
        // The user's presets folder.
        ASSERT_NE(core.GetPresetSrv(), nullptr);
        EXPECT_EQ(std::string(core.GetPresetSrv()->GetFolder().GetData()),
                  std::string(GetUserDataFolder().GetData()) + "presets");
        // The brush library of the user's copy of the shipped brush file, with every brush the
        // tools take by index.
        ASSERT_NE(core.GetBrushSrv(), nullptr);
        EXPECT_EQ(core.GetBrushSrv()->GetFilePath().string(),
                  std::string(GetUserDataFolder().GetData()) + "brushes/brshs.dat");
        EXPECT_GE(core.GetBrushSrv()->GetCount(), size_t(BrushSrv::kToolBrushes));
        // The user's folders were made from the default content.
        EXPECT_TRUE(fs::exists(std::string(GetUserDataFolder().GetData()) + "brushes/readme.txt"));
    }
    EXPECT_EQ(Core::GetSessionSrv(), nullptr);
    EXPECT_EQ(Core::GetSkinSrv(), nullptr);
    EXPECT_EQ(CtColorChooser::GetDefaultPhases(), nullptr);
    EXPECT_EQ(Core::GetLoaderSrv(), nullptr);
    EXPECT_EQ(PixMapARGB32::GetMemSrv(), m_previousMemSrv);
    // The loader service wrote its settings back when it went.
    EXPECT_TRUE(fs::exists(std::string(GetUserDataFolder().GetData()) + "ImportExport.ini"));
}

TEST_F(CoreServicesImplTest, AMissingOrEmptyBrushFileFailsTheBrushLoad)
{
    const fs::path folder = fs::path(m_data) / "brushes";
    fs::create_directories(folder);
    for (bool present : {false, true})
    {
        if (present)
            testenv::WriteFile((folder / "brshs.dat").string(), "");
        BrushSrv library(folder);
        // A file without a brush loads, but the tools could not start with it.
        EXPECT_EQ(library.Load(), present);
        EXPECT_FALSE(m_services.LoadBrushes(&library));
    }
    fs::copy_file(BROVISTA_SHIPPED_BRUSHES, folder / "brshs.dat", fs::copy_options::overwrite_existing);
    BrushSrv library(folder);
    EXPECT_TRUE(m_services.LoadBrushes(&library));
}

TEST_F(CoreServicesImplTest, AMissingSkinFileEndsTheStartWithOneMessageNamingIt)
{
    CopySkins("Tutor.skin");
    Core core(m_services);
    bool ok = true;
    EXPECT_NO_THROW(ok = core.Init());
    EXPECT_FALSE(ok);
    const std::string message = core.GetInitFailure().GetData();
    EXPECT_NE(message.find("Tutor.skin"), std::string::npos) << message;
    // The services made before the skins are gone again, and none after them was made.
    EXPECT_EQ(Core::GetLoaderSrv(), nullptr);
    EXPECT_EQ(Core::GetSessionSrv(), nullptr);
    EXPECT_EQ(Core::GetToolModeSrv(), nullptr);
    EXPECT_EQ(core.GetBridge(), nullptr);
}

} // namespace
