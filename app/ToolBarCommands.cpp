// The main window's six tool bars and their buttons.
#include "ToolBarCommands.h"

#include "EditCommands.h"
#include "FileCommands.h"
#include "ImportCommands.h"
#include "PanelCommands.h"
#include "PrintCommands.h"
#include "ServiceLinks.h"
#include "SiblingProgram.h"
#include "TMainForm.h"
#include "TMenuItem.h"
#include "ViewCommands.h"
#include "WindowsMenu.h"

#include "Core.h"
#include "CtColorChooser.h"
#include "EffectCommands.h"
#include "GSkin.h"
#include "GcButton.h"
#include "GcButtonGroup.h"
#include "GcComboBox.h"
#include "GcIconPopupButton.h"
#include "GcToolBar.h"
#include "GcToolPopupButton.h"
#include "GcTrackBar.h"
#include "MainFormSettings.h"
#include "MonitorGammaTable.h"
#include "Picture.h"
#include "PictureCommands.h"
#include "ProgramFolders.h"
#include "RStr.h"
#include "ShortCut.h"
#include "SkinSrv.h"
#include "TFont.h"
#include "TutorCommands.h"
#include "UnbuiltCommands.h"
#include "WarpCommand.h"
#include "XComboBox.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>

namespace
{

// Effects the one-click and effects bars start.
constexpr EffectId kWhiteBalanceEffect = 39;
constexpr EffectId kPaintingEffect = 47;
// The selection and shape tool.
constexpr ToolModeId kMoverTool = 1;
// Pixels of the zoom box beside its text and its arrow button.
constexpr int kZoomBoxEdges = 12;

// A callback of a lambda, for the buttons' functor slots.
template <class A> class Call1 : public GFunctorBase1_void<A>
{
  public:
    // The function is kept with its captures for as long as the functor lives, so whatever a
    // lambda captures by pointer, such as the command object, must outlive the button holding it.
    explicit Call1(std::function<void(A)> function) : m_function(std::move(function)) {}
    void Invoke(A a) override { m_function(a); }
    // A std::function cannot be compared with another, so equality is identity: two functors made
    // from the same lambda still count as different.
    bool IsEqual(const GFunctorBase1_void<A>& other) const override { return &other == this; }

  private:
    std::function<void(A)> m_function;
};

// The width the zoom box needs to show each zoom text whole in its font: the text, the arrow
// button and the edges the list box draws around them; never less than its usual 60 pixels.
int ZoomBoxWidth(TFont* font)
{
    // Stays 0 when there is no device context or no text can be measured; the result then rests on
    // the button, the edges and the lower limit alone.
    int widest = 0;
    if (HDC dc = GetDC(nullptr))
    {
        // A new device context holds the system font, so the box's own font has to be selected
        // before measuring. Without a font object the stock GUI font stands in.
        const HGDIOBJ previous =
            SelectObject(dc, font ? font->GetHandle() : GetStockObject(DEFAULT_GUI_FONT));
        // The longest texts the zoom display writes.
        for (const char* text : {"88.88%", "888.8%", "8888%"})
        {
            SIZE size{};
            if (GetTextExtentPoint32A(dc, text, static_cast<int>(std::strlen(text)), &size))
                widest = std::max(widest, static_cast<int>(size.cx));
        }
        // The earlier object goes back before the context is released. The font is not deleted
        // here, because it belongs to the TFont or is a stock object.
        SelectObject(dc, previous);
        ReleaseDC(nullptr, dc);
    }
    // With a widest text of 45 pixels and an arrow button of 17, the sum is 45 + 17 + 12 = 74;
    // with a text of 25 it is 54, and the limit makes it 60.
    return std::max(60, widest + GetSystemMetrics(SM_CXVSCROLL) + kZoomBoxEdges);
}

// The five-digit numbers passed as captions and hints below are string ids resolved here, so a
// changed number changes the text shown.
GString Text(int id)
{
    return LoadRStrGString(id);
}

// A missing skin gives null instead of a crash, so the buttons can be created even when there is
// no skin service or it has no such skin.
GButtonPhases* Phases(GSkin* skin, const GString& name)
{
    return skin ? skin->GetButtonPhases(name) : nullptr;
}

// A popup item; hint 0 for none. Its command goes by the name given (UnbuiltCommands), or by its
// button and image when none is given; one still to come leaves the item disabled.
IPBItem Item(int caption, const char* icon, int hint, std::function<void()> command,
             const std::string& name = std::string())
{
    IPBItem item;
    item.text = Text(caption);
    item.iconName = icon;
    if (hint != 0)
        item.hint = Text(hint);
    // Two conditions must hold: the function is not empty, and its name is not among the commands
    // still to come.
    item.enabled = command && !UnbuiltCommands::Contains(name);
    // A disabled item keeps a null action. The New button's popup handler relies on this to tell a
    // command still to come from one that is just unavailable. Copies of the item share the one
    // functor.
    if (item.enabled)
        item.action =
            std::make_shared<Call1<GcIconPopupButton*>>([command](GcIconPopupButton*) { command(); });
    return item;
}

// Gives the name under which an item without a menu item of its own is looked up, as for white
// balance and warp. Renaming an icon in such a call therefore also changes the lookup.
std::string ItemOf(const char* button, const char* image)
{
    return UnbuiltCommands::PopupItemCommand(button, image);
}

// The id is the tool mode itself: a click on the popup's button hands it to Core, and
// SetToolButtonDown finds the item by it.
TPBItem ToolItem(int id, const char* image, int caption, char key)
{
    TPBItem item;
    item.id = id;
    item.hint = Text(caption);
    item.phasesName = image;
    // The key must be a capital letter, because Windows virtual-key codes for letters equal their
    // capitals: 'R' is 0x52. The empty shift state means the key is pressed without modifiers.
    item.shortCut = ShortCut(static_cast<uint16_t>(key), TShiftState());
    return item;
}

// The click is left to the caller, since the button comes back already placed in the bar but
// without a handler.
GcButton* AddButton(GcToolBar* bar, GSkin* skin, const char* image, int hint)
{
    auto* button = new GcButton(bar);
    button->SetPhases(Phases(skin, image));
    button->SetHint(Text(hint));
    bar->Add(button);
    return button;
}

// The button's own picture and its items' icons may come from different skins. Undo and redo pass
// no item skin, as their lists start empty. No hint is set here, so callers that want one on the
// button add it.
GcIconPopupButton* AddIconPopupButton(GcToolBar* bar, GSkin* skin, const GString& image,
                                      const IPBItemVector& items, GSkin* itemSkin)
{
    auto* button = new GcIconPopupButton(bar, items, itemSkin);
    button->SetPhases(Phases(skin, image));
    bar->Add(button);
    return button;
}

void StartEffect(ToolModeId tool, EffectId effect)
{
    // Tool mode 0 means that no mode was found for the effect, and then no session starts.
    if (tool != 0)
        Core::StartEffectSession(tool, effect, -1);
}

// Stands for a command still to come in a popup item: the item shows disabled.
const std::function<void()> kNotYet;

} // namespace

