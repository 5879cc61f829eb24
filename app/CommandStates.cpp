// Which commands and controls the main window offers: the sessions on the session stack decide,
// and the menus, tool bars, buttons and panels follow their answers.
#include "CommandStates.h"

#include "EditCommands.h"
#include "FileCommands.h"
#include "PanelCommands.h"
#include "TMainForm.h"
#include "TPicFrame.h"
#include "ToolBarCommands.h"
#include "ViewCommands.h"
#include "WindowsMenu.h"

#include "Core.h"
#include "CtColorChooser.h"
#include "DefaultSession.h"
#include "EffectFactory.h"
#include "GcButton.h"
#include "GcForm.h"
#include "GcIconPopupButton.h"
#include "GcPictureFramePanel.h"
#include "GcStatusBar.h"
#include "GcToolBar.h"
#include "GcToolPopupButton.h"
#include "GcUniBrowser.h"
#include "Layer.h"
#include "NcButton.h"
#include "Picture.h"
#include "RStr.h"
#include "SessionSrv.h"
#include "TEffectParameterDlg.h"
#include "TMenuItem.h"
#include "TPopupMenu.h"
#include "ToolParamsTb.h"
#include "Tutor.h"
#include "UnbuiltCommands.h"

#include <algorithm>
#include <memory>

namespace
{

// Picture kinds whose last window closing ends the program: the layout pictures and the one
// handed over by the sibling program.
constexpr unsigned char kLayoutAlphaPicture = 1;
constexpr unsigned char kLayoutBackgroundPicture = 2;
constexpr unsigned char kSiblingPicture = 5;

// The picture browser window's control; when a session hides it, it stays hidden afterwards.
constexpr unsigned char kPictureBrowserControl = 43;
// The close and restore buttons of a maximised picture window in the main window's frame.
constexpr unsigned char kChildButtonsControl = 128;
constexpr int kShortCutsCommand = 129;
constexpr int kUndoRedoButtonsCommand = 130;
constexpr int kZoomBarCommand = 31;
// The last effect before any was started, and a layer without effect.
constexpr EffectId kNoEffect = 100;
// "Previous effect".
constexpr int kPreviousEffectCaption = 50336;

} // namespace

// Everything starts out allowed and visible, until the first refresh has read the sessions'
// answers.
CommandStates::CommandStates(TMainForm& form) : m_form(form)
{
    m_commandEnabled.set();
    m_controlVisible.set();
}

// Asks the sessions anew instead of using the stored bits, so the menu handlers can use ids that
// UpdateCommandStates does not read, such as 44 to 59. Without a session service every command is
// allowed.
bool CommandStates::IsCommandAllowed(int command)
{
    const BV::SessionSrv* sessions = Core::GetSessionSrv();
    return !sessions || sessions->IsCommandEnabled(static_cast<BV::CommandID>(command));
}

