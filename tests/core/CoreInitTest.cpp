// The Core as the application object: it counts the start, publishes itself while it lives,
// starts with the shared values as documented, deletes the files listed for exit, and holds the
// services the core calls only as they are handed in (it makes none itself).
#include "Core.h"
#include "EffectFactory.h"
#include "ScopedEnv.h"
#include "SessionSrv.h"
#include "TestEnv.h"
#include "ToolService.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace fs = std::filesystem;

namespace
{

// Refuses every mode, so a false from Core::SetToolMode can be traced to this service.
class FakeTools : public ToolService
{
  public:
    ToolModeId GetCurrentModeId() const override { return 0; }
    bool SwitchMode(ToolModeId) override { return false; }
    bool IsSelectionMode(ToolModeId) const override { return false; }
    void SetCurrentToolBrush(LayerBrush*) override {}
    LayerBrush* GetCurrentToolBrush() const override { return nullptr; }
    PictureAction* CommitText(bool) override { return nullptr; }
};

// Makes no effect; the tests need only its address.
class FakeEffects : public EffectFactory
{
  public:
    Effect* CreateEffect(EffectId, bool, int) override { return nullptr; }
};

// A scratch program folder with the default content and a scratch user data folder.
class CoreInit : public ::testing::Test
{
  protected:
    CoreInit()
        : m_program(testenv::MakeScratchDir("coreprogram")), m_data(testenv::MakeScratchDir("coredata")),
          m_programEnv("BROVISTA_PROGRAM_DIR", m_program.c_str()), m_dataEnv("XDG_DATA_HOME", m_data.c_str())
    {
        for (const char* name : {"albums", "brushes", "fx", "gradients", "scripts"})
        {
            fs::create_directories(m_program + "default/" + name);
            testenv::WriteFile(m_program + "default/" + name + "/readme.txt", name);
        }
    }

    std::string m_program;
    std::string m_data;
    // Declared after the two folder strings because members are initialised in this order and the
    // constructors take the strings' text.
    testenv::ScopedEnv m_programEnv;
    testenv::ScopedEnv m_dataEnv;
};

TEST_F(CoreInit, PublishesItselfWhileItLivesAndMakesNoService)
{
    {
        // The inner block ends the Core's life, so that the check after it sees the state its
        // destructor leaves.
        Core core;
        EXPECT_EQ(Core::GetCore(), &core);
        // The services are set through static functions and outlive a single test, so a test that
        // hands one in has to take it back.
        EXPECT_EQ(Core::GetSessionSrv(), nullptr);
        EXPECT_EQ(Core::GetEffectSrv(), nullptr);
        EXPECT_EQ(Core::GetLoaderSrv(), nullptr);
        EXPECT_EQ(Core::GetToolModeSrv(), nullptr);
    }
    EXPECT_EQ(Core::GetCore(), nullptr);
}

// No Core object is made here: the services can be set and read without one.
TEST_F(CoreInit, TheServicesAreTheOnesHandedIn)
{
    BV::SessionSrv sessions;
    FakeEffects effects;
    FakeTools tools;
    Core::SetSessionSrv(&sessions);
    Core::SetEffectSrv(&effects);
    Core::SetToolModeSrv(&tools);
    EXPECT_EQ(Core::GetSessionSrv(), &sessions);
    EXPECT_EQ(Core::GetEffectSrv(), &effects);
    EXPECT_EQ(Core::GetToolModeSrv(), &tools);
    // The Core's tool switching goes to the service handed in.
    EXPECT_FALSE(Core::SetToolMode(5, true));
    // The services are locals of this test, so the Core must let go of them before they are
    // destroyed.
    Core::SetToolModeSrv(nullptr);
    Core::SetEffectSrv(nullptr);
    Core::SetSessionSrv(nullptr);
    // With no session service set, the answer is a plain false.
    EXPECT_FALSE(Core::IsEffectSessionActive());
}

TEST_F(CoreInit, StartsCountAndTheSharedValuesStartAsDocumented)
{
    ASSERT_TRUE(Core::CreateUserFolders());
    // The count can be read before a Core exists. Comparing with the earlier value keeps the test
    // independent of how many starts were counted before.
    const int before = Core::GetStartCount();
    Core core;
    EXPECT_EQ(Core::GetStartCount(), before + 1);
    EXPECT_TRUE(core.GetAdaptWindowSize().Get());
    EXPECT_EQ(Core::GetLastEffect(), 100);
    EXPECT_EQ(Core::GetPushedToolMode(), 0);
    EXPECT_TRUE(core.GetFilesToDeleteAtExit().empty());
}

TEST_F(CoreInit, FilesListedForExitAreDeletedAndMissingOnesSkipped)
{
    const std::string dir = testenv::MakeScratchDir("coreexit");
    ASSERT_TRUE(testenv::WriteFile(dir + "a.tmp", "a"));
    ASSERT_TRUE(testenv::WriteFile(dir + "c.tmp", "c"));
    ASSERT_TRUE(testenv::WriteFile(dir + "keep.tmp", "k"));
    {
        Core core;
        core.AddFileToDeleteAtExit(GFileName((dir + "a.tmp").c_str()));
        // Never created, and listed between two real files: a deletion that stopped at the first
        // missing file would leave c.tmp behind.
        core.AddFileToDeleteAtExit(GFileName((dir + "gone.tmp").c_str()));
        core.AddFileToDeleteAtExit(GFileName((dir + "c.tmp").c_str()));
        // A missing file is listed like any other; it is skipped only at the deletion, which
        // happens when the Core is destroyed at the end of this block.
        EXPECT_EQ(core.GetFilesToDeleteAtExit().size(), 3u);
    }
    EXPECT_FALSE(fs::exists(dir + "a.tmp"));
    EXPECT_FALSE(fs::exists(dir + "c.tmp"));
    // In the same folder but never listed, so it shows that only listed files go.
    EXPECT_TRUE(fs::exists(dir + "keep.tmp"));
}

} // namespace