// Only the reference is stored. The bars and buttons come later, first through CreateToolBars and
// then CreateToolButtons, and their handlers reach the form through this object.
ToolBarCommands::ToolBarCommands(TMainForm& form) : m_form(form) {}

// Must run before CreateToolButtons, which uses these bars as the owners of its buttons without
// checking them for null.
void ToolBarCommands::CreateToolBars()
{
    SkinSrv* skins = SkinSrv::GetInstance();
    GSkin* mainTb = skins ? skins->GetMainTbSkin() : nullptr;
    GSkin* toolsTb = skins ? skins->GetToolsTbSkin() : nullptr;
    const auto make = [](GSkin* skin, int caption)
    {
        // The bar gets no owner, so DestroyToolBars has to delete it. Caption 0 leaves the caption
        // unset, as for the panels and one-click bars.
        auto* bar = new GcToolBar(nullptr, skin);
        if (caption != 0)
            bar->SetCaption(Text(caption));
        return bar;
    };
    StandardToolBar = make(mainTb, 50041);
    ZoomToolBar = make(mainTb, 50219);
    PanelsToolBar = make(mainTb, 0);
    OneClickToolBar = make(mainTb, 0);
    EffectsToolBar = make(mainTb, 49426);
    ToolsToolBar = make(toolsTb, 50297);
}

