/*
 * Fills g_importHost with small functions that pass the requests of capture and scanning on to the
 * main window and the console. MainForm and Console are looked up at each call, so the hooks may
 * be set before either exists and fall back to a default once it is gone.
 */
#include "ImportHosts.h"

#include "FileCommands.h"
#include "ImportCommands.h"
#include "ImportHost.h"
#include "Picture.h"
#include "SaveScreenshot.h"
#include "TConsole.h"
#include "TMainForm.h"

void InstallImportHost()
{
    g_importHost.mainWindow = []() -> HWND
    { return MainForm && MainForm->HandleAllocated() ? MainForm->GetHandle() : nullptr; };
    g_importHost.saveCapture = [](BV::Picture* picture, GImageFormat format, const GFileName& folder)
    {
        if (MainForm && MainForm->GetServices().loader)
            SaveScreenshot(MainForm->GetHandle(), picture, format, folder, *MainForm->GetServices().loader);
    };
    g_importHost.openUntitledPicture = [](BV::Picture* picture, bool restore)
    {
        // The hook takes the picture over: with no window to show it, it is deleted here.
        if (MainForm)
            MainForm->Files().OpenUntitledPicture(picture, restore);
        else
            delete picture;
    };
    g_importHost.nextUntitledNumber = [] { return MainForm ? MainForm->Files().NextUntitledNumber() : 1; };
    g_importHost.openPictureWindow = [](BV::Picture* picture)
    {
        if (!MainForm)
        {
            delete picture;
            return false;
        }
        // False tells the caller that no window came up for the picture.
        return MainForm->Files().OpenPictureWindow(picture) != nullptr;
    };
    g_importHost.scanFinished = []
    {
        if (MainForm)
            MainForm->Imports().OnScanFinished();
    };
    g_importHost.minimizeApplication = []
    {
        if (MainForm)
            MainForm->Minimize();
    };
    g_importHost.restoreApplication = []
    {
        if (!MainForm)
            return;
        // A window that is not minimised is only raised.
        if (MainForm->IsMinimized())
            MainForm->Restore();
        MainForm->BringToFront();
    };
    g_importHost.consoleLine = [](const GString& text)
    {
        if (Console)
            Console->AddLine(text);
    };
}

void RemoveImportHost()
{
    g_importHost = ImportHost{};
}
