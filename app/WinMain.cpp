#include "WinMain.h"

#include "Core.h"
#include "CreateMainForms.h"
#include "EffectCommands.h"
#include "ExGcDialogTemplateError.h"
#include "FindRunningInstance.h"
#include "ForwardCommandLine.h"
#include "GEx.h"
#include "GExSkinFile.h"
#include "GModule.h"
#include "GcComboBox.h"
#include "HandOverToRunningInstance.h"
#include "IPCInfo.h"
#include "InstallHosts.h"
#include "InstanceLock.h"
#include "ProgramFolders.h"
#include "ProgramServices.h"
#include "ShowMessageBox.h"
#include "SplitCommandLine.h"
#include "TApplication.h"
#include "TMainForm.h"
#include "TNervDialog.h"
#include "TPanel.h"

#include <chrono>
#include <cstdio>
#include <exception>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace
{

// The one message of a start-up that failed. The headless display writes it to stderr.
void ReportFailure(const GString& text)
{
    ShowErrorBox(text);
}

GString StartFailure(const GString& reason)
{
    GString text("Brovista cannot start: ");
    text += reason;
    return text;
}

GString CurrentFolder()
{
    char buffer[4096] = {};
    const DWORD length = GetCurrentDirectoryA(sizeof buffer, buffer);
    if (length == 0 || length >= sizeof buffer)
        return GString();
    std::string folder(buffer, length);
    while (folder.size() > 1 && folder.back() == '/')
        folder.pop_back();
    return GString(folder.c_str());
}

// The splash window, or none when its bitmap is missing or unreadable: the picture is only a
// greeting, so the program starts without it and says why on the error output.
std::unique_ptr<TNervDialog> MakeSplash()
{
    try
    {
        return std::make_unique<TNervDialog>(nullptr);
    }
    catch (const std::exception& e)
    {
        GFileName file = GetSkinsFolder();
        file += "splash.bmp";
        std::fprintf(stderr, "Brovista starts without its splash window: %s (%s).\n", e.what(),
                     file.GetData());
        return nullptr;
    }
}

// What the running instance does between the splash and the end of the message loop; requests
// are its own command line. Returns the failure to show; empty when all went well or the failure
// was shown already.
GString RunInstance(const std::vector<HandOverRequest>& requests, IPCInfo& record, InstanceLock& lock,
                    bool& failed)
{
    failed = true;
    Application->Initialize();
    // Help runs through the program's own help viewer.
    Application->SetHelpFile("");

    // Without a splash the combo-box peers still need a hidden window to live in.
    std::unique_ptr<TNervDialog> splash = MakeSplash();
    std::unique_ptr<TForm> panelHost;
    std::unique_ptr<TWinControl> hostPanel;
    if (splash)
    {
        splash->Show();
        splash->Update();
        hostPanel.reset(splash->GetHiddenPanel());
    }
    else
    {
        panelHost = std::make_unique<TForm>(nullptr, 0);
        auto* panel = new TPanel(nullptr);
        panel->SetVisible(false);
        panel->SetParent(panelHost.get());
        hostPanel.reset(panel);
    }
    // The panel hosts the combo boxes' peers until it goes, before its window, also when the
    // start-up fails.
    struct HostPanelScope
    {
        std::unique_ptr<TWinControl>& panel;
        ~HostPanelScope()
        {
            GcComboBox::SetHostWindow(nullptr);
            panel.reset();
        }
    } hostPanelScope{hostPanel};
    GcComboBox::SetHostWindow(hostPanel.get());

    GString failure;
    {
        auto core = std::make_unique<Core>();
        Application->SetTitle(GetProductTitle(true).GetData());
        InstallHosts();
        // Made after the Core and so taken down before it.
        ProgramServices services;
        if (!services.Make())
            failure = services.GetFailure();
        else if (!CreateMainForms(services.ForMainForm()))
            failure = StartFailure("its main window could not be made.");
        else
        {
            record.SetMainWindow(MainForm->GetHandle());
            record.SetState(IPCInfo::kRunning);
            if (!MainForm->RestoreToolBarLayout())
                failure = StartFailure("its main window could not be finished.");
            else
            {
                // A sibling editor's plug-in folder is offered once, on the first start.
                MainForm->Effects().AddSiblingFilterPlugins();
                MainForm->Show();
                MainForm->Update();
                if (splash)
                    splash->Close();
                GdiFlush();
                // The own command line goes the way a second instance's does.
                SendHandOverRequests(MainForm->GetHandle(), requests);
                Application->Run();
                FreeMainForms();
                failed = false;
            }
        }
        // A start from now on runs on its own, without waiting for this process to end.
        record.SetState(IPCInfo::kClosing);
        lock.Release();
        RemoveHosts();
    }
    return failure;
}

} // namespace

