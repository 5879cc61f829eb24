/*
 * Builds the capture settings form in code, fills it from a CaptureParams and reads the choices
 * back into one. The constructor creates the controls group by group, then loads the settings and
 * calls the click handlers itself, so that the enabled controls fit the mode from the start.
 * Afterwards the handlers keep hot key against timer and open against save in step. m_filter links
 * rows of the type list to image formats, and FormatComboChange, OptionsButtonClick and GetParams
 * look the format up through it. GetParams reads the controls, so it has to run while the dialog
 * still exists.
 */
#include "TCaptureDialog.h"

#include "CaptureClass.h"
#include "Core.h"
#include "GFunctor.h"
#include "GcButton.h"
#include "GcFolderBrowser.h"
#include "LoaderSrv.h"
#include "ProgramFolders.h"
#include "RStr.h"
#include "SaveFileDlgFilter.h"
#include "ShowMessageBox.h"
#include "TCheckBox.h"
#include "TComboBox.h"
#include "TGroupBox.h"
#include "TIntEdit.h"
#include "TLabel.h"
#include "TRadioButton.h"
#include "TUpDown.h"

#include <algorithm>

namespace
{

// Numbers of the texts loaded from the program's strings. kHotkeyNames stands for one text that
// holds the whole hot key list, one name to a line.
enum : int
{
    kCaption = 50000,
    kHotkeyNames = 49184,
    kCancel = 49185,
    kActiveWindow = 49194,
    kActivate = 49195,
    kOutput = 49249,
    kFileType = 49364,
    kInput = 49438,
    kNoFolder = 49496,
    kFullScreen = 49528,
    kHotkey = 49596,
    kClientArea = 49607,
    kCursor = 49740,
    kOptions = 49864,
    kFolder = 49869,
    kSeconds = 50013,
    kStart = 50051,
    kTimer = 50081,
    kTargetFolder = 50217,
    kChooseFolder = 50218,
    kLooped = 50377,
    kOpenIn = 50378,
    kSaveAsFile = 50379,
};

// Gives null when the core has no loader or it is of another class, so every caller tests the
// result before using it.
LoaderSrv* Loader()
{
    return dynamic_cast<LoaderSrv*>(Core::GetLoaderSrv());
}

// The owner frees the control, which is why the members keep plain pointers. The bounds count from
// the parent's client area, so a control in a group box is placed relative to that box.
template <class T> T* Make(TComponent* owner, TWinControl* parent, int left, int top, int width, int height)
{
    auto* control = new T(owner);
    control->SetParent(parent);
    control->SetBounds(left, top, width, height);
    return control;
}

// Radio buttons exclude each other within one parent, so the three groups of choices each need a
// group box of their own.
TRadioButton* Radio(TComponent* owner, TWinControl* parent, int left, int top, int width, int textId)
{
    auto* radio = Make<TRadioButton>(owner, parent, left, top, width, 17);
    radio->SetCaption(LoadRStrGString(textId).GetData());
    return radio;
}

TCheckBox* Check(TComponent* owner, TWinControl* parent, int left, int top, int width, int textId)
{
    auto* check = Make<TCheckBox>(owner, parent, left, top, width, 17);
    check->SetCaption(LoadRStrGString(textId).GetData());
    return check;
}

// Sets the position and the text but no size, unlike Make.
TLabel* Label(TComponent* owner, TWinControl* parent, int left, int top, const GString& text)
{
    auto* label = new TLabel(owner);
    label->SetParent(parent);
    label->SetLeft(left);
    label->SetTop(top);
    label->SetCaption(text.GetData());
    return label;
}

// The button has no owner. The returned pointer is what keeps it alive, and the dialog's
// destructor lets it go.
std::unique_ptr<GcButton> Button(TWinControl* parent, int left, int top, int width, const GString& text)
{
    auto button = std::make_unique<GcButton>(nullptr);
    button->SetParentWindow(parent);
    button->SetBounds(left, top, width, 25);
    button->SetCaption(text);
    button->Show();
    return button;
}

} // namespace