// Works in two stages: the sessions' answers are first read into the two bit sets, then the
// controls are set from them. Until the layout is ready, or without a session service, nothing is
// touched. With closing set, the frame must still be in the frame panel's list, as a list of one
// is taken to mean that the last window is going.
void CommandStates::UpdateCommandStates(TPicFrame* frame, bool closing)
{
    if (!m_form.LayoutReady)
        return;
    const BV::SessionSrv* sessions = Core::GetSessionSrv();
    if (!sessions)
        return;
    // Comes before the early return for a closing window, so the menus are refreshed in that case
    // too.
    UpdateMenuStates();
    if (frame)
        m_form.View().OnZoomChanged(frame);
    if (frame && closing)
    {
        // Closing one of several windows changes nothing the sessions decide.
        if (!m_form.FramePanel || m_form.FramePanel->GetFrames().size() != 1)
            return;
        const BV::Picture* closingPicture = frame->GetPicture();
        const BV::Picture* active = m_form.GetActivePicture();
        const bool layout = closingPicture && (closingPicture->GetKind() == kLayoutAlphaPicture ||
                                               closingPicture->GetKind() == kLayoutBackgroundPicture);
        // The layout kinds are looked up in the closing picture, the sibling kind in the active
        // one. The timer is only started here, and the refresh below still runs to its end.
        if (layout || (active && active->GetKind() == kSiblingPicture))
            m_form.CloseTimer.Start();
        // From here on the closing window counts as gone.
    }

    ++m_refreshCount;
    const auto readCommand = [&](int id)
    { m_commandEnabled.set(id, sessions->IsCommandEnabled(static_cast<BV::CommandID>(id))); };
    // The menu commands are missing here because their handlers ask the sessions directly. A
    // control tied to a new id needs that id added to these reads, or its bit is not refreshed.
    for (int id = 0; id <= 40; ++id)
        readCommand(id);
    for (int id : {121, 122, kShortCutsCommand, kUndoRedoButtonsCommand})
        readCommand(id);
    const auto readControl = [&](int id)
    { m_controlVisible.set(id, sessions->IsControlVisible(static_cast<BV::ControlID>(id))); };
    // Has to cover the ids in the table of ApplyControlVisibility, 30 to 42, and the picture
    // browser window's 43.
    for (int id = 30; id <= 43; ++id)
        readControl(id);
    readControl(kChildButtonsControl);

    ApplyCommandStates();
    // The effect panel works on the window's current layer; a closing window counts as none.
    if (m_form.EffectParamsPanel)
    {
        const BV::Picture* picture = frame && !closing ? frame->GetPicture() : nullptr;
        m_form.EffectParamsPanel->SetLayer(picture ? picture->GetCurrentLayer() : nullptr);
    }
    ApplyControlVisibility();

    if (m_form.PictureBrowserWindow)
    {
        const bool shown = m_controlVisible.test(kPictureBrowserControl);
        m_form.PictureBrowserWindow->SetVisible(shown);
        // Recorded, so that the window does not come back when the hiding session ends.
        if (!shown)
            if (auto* session = dynamic_cast<BV::DefaultSession*>(sessions->GetDefaultSession()))
                session->SetControlVisible(kPictureBrowserControl, false);
    }
    m_form.SetShowChildButtons(m_controlVisible.test(kChildButtonsControl));
    m_form.SetShortCutsEnabled(m_commandEnabled.test(kShortCutsCommand));
    // A modal session that ended lets the waiting requests go on.
    m_form.Files().ResumeHandOver();
}

// Uses the stored bits only, so UpdateCommandStates has to read them first. Controls that do not
// exist are passed over, and an existing one needs both the session's consent and a built command.
void CommandStates::ApplyCommandStates()
{
    const ToolBarCommands& bars = m_form.ToolBars();
    // A control whose command is still to come stays disabled whatever the sessions say.
    const auto apply = [this](GcComponent* control, int command, bool built = true)
    {
        if (control)
            control->SetEnabled(m_commandEnabled.test(command) && built);
    };
    // Turns a tool's mode id into its command name, since the list of unbuilt commands goes by
    // names.
    const auto tool = [](ToolModeId id)
    { return !UnbuiltCommands::Contains(UnbuiltCommands::ToolCommand(id)); };
    // A popup button of tools offers what any of its tools offers.
    const auto anyTool = [&tool](std::initializer_list<ToolModeId> ids)
    { return std::any_of(ids.begin(), ids.end(), tool); };
    const auto built = [](const char* command) { return !UnbuiltCommands::Contains(command); };

    // The bars first: enabling a bar enables its buttons, which then take their own states.
    apply(bars.OneClickToolBar, 33);
    // An embedded tool form keeps the zoom bar disabled while it is there.
    if (bars.ZoomToolBar)
        bars.ZoomToolBar->SetEnabled(m_commandEnabled.test(kZoomBarCommand) &&
                                     !m_form.Panels().GetEmbeddedForm());
    apply(bars.PanelsToolBar, 32);
    apply(bars.ToolsToolBar, 35);
    // In the order the controls are refreshed.
    apply(bars.NewButton, 0);
    apply(bars.OpenButton, 1);
    apply(bars.SaveButton, 3);
    // Its click runs the single print.
    apply(bars.PrintButton, 4, built("PrintItem"));
    apply(bars.TaskAssistantButton, 7, built("OpenTutorMI"));
    apply(bars.UniBrowserButton, 8, built("PicBrowserTwMI"));
    apply(bars.LayerWinButton, 9);
    apply(bars.OneClickButton, 10);
    apply(bars.FxButton, 11);
    // Undo and redo take their state from the edit commands. If command 130 is refused, that
    // refresh is skipped.
    if (m_commandEnabled.test(kUndoRedoButtonsCommand))
        m_form.Edit().UpdateUndoRedoButtons();
    // The browser panel's own tab buttons, by commands 121 and 122.
    if (m_form.UniBrowser)
        m_form.UniBrowser->UpdateCommandStates();
    apply(bars.ZoomToolButton, 13, tool(3));
    // Enabled if command 14 is allowed and at least one of the tools 4 to 8 is built; one finished
    // tool is enough to make the popup useful.
    apply(bars.SelectionButton, 14, anyTool({4, 5, 6, 7, 8}));
    apply(bars.MagicWandButton, 15, tool(9));
    apply(bars.MoverButton, 12, tool(1));
    apply(bars.CropButton, 16, tool(10));
    apply(bars.HorizonButton, 17, tool(16));
    apply(bars.TextButton, 18, tool(11));
    apply(bars.RedEyesButton, 19, tool(101));
    apply(bars.SmoothButton, 20, anyTool({102, 103}));
    apply(bars.LightenButton, 21, anyTool({105, 106, 107}));
    apply(bars.CloneButton, 22, tool(104));
    apply(bars.FloodFillButton, 23, tool(100));
    apply(bars.GradientButton, 24, tool(12));
    apply(bars.PaintButton, 25, anyTool({13, 14}));
    apply(bars.PipetteButton, 26, tool(15));
    apply(bars.ColorChooser, 27);
    apply(m_form.ObjectManagerPanel, 38);
    apply(m_form.UniBrowser, 40);
    apply(m_form.ToolParamsBar, 36);
    // No session rules these two: only whether they are built.
    if (bars.ProjectsButton)
        bars.ProjectsButton->SetEnabled(built("ProjectsButton"));
    if (bars.ServicesButton)
        bars.ServicesButton->SetEnabled(built("ServicesButton"));
}

