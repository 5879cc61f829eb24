// The program's services as the start-up makes them: in their order, each handed to the lower
// layers that call it as soon as it is made and taken back before it goes, a failure taking down
// what was made and leaving one message, and the end taking everything down in its own order. The
// recording services are the real ones, each reporting when it is made and deleted; the program's
// own services are also made from a scratch program folder holding the generated skins.
#include "ProgramServices.h"

#include "Bridge.h"
#include "BrushSrv.h"
#include "Core.h"
#include "CtColorChooser.h"
#include "EffectSrv.h"
#include "GImageSource.h"
#include "GIniFile.h"
#include "GSkin.h"
#include "GcButton.h"
#include "LoaderSrv.h"
#include "MemSrv.h"
#include "PixChannel.h"
#include "PixMapARGB32.h"
#include "PresetSrv.h"
#include "ProgramFolders.h"
#include "ScopedEnv.h"
#include "SessionSrv.h"
#include "SkinColors.h"
#include "SkinSrv.h"
#include "TestEnv.h"
#include "ToolModeSrv.h"
#include "msgbox.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace
{

using Log = std::vector<std::string>;

// Each service reports its end, and whether its lower-layer user had let go of it by then.
template <class Service> class Logged : public Service
{
  public:
    template <class... Args>
    Logged(Log& log, std::string name, bool (*stillHeld)(const Service*), Args&&... args)
        : Service(std::forward<Args>(args)...), m_log(log), m_name(std::move(name)), m_stillHeld(stillHeld)
    {
    }
    ~Logged() override
    {
        m_log.push_back("delete " + m_name + (m_stillHeld && m_stillHeld(this) ? " (still held)" : ""));
    }

  private:
    Log& m_log;
    std::string m_name;
    bool (*m_stillHeld)(const Service*);
};

// The real services, made through the recording: failAt names the step that gives none ("load
// brushes" fails the brush library's load, "bridge attach" makes a bridge on a library that does
// not attach).
class RecordingServices : public ProgramServices
{
  public:
    explicit RecordingServices(Log& record) : log(record) {}
    // Deleting the services here, while the log is still there.
    ~RecordingServices() override = default;

    Log& log;
    std::string failAt;
    std::string presetFolder;
    std::string loaderSettings;

  protected:
    std::unique_ptr<MemSrv> MakeMemSrv() override
    {
        return Step("memory") ? std::make_unique<Logged<MemSrv>>(log, "memory", Held<MemSrv, PixMapARGB32>)
                              : nullptr;
    }
    std::unique_ptr<BV::SessionSrv> MakeSessionSrv() override
    {
        return Step("session")
                   ? std::make_unique<Logged<BV::SessionSrv>>(
                         log, "session", [](const BV::SessionSrv* s) { return Core::GetSessionSrv() == s; })
                   : nullptr;
    }
    std::unique_ptr<BrushSrv> MakeBrushSrv() override
    {
        // The user's copy of the shipped brush file, as the program has it.
        return Step("brush") ? std::make_unique<Logged<BrushSrv>>(
                                   log, "brush", nullptr, fs::path(GetUserDataFolder().GetData()) / "brushes")
                             : nullptr;
    }
    bool LoadBrushes(BrushSrv& brushSrv) override
    {
        log.push_back("load brushes");
        return failAt != "load brushes" && ProgramServices::LoadBrushes(brushSrv);
    }
    std::unique_ptr<EffectSrv> MakeEffectSrv() override
    {
        return Step("effect")
                   ? std::make_unique<Logged<EffectSrv>>(
                         log, "effect", [](const EffectSrv* s) { return Core::GetEffectSrv() == s; })
                   : nullptr;
    }
    std::unique_ptr<PresetSrv> MakePresetSrv(const GFileName& folder) override
    {
        presetFolder = folder.GetData();
        return Step("preset") ? std::make_unique<Logged<PresetSrv>>(log, "preset", nullptr, folder) : nullptr;
    }
    std::unique_ptr<LoaderSrv> MakeLoaderSrv(const GFileName& settings) override
    {
        loaderSettings = settings.GetData();
        return Step("loader") ? std::make_unique<Logged<LoaderSrv>>(
                                    log, "loader",
                                    [](const LoaderSrv* s) { return Core::GetLoaderSrv() == s; }, settings)
                              : nullptr;
    }
    std::unique_ptr<SkinSrv> MakeSkinSrv(const GFileName& folder) override
    {
        if (!Step("skin"))
            return nullptr;
        // The skins are decoded through the toolkit's image source, which the loader fills.
        EXPECT_NE(GImageSource::GetInstance(), nullptr);
        return std::make_unique<Logged<SkinSrv>>(
            log, "skin", [](const SkinSrv* s) { return SkinSrv::GetInstance() == s; }, folder);
    }
    std::unique_ptr<ToolModeSrv> MakeToolModeSrv() override
    {
        return Step("tool mode")
                   ? std::make_unique<Logged<ToolModeSrv>>(
                         log, "tool mode", [](const ToolModeSrv* s) { return Core::GetToolModeSrv() == s; })
                   : nullptr;
    }
    std::unique_ptr<Bridge> MakeBridge(bool& attached) override
    {
        if (!Step("bridge"))
            return nullptr;
        return std::make_unique<Logged<Bridge>>(log, "bridge", nullptr, attached,
                                                failAt == "bridge attach" ? "NoBridge.dll" : "Bridge.dll");
    }

  private:
    template <class Service, class Holder> static bool Held(const Service* s)
    {
        return Holder::GetMemSrv() == s;
    }
    bool Step(const std::string& what)
    {
        log.push_back("make " + what);
        return what != failAt;
    }
};

// A scratch program folder with the default content and the generated skins, and a scratch user
// data folder.
class ProgramServicesTest : public ::testing::Test
{
  protected:
    ProgramServicesTest()
        : m_program(testenv::MakeScratchDir("servicesprogram")),
          m_data(testenv::MakeScratchDir("servicesdata")),
          m_programEnv("BROVISTA_PROGRAM_DIR", m_program.c_str()), m_dataEnv("XDG_DATA_HOME", m_data.c_str())
    {
        for (const char* name : {"albums", "brushes", "fx", "gradients", "scripts"})
        {
            fs::create_directories(m_program + "default/" + name);
            testenv::WriteFile(m_program + "default/" + name + "/readme.txt", name);
        }
        fs::copy_file(BROVISTA_SHIPPED_BRUSHES, m_program + "default/brushes/brshs.dat");
        m_previousMemSrv = PixMapARGB32::GetMemSrv();
        m_savedColors = g_skinColors;
    }
    ~ProgramServicesTest() override { g_skinColors = m_savedColors; }

    // The generated skin set, file by file, so that one can be left out.
    void CopySkins(const std::string& without = std::string())
    {
        const std::string to = m_program + "skins/bv/classic/";
        fs::create_directories(to);
        for (const fs::directory_entry& entry : fs::directory_iterator(BROVISTA_SKINS_DIR))
            if (entry.path().filename() != without)
                fs::create_symlink(entry.path(), to + entry.path().filename().string());
    }

    // Every holder of a lower layer is empty again.
    void ExpectNothingHandedOut() const
    {
        EXPECT_EQ(Core::GetSessionSrv(), nullptr);
        EXPECT_EQ(Core::GetEffectSrv(), nullptr);
        EXPECT_EQ(Core::GetLoaderSrv(), nullptr);
        EXPECT_EQ(Core::GetToolModeSrv(), nullptr);
        EXPECT_EQ(SkinSrv::GetInstance(), nullptr);
        EXPECT_EQ(GImageSource::GetInstance(), nullptr);
        EXPECT_EQ(CtColorChooser::GetDefaultPhases(), nullptr);
        EXPECT_EQ(PixMapARGB32::GetMemSrv(), m_previousMemSrv);
        EXPECT_EQ(PixChannel::GetMemSrv(), m_previousMemSrv);
    }

    std::string m_program;
    std::string m_data;
    testenv::ScopedEnv m_programEnv;
    testenv::ScopedEnv m_dataEnv;
    MemSrv* m_previousMemSrv = nullptr;
    SkinColors m_savedColors;
};

const Log kMakeOrder = {"make memory", "make session", "make brush", "load brushes",   "make effect",
                        "make preset", "make loader",  "make skin",  "make tool mode", "make bridge"};
const Log kTakeDownOrder = {"delete tool mode", "delete skin",   "delete loader",
                            "delete preset",    "delete effect", "delete brush",
                            "delete session",   "delete bridge", "delete memory"};

TEST_F(ProgramServicesTest, MakesTheServicesInOrderHandsThemOutAndTakesThemDownInTheirOwnOrder)
{
    CopySkins();
    Log log;
    {
        RecordingServices services(log);
        ASSERT_TRUE(services.Make()) << services.GetFailure().GetData();
        EXPECT_EQ(services.log, kMakeOrder);
        EXPECT_TRUE(services.GetFailure().IsEmpty());
        EXPECT_NE(services.presetFolder.find("/presets"), std::string::npos);
        EXPECT_NE(services.loaderSettings.find("/ImportExport.ini"), std::string::npos);
        // The lower layers reach what they call.
        EXPECT_EQ(Core::GetSessionSrv(), services.GetSessionSrv());
        EXPECT_EQ(Core::GetEffectSrv(), services.GetEffectSrv());
        EXPECT_EQ(Core::GetLoaderSrv(), services.GetLoaderSrv());
        EXPECT_EQ(Core::GetToolModeSrv(), services.GetToolModeSrv());
        EXPECT_EQ(SkinSrv::GetInstance(), services.GetSkinSrv());
        EXPECT_NE(GImageSource::GetInstance(), nullptr);
        EXPECT_EQ(PixMapARGB32::GetMemSrv(), services.GetMemSrv());
        EXPECT_EQ(PixChannel::GetMemSrv(), services.GetMemSrv());
        // The main window gets the services themselves.
        const MainFormServices form = services.ForMainForm();
        EXPECT_EQ(form.loader, services.GetLoaderSrv());
        EXPECT_EQ(form.tools, services.GetToolModeSrv());
        EXPECT_EQ(form.effects, services.GetEffectSrv());
        log.clear();
    }
    // Each is let go by its users before it goes.
    EXPECT_EQ(log, kTakeDownOrder);
    ExpectNothingHandedOut();
}

struct FailureCase
{
    const char* failAt;
    // The last step taken; the failure message (none when the step showed its own error box).
    const char* lastStep;
    std::string message;
};

class ProgramServicesFailure : public ProgramServicesTest, public ::testing::WithParamInterface<FailureCase>
{
};

// Nothing after the failing step is made, what was made goes in the take-down order, and the one
// message is the start-up's.
TEST_P(ProgramServicesFailure, TakesDownWhatWasMadeAndLeavesOneMessage)
{
    const FailureCase& c = GetParam();
    CopySkins();
    std::vector<std::string> boxes;
    win32::SetMessageBoxHandler(
        [&boxes](HWND, const char* text, const char*, UINT)
        {
            boxes.push_back(text);
            return IDOK;
        });
    Log log;
    RecordingServices services(log);
    services.failAt = c.failAt;
    EXPECT_FALSE(services.Make());
    win32::SetMessageBoxHandler(nullptr);
    const auto last = std::find(kMakeOrder.begin(), kMakeOrder.end(), std::string(c.lastStep));
    ASSERT_NE(last, kMakeOrder.end());
    const Log made(kMakeOrder.begin(), last + 1);
    ASSERT_GE(services.log.size(), made.size());
    EXPECT_EQ(Log(services.log.begin(), services.log.begin() + static_cast<long>(made.size())), made);
    Log expectedDeletes;
    for (const std::string& step : kTakeDownOrder)
        if (std::find(made.begin(), made.end(), "make " + step.substr(7)) != made.end() &&
            step != std::string("delete ") + c.failAt)
            expectedDeletes.push_back(step);
    EXPECT_EQ(Log(services.log.begin() + static_cast<long>(made.size()), services.log.end()),
              expectedDeletes);
    EXPECT_EQ(std::string(services.GetFailure().GetData()), c.message);
    // One message: the start-up's text, or the error box the step showed.
    EXPECT_EQ(boxes.size(), c.message.empty() ? 1u : 0u);
    ExpectNothingHandedOut();
}

INSTANTIATE_TEST_SUITE_P(
    EachStep, ProgramServicesFailure,
    ::testing::Values(
        FailureCase{"memory", "make memory", "Brovista cannot start: the memory service could not be made."},
        FailureCase{"session", "make session",
                    "Brovista cannot start: the session service could not be made."},
        FailureCase{"brush", "make brush", "Brovista cannot start: the brush library could not be made."},
        // The brush library that does not load shows its own box.
        FailureCase{"load brushes", "load brushes", ""},
        FailureCase{"effect", "make effect", "Brovista cannot start: the effect service could not be made."},
        FailureCase{"loader", "make loader", "Brovista cannot start: the loader service could not be made."},
        FailureCase{"skin", "make skin", "Brovista cannot start: the skin service could not be made."},
        FailureCase{"tool mode", "make tool mode",
                    "Brovista cannot start: the tool service could not be made."},
        FailureCase{"bridge", "make bridge", "Brovista cannot start: the codec bridge could not be made."},
        // A bridge without its library fails the start; the object goes with the rest.
        FailureCase{"bridge attach", "make bridge",
                    "Brovista cannot start: the codec bridge could not be made."}));

TEST_F(ProgramServicesTest, ASkinFileThatIsMissingEndsTheStartWithOneMessageNamingIt)
{
    CopySkins("Tutor.skin");
    ProgramServices services;
    bool ok = true;
    EXPECT_NO_THROW(ok = services.Make());
    EXPECT_FALSE(ok);
    const std::string message = services.GetFailure().GetData();
    EXPECT_EQ(message.rfind("Brovista cannot start. ", 0), 0u) << message;
    EXPECT_NE(message.find("Tutor.skin"), std::string::npos) << message;
    // The services made before the skins are gone again, and none after them was made.
    EXPECT_EQ(services.GetLoaderSrv(), nullptr);
    EXPECT_EQ(services.GetSessionSrv(), nullptr);
    EXPECT_EQ(services.GetToolModeSrv(), nullptr);
    EXPECT_EQ(services.GetBridge(), nullptr);
    ExpectNothingHandedOut();
}

TEST_F(ProgramServicesTest, WithoutPresetsTheStartGoesOn)
{
    CopySkins();
    Log log;
    RecordingServices services(log);
    services.failAt = "preset";
    EXPECT_TRUE(services.Make());
    EXPECT_EQ(services.GetPresetSrv(), nullptr);
    EXPECT_EQ(services.log, kMakeOrder);
}

TEST_F(ProgramServicesTest, AUserDataFolderThatCannotBeMadeMakesNoService)
{
    // A file where the vendor's folder would go.
    testenv::ScopedEnv data("XDG_DATA_HOME", (m_data + "file").c_str());
    testenv::WriteFile(m_data + "file", "not a folder");
    Log log;
    RecordingServices services(log);
    EXPECT_FALSE(services.Make());
    EXPECT_TRUE(services.log.empty());
    const std::string message = services.GetFailure().GetData();
    EXPECT_EQ(message.rfind("Brovista cannot start: the user data folder \"", 0), 0u) << message;
    ExpectNothingHandedOut();
}

TEST_F(ProgramServicesTest, TemporaryFilesOfAnEarlierRunAreDeleted)
{
    CopySkins();
    testenv::ScopedEnv tmpEnv("TMPDIR", testenv::MakeScratchDir("servicestmp").c_str());
    const std::string folder = GetTempDir().GetData();
    ASSERT_EQ(folder.rfind(testenv::SandboxDir(), 0), 0u) << "temporary folder outside the sandbox";
    ASSERT_TRUE(testenv::WriteFile(folder + "~brovista12.jpg", "x"));
    ASSERT_TRUE(testenv::WriteFile(folder + "~brovista7", "x"));
    ASSERT_TRUE(testenv::WriteFile(folder + "other.jpg", "x"));
    ProgramServices services;
    ASSERT_TRUE(services.Make()) << services.GetFailure().GetData();
    EXPECT_FALSE(fs::exists(folder + "~brovista12.jpg"));
    EXPECT_FALSE(fs::exists(folder + "~brovista7"));
    EXPECT_TRUE(fs::exists(folder + "other.jpg"));
}

TEST_F(ProgramServicesTest, MakesTheProgramsServicesFromItsFoldersAndTakesThemAwayAgain)
{
    CopySkins();
    // The skin colours and the loader's options come from the program's files.
    ASSERT_TRUE(Core::CreateUserFolders());
    {
        const std::unique_ptr<GIniFile> ini(OpenUserIni());
        ASSERT_TRUE(ini && ini->WriteInt("Dialogs", "JPX", 0));
    }
    g_skinColors = SkinColors();
    {
        ProgramServices services;
        ASSERT_TRUE(services.Make()) << services.GetFailure().GetData();
        ASSERT_NE(services.GetSkinSrv(), nullptr);
        EXPECT_NE(services.GetSkinSrv()->GetMainSkin(), nullptr);
        // The colour choosers copy the tool-parameter skin's "Color" phases, which only a decoded
        // skin image gives.
        ASSERT_NE(CtColorChooser::GetDefaultPhases(), nullptr);
        EXPECT_EQ(CtColorChooser::GetDefaultPhases(),
                  services.GetSkinSrv()->GetToolParamsTbIconsSkin()->GetButtonPhases("Color"));
        EXPECT_NE(g_skinColors[kDialogBgColor].GetARGB(), 0u);
        ASSERT_NE(services.GetLoaderSrv(), nullptr);
        EXPECT_FALSE(services.GetLoaderSrv()->GetSettings().applyJPX);
        EXPECT_TRUE(services.GetLoaderSrv()->GetSettings().readExif);
        EXPECT_NE(services.GetBridge(), nullptr);
        EXPECT_EQ(Bridge::GetInstance(), services.GetBridge());
        // The user's presets folder.
        ASSERT_NE(services.GetPresetSrv(), nullptr);
        EXPECT_EQ(std::string(services.GetPresetSrv()->GetFolder().GetData()),
                  std::string(GetUserDataFolder().GetData()) + "presets");
        // The user's folders were made from the default content.
        EXPECT_TRUE(fs::exists(std::string(GetUserDataFolder().GetData()) + "brushes/readme.txt"));
    }
    ExpectNothingHandedOut();
    EXPECT_EQ(Bridge::GetInstance(), nullptr);
    // The loader service wrote its settings back when it went.
    EXPECT_TRUE(fs::exists(std::string(GetUserDataFolder().GetData()) + "ImportExport.ini"));
}

} // namespace