// Can be called twice or before the bars exist: deleting null does nothing, and each pointer is
// null afterwards. The remaining members only point at controls of the bars, so they are cleared
// and not deleted.
void ToolBarCommands::DestroyToolBars()
{
    // The buttons go with their bar; the tool button group with its last member.
    for (GcToolBar** bar :
         {&StandardToolBar, &ZoomToolBar, &PanelsToolBar, &OneClickToolBar, &EffectsToolBar, &ToolsToolBar})
    {
        delete *bar;
        *bar = nullptr;
    }
    // SetToolButtonDown tests this pointer first, so clearing it turns later calls into no-ops
    // instead of letting them reach deleted buttons.
    ToolButtonGroup = nullptr;
    ColorChooser = nullptr;
    // A new button member has to join one of these lists, or it would keep pointing at a deleted
    // object.
    for (GcButton** button :
         {&ZoomOutButton, &ZoomInButton, &Zoom100Button, &ZoomFitButton, &UniBrowserButton,
          &TaskAssistantButton, &LayerWinButton, &MoverButton, &ZoomToolButton, &MagicWandButton, &CropButton,
          &HorizonButton, &TextButton, &RedEyesButton, &CloneButton, &FloodFillButton, &GradientButton,
          &PipetteButton})
        *button = nullptr;
    // The popup buttons need loops of their own, because a pointer to a GcIconPopupButton pointer
    // does not convert to a pointer to a GcButton pointer.
    for (GcIconPopupButton** button :
         {&NewButton, &OpenButton, &SaveButton, &PrintButton, &UndoButton, &RedoButton, &OneClickButton,
          &FxButton, &ProjectsButton, &ServicesButton})
        *button = nullptr;
    for (GcToolPopupButton** button : {&SelectionButton, &SmoothButton, &LightenButton, &PaintButton})
        *button = nullptr;
    ZoomTrackBar = nullptr;
    ZoomComboBox = nullptr;
}

// Fills the bars one by one and expects all six to exist. The group and the shortcuts are set up
// in the last call.
void ToolBarCommands::CreateToolButtons()
{
    CreateStandardButtons();
    CreateZoomControls();
    CreatePanelsButtons();
    CreateOneClickButton();
    CreateEffectsButtons();
    CreateToolsButtons();
}

void ToolBarCommands::CreateStandardButtons()
{
    SkinSrv* skins = SkinSrv::GetInstance();
    GSkin* icons = skins ? skins->GetMainTbIconsSkin() : nullptr;
    GcToolBar* bar = StandardToolBar;

    // The items that run a menu command go by the menu item's name.
    NewButton = AddIconPopupButton(
        bar, icons, "New",
        {Item(49804, "IconNew", 49804, [this] { m_form.Files().FileNew1Execute(nullptr); }),
         Item(
             50405, "IconScan", 50405, [this] { m_form.Imports().ScanItemClick(nullptr); }, "ScanItem"),
         Item(
             50345, "IconPanorama", 49880, [this] { m_form.Files().PicMergeItemClick(nullptr); },
             "PicMergeItem"),
         Item(
             50000, "IconScreenshot", 50000, [this] { m_form.Imports().FileCaptureItemClick(nullptr); },
             "FileCaptureItem")},
        icons);
    // Scanning waits for a scanner and for the scan under way, as the menu's item does.
    NewButton->SetOnPopup(new Call1<GcIconPopupButton*>(
        [this](GcIconPopupButton* button)
        {
            // The scan item is found by its place, second in the list above, so an item inserted
            // before it would shift this index.
            IPBItem& scan = button->GetItems()[1];
            // The menu item is looked up each time the popup opens, so its state at that moment
            // counts and not the one at creation.
            const TMenuItem* item = m_form.FindMenuItem("ScanItem");
            // An item without an action stays disabled even if the menu's item is enabled; so does
            // one whose menu item cannot be found.
            scan.enabled = scan.action && item && item->GetEnabled();
        }));
    OpenButton = AddIconPopupButton(
        bar, icons, "Open",
        {Item(49306, "IconOpen", 49306, [this] { m_form.Files().FileOpen1Execute(nullptr); }),
         Item(
             50406, "IconFileBrowser", 49360, [this] { m_form.Windows().BrowserItemClick(nullptr); },
             "BrowserItem"),
         Item(
             49412, "IconSearch", 49412, [this] { m_form.Windows().SearchImageItemClick(nullptr); },
             "SearchImageMI")},
        icons);
    SaveButton = AddIconPopupButton(
        bar, icons, "Save",
        {Item(50032, "IconSave", 50407, [this] { m_form.Files().FileSaveItemClick(nullptr); }),
         Item(50034, "IconSaveAs", 50408, [this] { m_form.Files().FileSaveAsItemClick(nullptr); }),
         Item(50409, "IconSaveCopy", 50410, [this] { m_form.Files().SaveCopyButtonClick(); })},
        icons);
    // The second item passes hint 0, so Item leaves its hint unset.
    PrintButton = AddIconPopupButton(
        bar, icons, "Print",
        {Item(
             50411, "IconPrint", 50411, [this] { m_form.Files().Print().PrintItemClick(nullptr); },
             "PrintItem"),
         Item(
             50412, "IconMultiPrint", 0, [this] { m_form.Files().Print().LayoutPrintItemClick(nullptr); },
             "LayoutPrintItem")},
        icons);

    // The undo and redo lists are made each time they open; the click runs the menu's command.
    UndoButton = AddIconPopupButton(bar, icons, "Undo", {}, nullptr);
    UndoButton->SetOnClick(new Call1<GcButton*>([this](GcButton*) { m_form.Edit().UndoItemClick(nullptr); }));
    // The functor is bound to the form's EditCommands object by address, so that object must still
    // exist whenever the list opens.
    UndoButton->SetOnPopup(
        new GFunctor1_void<EditCommands, GcIconPopupButton*>(&m_form.Edit(), &EditCommands::FillUndoHistory));
    RedoButton = AddIconPopupButton(bar, icons, "Redo", {}, nullptr);
    RedoButton->SetOnClick(new Call1<GcButton*>([this](GcButton*) { m_form.Edit().RedoItemClick(nullptr); }));
    RedoButton->SetOnPopup(
        new GFunctor1_void<EditCommands, GcIconPopupButton*>(&m_form.Edit(), &EditCommands::FillRedoHistory));
}

