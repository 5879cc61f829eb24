// The Windows menu: the list of picture windows, and the items that show and hide the tool bars
// and panels, with their check marks.
#include "WindowsMenu.h"

#include "TImageBrowser.h"

#include "Core.h"
#include "DefaultSession.h"
#include "GcComponent.h"
#include "GcForm.h"
#include "GcPictureFramePanel.h"
#include "GcStatusBar.h"
#include "GcToolBar.h"
#include "GcUniBrowser.h"
#include "PanelCommands.h"
#include "Picture.h"
#include "PictureFrameSkinForm.h"
#include "SessionSrv.h"
#include "TEffectParameterDlg.h"
#include "TForm.h"
#include "TMainForm.h"
#include "TMenuItem.h"
#include "ToolBarCommands.h"
#include "ToolParamsTb.h"

#include <string>

namespace
{

// Control ids of the bars and panels, as the sessions know them.
enum : unsigned char
{
    // The number alone tells the session which control a stored state belongs to, so no two
    // entries may share a value.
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

// Null when there is no session service, or when its default session is of another class; callers
// then skip storing the state and still change the control.
BV::DefaultSession* GetDefaultSession()
{
    const BV::SessionSrv* sessions = Core::GetSessionSrv();
    return sessions ? dynamic_cast<BV::DefaultSession*>(sessions->GetDefaultSession()) : nullptr;
}

// A file name may hold "&", which a caption would take for the mark of its access key.
AnsiString MenuCaption(const GString& text)
{
    // Each "&" is doubled and everything else copied as it stands: "A&B.png" becomes "A&&B.png". A
    // null text gives an empty caption.
    std::string caption;
    for (const char* c = text.GetData(); c && *c; ++c)
    {
        if (*c == '&')
            caption += '&';
        caption += *c;
    }
    return AnsiString(caption);
}

// A null component counts as hidden, so a bar or panel that does not exist leaves its menu item
// unchecked.
bool IsShown(const GcComponent* component)
{
    return component && component->IsVisible();
}

} // namespace

WindowsMenu::WindowsMenu(TMainForm& form) : m_form(form) {}

// Rebuilds the picture list from nothing, then sets each check mark from the present state of its
// control. Nothing is remembered between calls, so changes made outside this menu show up as well.
void WindowsMenu::UpdateWindowsMenu()
{
    if (TMenuItem* list = m_form.FindMenuItem("PicWinsMI"))
    {
        // Emptied before the frame panel is tested: without a panel the list ends up empty, and
        // repeated calls do not pile up duplicate items.
        list->Clear();
        if (m_form.FramePanel)
            for (SkinForm* frame : m_form.FramePanel->GetFrames())
            {
                auto* pictureFrame = dynamic_cast<PictureFrameSkinForm*>(frame);
                // A frame that is no picture frame, or one without a picture, still gets its item,
                // with an empty caption.
                const BV::Picture* picture = pictureFrame ? pictureFrame->GetPicture() : nullptr;
                auto* item = new TMenuItem(&m_form);
                item->SetCaption(picture ? MenuCaption(picture->GetName()) : AnsiString());
                // The tag carries the window's address as an integer, and PicWinsItemClick casts
                // it back. The types must match: it is stored from a SkinForm pointer and read as
                // one.
                item->SetTag(reinterpret_cast<intptr_t>(frame));
                item->SetChecked(frame == m_form.FramePanel->GetActiveFrame());
                item->OnClick = [this](TObject* sender) { PicWinsItemClick(sender); };
                list->Add(item);
            }
    }

    const ToolBarCommands& bars = m_form.ToolBars();
    // A name the menu does not hold is passed over, so a menu without some of these items still
    // works.
    const auto check = [this](const char* name, bool checked)
    {
        if (TMenuItem* item = m_form.FindMenuItem(name))
            item->SetChecked(checked);
    };
    check("BrowserItem", m_form.ImageBrowser && m_form.ImageBrowser->GetVisible());
    check("ToolsToolBarMI", IsShown(bars.ToolsToolBar));
    check("ToolParamsMI", IsShown(m_form.ToolParamsBar));
    check("StandardToolBarMI", IsShown(bars.StandardToolBar));
    check("ZoomToolBarMI", IsShown(bars.ZoomToolBar));
    check("PanelsToolBarMI", IsShown(bars.PanelsToolBar));
    check("OneClickToolBarMI", IsShown(bars.OneClickToolBar));
    check("EffectsToolBarMI", IsShown(bars.EffectsToolBar));
    check("EffectTwMI", IsShown(m_form.EffectParamsPanel));
    check("ObjectManagerTwMI", IsShown(m_form.ObjectManagerPanel));
    check("BrushTwMI", IsShown(m_form.BrushPanel));
    check("StatusBarMI", IsShown(m_form.StatusBar));
    const GcUniBrowser* browser = m_form.UniBrowser;
    // Two items share one browser panel: its active tab decides which of them is checked, and
    // neither is while the panel is hidden. IsShown comes first because it also keeps a null
    // browser from being asked for its tab.
    check("PicBrowserTwMI", IsShown(browser) && browser->GetActiveTab() == GcUniBrowser::kPicturesTab);
    check("EffectBrowserTwMI", IsShown(browser) && browser->GetActiveTab() == GcUniBrowser::kEffectsTab);
}

void WindowsMenu::PicWinsItemClick(TObject* sender)
{
    const auto* item = dynamic_cast<const TMenuItem*>(sender);
    if (!item || item->GetTag() == 0 || !m_form.FramePanel)
        return;
    // The panel only activates windows it holds: one closed since the menu was built is ignored.
    m_form.FramePanel->SetActiveFrame(reinterpret_cast<SkinForm*>(item->GetTag()));
}

// Flips the control, then reads its visibility back for the session. The layout is invalidated
// even when there is no session to store the state in.
bool WindowsMenu::ToggleControl(GcComponent* control, unsigned char controlId)
{
    if (!control)
        return false;
    control->SetVisible(!control->IsVisible());
    // What the control took, which is what the session keeps.
    const bool shown = control->IsVisible();
    if (BV::DefaultSession* session = GetDefaultSession())
        session->SetControlVisible(controlId, shown);
    if (m_form.RootPanel)
        m_form.RootPanel->InvalidateLayout();
    return true;
}

void WindowsMenu::StandardToolBarMIClick(TObject*)
{
    ToggleControl(m_form.ToolBars().StandardToolBar, kStandardBar);
}

void WindowsMenu::ZoomToolBarMIClick(TObject*)
{
    ToggleControl(m_form.ToolBars().ZoomToolBar, kZoomBar);
}

void WindowsMenu::PanelsToolBarOnMIClick(TObject*)
{
    ToggleControl(m_form.ToolBars().PanelsToolBar, kPanelsBar);
}

void WindowsMenu::OneClickTooBarMIClick(TObject*)
{
    ToggleControl(m_form.ToolBars().OneClickToolBar, kOneClickBar);
}

void WindowsMenu::EffectsToolBarMIClick(TObject*)
{
    ToggleControl(m_form.ToolBars().EffectsToolBar, kEffectsBar);
}

void WindowsMenu::ToolsToolBarMIClick(TObject*)
{
    ToggleControl(m_form.ToolBars().ToolsToolBar, kToolsBar);
}

void WindowsMenu::StatusBarMIClick(TObject*)
{
    ToggleControl(m_form.StatusBar, kStatusBar);
}

void WindowsMenu::ObjectManagerTwMIClick(TObject*)
{
    // ToggleControl comes first: it returns false for a null panel, which keeps the second test
    // from using it. Only hiding clears the flag, and showing the panel again does not set it
    // back.
    if (ToggleControl(m_form.ObjectManagerPanel, kObjectManager) && !m_form.ObjectManagerPanel->IsVisible())
        m_form.Panels().AutoShowObjectManager = false;
}

// Does the work of ToggleControl for a separate window: it flips the visibility and stores the
// result, but leaves the main window's layout alone.
void WindowsMenu::BrowserItemClick(TObject*)
{
    if (!m_form.ImageBrowser)
        m_form.ImageBrowser = new TImageBrowser(&m_form);
    m_form.ImageBrowser->SetVisible(!m_form.ImageBrowser->GetVisible());
    if (m_form.ImageBrowser->GetVisible())
        m_form.ImageBrowser->BringToFront();
    if (BV::DefaultSession* session = GetDefaultSession())
        session->SetControlVisible(kPictureBrowser, m_form.ImageBrowser->GetVisible());
}

// Unlike BrowserItemClick this never hides the window: one that is already visible stays so, and
// the session is told true each time. The search starts last, once the window has been shown.
void WindowsMenu::SearchImageItemClick(TObject*)
{
    if (!m_form.ImageBrowser)
        m_form.ImageBrowser = new TImageBrowser(&m_form);
    m_form.ImageBrowser->Show();
    if (BV::DefaultSession* session = GetDefaultSession())
        session->SetControlVisible(kPictureBrowser, true);
    m_form.ImageBrowser->SearchButtonClick();
}