TCaptureDialog::TCaptureDialog(TComponent* owner, const CaptureParams& params) : DialogSkinForm(owner)
{
    SetColor(clBtnFace);
    HandleNeeded();
    SetClientWidth(376);
    SetClientHeight(418);
    SetCaption(LoadRStrGString(kCaption));

    // What is taken.
    GroupBox1 = Make<TGroupBox>(this, this, 8, 4, 360, 108);
    GroupBox1->SetCaption(LoadRStrGString(kInput).GetData());
    AreaDesktop = Radio(this, GroupBox1, 16, 18, 330, kFullScreen);
    AreaWin = Radio(this, GroupBox1, 16, 38, 330, kActiveWindow);
    AreaClient = Radio(this, GroupBox1, 16, 58, 330, kClientArea);
    CursorBox = Check(this, GroupBox1, 16, 82, 330, kCursor);

    // When.
    GroupBox2 = Make<TGroupBox>(this, this, 8, 116, 360, 132);
    GroupBox2->SetCaption(LoadRStrGString(kActivate).GetData());
    ActivateHotkey = Radio(this, GroupBox2, 16, 24, 80, kHotkey);
    ActivateHotkey->OnClick = [this](TObject* sender) { ActivateHotkeyClick(sender); };
    HotkeyList = Make<TComboBox>(this, GroupBox2, 100, 22, 150, 21);
    HotkeyList->SetStyle(csDropDownList);
    GString names = LoadRStrGString(kHotkeyNames);
    // The names come as one string with escaped line breaks. They have to become real ones first,
    // because SetText makes one list entry of each line.
    names.UnescapeNewlines();
    HotkeyList->GetItems()->SetText(names.GetData());
    HotkeyList->SetDropDownCount(12);
    CbRepeat = Check(this, GroupBox2, 100, 54, 240, kLooped);
    ActivateTimer = Radio(this, GroupBox2, 16, 104, 80, kTimer);
    ActivateTimer->OnClick = [this](TObject* sender) { ActivateHotkeyClick(sender); };
    SecondsEdit = Make<TIntEdit>(this, GroupBox2, 100, 102, 41, 21);
    SecondsEdit->SetTabOrder(3);
    SecondsEdit->SetMin(1);
    SecondsEdit->SetMax(1000);
    TimerUD = Make<TUpDown>(this, GroupBox2, 141, 102, 17, 21);
    TimerUD->SetMin(1);
    TimerUD->SetMax(1000);
    // Ties the arrows to the edit field. Both carry the same range of 1 to 1000, and GetParams
    // reads the position from the arrows.
    TimerUD->SetAssociate(SecondsEdit);
    SecLabel = Label(this, GroupBox2, 166, 106, LoadRStrGString(kSeconds));

    // Where to.
    GroupBox3 = Make<TGroupBox>(this, this, 8, 254, 360, 130);
    GroupBox3->SetCaption(LoadRStrGString(kOutput).GetData());
    OpenInBV = Make<TRadioButton>(this, GroupBox3, 16, 20, 330, 17);
    OpenInBV->SetCaption(FormatWithProductTitle(kOpenIn, false).GetData());
    OpenInBV->OnClick = [this](TObject* sender) { OpenInBVClick(sender); };
    SaveAsFile = Radio(this, GroupBox3, 16, 42, 330, kSaveAsFile);
    SaveAsFile->OnClick = [this](TObject* sender) { SaveAsPictureClick(sender); };
    Label1 = Label(this, GroupBox3, 16, 76, LoadRStrGString(kFileType) + ":");
    TypeCombo = Make<TComboBox>(this, GroupBox3, 100, 72, 182, 21);
    TypeCombo->SetStyle(csDropDownList);
    TypeCombo->OnChange = [this](TObject* sender) { FormatComboChange(sender); };
    Label2 = Label(this, GroupBox3, 16, 104, LoadRStrGString(kTargetFolder));
    DestDirBox = Make<TComboBox>(this, GroupBox3, 100, 100, 182, 21);
    DestDirBox->SetStyle(csDropDown);
    OptionsButton = Button(GroupBox3, 290, 70, 73 - 10, LoadRStrGString(kOptions) + "...");
    OptionsButton->SetOnClick(
        new GFunctor1_void<TCaptureDialog, GcButton*>(this, &TCaptureDialog::OptionsButtonClick));
    FolderButton = Button(GroupBox3, 290, 98, 73 - 10, LoadRStrGString(kFolder) + "...");
    FolderButton->SetOnClick(
        new GFunctor1_void<TCaptureDialog, GcButton*>(this, &TCaptureDialog::FolderButtonClick));

    StartButton = Button(this, 106, 392, 75, LoadRStrGString(kStart));
    StartButton->SetOnClick(
        new GFunctor1_void<TCaptureDialog, GcButton*>(this, &TCaptureDialog::StartButtonClick));
    StartButton->SetDefault(true);
    CancelButton = Button(this, 200, 392, 73, LoadRStrGString(kCancel));
    CancelButton->SetOnClick(
        new GFunctor1_void<TCaptureDialog, GcButton*>(this, &TCaptureDialog::CancelButtonClick));
    CancelButton->SetCancel(true);
    CancelButton->SetShortCut(27);

    // Has to exist before the settings are loaded below: SaveAsPictureClick asks ChosenFormat,
    // which looks into it. Without a loader it stays null and the type list stays empty.
    if (LoaderSrv* loader = Loader())
        m_filter = std::make_unique<SaveFileDlgFilter>(*loader);

    // The settings as they stand.
    TRadioButton* sources[] = {AreaDesktop, AreaWin, AreaClient};
    // The array's order has to match the source numbers that GetParams writes. A number outside 0
    // to 2 checks none of the three, and GetParams then answers SourceScreen.
    if (params.source >= 0 && params.source < 3)
        sources[params.source]->SetChecked(true);
    (params.hotkeyMode ? ActivateHotkey : ActivateTimer)->SetChecked(true);
    // Called directly, so the enabled controls are right whether or not SetChecked runs the click
    // handler.
    ShowActivation(params.hotkeyMode);
    // A stored index outside the list is pulled to its nearest end: -1 selects entry 0, and
    // kHotkeyCount selects the last entry.
    HotkeyList->SetItemIndex(std::clamp(params.hotkeyIndex, 0, CaptureClass::kHotkeyCount - 1));
    // Arrows and field both get the limited value: a delay of 0 shows as 1, one of 5000 as 1000.
    TimerUD->SetPosition(std::clamp(params.delay, 1, 1000));
    SecondsEdit->SetPosition(std::clamp(params.delay, 1, 1000));
    CursorBox->SetChecked(params.includeCursor);
    // Any number but 0 counts as looped. GetParams writes back 1, so a 3 comes back as 1.
    CbRepeat->SetChecked(params.repeat != 0);
    (params.saveAsFile ? SaveAsFile : OpenInBV)->SetChecked(true);
    // The type list is still empty here, so the options button gets its final state from the
    // FormatComboChange call further down.
    if (params.saveAsFile)
        SaveAsPictureClick(SaveAsFile);
    else
        OpenInBVClick(OpenInBV);
    for (size_t i = 0; i < params.destinationFolders.size(); ++i)
        DestDirBox->GetItems()->Add(params.destinationFolders[i].GetData());
    // The first folder is the one preselected, which is why GetParams puts its folder in front.
    if (params.destinationFolders.size() > 0)
        DestDirBox->SetItemIndex(0);
    if (m_filter)
    {
        GString lines = m_filter->GetListText();
        TypeCombo->GetItems()->SetText(lines.GetData());
        // The list drops down as far as it has formats, up to 16 rows: 5 formats give 5 rows, 40
        // give 16 and a scroll bar.
        TypeCombo->SetDropDownCount(std::min(static_cast<int>(m_filter->size()), 16));
        TypeCombo->SetItemIndex(m_filter->IndexOfFormat(params.format));
    }
    // Now that a format is selected, this decides on the options button. It runs in the open mode
    // too, where its test of SaveAsFile keeps the button disabled.
    FormatComboChange(TypeCombo);
    PlaceOverMainWindow();
}

