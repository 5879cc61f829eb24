// The Windows menu: the list of picture windows, and the items that show and hide the tool bars
// and panels, with their check marks.
#include "TMainForm.h"

#include "Core.h"
#include "DefaultSession.h"
#include "GcComponent.h"
#include "GcForm.h"
#include "GcPictureFramePanel.h"
#include "GcStatusBar.h"
#include "GcToolBar.h"
#include "Picture.h"
#include "PictureFrameSkinForm.h"
#include "SessionSrv.h"
#include "TEffectParameterDlg.h"
#include "TForm.h"
#include "TMenuItem.h"
#include "ToolParamsTb.h"

#include <string>

namespace
{

// Control ids of the bars and panels, as the sessions know them.
enum : unsigned char
{
    kStandardBar = 30,
    kZoomBar = 31,
    kPanelsBar = 32,
    kOneClickBar = 33,
    kEffectsBar = 34,
    kToolsBar = 35,
    kObjectManager = 38,
    kStatusBar = 41,
    kPictureBrowser = 43,
};

BV::DefaultSession* GetDefaultSession()
{
    const BV::SessionSrv* sessions = Core::GetSessionSrv();
    return sessions ? dynamic_cast<BV::DefaultSession*>(sessions->GetDefaultSession()) : nullptr;
}

// A file name may hold "&", which a caption would take for the mark of its access key.
AnsiString MenuCaption(const GString& text)
{
    std::string caption;
    for (const char* c = text.GetData(); c && *c; ++c)
    {
        if (*c == '&')
            caption += '&';
        caption += *c;
    }
    return AnsiString(caption);
}

bool IsShown(const GcComponent* component)
{
    return component && component->IsVisible();
}

} // namespace

void TMainForm::UpdateWindowsMenu()
{
    if (TMenuItem* list = FindMenuItem("PicWinsMI"))
    {
        list->Clear();
        if (FramePanel)
            for (SkinForm* frame : FramePanel->GetFrames())
            {
                auto* pictureFrame = dynamic_cast<PictureFrameSkinForm*>(frame);
                const BV::Picture* picture = pictureFrame ? pictureFrame->GetPicture() : nullptr;
                auto* item = new TMenuItem(this);
                item->SetCaption(picture ? MenuCaption(picture->GetName()) : AnsiString());
                item->SetTag(reinterpret_cast<intptr_t>(frame));
                item->SetChecked(frame == FramePanel->GetActiveFrame());
                item->OnClick = [this](TObject* sender) { PicWinsItemClick(sender); };
                list->Add(item);
            }
    }

    const auto check = [this](const char* name, bool checked)
    {
        if (TMenuItem* item = FindMenuItem(name))
            item->SetChecked(checked);
    };
    check("BrowserItem", ImageBrowser && ImageBrowser->GetVisible());
    check("ToolsToolBarMI", IsShown(ToolsToolBar));
    check("ToolParamsMI", IsShown(ToolParamsBar));
    check("StandardToolBarMI", IsShown(StandardToolBar));
    check("ZoomToolBarMI", IsShown(ZoomToolBar));
    check("PanelsToolBarMI", IsShown(PanelsToolBar));
    check("OneClickToolBarMI", IsShown(OneClickToolBar));
    check("EffectsToolBarMI", IsShown(EffectsToolBar));
    check("EffectTwMI", IsShown(EffectParamsPanel));
    check("ObjectManagerTwMI", IsShown(ObjectManagerPanel));
    check("BrushTwMI", IsShown(BrushPanel));
    check("StatusBarMI", IsShown(StatusBar));
    // The tabbed browser panel is not made yet: neither of its pages shows.
    check("PicBrowserTwMI", false);
    check("EffectBrowserTwMI", false);
}

void TMainForm::PicWinsItemClick(TObject* sender)
{
    const auto* item = dynamic_cast<const TMenuItem*>(sender);
    if (!item || item->GetTag() == 0 || !FramePanel)
        return;
    // The panel only activates windows it holds: one closed since the menu was built is ignored.
    FramePanel->SetActiveFrame(reinterpret_cast<SkinForm*>(item->GetTag()));
}

bool TMainForm::ToggleControl(GcComponent* control, unsigned char controlId)
{
    if (!control)
        return false;
    control->SetVisible(!control->IsVisible());
    // What the control took, which is what the session keeps.
    const bool shown = control->IsVisible();
    if (BV::DefaultSession* session = GetDefaultSession())
        session->SetControlVisible(controlId, shown);
    if (RootPanel)
        RootPanel->InvalidateLayout();
    return true;
}

void TMainForm::StandardToolBarMIClick(TObject*)
{
    ToggleControl(StandardToolBar, kStandardBar);
}

void TMainForm::ZoomToolBarMIClick(TObject*)
{
    ToggleControl(ZoomToolBar, kZoomBar);
}

void TMainForm::PanelsToolBarOnMIClick(TObject*)
{
    ToggleControl(PanelsToolBar, kPanelsBar);
}

void TMainForm::OneClickTooBarMIClick(TObject*)
{
    ToggleControl(OneClickToolBar, kOneClickBar);
}

void TMainForm::EffectsToolBarMIClick(TObject*)
{
    ToggleControl(EffectsToolBar, kEffectsBar);
}

void TMainForm::ToolsToolBarMIClick(TObject*)
{
    ToggleControl(ToolsToolBar, kToolsBar);
}

void TMainForm::StatusBarMIClick(TObject*)
{
    ToggleControl(StatusBar, kStatusBar);
}

void TMainForm::ObjectManagerTwMIClick(TObject*)
{
    if (ToggleControl(ObjectManagerPanel, kObjectManager) && !ObjectManagerPanel->IsVisible())
        AutoShowObjectManager = false;
}

void TMainForm::BrowserItemClick(TObject*)
{
    // The browser makes its window; until it exists there is nothing to show.
    if (!ImageBrowser)
        return;
    ImageBrowser->SetVisible(!ImageBrowser->GetVisible());
    if (BV::DefaultSession* session = GetDefaultSession())
        session->SetControlVisible(kPictureBrowser, ImageBrowser->GetVisible());
}