// Compares before it sets, so a refresh that changes nothing causes no new layout. The picture
// browser window and the child buttons are not in the table, as UpdateCommandStates handles them
// itself.
void CommandStates::ApplyControlVisibility()
{
    const ToolBarCommands& bars = m_form.ToolBars();
    // The pointers are read afresh at each call, so a panel created after the last refresh is
    // picked up, and one that does not exist yet is skipped.
    const std::pair<GcComponent*, int> members[] = {
        {bars.ToolsToolBar, 35},        {bars.StandardToolBar, 30}, {bars.ZoomToolBar, 31},
        {bars.PanelsToolBar, 32},       {bars.OneClickToolBar, 33}, {bars.EffectsToolBar, 34},
        {m_form.ToolParamsBar, 36},     {m_form.BrushPanel, 37},    {m_form.ObjectManagerPanel, 38},
        {m_form.EffectParamsPanel, 39}, {m_form.UniBrowser, 40},    {m_form.StatusBar, 41},
        {m_form.TutorPanel, 42},
    };
    bool changed = false;
    for (const auto& [member, control] : members)
        if (member && member->IsVisible() != m_controlVisible.test(control))
        {
            member->SetVisible(m_controlVisible.test(control));
            changed = true;
        }
    // Asked for once after the loop, however many members changed.
    if (changed && m_form.RootPanel)
        m_form.RootPanel->InvalidateLayout();
}

// Runs the handlers of the menus as if each had been opened. They ignore their sender, so passing
// the form is enough, and each of them must also work while its menu is closed.
void CommandStates::UpdateMenuStates()
{
    FileMIClick(&m_form);
    EditMIClick(&m_form);
    PictureMIClick(&m_form);
    LayerMIClick(&m_form);
    SelectionMIClick(&m_form);
    EffectsMIClick(&m_form);
    ViewMIClick(&m_form);
    WindowsMIClick(&m_form);
    TasksMIClick(&m_form);
    HelpMIClick(&m_form);
}

// Finds the item that really holds a menu's entries. A menu that still has items is returned as it
// is; for an emptied one, the button whose popup carries the menu's address as its tag leads to
// the items. Without a match the empty menu comes back, and null stays null, so callers have to
// check both.
TMenuItem* CommandStates::SubItems(TMenuItem* menu) const
{
    if (!menu || menu->GetCount() > 0)
        return menu;
    // The menu bar moved the items of its menus into their buttons' popups.
    const NcButtonRefVector& buttons = m_form.GetMenuButtons();
    for (size_t i = 0; i < buttons.size(); ++i)
        if (buttons[i]->popupMenu && buttons[i]->popupMenu->GetTag() == reinterpret_cast<intptr_t>(menu))
            return m_form.GetMenuButtonItems(i);
    return menu;
}

// Each pair names a menu item and the command that governs it. Names without an item are skipped,
// so a list may mention entries that this menu lacks.
void CommandStates::EnableMenuItems(std::initializer_list<std::pair<const char*, int>> items)
{
    for (const auto& [name, command] : items)
        if (TMenuItem* item = m_form.FindMenuItem(name))
            item->SetEnabled(IsCommandAllowed(command) && IsMenuItemBuilt(item));
}

