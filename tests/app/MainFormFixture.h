// A main window as the start-up leaves it, with the real skins and the program's hooks, for the tests
// of its command states and panels; and a session whose answers the test chooses.
#pragma once
#include "TMainForm.h"

#include "Core.h"
#include "DefaultSession.h"
#include "GIniFile.h"
#include "GcPictureFramePanel.h"
#include "GuiTestSupport.h"
#include "InstallHosts.h"
#include "JpegSkinLoader.h"
#include "MainFormSettings.h"
#include "Picture.h"
#include "PixelMemory.h"
#include "ProgramFolders.h"
#include "ScopedEnv.h"
#include "SessionSrv.h"
#include "SkinColors.h"
#include "SkinSrv.h"
#include "SkinsFolder.h"
#include "TestEnv.h"
#include "msgbox.h"

#include <filesystem>
#include <memory>
#include <optional>
#include <set>

namespace mainformtest
{

// A program-wide session that disables the commands and hides the controls it is given.
class BlockingSession : public BV::Session
{
  public:
    BlockingSession(std::set<int> commands, std::set<int> controls)
        : m_commands(std::move(commands)), m_controls(std::move(controls))
    {
    }
    unsigned char GetType() const override { return TypeToolModal; }
    bool Start() override { return true; }
    void End() override {}
    bool DisablesCommand(BV::CommandID command) const override { return m_commands.count(command) != 0; }
    bool HidesControl(BV::ControlID control) const override { return m_controls.count(control) != 0; }

  private:
    std::set<int> m_commands;
    std::set<int> m_controls;
};

class MainFormFixture : public guitest::GuiFixture
{
  protected:
    void SetUp() override
    {
        GuiFixture::SetUp();
        m_folder = std::filesystem::current_path();
        m_data.emplace("XDG_DATA_HOME", testenv::MakeScratchDir("mainformdata").c_str());
        std::filesystem::create_directories(GetUserDataFolder().GetData());
        m_savedConfig = g_config;
        m_savedColors = g_skinColors;
        Core::SetSessionSrv(&m_sessions);
        InstallHosts();
        win32::SetMessageBoxHandler([](HWND, const char*, const char*, UINT) { return IDOK; });
        const std::string skins = testenv::SkinsFolder();
        ASSERT_TRUE(std::filesystem::exists(skins + "Main.skin")) << "the generated skin set is not built";
        g_skinColors.Read(GetSkinsFolder());
        testenv::UsePixelMemory();
        m_loader = std::make_unique<JpegSkinLoader>();
        m_skins = std::make_unique<SkinSrv>(GFileName(skins.c_str()));
        m_previousSkins = SkinSrv::GetInstance();
        SkinSrv::SetInstance(m_skins.get());
    }
    void TearDown() override
    {
        CloseForm();
        RemoveHosts();
        Core::SetSessionSrv(nullptr);
        SkinSrv::SetInstance(m_previousSkins);
        m_skins.reset();
        m_loader.reset();
        win32::SetMessageBoxHandler(nullptr);
        g_config = m_savedConfig;
        g_skinColors = m_savedColors;
        m_data.reset();
        // The window makes the program folder the current one.
        std::filesystem::current_path(m_folder);
        GuiFixture::TearDown();
    }

    // The window at this place and size, not maximised, its picture windows restored; with the
    // layout finished (and the default session started) unless told otherwise.
    TMainForm& MakeForm(int left, int top, int width, int height, bool finish = true)
    {
        WriteSetting("Form", "Left", left);
        WriteSetting("Form", "Top", top);
        WriteSetting("Form", "Width", width);
        WriteSetting("Form", "Height", height);
        WriteSetting("Form", "InitMax", 0);
        WriteSetting("Frames", "Maximize", 0);
        m_form = std::make_unique<TMainForm>(nullptr, m_formServices);
        MainForm = m_form.get();
        if (finish)
        {
            EXPECT_TRUE(m_form->RestoreToolBarLayout());
        }
        return *m_form;
    }
    void CloseForm()
    {
        if (!m_form)
            return;
        // Every picture window closed as the user closes it.
        while (m_form->FramePanel && !m_form->FramePanel->GetFrames().empty())
            m_form->FramePanel->GetFrames().back()->CloseWindow();
        Pump();
        MainForm = nullptr;
        m_form.reset();
        // The default session goes with the window it belongs to.
        while (m_sessions.GetSessionCount() > 0)
        {
            BV::Session* top = m_sessions.GetSessions().back();
            if (!m_sessions.EndSession(top))
                m_sessions.RemoveSession(top);
        }
    }
    BV::DefaultSession* Default() const
    {
        return dynamic_cast<BV::DefaultSession*>(m_sessions.GetDefaultSession());
    }
    static void WriteSetting(const char* section, const char* key, int value)
    {
        std::unique_ptr<GIniFile> ini(OpenUserIni());
        ASSERT_TRUE(ini);
        ASSERT_TRUE(ini->WriteInt(section, key, value));
    }

    BV::SessionSrv m_sessions;
    // The services the window is made with; a fixture of the effects or the tools fills them in.
    MainFormServices m_formServices;
    std::unique_ptr<TMainForm> m_form;

  private:
    std::filesystem::path m_folder;
    std::optional<testenv::ScopedEnv> m_data;
    MainFormSettings m_savedConfig;
    SkinColors m_savedColors;
    std::unique_ptr<JpegSkinLoader> m_loader;
    std::unique_ptr<SkinSrv> m_skins;
    SkinSrv* m_previousSkins = nullptr;
};

} // namespace mainformtest
