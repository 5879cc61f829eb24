// The Core's start-up and shut-down through a maker that records every call: the services are made
// in their order, a failure deletes the ones made so far in the give-up order and leaves one
// message, and the destructor deletes in its own order after the files listed for exit.
#include "Core.h"
#include "CoreServices.h"
#include "EffectFactory.h"
#include "LoaderServiceDouble.h"
#include "MemSrv.h"
#include "PixChannel.h"
#include "PixMapARGB32.h"
#include "ScopedEnv.h"
#include "SessionSrv.h"
#include "TestEnv.h"
#include "ToolService.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace
{

class FakeTools : public ToolService
{
  public:
    ToolModeId GetCurrentModeId() const override { return 0; }
    bool SwitchMode(ToolModeId) override { return false; }
    bool IsSelectionMode(ToolModeId) const override { return false; }
    PictureAction* CommitText(bool) override { return nullptr; }
};

class FakeEffects : public EffectFactory
{
  public:
    Effect* CreateEffect(EffectId, bool, int) override { return nullptr; }
};

// Stand-ins for the services of the layers above the core, which the Core never looks into.
template <class T> T* Token()
{
    static int token;
    return reinterpret_cast<T*>(&token);
}

// Records "make X", "delete X", "load brushes", "error" in call order. failAt names the step that
// gives none ("bridge attach" makes the bridge without its library; "load brushes" fails the load).
class RecordingServices : public CoreServices
{
  public:
    std::vector<std::string> log;
    std::string failAt;
    std::vector<std::string> notProvided;
    std::vector<std::string> errors;

    bool Provides(Service service) const override
    {
        for (const std::string& name : notProvided)
            if (name == NameOf(service))
                return false;
        return true;
    }

    MemSrv* MakeMemSrv() override { return Make("memory") ? new MemSrv : nullptr; }
    void DeleteMemSrv(MemSrv* p) override { Delete("memory"), delete p; }
    BV::SessionSrv* MakeSessionSrv() override { return Make("session") ? new BV::SessionSrv : nullptr; }
    void DeleteSessionSrv(BV::SessionSrv* p) override { Delete("session"), delete p; }
    BrushSrv* MakeBrushSrv() override { return Make("brush") ? Token<BrushSrv>() : nullptr; }
    bool LoadBrushes(BrushSrv* p) override
    {
        EXPECT_EQ(p, Token<BrushSrv>());
        return Make("load brushes");
    }
    void DeleteBrushSrv(BrushSrv* p) override
    {
        Delete("brush");
        EXPECT_EQ(p, Token<BrushSrv>());
    }
    EffectFactory* MakeEffectSrv() override { return Make("effect") ? new FakeEffects : nullptr; }
    void DeleteEffectSrv(EffectFactory* p) override { Delete("effect"), delete p; }
    PresetSrv* MakePresetSrv(const GFileName& folder) override
    {
        presetFolder = folder.GetData();
        return Make("preset") ? Token<PresetSrv>() : nullptr;
    }
    void DeletePresetSrv(PresetSrv*) override { Delete("preset"); }
    LoaderService* MakeLoaderSrv(const GFileName& settings) override
    {
        loaderSettings = settings.GetData();
        return Make("loader") ? new LoaderServiceDouble(GRect(0, 0, 1, 1)) : nullptr;
    }
    void DeleteLoaderSrv(LoaderService* p) override { Delete("loader"), delete p; }
    SkinSrv* MakeSkinSrv(GString& failure) override
    {
        if (Make("skin"))
            return Token<SkinSrv>();
        failure = "the skin file \"Main.skin\" is missing.";
        return nullptr;
    }
    void DeleteSkinSrv(SkinSrv*) override { Delete("skin"); }
    ToolService* MakeToolModeSrv() override { return Make("tool mode") ? new FakeTools : nullptr; }
    void DeleteToolModeSrv(ToolService* p) override { Delete("tool mode"), delete p; }
    Bridge* MakeBridge(bool& attached) override
    {
        attached = Make("bridge attach");
        return Make("bridge") ? Token<Bridge>() : nullptr;
    }
    void DeleteBridge(Bridge*) override { Delete("bridge"); }
    void SetMessageBoxDefaults(const GString& caption) override { informationCaption = caption.GetData(); }
    void ShowError(const GString& text) override { errors.push_back(text.GetData()); }
    void SetComboBoxHost(TWinControl* panel) override
    {
        log.push_back(panel ? "host panel" : "no host panel");
    }
    void DeleteHostPanel(TWinControl*) override { Delete("host panel"); }
    void CloseSplashDialog(TCustomForm*) override { log.push_back("close splash"); }

    std::string presetFolder;
    std::string loaderSettings;
    std::string informationCaption;

  private:
    static const char* NameOf(Service service)
    {
        static const char* const names[] = {"memory", "session", "brush",     "effect", "preset",
                                            "loader", "skin",    "tool mode", "bridge"};
        return names[static_cast<int>(service)];
    }
    bool Make(const std::string& what)
    {
        if (what != "bridge attach")
            log.push_back(what == "load brushes" ? what : "make " + what);
        return what != failAt;
    }
    void Delete(const std::string& what) { log.push_back("delete " + what); }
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

    std::vector<std::string> Since(size_t from) const
    {
        return std::vector<std::string>(m_services.log.begin() + static_cast<long>(from),
                                        m_services.log.end());
    }

    std::string m_program;
    std::string m_data;
    testenv::ScopedEnv m_programEnv;
    testenv::ScopedEnv m_dataEnv;
    RecordingServices m_services;
};

using Log = std::vector<std::string>;

TEST_F(CoreInit, MakesTheServicesInOrderAndDeletesThemInTheirOwnOrder)
{
    MemSrv outer;
    PixMapARGB32::SetMemSrv(&outer);
    PixChannel::SetMemSrv(&outer);
    {
        Core core(m_services);
        EXPECT_EQ(Core::GetCore(), &core);
        core.SetHostPanel(Token<TWinControl>());
        ASSERT_TRUE(core.Init());
        EXPECT_EQ(m_services.log, (Log{"host panel", "make memory", "make session", "make brush",
                                       "load brushes", "make effect", "make preset", "make loader",
                                       "make skin", "make tool mode", "make bridge"}));
        EXPECT_TRUE(core.GetInitFailure().IsEmpty());
        EXPECT_TRUE(m_services.errors.empty());
        EXPECT_FALSE(m_services.informationCaption.empty());
        EXPECT_NE(m_services.presetFolder.find("/presets"), std::string::npos);
        EXPECT_NE(m_services.loaderSettings.find("/ImportExport.ini"), std::string::npos);
        // Everyone reaches the services through the Core.
        EXPECT_NE(Core::GetSessionSrv(), nullptr);
        EXPECT_NE(Core::GetEffectSrv(), nullptr);
        EXPECT_NE(Core::GetLoaderSrv(), nullptr);
        EXPECT_EQ(Core::GetSkinSrv(), Token<SkinSrv>());
        EXPECT_NE(Core::GetToolModeSrv(), nullptr);
        EXPECT_EQ(core.GetBrushSrv(), Token<BrushSrv>());
        EXPECT_EQ(core.GetBridge(), Token<Bridge>());
        EXPECT_EQ(PixMapARGB32::GetMemSrv(), core.GetMemSrv());
        EXPECT_EQ(PixChannel::GetMemSrv(), core.GetMemSrv());
        m_services.log.clear();
    }
    EXPECT_EQ(m_services.log, (Log{"delete tool mode", "delete skin", "delete loader", "delete preset",
                                   "delete effect", "delete brush", "delete session", "delete bridge",
                                   "delete memory", "no host panel", "delete host panel"}));
    EXPECT_EQ(Core::GetCore(), nullptr);
    EXPECT_EQ(Core::GetSessionSrv(), nullptr);
    EXPECT_EQ(Core::GetEffectSrv(), nullptr);
    EXPECT_EQ(Core::GetLoaderSrv(), nullptr);
    EXPECT_EQ(Core::GetSkinSrv(), nullptr);
    EXPECT_EQ(Core::GetToolModeSrv(), nullptr);
    // The pixel maps go back to what they used before.
    EXPECT_EQ(PixMapARGB32::GetMemSrv(), &outer);
    EXPECT_EQ(PixChannel::GetMemSrv(), &outer);
    PixMapARGB32::SetMemSrv(nullptr);
    PixChannel::SetMemSrv(nullptr);
}

struct FailureCase
{
    const char* failAt;
    // The deletes of the failed Init, then those left to the destructor.
    Log givenUp;
    Log atDestruction;
    bool errorBox;
};

class CoreInitFailure : public CoreInit, public ::testing::WithParamInterface<FailureCase>
{
};

TEST_P(CoreInitFailure, DeletesWhatWasMadeInTheGiveUpOrderAndLeavesOneMessage)
{
    const FailureCase& c = GetParam();
    m_services.failAt = c.failAt;
    auto core = std::make_unique<Core>(m_services);
    EXPECT_FALSE(core->Init());
    // Nothing after the failing step is made.
    const auto failed =
        std::find(m_services.log.begin(), m_services.log.end(),
                  std::string(c.failAt) == "bridge attach"  ? "make bridge"
                  : std::string(c.failAt) == "load brushes" ? "load brushes"
                                                            : "make " + std::string(c.failAt));
    ASSERT_NE(failed, m_services.log.end());
    const size_t afterFailure = static_cast<size_t>(failed - m_services.log.begin()) + 1;
    EXPECT_EQ(Since(afterFailure), c.givenUp);
    EXPECT_EQ(Core::GetSessionSrv(), nullptr);
    EXPECT_EQ(Core::GetLoaderSrv(), nullptr);
    EXPECT_EQ(Core::GetSkinSrv(), nullptr);
    EXPECT_EQ(Core::GetToolModeSrv(), nullptr);
    EXPECT_EQ(Core::GetEffectSrv(), nullptr);
    // One message: the Core's own error box, or the text the shell shows.
    if (c.errorBox)
    {
        EXPECT_EQ(m_services.errors.size(), 1u);
        EXPECT_TRUE(core->GetInitFailure().IsEmpty());
    }
    else
    {
        EXPECT_TRUE(m_services.errors.empty());
        EXPECT_FALSE(core->GetInitFailure().IsEmpty());
    }
    const size_t beforeDestruction = m_services.log.size();
    core.reset();
    EXPECT_EQ(Since(beforeDestruction), c.atDestruction);
}

INSTANTIATE_TEST_SUITE_P(
    EachStep, CoreInitFailure,
    ::testing::Values(
        FailureCase{"memory", {}, {}, false}, FailureCase{"session", {"delete memory"}, {}, false},
        FailureCase{"brush", {"delete session", "delete memory"}, {}, false},
        FailureCase{"load brushes", {"delete brush", "delete session", "delete memory"}, {}, true},
        FailureCase{"effect", {"delete brush", "delete session", "delete memory"}, {}, false},
        FailureCase{"loader",
                    {"delete effect", "delete brush", "delete session", "delete memory"},
                    {"delete preset"},
                    false},
        FailureCase{"skin",
                    {"delete loader", "delete effect", "delete brush", "delete session", "delete memory"},
                    {"delete preset"},
                    false},
        FailureCase{"tool mode",
                    {"delete skin", "delete loader", "delete effect", "delete brush", "delete session",
                     "delete memory"},
                    {"delete preset"},
                    false},
        FailureCase{"bridge",
                    {"delete tool mode", "delete skin", "delete loader", "delete effect", "delete brush",
                     "delete session", "delete memory"},
                    {"delete preset"},
                    false},
        // A bridge without its library fails the start, but the object goes with the Core.
        FailureCase{"bridge attach",
                    {"delete tool mode", "delete skin", "delete loader", "delete effect", "delete brush",
                     "delete session", "delete memory"},
                    {"delete preset", "delete bridge"},
                    false}));

TEST_F(CoreInit, SkinFailureNamesTheFileInItsOneMessage)
{
    m_services.failAt = "skin";
    Core core(m_services);
    ASSERT_FALSE(core.Init());
    EXPECT_NE(std::string(core.GetInitFailure().GetData()).find("Main.skin"), std::string::npos);
    EXPECT_TRUE(m_services.errors.empty());
}

TEST_F(CoreInit, WithoutPresetsTheStartGoesOn)
{
    m_services.failAt = "preset";
    Core core(m_services);
    EXPECT_TRUE(core.Init());
    EXPECT_EQ(core.GetPresetSrv(), nullptr);
    m_services.log.clear();
    // Nothing to delete for the preset service that was not made.
}

TEST_F(CoreInit, AServiceTheProgramDoesNotHaveIsNeitherMadeNorMissed)
{
    m_services.notProvided = {"brush", "preset", "bridge"};
    {
        Core core(m_services);
        EXPECT_TRUE(core.Init());
        EXPECT_EQ(m_services.log, (Log{"make memory", "make session", "make effect", "make loader",
                                       "make skin", "make tool mode"}));
        EXPECT_EQ(core.GetBrushSrv(), nullptr);
        m_services.log.clear();
    }
    EXPECT_EQ(m_services.log, (Log{"delete tool mode", "delete skin", "delete loader", "delete effect",
                                   "delete session", "delete memory"}));
}

TEST_F(CoreInit, AUserDataFolderThatCannotBeMadeMakesNoService)
{
    // A file where the vendor's folder would go.
    fs::create_directories(m_data);
    testenv::ScopedEnv data("XDG_DATA_HOME", (m_data + "file").c_str());
    testenv::WriteFile(m_data + "file", "not a folder");
    Core core(m_services);
    EXPECT_FALSE(core.Init());
    EXPECT_TRUE(m_services.log.empty());
    EXPECT_FALSE(core.GetInitFailure().IsEmpty());
    EXPECT_TRUE(m_services.errors.empty());
}

TEST_F(CoreInit, StartsCountAndTheSharedValuesStartAsDocumented)
{
    ASSERT_TRUE(Core::CreateUserFolders());
    const int before = Core::GetStartCount();
    Core core(m_services);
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
        Core core(m_services);
        ASSERT_TRUE(core.Init());
        core.AddFileToDeleteAtExit(GFileName((dir + "a.tmp").c_str()));
        core.AddFileToDeleteAtExit(GFileName((dir + "gone.tmp").c_str()));
        core.AddFileToDeleteAtExit(GFileName((dir + "c.tmp").c_str()));
        EXPECT_EQ(core.GetFilesToDeleteAtExit().size(), 3u);
    }
    EXPECT_FALSE(fs::exists(dir + "a.tmp"));
    EXPECT_FALSE(fs::exists(dir + "c.tmp"));
    EXPECT_TRUE(fs::exists(dir + "keep.tmp"));
}