// A listed name settles the matter at once, even for a submenu with built items. Otherwise the
// children are searched recursively, and the first built one is enough.
bool CommandStates::IsMenuItemBuilt(const TMenuItem* item)
{
    if (!item || UnbuiltCommands::Contains(item->GetName().c_str()))
        return false;
    // A submenu offers what any of its items offers.
    bool any = false;
    for (int i = 0; i < item->GetCount(); ++i)
    {
        const TMenuItem* child = item->GetItem(i);
        if (child->IsLine())
            continue;
        if (IsMenuItemBuilt(child))
            return true;
        // Reached only for a real child that is not built. A submenu of a line and two such items
        // ends with false, while an item without children, or with lines alone, counts as built.
        any = true;
    }
    return !any;
}

// Menu items have command ids of their own, apart from those of the tool bar: opening is 45 here
// and 1 for the button. A session can therefore refuse one and allow the other.
void CommandStates::FileMIClick(TObject*)
{
    EnableMenuItems({{"FileNewItem", 44},
                     {"FileOpenItem", 45},
                     {"SearchImageMI", 46},
                     {"MRUFilesMI", 47},
                     {"PicMergeItem", 48},
                     {"FileCloseItem", 49},
                     {"FileSaveItem", 50},
                     {"FileSaveAsItem", 51},
                     {"JPEGWizardItem", 52},
                     {"FileCaptureItem", 53},
                     {"TWAINItem", 54},
                     {"BatchItem", 55},
                     {"PrintItem", 56},
                     {"LayoutPrintItem", 57},
                     {"PrefsItem", 58},
                     {"FileExitItem", 59}});
}

void CommandStates::EditMIClick(TObject*)
{
    EnableMenuItems({{"CutItem", 63}, {"CopyItem", 64}, {"PasteMenu", 65}});
    // Undo and redo are missing from the list above, because the edit commands set these items
    // themselves.
    m_form.Edit().UpdateUndoRedoMenuItems();
}

void CommandStates::PictureMIClick(TObject*)
{
    EnableMenuItems({{"PicRotFlipItem", 66},
                     {"CropToMaskItem", 67},
                     {"PicResizeItem", 68},
                     {"PageSizeItem", 69},
                     {"PicWallpaperItem", 70},
                     {"AutoContrastMI", 71},
                     {"AutoColorMI", 72},
                     {"HistogramItem", 73},
                     {"PicInfoItem", 74}});
}

void CommandStates::LayerMIClick(TObject*)
{
    EnableMenuItems({{"ObjCreateItem", 75},
                     {"MaskToObjItem", 76},
                     {"PicToObjItem", 77},
                     {"DuplObjItem", 78},
                     {"DelObjItem", 79},
                     {"ObjOrderItem", 80},
                     {"MergeObjItem", 81},
                     {"MergeAllObjItem", 82},
                     {"ObjRotItem", 83},
                     {"ObjFlipItem", 84},
                     {"ObjSkewItem", 85},
                     {"ObjVignetteItem", 86},
                     {"ObjShadowItem", 87}});
}

void CommandStates::SelectionMIClick(TObject*)
{
    EnableMenuItems({{"SelectAllMI", 88},
                     {"DelMaskItem", 89},
                     {"MaskInvertItem", 90},
                     {"MaskOfObjItem", 91},
                     {"MaskMaxItem", 92},
                     {"MaskMinItem", 93},
                     {"MaskVignetteItem", 94},
                     {"MaskLoadItem", 95},
                     {"MaskSaveItem", 96}});
}

