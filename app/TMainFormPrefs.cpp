// The preferences command of the main window and what applying changed preferences does.
#include "TImageBrowser.h"
#include "TMainForm.h"

#include "FileCommands.h"
#include "ToolBarCommands.h"

#include "CtColorChooser.h"
#include "GcMainToolBarPanel.h"
#include "GcNFC.h"
#include "GcPictureFramePanel.h"
#include "LoaderSrv.h"
#include "MainFormSettings.h"
#include "MonitorGammaTable.h"
#include "Picture.h"
#include "TObjectManager.h"
#include "TPageControl.h"
#include "TPicFrame.h"
#include "TPrefsDialog.h"

void TMainForm::PrefsItemClick(TObject*)
{
    ShowPreferences(false);
}

// Runs the dialog modally. On any result but mrOk, none of the steps that apply the settings is
// reached.
void TMainForm::ShowPreferences(bool slideshow)
{
    // Taken before the dialog runs, because g_config holds the new number afterwards and
    // updateRecentFiles needs both the new and the old one.
    const int oldRecentFiles = g_config.recentFilesNumber;
    // Without a loader service the dialog gets a null settings pointer.
    std::unique_ptr<TPrefsDialog> dialog(
        new TPrefsDialog(this, m_services.loader ? &m_services.loader->GetSettings() : nullptr));
    if (slideshow)
        dialog->PageControl->SetActivePage(dialog->MiscSheet);
    if (dialog->RunModal() != mrOk)
        return;
    // What updateRecentFiles returns is stored back, so that number counts from here on, not the
    // one the dialog left.
    g_config.recentFilesNumber = m_files->updateRecentFiles(g_config.recentFilesNumber, oldRecentFiles);
    ApplyUndoSettingsToPictures();
    // The curves must be rebuilt before the loop below, which redraws the pictures through them.
    BuildGammaTables(g_config.monitorGammaOn, g_config.redGamma, g_config.greenGamma, g_config.blueGamma);
    if (FramePanel)
        for (SkinForm* frame : FramePanel->GetFrames())
            if (auto* picFrame = dynamic_cast<TPicFrame*>(frame); picFrame && picFrame->GetPicture())
            {
                // Every block goes through the new curves again.
                const BV::Picture* picture = picFrame->GetPicture();
                picFrame->ShowChangedArea(GRect(0, 0, picture->GetWidth(), picture->GetHeight()), false);
                picFrame->InvalidateAll();
            }
    UpdatePaintColorButton();
    // Panels that are out of sight are skipped here.
    if (ImageBrowser && ImageBrowser->GetVisible())
        ImageBrowser->UpdateItemClick();
    if (ObjectManager && ObjectManagerPanel && ObjectManagerPanel->IsVisible())
        ObjectManager->Refresh();
    // The news centre follows the setting: made when wanted and missing, else shown or hidden.
    if (g_config.showNewsCenter && !NewsCenter)
        CreateNewsFeedCenter();
    else if (NewsCenter && NewsCenter->IsVisible() != g_config.showNewsCenter)
    {
        // Showing or hiding the news centre changes the room left for its neighbours, so the tool
        // bar panel and the root panel are both laid out again.
        NewsCenter->SetVisible(g_config.showNewsCenter);
        if (MainToolBarPanel)
            MainToolBarPanel->InvalidateLayout();
        if (RootPanel)
            RootPanel->InvalidateLayout();
    }
}

void TMainForm::ApplyUndoSettingsToPictures()
{
    // The smart pointer frees only the list; the pictures in it are not deleted.
    std::unique_ptr<std::vector<BV::Picture*>> pictures(GetOpenPictures());
    for (BV::Picture* picture : *pictures)
        picture->SetUndoSettings(g_config.undoSettings);
}

void TMainForm::UpdatePaintColorButton()
{
    ShowDrawingColor();
}

// The caller owns the returned vector and must delete it. It is empty, never null, when there is
// no frame panel or no window holds a picture.
std::vector<BV::Picture*>* TMainForm::GetOpenPictures() const
{
    auto* pictures = new std::vector<BV::Picture*>();
    if (FramePanel)
        for (SkinForm* frame : FramePanel->GetFrames())
            if (auto* picFrame = dynamic_cast<TPicFrame*>(frame); picFrame && picFrame->GetPicture())
                pictures->push_back(picFrame->GetPicture());
    return pictures;
}