void ToolBarCommands::CreateZoomControls()
{
    SkinSrv* skins = SkinSrv::GetInstance();
    GSkin* icons = skins ? skins->GetMainTbIconsSkin() : nullptr;
    GcToolBar* bar = ZoomToolBar;

    ZoomOutButton = AddButton(bar, icons, "ZoomOut", 49266);
    // The zoom buttons hand the form on as the sender, where the menu commands run from the other
    // bars get null.
    ZoomOutButton->SetOnClick(
        new Call1<GcButton*>([this](GcButton*) { m_form.View().ZoomOutItemClick(&m_form); }));

    ZoomTrackBar = new GcTrackBar(bar);
    ZoomTrackBar->SetFixedSize(GPoint(81, 20));
    ZoomTrackBar->SetSize(81, 20);
    ZoomTrackBar->SetMin(0);
    ZoomTrackBar->SetMax(100);
    // Range and starting position are set before SetOnChange below, so no handler is there yet
    // that could take this set-up for a zoom by the user.
    ZoomTrackBar->SetPos(50, false);
    ZoomTrackBar->SetHint(Text(50219));
    // The flag is added to those already set; assigning it alone would drop the others.
    ZoomTrackBar->SetFlags(ZoomTrackBar->GetFlags() | GcToolBar::kNoDividerFlag);
    ZoomTrackBar->SetOnChange(new GFunctor2_void<ViewCommands, GcTrackBar*, bool>(
        &m_form.View(), &ViewCommands::OnZoomTrackChange));
    bar->Add(ZoomTrackBar);

    ZoomInButton = AddButton(bar, icons, "ZoomIn", 49443);
    ZoomInButton->SetOnClick(
        new Call1<GcButton*>([this](GcButton*) { m_form.View().ZoomInItemClick(&m_form); }));

    ZoomComboBox = new GcComboBox(bar);
    // The box has to exist before it can be sized, because the width is measured in the font of
    // its inner combo box.
    const int zoomBoxWidth = ZoomBoxWidth(ZoomComboBox->GetComboBox()->GetFont());
    ZoomComboBox->SetFixedSize(GPoint(zoomBoxWidth, 21));
    ZoomComboBox->SetSize(zoomBoxWidth, 21);
    ZoomComboBox->SetHint(Text(50132));
    ZoomComboBox->SetItemHeight(13);
    // Matches the 20 entries set below, from 10% to 2000%, so the list can open without scrolling.
    // Change the two together.
    ZoomComboBox->SetDropDownCount(20);
    ZoomComboBox->SetItemsText(
        "10%\r\n25%\r\n33%\r\n50%\r\n66%\r\n75%\r\n100%\r\n150%\r\n200%\r\n300%\r\n400%\r\n"
        "500%\r\n600%\r\n700%\r\n800%\r\n900%\r\n1000%\r\n1200%\r\n1600%\r\n2000%\r\n");
    ZoomComboBox->SetFlags(ZoomComboBox->GetFlags() | GcToolBar::kNoDividerFlag);
    // Attached after the entries are filled in, so filling them cannot reach the zoom command.
    ZoomComboBox->SetOnChange(
        new GFunctor1_void<ViewCommands, GcComboBox*>(&m_form.View(), &ViewCommands::OnZoomComboChange));
    bar->Add(ZoomComboBox);

    Zoom100Button = AddButton(bar, icons, "Zoom100", 50277);
    Zoom100Button->SetOnClick(
        new Call1<GcButton*>([this](GcButton*) { m_form.View().Zoom100ButtonClick(&m_form); }));
    ZoomFitButton = AddButton(bar, icons, "ZoomFit", 49529);
    ZoomFitButton->SetOnClick(
        new Call1<GcButton*>([this](GcButton*) { m_form.View().ViewAllItemClick(&m_form); }));
}