// Relies on the order made by BuildEffectsMenu: the repeat item at index 0, and the effects
// between EffectsMenuFirst and EffectsMenuEnd. A hidden or empty menu is left as it is.
void CommandStates::EffectsMIClick(TObject*)
{
    TMenuItem* menu = m_form.FindMenuItem("EffectsMI");
    TMenuItem* effects = SubItems(menu);
    if (!menu || !menu->GetVisible() || !effects || effects->GetCount() == 0)
        return;
    // The repeat item shows the name of the effect it repeats.
    TMenuItem* repeat = effects->GetItem(0);
    const EffectId last = Core::GetLastEffect();
    if (last == kNoEffect)
    {
        repeat->SetCaption(LoadRStr(kPreviousEffectCaption));
        repeat->SetEnabled(false);
    }
    else
    {
        EffectFactory* factory = Core::GetEffectSrv();
        // The effect is created just to ask for its name and is deleted at the end of this block.
        // Without a factory or an effect the name stays empty and the general caption is shown,
        // while the item still follows command 97.
        const std::unique_ptr<Effect> effect(factory ? factory->CreateEffect(last, false, -1) : nullptr);
        const GString name = effect ? effect->GetDisplayName() : GString();
        repeat->SetCaption(name.IsEmpty() ? LoadRStr(kPreviousEffectCaption) : AnsiString(name.GetData()));
        repeat->SetEnabled(IsCommandAllowed(97));
    }
    // One answer serves all items after the repeat item, the plug-in submenu included. That
    // submenu gets its own state from command 99 at the end, so the loop has to come first.
    const bool effectsAllowed = IsCommandAllowed(98);
    for (int i = 1; i < effects->GetCount(); ++i)
        effects->GetItem(i)->SetEnabled(effectsAllowed);

    // The check mark goes to the current layer's effect in its category's submenu.
    EffectId current = kNoEffect;
    if (const BV::Picture* picture = m_form.GetActivePicture())
        if (const BV::Layer* layer = picture->GetCurrentLayer(); layer && layer->GetEffect())
            current = layer->GetEffect()->GetId();
    // The end index was stored when the menu was built; the count is tested as well, so that a
    // menu that has since become shorter is not read past its end. Without a current effect the id
    // stays at 100, and the pass clears the old marks.
    for (int i = m_form.EffectsMenuFirst; i < m_form.EffectsMenuEnd && i < effects->GetCount(); ++i)
        CheckEffectMenuItems(effects->GetItem(i), current);

    if (m_form.PluginMenuItem)
        m_form.PluginMenuItem->SetEnabled(IsCommandAllowed(99));
}

// Sets each leaf either way, so the mark of the previous effect disappears in the same pass that
// sets the new one. With the tags 12 and 15 and the effect 15, the first is cleared and the second
// marked. A submenu itself is never marked.
void CommandStates::CheckEffectMenuItems(TMenuItem* item, EffectId effect)
{
    for (int i = 0; i < item->GetCount(); ++i)
    {
        TMenuItem* child = item->GetItem(i);
        const bool submenu = child->GetCount() > 0;
        child->SetChecked(!submenu && child->GetTag() == effect);
        if (submenu)
            CheckEffectMenuItems(child, effect);
    }
}

void CommandStates::ViewMIClick(TObject*)
{
    EnableMenuItems({{"ZoomInItem", 100},
                     {"ZoomOutItem", 101},
                     {"AdaptWindowSizeMI", 102},
                     {"ViewAllItem", 103},
                     {"Zoom100MI", 104},
                     {"ZoomToSelectionMI", 105},
                     {"ZoomToObjectMI", 106},
                     {"FullScreenItem", 107}});
    // The check mark is copied from the core's setting at each refresh; without a core it stays as
    // it was.
    if (Core* core = Core::GetCore())
        if (TMenuItem* adapt = m_form.FindMenuItem("AdaptWindowSizeMI"))
            adapt->SetChecked(core->GetAdaptWindowSize().Get());
}

// The ids 121 and 122 also govern the browser panel's tab buttons, which is why
// UpdateCommandStates reads these two in addition to asking for them here.
void CommandStates::WindowsMIClick(TObject*)
{
    EnableMenuItems({{"PicWinsMI", 108},
                     {"ArrangeWindowsMI", 109},
                     {"BrowserItem", 110},
                     {"ToolsToolBarMI", 111},
                     {"ToolParamsMI", 112},
                     {"StandardToolBarMI", 113},
                     {"ZoomToolBarMI", 114},
                     {"PanelsToolBarMI", 115},
                     {"OneClickToolBarMI", 116},
                     {"EffectsToolBarMI", 117},
                     {"EffectTwMI", 118},
                     {"ObjectManagerTwMI", 119},
                     {"BrushTwMI", 120},
                     {"PicBrowserTwMI", 121},
                     {"EffectBrowserTwMI", 122},
                     {"StatusBarMI", 123}});
    m_form.Windows().UpdateWindowsMenu();
}

// Goes by position instead of by name: the item at index 0 follows command 124, the others share
// 125. The entries are fetched through SubItems because the menu bar may have moved them, whereas
// visibility is tested on the menu itself.
void CommandStates::TasksMIClick(TObject*)
{
    TMenuItem* tasks = m_form.FindMenuItem("TasksMI");
    TMenuItem* items = SubItems(tasks);
    if (!tasks || !tasks->GetVisible() || !items)
        return;
    // The assistant itself, then every task.
    for (int i = 0; i < items->GetCount(); ++i)
        items->GetItem(i)->SetEnabled(IsCommandAllowed(i == 0 ? 124 : 125) &&
                                      IsMenuItemBuilt(items->GetItem(i)));
}

void CommandStates::HelpMIClick(TObject*)
{
    // Help is always there.
}
