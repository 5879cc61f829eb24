// The news centre at the right end of the main tool-bar panel: made from "Install.cfg" and the
// user's item states, shown by the setting, idle without its host library; its help topic.
#include "GcNFC.h"

#include "GModule.h"
#include "GcMainToolBarPanel.h"
#include "GuiTestSupport.h"
#include "MainFormSettings.h"
#include "ProgramFolders.h"
#include "ScopedEnv.h"
#include "ScratchProgramFolder.h"
#include "SkinColors.h"
#include "TMainForm.h"
#include "TestEnv.h"

#include <sys/stat.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <thread>

namespace
{

class NewsCenterTest : public guitest::GuiFixture
{
  protected:
    void SetUp() override
    {
        GuiFixture::SetUp();
        if (!GetModuleInstance())
            InitModule(GetModuleHandleA(nullptr));
        m_savedConfig = g_config;
        m_savedColors = g_skinColors;
        m_program = apptest::MakeScratchProgramFolder("nfcprogram");
        m_programEnv.emplace("BROVISTA_PROGRAM_DIR", m_program.c_str());
        m_dataEnv.emplace("XDG_DATA_HOME", testenv::MakeScratchDir("nfcdata").c_str());
        m_form = std::make_unique<TMainForm>(nullptr, MainFormServices{});
        MainForm = m_form.get();
        // Placed once shown: a main form is placed when it first shows.
        m_form->Show();
        Pump();
        m_form->SetBounds(0, 0, 700, 400);
        m_bar = new GcMainToolBarPanel(nullptr);
        m_bar->SetParentWindow(m_form.get());
        m_bar->SetBounds(0, 0, 700, 60);
        m_bar->SetBackgroundColor(GColor(200, 210, 220, 255));
        m_form->MainToolBarPanel = m_bar;
    }
    void TearDown() override
    {
        delete m_form->NewsCenter;
        m_form->NewsCenter = nullptr;
        m_form->MainToolBarPanel = nullptr;
        delete m_bar;
        MainForm = nullptr;
        m_form.reset();
        m_dataEnv.reset();
        m_programEnv.reset();
        g_config = m_savedConfig;
        g_skinColors = m_savedColors;
        GuiFixture::TearDown();
    }

    void WriteInstallCfg(const std::string& text)
    {
        ASSERT_TRUE(testenv::WriteFile(m_program + "Install.cfg", text));
    }
    void WriteUserIni(const std::string& text)
    {
        const std::string folder = GetUserDataFolder().GetData();
        std::filesystem::create_directories(folder);
        GFileName name = GetModulePath(false);
        name.SetExtension("ini");
        ASSERT_TRUE(testenv::WriteFile(folder + "/" + name.GetData(), text));
    }