// These three buttons join no group: each runs its own command and none raises another.
void ToolBarCommands::CreatePanelsButtons()
{
    SkinSrv* skins = SkinSrv::GetInstance();
    GSkin* icons = skins ? skins->GetMainTbIconsSkin() : nullptr;
    TaskAssistantButton = AddButton(PanelsToolBar, icons, "TaskAssistant", 49241);
    TaskAssistantButton->SetOnClick(
        new Call1<GcButton*>([this](GcButton*) { m_form.TaskAssistant().OpenTutorMIClick(nullptr); }));
    // The browser panel shows and hides, keeping its tab.
    UniBrowserButton = AddButton(PanelsToolBar, icons, "UniBrowser", 50293);
    UniBrowserButton->SetOnClick(
        new Call1<GcButton*>([this](GcButton*) { m_form.Panels().ToggleBrowserWindow(); }));
    LayerWinButton = AddButton(PanelsToolBar, icons, "LayerWin", 49855);
    LayerWinButton->SetOnClick(
        new Call1<GcButton*>([this](GcButton*) { m_form.Windows().ObjectManagerTwMIClick(nullptr); }));
}

void ToolBarCommands::CreateOneClickButton()
{
    SkinSrv* skins = SkinSrv::GetInstance();
    GSkin* icons = skins ? skins->GetMainTbIconsSkin() : nullptr;
    // Wraps a picture command for use in an item. The active picture is asked for at each click,
    // not when the bar is made, so the command works on whichever picture is active then. Without
    // one nothing happens, and the command's bool result is dropped.
    const auto onActivePicture = [this](bool (*command)(BV::Picture&))
    {
        return [this, command]
        {
            if (BV::Picture* picture = m_form.GetActivePicture())
                command(*picture);
        };
    };
    // The first two items change the active picture directly, while white balance opens an effect
    // session. Its tool mode is looked up on the click, and StartEffect does nothing if that gives
    // 0.
    OneClickButton = AddIconPopupButton(
        OneClickToolBar, icons, "OneClick",
        {Item(50294, "IconAutoContrast", 50294, onActivePicture(&PictureCommands::AutoContrast)),
         Item(50295, "IconAutoColor", 50295, onActivePicture(&PictureCommands::AutoColor)),
         Item(
             50361, "IconWhiteBalance", 50361,
             [this]
             { StartEffect(m_form.Effects().ToolModeForEffect(kWhiteBalanceEffect), kWhiteBalanceEffect); },
             ItemOf("OneClickButton", "IconWhiteBalance"))},
        icons);
    OneClickButton->SetIconPosition(GPoint(1, 1));
}

