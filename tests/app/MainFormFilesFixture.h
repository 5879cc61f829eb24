// A main window with its picture area, the loader service and the program's skins, for the tests
// of its file commands and its picture windows; the user settings go to a scratch folder of each
// test. Message boxes are recorded and answered OK; modal dialogs are driven by a script once they
// show. A fixture built on it sets what the main window reads as it starts in BeforeMainForm, and
// may choose the window's and the picture area's sizes before SetUp.
#pragma once
#include "Core.h"
#include "GcPictureFramePanel.h"
#include "GuiTestSupport.h"
#include "LoaderImageSource.h"
#include "LoaderSrv.h"
#include "MainFormSettings.h"
#include "MonitorGammaTable.h"
#include "PictureHost.h"
#include "PixelMemory.h"
#include "ProgramFolders.h"
#include "ScopedEnv.h"
#include "SkinColors.h"
#include "SkinSrv.h"
#include "SkinsFolder.h"
#include "TCustomForm.h"
#include "TMainForm.h"
#include "TPicFrame.h"
#include "TScreen.h"
#include "TestEnv.h"
#include "ToolModeSrv.h"
#include "msgbox.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace apptest
{

class MainFormFilesFixture : public guitest::GuiFixture
{
  protected:
    void SetUp() override
    {
        GuiFixture::SetUp();
        testenv::UsePixelMemory();
        m_savedConfig = g_config;
        m_savedColors = g_skinColors;
        g_config.autoSize = true;
        g_config.recentFilesNumber = 10;
        m_savedPictureHost = g_pictureHost;
        m_dataHome =
            std::make_unique<testenv::ScopedEnv>("XDG_DATA_HOME", testenv::MakeScratchDir("data").c_str());
        std::filesystem::create_directories(GetUserDataFolder().GetData());
        m_dir = testenv::MakeScratchDir("files");
        m_loader = std::make_unique<LoaderSrv>(GFileName((m_dir + "ImportExport.ini").c_str()));
        Core::SetLoaderSrv(m_loader.get());
        // The skins are decoded by the loader service, as in the program.
        m_images = std::make_unique<LoaderImageSource>(*m_loader);
        GImageSource::SetInstance(m_images.get());
        m_previousHandler = win32::SetMessageBoxHandler(
            [this](HWND, const char* text, const char*, UINT)
            {
                m_boxes.push_back(text);
                return IDOK;
            });
        const std::string skins = testenv::SkinsFolder();
        ASSERT_TRUE(std::filesystem::exists(skins + "Main.skin")) << "the generated skin set is not built";
        m_skins = std::make_unique<SkinSrv>(GFileName(skins.c_str()));
        m_previousSkins = SkinSrv::GetInstance();
        SkinSrv::SetInstance(m_skins.get());
        // The window's loader and tools (none registered unless a test adds them); a test may add
        // an effect service.
        m_formServices.loader = m_loader.get();
        m_formServices.tools = &m_tools;
        BeforeMainForm();
        if (HasFatalFailure())
            return;
        m_form = std::make_unique<TMainForm>(nullptr, m_formServices);
        MainForm = m_form.get();
        ASSERT_TRUE(m_form->SetFormSkin(m_skins->GetMainSkin()));
        // Placed once shown: a main form is placed when it first shows.
        m_form->Show();
        Pump();
        m_form->SetBounds(0, 0, m_formSize.x, m_formSize.y);
        m_panel = new GcPictureFramePanel(nullptr, m_form.get());
        m_panel->SetParentWindow(m_form.get());
        m_panel->SetBounds(0, 0, m_areaSize.x, m_areaSize.y);
        // As a main window whose setting keeps new picture windows restored.
        m_panel->SetMaximizedMode(false);
        m_form->FramePanel = m_panel;
        Pump();
    }
    void TearDown() override
    {
        if (m_panel)
        {
            // Every window closed as the user closes it, its picture going with it.
            while (!m_panel->GetFrames().empty())
                m_panel->GetFrames().back()->CloseWindow();
            Pump();
            m_form->FramePanel = nullptr;
            delete m_panel;
        }
        MainForm = nullptr;
        m_form.reset();
        Core::SetLoaderSrv(nullptr);
        GImageSource::SetInstance(nullptr);
        m_images.reset();
        m_loader.reset();
        SkinSrv::SetInstance(m_previousSkins);
        m_skins.reset();
        win32::SetMessageBoxHandler(m_previousHandler);
        BuildGammaTables(false, 1, 1, 1);
        g_config = m_savedConfig;
        g_skinColors = m_savedColors;
        g_pictureHost = m_savedPictureHost;
        m_dataHome.reset();
        GuiFixture::TearDown();
    }

    // The settings and services the main window reads as it starts; the settings are restored after
    // each test.
    virtual void BeforeMainForm() {}

    // Runs action, which shows a modal dialog; once it shows, script gets the active form. A guard
    // timer, due only after the script's input, cancels a dialog the script left open. The number
    // of dialogs the script saw.
    int WhileModal(const std::function<void()>& action, const std::function<void(TCustomForm*)>& script)
    {
        return WhileModals(action, {script});
    }
    // The same for dialogs shown one after the other: each new one gets the next script. The guard
    // cancels a dialog left open once the scripts are used up.
    int WhileModals(const std::function<void()>& action,
                    const std::vector<std::function<void(TCustomForm*)>>& scripts)
    {
        size_t seen = 0;
        // A dialog freed and the next one made may share an address: the window tells them apart.
        TCustomForm* dialog = nullptr;
        HWND dialogWindow = nullptr;
        TWndMethod previous = m_host->GetWindowProc();
        m_host->SetWindowProc(
            [&, previous](TMessage& m)
            {
                if (m.Msg == kScript || (m.Msg == WM_TIMER && m.WParam == kRescan))
                {
                    KillTimer(m_host->GetHandle(), kRescan);
                    TCustomForm* active = Screen->GetActiveForm();
                    if (active == m_form.get() || active == m_host.get())
                        active = nullptr;
                    if (active && (active != dialog || active->GetHandle() != dialogWindow) &&
                        seen < scripts.size())
                    {
                        dialog = active;
                        dialogWindow = active->GetHandle();
                        scripts[seen++](dialog);
                    }
                    if (seen < scripts.size())
                        SetTimer(m_host->GetHandle(), kRescan, 20, nullptr);
                    else
                        SetTimer(m_host->GetHandle(), kGuard, 10, nullptr);
                    m_clock.Advance(1000);
                    return;
                }
                if (m.Msg == WM_TIMER && m.WParam == kGuard)
                {
                    KillTimer(m_host->GetHandle(), kGuard);
                    if (TCustomForm* left = Screen->GetActiveForm();
                        left && left != m_form.get() && left != m_host.get())
                        left->SetModalResult(mrCancel);
                    return;
                }
                previous(m);
            });
        PostMessageA(m_host->GetHandle(), kScript, 0, 0);
        action();
        KillTimer(m_host->GetHandle(), kGuard);
        KillTimer(m_host->GetHandle(), kRescan);
        MSG msg;
        while (PeekMessageA(&msg, m_host->GetHandle(), kScript, kScript, PM_REMOVE))
        {
        }
        m_host->SetWindowProc(previous);
        return static_cast<int>(seen);
    }

    // A click at a point of a form's client area.
    void ClickAt(TCustomForm* form, POINT p)
    {
        ClientToScreen(form->GetHandle(), &p);
        m_display->InjectMouseMove(p.x, p.y);
        m_display->InjectButton(p.x, p.y, 1, true);
        m_display->InjectButton(p.x, p.y, 1, false);
    }
    void ClickCentre(TCustomForm* form, const GRect& r)
    {
        ClickAt(form, {(r.left + r.right) / 2, (r.top + r.bottom) / 2});
    }

    // Writes the picture with the format's saver; the picture is deleted.
    std::string Write(const std::string& name, BV::Picture* picture, GImageFormat format)
    {
        const std::string path = m_dir + name;
        std::unique_ptr<BV::Picture> owned(picture);
        EXPECT_EQ(m_loader->Save(GFileName(path.c_str()), picture, format, nullptr, true, false),
                  LoaderSrv::ResultOk)
            << path;
        return path;
    }

    static constexpr UINT kScript = WM_APP + 61;
    static constexpr UINT_PTR kGuard = 61;
    static constexpr UINT_PTR kRescan = 62;

    GPoint m_formSize{700, 600};
    GPoint m_areaSize{640, 480};
    std::string m_dir;
    std::unique_ptr<LoaderSrv> m_loader;
    std::unique_ptr<LoaderImageSource> m_images;
    ToolModeSrv m_tools;
    MainFormServices m_formServices;
    std::unique_ptr<TMainForm> m_form;
    GcPictureFramePanel* m_panel = nullptr;
    std::vector<std::string> m_boxes;
    MainFormSettings m_savedConfig;
    SkinColors m_savedColors;
    PictureHost m_savedPictureHost;
    std::unique_ptr<SkinSrv> m_skins;
    SkinSrv* m_previousSkins = nullptr;
    std::unique_ptr<testenv::ScopedEnv> m_dataHome;

  private:
    win32::MessageBoxHandler m_previousHandler;
};

} // namespace apptest