int WinMain(HINSTANCE instance, const GString& commandLine, const GString& recordName)
{
    GStringVector args;
    SplitCommandLine(commandLine, args);
    return WinMain(instance, args, recordName);
}

int WinMain(HINSTANCE instance, const GStringVector& arguments, const GString& recordName)
{
    // A caller that set the module up keeps it.
    const bool ownModule = !GetModuleInstance();
    if (ownModule)
        InitModule(instance);
    GStringVector args = arguments;
    // The running instance changes its folder; what the user typed must name the same files.
    MakeFileArgumentsAbsolute(args, CurrentFolder());
    int skipped = 0;
    std::vector<HandOverRequest> requests = BuildHandOverRequests(args, &skipped);

    int exitCode = 1;
    GString failure;
    // A settings file that is a pipe, a device or far too large ends the start at once, named,
    // before anything reads it.
    if (const GString unreadable = CheckSettingsFiles(); !unreadable.IsEmpty())
    {
        // The box bears the built-in product name: the settings that could rename it are suspect.
        SetMessageBoxCaptions(GString(), GetAppName(true), GString());
        ReportFailure(StartFailure(unreadable));
        if (ownModule)
            ExitModule();
        return exitCode;
    }
    try
    {
        const GString name = recordName.IsEmpty() ? GetInstanceName() : recordName;
        IPCInfo record(name);
        InstanceLock lock(name);
        bool refused = false;
        for (;;)
        {
            const InstanceDecision decision = FindRunningInstance(lock, record);
            if (decision.role == InstanceRole::First)
            {
                bool failed = true;
                failure = RunInstance(requests, record, lock, failed);
                exitCode = failed ? 1 : 0;
                break;
            }
            HandOverResult result = HandOverToRunningInstance(decision.window, requests);
            refused = refused || result.failed > static_cast<int>(result.unanswered.size());
            // What the instance did not answer goes to the one that answers next: the same once it
            // is less busy, or this process when that one was closing.
            requests = std::move(result.unanswered);
            if (requests.empty())
            {
                exitCode = refused || skipped != 0 ? 1 : 0;
                if (exitCode != 0)
                    failure = "The running Brovista did not take every file of the command line.";
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
    }
    catch (const GExSkinFile& e)
    {
        failure = StartFailure(e.GetMessage());
    }
    catch (const ExGcDialogTemplateError& e)
    {
        failure = StartFailure(e.GetMessage());
    }
    catch (const GExSharedMemory&)
    {
        failure = StartFailure("the record of the running instance cannot be opened.");
    }
    catch (const GEx&)
    {
        failure = StartFailure("an error of the program's library.");
    }
    catch (const std::exception& e)
    {
        failure = StartFailure(GString(e.what()));
    }
    catch (...)
    {
        failure = StartFailure("an unexpected error.");
    }
    if (exitCode != 0 && !failure.IsEmpty())
        ReportFailure(failure);
    if (ownModule)
        ExitModule();
    return exitCode;
}

GStringVector ProgramArguments(int argc, const char* const* argv)
{
    GStringVector args;
    for (int i = 1; i < argc; ++i)
        args.push_back(GString(argv[i]));
    return args;
}