void ToolBarCommands::CreateEffectsButtons()
{
    SkinSrv* skins = SkinSrv::GetInstance();
    GSkin* icons = skins ? skins->GetMainTbIconsSkin() : nullptr;
    GcToolBar* bar = EffectsToolBar;

    // The sibling program and the web links come later (UnbuiltCommands): their items show
    // disabled and the buttons' clicks run no item in their place. The effects button's click
    // shows the effect browser.
    FxButton = AddIconPopupButton(
        bar, icons, "FX",
        {Item(
             49508, "IconWarp", 49508, [this] { WarpCommand::Run(m_form); }, ItemOf("FxButton", "IconWarp")),
         Item(49606, "IconCanvoria", 49606,
              [this] { StartEffect(m_form.Effects().ToolModeForEffect(kPaintingEffect), kPaintingEffect); })},
        icons);
    FxButton->SetHint(Text(49421));
    FxButton->SetOnClick(
        new Call1<GcButton*>([this](GcButton*) { m_form.Panels().EffectBrowserTwMIClick(nullptr); }));

    // The sibling program's start options are one command.
    const auto start = [this](const char* option)
    { return [this, option] { StartMasterApp(m_form, option); }; };
    // All four items carry the button's own command name, so they are enabled or disabled together
    // with it. Their options are captured as bare pointers, which stay valid because they are
    // string literals.
    ProjectsButton = AddIconPopupButton(
        bar, icons, GetVantorStarterName(),
        {Item(50413, "IconGreetingCard", 0, start("-clipartGallery card"), "ProjectsButton"),
         Item(50414, "IconNewsPaper", 0, start("-clipartGallery newspaper"), "ProjectsButton"),
         Item(50415, "IconPhotoAlbum", 0, start("-clipartGallery photoalbum"), "ProjectsButton"),
         Item(50416, "IconCalendar", 0, start("-clipartGallery calendar"), "ProjectsButton")},
        icons);
    // The loaded text holds a %s placeholder that is filled by replacement, not by a printf call.
    ProjectsButton->SetHint(Text(50418).Replace("%s", GetProgramTitle()));
    // The click passes an empty option, where the items each name a gallery.
    ProjectsButton->SetOnClick(
        new Call1<GcButton*>([this](GcButton*) { StartMasterApp(m_form, GString()); }));
    // Item disables only the entries; the button's own state has to be set separately.
    ProjectsButton->SetEnabled(!UnbuiltCommands::Contains("ProjectsButton"));

    // This build lists the weblog after the website. The entries run the services menu's commands.
    ServicesButton = AddIconPopupButton(
        bar, icons, "Services",
        {Item(
             50419, "IconWIK", 50419, [this] { WIKMIClick(m_form, nullptr); }, "ServiceWIKMI"),
         Item(
             50420, "IconREB", 50420, [this] { REBMIClick(m_form, nullptr); }, "ServiceREBMI"),
         Item(
             50421, "IconTIL", 50421, [this] { TILMIClick(m_form, nullptr); }, "ServiceTILMI"),
         Item(
             50422, "IconLUB", 50422, [this] { LUBMIClick(m_form, nullptr); }, "ServiceLUBMI"),
         Item(
             50423, "IconNVC", 50423, [this] { NVCMIClick(m_form, nullptr); }, "ServiceNVCMI"),
         Item(
             50424, "IconJUV", 50424, [this] { JUVMIClick(m_form, nullptr); }, "ServiceJUVMI"),
         Item(
             50425, "IconDEZ", 50425, [this] { DEZMIClick(m_form, nullptr); }, "ServiceDEZMI")},
        icons);
    ServicesButton->SetHint(Text(50444));
    ServicesButton->SetOnClick(
        new Call1<GcButton*>([this](GcButton*) { ServicesButtonClick(m_form, nullptr); }));
    // The button goes by its own name and each entry by its menu item's name, so single entries
    // can be disabled while the button stays enabled.
    ServicesButton->SetEnabled(!UnbuiltCommands::Contains("ServicesButton"));
}