TEST_F(CoreInit, TemporaryFilesOfAnEarlierRunAreDeleted)
{
    testenv::ScopedEnv tmpEnv("TMPDIR", testenv::MakeScratchDir("coretmp").c_str());
    const std::string folder = GetTempDir().GetData();
    ASSERT_EQ(folder.rfind(testenv::SandboxDir(), 0), 0u) << "temporary folder outside the sandbox";
    ASSERT_TRUE(testenv::WriteFile(folder + "~brovista12.jpg", "x"));
    ASSERT_TRUE(testenv::WriteFile(folder + "~brovista7", "x"));
    ASSERT_TRUE(testenv::WriteFile(folder + "other.jpg", "x"));
    Core core(m_services);
    ASSERT_TRUE(core.Init());
    EXPECT_FALSE(fs::exists(folder + "~brovista12.jpg"));
    EXPECT_FALSE(fs::exists(folder + "~brovista7"));
    EXPECT_TRUE(fs::exists(folder + "other.jpg"));
}

} // namespace

namespace
{

TEST_F(CoreInit, TheSplashClosesOnlyWhenOneWasKept)
{
    Core core(m_services);
    core.CloseSplashDialog();
    EXPECT_TRUE(m_services.log.empty());
    core.SetSplashDialog(Token<TCustomForm>());
    core.CloseSplashDialog();
    EXPECT_EQ(m_services.log, (Log{"close splash"}));
}

} // namespace