TCaptureDialog::~TCaptureDialog()
{
    // The skinned buttons go before the windows they lie on.
    OptionsButton.reset();
    FolderButton.reset();
    StartButton.reset();
    CancelButton.reset();
}

// Exactly one side is enabled. The disabled side keeps its values, and GetParams reads them all
// the same.
void TCaptureDialog::ShowActivation(bool hotkey)
{
    HotkeyList->SetEnabled(hotkey);
    CbRepeat->SetEnabled(hotkey);
    SecondsEdit->SetEnabled(!hotkey);
    TimerUD->SetEnabled(!hotkey);
    SecLabel->SetEnabled(!hotkey);
}

// Serves both radio buttons, so it asks the hot key's state instead of looking at the sender.
void TCaptureDialog::ActivateHotkeyClick(TObject*)
{
    ShowActivation(ActivateHotkey->GetChecked());
}

void TCaptureDialog::OpenInBVClick(TObject*)
{
    TypeCombo->SetEnabled(false);
    DestDirBox->SetEnabled(false);
    OptionsButton->SetEnabled(false);
    FolderButton->SetEnabled(false);
}

// The options button is left to FormatComboChange, because it depends on the chosen format as well
// as on the mode.
void TCaptureDialog::SaveAsPictureClick(TObject*)
{
    TypeCombo->SetEnabled(true);
    DestDirBox->SetEnabled(true);
    FormatComboChange(TypeCombo);
    FolderButton->SetEnabled(true);
}