void ToolBarCommands::CreateToolsButtons()
{
    SkinSrv* skins = SkinSrv::GetInstance();
    GSkin* icons = skins ? skins->GetToolsTbIconsSkin() : nullptr;
    GcToolBar* bar = ToolsToolBar;
    // Made before any button, since join puts each one into it.
    ToolButtonGroup = new GcButtonGroup;

    const auto join = [this, bar](GcButton* button)
    {
        // The tool changes as the mouse button goes down, without waiting for the release.
        button->SetClickOnPress(true);
        // SetToolButtonDown presses a single button and leaves it to this group to raise the one
        // that was down before.
        button->SetGroup(ToolButtonGroup);
        bar->Add(button);
    };
    const auto tool = [&](const char* image, int hint, char key, ToolModeId id)
    {
        auto* button = new GcButton(bar);
        button->SetPhases(Phases(icons, image));
        button->SetHint(Text(hint));
        button->SetShortCut(ShortCut(static_cast<uint16_t>(key), TShiftState()));
        // The id is captured by value. The outer lambda captures by reference, but the click runs
        // long after this function has returned.
        button->SetOnClick(new Call1<GcButton*>([id](GcButton*) { Core::SetToolMode(id, false); }));
        join(button);
        // The name looked up is derived from the tool mode, so no separate name has to be kept for
        // each button here.
        button->SetEnabled(!UnbuiltCommands::Contains(UnbuiltCommands::ToolCommand(id)));
        return button;
    };
    // A popup's button stands for its selected item.
    const auto popup = [&](const TPBItemVector& items)
    {
        auto* button = new GcToolPopupButton(bar, items, icons);
        // The selection is read at the click, so one functor serves all items of the popup,
        // whichever was chosen last.
        button->SetOnClick(new Call1<GcButton*>(
            [button](GcButton*)
            {
                const int id = button->GetSelectedItemId();
                // A negative id means that no item is selected, and the current tool then stays.
                if (id >= 0)
                    Core::SetToolMode(static_cast<ToolModeId>(id), false);
            }));
        join(button);
        // It offers what any of its tools offers.
        bool built = false;
        // If SelRect were still to come and SelEllipse were not, built would be false after the
        // first item, true after the second and stay true for the rest.
        for (const TPBItem& item : items)
            built = built || !UnbuiltCommands::Contains(UnbuiltCommands::ToolCommand(ToolModeId(item.id)));
        button->SetEnabled(built);
        return button;
    };

    // The last argument is the tool mode, and the same numbers appear in the switch of
    // SetToolButtonDown, so a new tool needs an entry in both. The shortcut letters here and in
    // the popups are all different; J, O and X are not used.
    MoverButton = tool("Mover", 49852, 'V', kMoverTool);
    SelectionButton = popup({ToolItem(4, "SelRect", 50426, 'R'), ToolItem(5, "SelEllipse", 50427, 'E'),
                             ToolItem(6, "SelLasso", 49668, 'L'), ToolItem(7, "SelMagnLasso", 50298, 'M'),
                             ToolItem(8, "SelPaint", 50428, 'U')});
    MagicWandButton = tool("MagicWand", 50201, 'Y', 9);
    CropButton = tool("Crop", 49300, 'C', 10);
    HorizonButton = tool("Horizon", 50362, 'H', 16);
    TextButton = tool("Text", 50072, 'T', 11);
    RedEyesButton = tool("RedEyes", 49968, 'A', 101);
    SmoothButton = popup({ToolItem(102, "Smooth", 50176, 'W'), ToolItem(103, "Sharpen", 49976, 'S')});
    LightenButton = popup({ToolItem(105, "Lighten", 50429, 'N'), ToolItem(106, "Darken", 50430, 'D'),
                           ToolItem(107, "Decolor", 50431, 'Q')});
    CloneButton = tool("Clone", 49639, 'K', 104);
    FloodFillButton = tool("FloodFill", 50353, 'F', 100);
    GradientButton = tool("Gradient", 49756, 'G', 12);
    PaintButton = popup({ToolItem(13, "Brush", 49753, 'B'), ToolItem(14, "Pen", 49349, 'P')});
    PipetteButton = tool("Pipette", 49901, 'I', 15);
    ZoomToolButton = tool("Zoom", 49702, 'Z', 3);

    ColorChooser = new CtColorChooser(bar);
    ColorChooser->SetHint(Text(49716));
    // The chooser gets the painting colour after the gamma curves, not the stored one, and
    // OnPaintColorChosen compares against the same conversion. It is set before the handler is
    // attached, so this first colour is not taken for a choice.
    ColorChooser->SetColor(ApplyChannelTables(g_config.paintColor.GetRGB(), MonitorGammaTable.data()));
    ColorChooser->SetOnChange(
        new GFunctor1_void<ToolBarCommands, CtColorChooser*>(this, &ToolBarCommands::OnPaintColorChosen));
    // Added directly and not through join: the chooser is no tool, so it stays out of the group
    // and out of the shortcut loop below.
    bar->Add(ColorChooser);

    // A popup button registers the shortcuts of all its items.
    for (GcButton* button : ToolButtonGroup->GetMembers())
        m_form.RegisterShortCuts(button);
}