    std::string m_program;
    std::optional<testenv::ScopedEnv> m_programEnv;
    std::optional<testenv::ScopedEnv> m_dataEnv;
    std::unique_ptr<TMainForm> m_form;
    GcMainToolBarPanel* m_bar = nullptr;
    MainFormSettings m_savedConfig;
    SkinColors m_savedColors;
};

std::string Text(const GString& s)
{
    return s.GetData();
}

TEST_F(NewsCenterTest, MadeFromTheInstallFileAndTheUsersItemStates)
{
    WriteInstallCfg("[Web]\nNewsFeedURL=https://news.example/feed\n[Install]\nInstallDate=2026-12-01\n");
    WriteUserIni("[NFC]\nItemStates=1;0;1\n");
    g_config.showNewsCenter = true;
    EXPECT_EQ(m_form->CreateNewsFeedCenter(), 0);
    GcNFC* news = m_form->NewsCenter;
    ASSERT_NE(news, nullptr);
    EXPECT_EQ(Text(news->GetFeedUrl()), "https://news.example/feed");
    EXPECT_EQ(Text(news->GetInstallDate()), "2026-12-01");
    EXPECT_EQ(news->GetListener(), &m_form->NewsListener);
    EXPECT_EQ(Text(news->GetItemStates()), "1;0;1");
    EXPECT_TRUE(news->IsVisible());
    EXPECT_EQ(news->GetSize(), GPoint(GcNFC::kWidth, GcNFC::kHeight));
    // The right item of the tool-bar panel, one of its children.
    EXPECT_EQ(m_bar->GetRightItem(), news);
    EXPECT_EQ(news->GetParent(), m_bar);
    EXPECT_EQ(news->GetLeft(), 700 - 91);
    // The host library does not lie beside the program: the centre is started but idle.
    EXPECT_TRUE(news->IsStarted());
    EXPECT_FALSE(news->IsHostLoaded());
    EXPECT_FALSE(news->Init("again"));
    EXPECT_EQ(Text(news->GetItemStates()), "1;0;1");

    // Idle, it draws nothing but the panel's own background: the panel looks the same without it.
    const auto shoot = [this]
    {
        Pump();
        m_bar->Repaint();
        Pump();
        return win32::ReadWindowPixels(m_bar->GetPeer()->GetHandle());
    };
    const raster::OwnedSurface shown = shoot();
    Save(shown, "news-centre-idle");
    news->Hide();
    const raster::OwnedSurface hidden = shoot();
    ASSERT_EQ(shown.width, 700);
    ASSERT_EQ(hidden.width, 700);
    int differing = 0;
    for (int y = 0; y < 60; ++y)
        for (int x = 0; x < 700; ++x)
            differing += PixelAt(shown, x, y) != PixelAt(hidden, x, y);
    EXPECT_EQ(differing, 0);
}

TEST_F(NewsCenterTest, HiddenBySettingAndMadeWithoutAnyTexts)
{
    // No "Install.cfg", no user settings: empty texts still make the centre.
    g_config.showNewsCenter = false;
    EXPECT_EQ(m_form->CreateNewsFeedCenter(), 0);
    GcNFC* news = m_form->NewsCenter;
    ASSERT_NE(news, nullptr);
    EXPECT_FALSE(news->IsVisible());
    EXPECT_EQ(Text(news->GetFeedUrl()), "");
    EXPECT_EQ(Text(news->GetInstallDate()), "");
    EXPECT_EQ(Text(news->GetItemStates()), "");
    EXPECT_TRUE(news->IsStarted());
    EXPECT_FALSE(news->IsHostLoaded());

    // Switched on again later: one centre, the new one, on the panel.
    g_config.showNewsCenter = true;
    WriteInstallCfg("[Web]\nNewsFeedURL=\n[Install]\nInstallDate=\n");
    EXPECT_EQ(m_form->CreateNewsFeedCenter(), 0);
    ASSERT_NE(m_form->NewsCenter, nullptr);
    EXPECT_TRUE(m_form->NewsCenter->IsVisible());
    EXPECT_EQ(m_bar->GetRightItem(), m_form->NewsCenter);
    size_t count = 0;
    for (GcComponent* child : m_bar->GetChildren())
        count += dynamic_cast<GcNFC*>(child) != nullptr;
    EXPECT_EQ(count, 1u);
}

TEST_F(NewsCenterTest, InstallationSettingsThatCannotBeOpenedStillMakeTheCentre)
{
    // The file is there, but what cannot be opened is read as empty keys.
    WriteInstallCfg("[Web]\nNewsFeedURL=https://news.example/feed\n[Install]\nInstallDate=2026-12-01\n");
    WriteUserIni("[NFC]\nItemStates=5,1;7,0\n");
    g_config.showNewsCenter = true;
    EXPECT_EQ(m_form->CreateNewsFeedCenter(nullptr), 0);
    GcNFC* news = m_form->NewsCenter;
    ASSERT_NE(news, nullptr);
    EXPECT_EQ(Text(news->GetFeedUrl()), "");
    EXPECT_EQ(Text(news->GetInstallDate()), "");
    EXPECT_EQ(news->GetListener(), &m_form->NewsListener);
    // The user's item states are read all the same, and the centre is on the panel, started.
    EXPECT_EQ(Text(news->GetItemStates()), "5,1;7,0");
    EXPECT_TRUE(news->IsVisible());
    EXPECT_EQ(m_bar->GetRightItem(), news);
    EXPECT_TRUE(news->IsStarted());
    // Opened, the same file gives its texts.
    EXPECT_EQ(m_form->CreateNewsFeedCenter(), 0);
    ASSERT_NE(m_form->NewsCenter, nullptr);
    EXPECT_EQ(Text(m_form->NewsCenter->GetFeedUrl()), "https://news.example/feed");
    EXPECT_EQ(Text(m_form->NewsCenter->GetInstallDate()), "2026-12-01");
}

TEST_F(NewsCenterTest, ShowHelpOpensTheNewsTopic)
{
    const std::string dir = testenv::MakeScratchDir("nfchelp");
    ASSERT_TRUE(std::filesystem::create_directory(dir + "help"));
    for (const char* page : {"index.htm", "8949.htm"})
        ASSERT_TRUE(testenv::WriteFile(dir + "help/" + page, "<html></html>\n"));
    const std::string log = dir + "opened.txt";
    const std::string script = dir + "opener.sh";
    ASSERT_TRUE(testenv::WriteFile(script, "#!/bin/sh\nprintf '%s\\n' \"$@\" >> '" + log + "'\n"));
    ASSERT_EQ(chmod(script.c_str(), 0755), 0);
    testenv::ScopedEnv opener("BROVISTA_OPENER", script.c_str());
    m_form->Help.SetHelpFile((dir + "hn.chm").c_str());

    m_form->NewsListener.OnShowHelp();
    std::string text;
    for (int i = 0; i < 500 && text.find('\n') == std::string::npos; ++i)
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        text = testenv::ReadFile(log);
    }
    EXPECT_EQ(text, std::filesystem::canonical(dir + "help/8949.htm").string() + "\n");
}

} // namespace