// ImageFormatNone stands for "no format list"; callers treat it as nothing chosen.
GImageFormat TCaptureDialog::ChosenFormat() const
{
    return m_filter ? m_filter->FormatAt(TypeCombo->GetItemIndex()) : ImageFormatNone;
}

void TCaptureDialog::FormatComboChange(TObject*)
{
    LoaderSrv* loader = Loader();
    const GImageFormat format = ChosenFormat();
    // Needs all four: the save mode, a loader, a real format and encode options for that format.
    OptionsButton->SetEnabled(SaveAsFile->GetChecked() && loader && format != ImageFormatNone &&
                              loader->HasEncodeOptions(format));
}

void TCaptureDialog::OptionsButtonClick(GcButton*)
{
    LoaderSrv* loader = Loader();
    const GImageFormat format = ChosenFormat();
    if (!loader || format == ImageFormatNone)
        return;
    // The result of the options dialog decides whether the button stays enabled.
    OptionsButton->SetEnabled(loader->ShowEncodeOptions(format, GetHandle()));
}

void TCaptureDialog::FolderButtonClick(GcButton*)
{
    GcFolderBrowser browser(GetHandle(), LoadRStrGString(kChooseFolder));
    GString folder;
    // A cancelled folder dialog leaves the text as it was.
    if (browser.Execute(folder))
        DestDirBox->SetText(folder.GetData());
}

void TCaptureDialog::StartButtonClick(GcButton*)
{
    // Returning without a modal result keeps the dialog open, so the user can still enter a
    // folder. The open mode needs none.
    if (SaveAsFile->GetChecked() && DestDirBox->GetText().IsEmpty())
    {
        ShowErrorBox(LoadRStrGString(kNoFolder));
        return;
    }
    SetModalResult(mrOk);
}

void TCaptureDialog::CancelButtonClick(GcButton*)
{
    SetModalResult(mrCancel);
}

void TCaptureDialog::GetParams(CaptureParams& params)
{
    params.source = AreaWin->GetChecked()      ? CaptureParams::SourceWindow
                    : AreaClient->GetChecked() ? CaptureParams::SourceClient
                                               : CaptureParams::SourceScreen;
    params.hotkeyMode = ActivateHotkey->GetChecked();
    params.saveAsFile = SaveAsFile->GetChecked();
    params.includeCursor = CursorBox->GetChecked();
    // With nothing selected the list answers -1, which becomes entry 0.
    params.hotkeyIndex = std::max(HotkeyList->GetItemIndex(), 0);
    params.repeat = CbRepeat->GetChecked() ? 1 : 0;
    params.delay = std::clamp(TimerUD->GetPosition(), 1, 1000);
    const GImageFormat format = ChosenFormat();
    // Without a format the one already in params stays.
    if (format != ImageFormatNone)
        params.format = format;
    GString folder = DestDirBox->GetText().c_str();
    // Does not depend on the mode: a folder in the box is taken over even when the picture is to
    // be opened. An empty box leaves the list untouched.
    if (!folder.IsEmpty())
    {
        GFileName name(folder);
        // The stored folder ends in a separator, so that a file name can be put straight behind
        // it.
        name.AppendSeparator();
        params.destinationFolders.insert(params.destinationFolders.begin(), name);
    }
}