// Shows a tool mode in the bar without changing the mode. It either presses the matching button
// or, for a mode without one, raises them all.
void ToolBarCommands::SetToolButtonDown(unsigned char tool)
{
    // There is no group before CreateToolsButtons or after DestroyToolBars.
    if (!ToolButtonGroup)
        return;
    GcButton* button = nullptr;
    GcToolPopupButton* popup = nullptr;
    // Modes with a button of their own set button; modes that share one set popup, whose item
    // still has to be selected. At most one of the two is set.
    switch (tool)
    {
    case 1:
        button = MoverButton;
        break;
    case 3:
        button = ZoomToolButton;
        break;
    case 4:
    case 5:
    case 6:
    case 7:
    case 8:
        popup = SelectionButton;
        break;
    case 9:
        button = MagicWandButton;
        break;
    case 10:
        button = CropButton;
        break;
    case 11:
        button = TextButton;
        break;
    case 12:
        button = GradientButton;
        break;
    case 13:
    case 14:
        popup = PaintButton;
        break;
    case 15:
        button = PipetteButton;
        break;
    case 16:
        button = HorizonButton;
        break;
    case 100:
        button = FloodFillButton;
        break;
    case 101:
        button = RedEyesButton;
        break;
    case 102:
    case 103:
        popup = SmoothButton;
        break;
    case 104:
        button = CloneButton;
        break;
    case 105:
    case 106:
    case 107:
        popup = LightenButton;
        break;
    // Modes such as 0 or 2 have no button here, so both pointers stay null and the loop at the end
    // raises the whole group.
    default:
        break;
    }
    // The popup must switch to the tool before it is pressed. For mode 6, SelectionButton selects
    // its lasso item and is then pressed like a plain button. If the item cannot be selected,
    // button stays null and all are raised.
    if (popup && popup->SelectItemById(tool))
        button = popup;
    if (button)
    {
        button->SetDown(true);
        return;
    }
    // The loop runs over a copy, so it does not depend on the group's own list while the buttons
    // change state.
    const GcButtonVector members = ToolButtonGroup->GetMembers();
    for (GcButton* member : members)
        member->SetDown(false);
}

// Only asks Core for the mode; neither m_selectedTool nor a button is changed here.
void ToolBarCommands::SelectMoverTool()
{
    Core::SetToolMode(kMoverTool, false);
}

void ToolBarCommands::SelectToolButton(unsigned char tool)
{
    // Recorded before the button is looked for, so the mode is remembered even when there are no
    // buttons to press.
    m_selectedTool = tool;
    SetToolButtonDown(tool);
}

// Tells which selection tool its popup stands for, whether or not that tool is the active one. The
// result is 0 when there is no popup button or nothing is selected in it.
ToolModeId ToolBarCommands::GetSelectedSelectionTool() const
{
    const int tool = SelectionButton ? SelectionButton->GetSelectedItemId() : -1;
    // The range is checked before the cast, because tool modes are handled as single bytes, as in
    // SetToolButtonDown. Item 6 gives 6, while -1 gives 0 instead of wrapping to 255.
    return tool > 0 && tool <= 0xFF ? static_cast<ToolModeId>(tool) : 0;
}

// ---- painting colour

void ToolBarCommands::OnPaintColorChosen(CtColorChooser* chooser)
{
    // The chooser shows the painting colour through the gamma curves: a dialog that changed
    // nothing must not write that shown colour back.
    GColor& paint = g_config.paintColor;
    const uint32_t chosen = chooser->GetColor();
    // If the curves turn a stored 200 into 190, an untouched chooser returns 190. Comparing that
    // with the stored 200 would look like a change and save 190, and the colour would drift
    // further each time the dialog was confirmed.
    if (chosen == ApplyChannelTables(paint.GetRGB(), MonitorGammaTable.data()))
        return;
    // The chooser has no alpha: the painting colour keeps its own.
    paint.SetARGB((uint32_t(paint.alpha >> 8) << 24) | (chosen & 0xFFFFFFu));
}
