/*
 * Lets the user collect input files, a list of actions and an output format and folder, then runs
 * the batch. The action tree offers templates owned by m_templates; choosing one clones it into
 * m_actions, whose entries stand in the same order as the names in ActionListBox, so a change must
 * touch both. UpdateStartButton and UpdateActionButtons derive the enabled buttons from those
 * lists again. StartClick passes the dialog itself as the job to the status dialog and saves the
 * settings afterwards; scripts store or replace the action list.
 */
#include "TBatchDialog.h"

#include "BatchScript.h"
#include "DialogControls.h"
#include "Effect.h"
#include "EffectFactory.h"
#include "GDirScan.h"
#include "GFunctor.h"
#include "GIniFile.h"
#include "GcButton.h"
#include "GcFolderBrowser.h"
#include "LoaderSrv.h"
#include "OpenFileDlgFilter.h"
#include "ProgramFolders.h"
#include "RStr.h"
#include "SaveFileDlgFilter.h"
#include "ShowMessageBox.h"
#include "TBatchParamsDialog.h"
#include "TBatchStatusDialog.h"
#include "TCheckBox.h"
#include "TComboBox.h"
#include "TGroupBox.h"
#include "TLabel.h"
#include "TListBox.h"
#include "TMenuItem.h"
#include "TOpenDialog.h"
#include "TSaveDialog.h"
#include "TTreeNode.h"
#include "TTreeNodes.h"
#include "TTreeView.h"

#include <algorithm>
#include <dirent.h>
#include <sys/stat.h>

namespace
{

// String ids: Text and Dots load them, Colon takes them for labels, and kScriptFilter and
// kNoScript go through FormatWithProductTitle.
constexpr int kCaption = 50046;
constexpr int kInput = 49438;
constexpr int kAddImage = 50816;
constexpr int kAddFolder = 50817;
constexpr int kRemove = 49464;
constexpr int kRemoveAll = 50818;
constexpr int kActions = 49193;
constexpr int kArrow = 50819;
constexpr int kReset = 50222;
constexpr int kTasks = 49240;
constexpr int kParameters = 50820;
constexpr int kUp = 50821;
constexpr int kDown = 50822;
constexpr int kLoadScript = 50823;
constexpr int kSaveScript = 50824;
constexpr int kOutput = 49249;
constexpr int kFileType = 49364;
constexpr int kOptions = 49864;
constexpr int kTargetFolder = 50217;
constexpr int kFolder = 49869;
constexpr int kOverwrite = 50825;
constexpr int kStart = 50051;
constexpr int kCancel = 49185;
constexpr int kSelectImages = 50826;
constexpr int kSaveScriptTitle = 50827;
constexpr int kLoadScriptTitle = 50828;
constexpr int kScriptFilter = 50829;
constexpr int kAllFilesFilter = 50830;
constexpr int kNoScript = 50831;
constexpr int kErrorReading = 50832;
constexpr int kErrorWriting = 50833;
constexpr int kSelectTarget = 50218;
constexpr int kImage = 49297;

const char* const kSection = "BatchConverter";
// The settings keep this many target folders, under the keys DestDir1 to DestDir8.
constexpr int kRecentFolders = 8;

GString Text(int id)
{
    return LoadRStrGString(id);
}

GString Dots(int id)
{
    return Text(id) + "...";
}

// A menu caption without its hotkey marker ("&&" stands for one "&").
GString StripHotkey(const AnsiString& caption)
{
    std::string out;
    const std::string in = caption.c_str();
    // "&Blur" becomes "Blur" and "Cut && Paste" becomes "Cut & Paste"; a lone marker at the end is
    // dropped.
    for (size_t i = 0; i < in.size(); ++i)
    {
        if (in[i] == '&')
        {
            // Both characters are consumed, or the second would be taken for a marker of its own.
            if (i + 1 < in.size() && in[i + 1] == '&')
                out += '&', ++i;
            continue;
        }
        out += in[i];
    }
    return GString(out.c_str());
}

// Makes a skinned button 25 high whose click calls the given method of the dialog. It has no owner
// component, so the returned pointer is what keeps it alive, and the dialog must hold it in a
// member.
template <class Dialog>
std::unique_ptr<GcButton> Button(TWinControl* parent, int left, int top, int width, const GString& caption,
                                 Dialog* dialog, void (Dialog::*method)(GcButton*))
{
    auto button = std::make_unique<GcButton>(nullptr);
    button->SetParentWindow(parent);
    button->SetBounds(left, top, width, 25);
    button->SetCaption(caption);
    button->SetOnClick(new GFunctor1_void<Dialog, GcButton*>(dialog, method));
    button->Show();
    return button;
}

TGroupBox* Group(TWinControl* parent, TComponent* owner, int left, int top, int width, int height, int textId)
{
    auto* box = new TGroupBox(owner);
    box->SetParent(parent);
    box->SetBounds(left, top, width, height);
    box->SetCaption(Text(textId).GetData());
    return box;
}

} // namespace

// Builds the controls group by group, then fills them from the loader, the settings and the
// effects menu, and attaches the handlers of the lists, the tree and the combo boxes last.
TBatchDialog::TBatchDialog(TComponent* owner, LoaderSrv& loader, EffectFactory& effects,
                           TMenuItem* effectsMenu)
    : DialogSkinForm(owner), m_loader(loader), m_effects(effects)
{
    SetColor(clBtnFace);
    HandleNeeded();
    SetClientWidth(484);
    SetClientHeight(500);
    PlaceOverMainWindow();
    SetCaption(Text(kCaption));

    InputBox = Group(this, this, 4, 0, 477, 149, kInput);
    InputList = new TListBox(this);
    InputList->SetParent(InputBox);
    InputList->SetBounds(8, 16, 329, 121);
    InputList->SetMultiSelect(true);
    InputList->SetExtendedSelect(true);
    AddImagesButton = Button(InputBox, 344, 16, 125, Dots(kAddImage), this, &TBatchDialog::AddImagesClick);
    AddFolderButton = Button(InputBox, 344, 48, 125, Text(kAddFolder), this, &TBatchDialog::AddFolderClick);
    RemoveInputsButton =
        Button(InputBox, 344, 80, 125, Text(kRemove), this, &TBatchDialog::RemoveInputsClick);
    RemoveAllInputsButton =
        Button(InputBox, 344, 112, 125, Text(kRemoveAll), this, &TBatchDialog::RemoveAllInputsClick);

    ActionBox = Group(this, this, 4, 152, 477, 209, kActions);
    ActionTree = new TTreeView(this);
    ActionTree->SetParent(ActionBox);
    ActionTree->SetBounds(8, 16, 201, 185);
    ActionTree->SetReadOnly(true);
    ActionTree->SetIndent(19);
    ActionTree->SetShowRoot(false);
    // The chosen action stays visible when the focus moves to the arrow button.
    ActionTree->SetHideSelection(false);
    AddActionButton = Button(ActionBox, 216, 24, 81, Text(kArrow), this, &TBatchDialog::AddActionClick);
    RemoveActionButton =
        Button(ActionBox, 216, 56, 81, Text(kRemove), this, &TBatchDialog::RemoveActionClick);
    ResetActionsButton = Button(ActionBox, 216, 88, 81, Text(kReset), this, &TBatchDialog::ResetActionsClick);
    TasksLabel = MakeLabel(ActionBox, this, 304, 8, Colon(kTasks));
    ActionListBox = new TListBox(this);
    ActionListBox->SetParent(ActionBox);
    ActionListBox->SetBounds(304, 24, 165, 105);
    ParametersButton =
        Button(ActionBox, 312, 136, 97, Dots(kParameters), this, &TBatchDialog::ParametersClick);
    UpButton = Button(ActionBox, 416, 136, 25, GString("\xE2\x96\xB2"), this, &TBatchDialog::UpButtonClick);
    UpButton->SetHint(Text(kUp));
    DownButton =
        Button(ActionBox, 440, 136, 25, GString("\xE2\x96\xBC"), this, &TBatchDialog::DownButtonClick);
    DownButton->SetHint(Text(kDown));
    LoadScriptButton =
        Button(ActionBox, 240, 176, 109, Dots(kLoadScript), this, &TBatchDialog::LoadScriptClick);
    SaveScriptButton =
        Button(ActionBox, 356, 176, 109, Dots(kSaveScript), this, &TBatchDialog::SaveScriptClick);

    OutputBox = Group(this, this, 4, 364, 477, 101, kOutput);
    MakeLabelBefore(OutputBox, this, 109, 20, Colon(kFileType));
    TypeCombo = new TComboBox(this);
    TypeCombo->SetParent(OutputBox);
    // A fixed list for the type, whose index GetFormat maps to a format; the target folder below
    // is editable, so a path can be typed.
    TypeCombo->SetStyle(csDropDownList);
    TypeCombo->SetBounds(112, 18, 217, 21);
    TypeCombo->SetDropDownCount(20);
    OptionsButton = Button(OutputBox, 336, 16, 73, Dots(kOptions), this, &TBatchDialog::OptionsClick);
    MakeLabelBefore(OutputBox, this, 110, 52, Text(kTargetFolder));
    DestDirBox = new TComboBox(this);
    DestDirBox->SetParent(OutputBox);
    DestDirBox->SetStyle(csDropDown);
    DestDirBox->SetBounds(112, 50, 217, 21);
    TargetFolderButton =
        Button(OutputBox, 336, 48, 73, Dots(kFolder), this, &TBatchDialog::TargetFolderClick);
    OverwriteBox = new TCheckBox(this);
    OverwriteBox->SetParent(OutputBox);
    OverwriteBox->SetBounds(112, 80, 177, 17);
    OverwriteBox->SetCaption(Text(kOverwrite).GetData());

    StartButton = Button(this, 8, 472, 73, Text(kStart), this, &TBatchDialog::StartClick);
    CancelButton = Button(this, 96, 472, 73, Text(kCancel), this, &TBatchDialog::CancelClick);
    CancelButton->SetShortCut(27);
    CancelButton->SetCancel(true);

    BOpenDialog = new TOpenDialog(this);
    BOpenDialog->SetTitle(Text(kSelectImages).GetData());
    BOpenDialog->SetOptions(TOpenOptions() << ofAllowMultiSelect << ofPathMustExist << ofFileMustExist
                                           << ofHideReadOnly << ofEnableSizing);
    BOpenDialog->SetFilter(OpenFileDlgFilter(m_loader, true).GetFilterText().GetData());
    const GString scriptFilter = FormatWithProductTitle(kScriptFilter, false);
    BSSaveDialog = new TSaveDialog(this);
    BSSaveDialog->SetTitle(Text(kSaveScriptTitle).GetData());
    BSSaveDialog->SetOptions(TOpenOptions() << ofOverwritePrompt << ofHideReadOnly << ofEnableSizing);
    BSSaveDialog->SetFilter(scriptFilter.GetData());
    BSOpenDialog = new TOpenDialog(this);
    BSOpenDialog->SetTitle(Text(kLoadScriptTitle).GetData());
    BSOpenDialog->SetOptions(TOpenOptions() << ofHideReadOnly << ofFileMustExist << ofEnableSizing);
    BSOpenDialog->SetFilter((Text(kAllFilesFilter) + "|" + scriptFilter).GetData());
    // Both script dialogs start in the user's scripts folder, or get an empty directory when there
    // is no user data folder.
    BSOpenDialog->SetInitialDir(GetScriptsFolder().GetData());
    BSSaveDialog->SetInitialDir(GetScriptsFolder().GetData());

    // The writable formats, in the save filter's order.
    m_filter = std::make_unique<SaveFileDlgFilter>(m_loader);
    TypeCombo->GetItems()->SetText(m_filter->GetListText().GetData());
    TypeCombo->SetItemIndex(0);
    // Called by hand, as OnChange is not attached yet: the options button must fit the first
    // format.
    TypeComboChange(nullptr);

    ReadSettings();
    BuildActionTree(effectsMenu);

    // Attached only now, so that filling the controls above does not run these handlers on a
    // half-built dialog. The button states are therefore set by hand below.
    InputList->OnClick = [this](TObject*) { UpdateStartButton(); };
    TypeCombo->OnChange = [this](TObject* sender) { TypeComboChange(sender); };
    DestDirBox->OnChange = [this](TObject* sender) { onDstDirChange(sender); };
    ActionTree->OnChange = [this](TObject* sender, TTreeNode* node) { ActionTreeChange(sender, node); };
    ActionTree->OnDblClick = [this](TObject* sender) { ActionTreeDblClick(sender); };
    ActionTree->OnEnter = [this](TObject* sender) { ActionTreeEnter(sender); };
    ActionListBox->OnClick = [this](TObject* sender) { ActionListBoxClick(sender); };
    ActionListBox->OnDblClick = [this](TObject* sender) { ActionListBoxDblClick(sender); };

    ParametersButton->SetEnabled(false);
    UpButton->SetEnabled(false);
    DownButton->SetEnabled(false);
    StartButton->SetEnabled(false);
    UpdateStartButton();
}

// The loop takes the addresses of the members because a unique_ptr cannot be copied into the list.
// A new button needs a place in it too.
TBatchDialog::~TBatchDialog()
{
    // The skinned buttons go before the windows they lie on.
    for (auto* button : {&AddImagesButton, &AddFolderButton, &RemoveInputsButton, &RemoveAllInputsButton,
                         &AddActionButton, &RemoveActionButton, &ResetActionsButton, &ParametersButton,
                         &UpButton, &DownButton, &LoadScriptButton, &SaveScriptButton, &OptionsButton,
                         &TargetFolderButton, &StartButton, &CancelButton})
        button->reset();
}

GFileName TBatchDialog::GetScriptsFolder()
{
    GFileName folder = GetUserDataFolder();
    // Without a user data folder the result stays empty, instead of a path made of "scripts"
    // alone.
    if (folder.IsEmpty())
        return folder;
    folder.AppendDirectory("scripts");
    folder.AppendSeparator();
    return folder;
}

// Fills the tree two levels deep: categories at level 0 and actions at level 1, which is what
// AddAction and the arrow button test for. The nodes carry plain pointers to templates that
// m_templates owns, so a template may not be removed while its node is in use.
void TBatchDialog::BuildActionTree(TMenuItem* effectsMenu)
{
    TTreeNodes* nodes = ActionTree->GetItems();
    TTreeNode* image = nodes->Add(nullptr, Text(kImage).GetData());
    const struct
    {
        BatchAction::Kind kind;
        std::unique_ptr<BatchAction> (*make)();
    } pictureActions[] = {
        {BatchAction::kScale, &BatchAction::MakeScale},
        {BatchAction::kRotate, &BatchAction::MakeRotate},
        {BatchAction::kPageSize, &BatchAction::MakePageSize},
        {BatchAction::kMirrorHorizontal, nullptr},
        {BatchAction::kMirrorVertical, nullptr},
    };
    for (const auto& entry : pictureActions)
    {
        // The mirrors have no maker in the table; MakeMirror takes the kind, which tells
        // horizontal from vertical.
        m_templates.push_back(entry.make ? entry.make() : BatchAction::MakeMirror(entry.kind));
        // The vector may grow and move its owners, but the actions stay where they are, so the
        // pointer in the node remains valid.
        nodes->AddChildObject(image, BatchActionKindName(entry.kind).GetData(), m_templates.back().get());
    }
    if (effectsMenu)
    {
        int separators = 0;
        for (int i = 0; i < effectsMenu->GetCount(); ++i)
        {
            TMenuItem* item = effectsMenu->GetItem(i);
            if (item->IsLine())
            {
                // What follows the third separator (the filter plug-ins) is not offered.
                if (separators == 2)
                    break;
                // Two separators are passed over, and the third leaves the loop above.
                ++separators;
                continue;
            }
            if (item->GetCount() == 0)
                continue;
            TTreeNode* category = nodes->Add(nullptr, StripHotkey(item->GetCaption()).GetData());
            AddEffectNodes(category, item);
            // No effect under it could be offered, so the heading goes again.
            if (category->GetCount() == 0)
                category->Delete();
        }
    }
    ActionTree->FullExpand();
    ActionTree->SetHotTrack(true);
    // Item 0 is the image category and item 1 its first action, so an action is selected from the
    // start.
    if (nodes->GetCount() > 1)
        ActionTree->SetSelected(nodes->GetItem(1));
}

void TBatchDialog::AddEffectNodes(TTreeNode* category, TMenuItem* item)
{
    for (int i = 0; i < item->GetCount(); ++i)
    {
        TMenuItem* child = item->GetItem(i);
        if (child->IsLine())
            continue;
        if (child->GetCount() > 0)
        {
            // Nested submenus: their effects go directly under the category.
            AddEffectNodes(category, child);
            continue;
        }
        // The low byte of the menu tag is the effect's id. The effect is made just to read its
        // parameter table and is freed at the end of the pass; an entry without an effect or a
        // table gets no node.
        std::unique_ptr<Effect> effect(m_effects.CreateEffect(EffectId(child->GetTag() & 0xFF), false, -1));
        if (!effect)
            continue;
        const std::optional<EffectParamTable> table = effect->GetParamDescriptors();
        if (!table)
            continue;
        m_templates.push_back(BatchAction::MakeEffect(*table));
        ActionTree->GetItems()->AddChildObject(category, StripHotkey(child->GetCaption()).GetData(),
                                               m_templates.back().get());
    }
}

// Reads the remembered folders, skipping empty keys, and puts the first into the edit field.
// Without the ini the controls keep what the constructor gave them.
void TBatchDialog::ReadSettings()
{
    std::unique_ptr<GIniFile> ini(OpenUserIni());
    if (!ini)
        return;
    OverwriteBox->SetChecked(ini->ReadBool(kSection, "OverwritePrompt", false));
    BOpenDialog->SetInitialDir(ini->ReadString(kSection, "SrcDir", kPathSeparator).GetData());
    for (int i = 1; i <= kRecentFolders; ++i)
    {
        const GString folder = ini->ReadString(kSection, GString("DestDir") + GString(i), GString());
        if (!folder.IsEmpty())
            DestDirBox->GetItems()->Add(folder.GetData());
    }
    if (DestDirBox->GetItems()->GetCount() > 0)
        DestDirBox->SetText(DestDirBox->GetItems()->GetStrings(0));
}

// Called from StartClick and not from CancelClick, so a cancelled dialog leaves the settings
// alone.
void TBatchDialog::WriteSettings()
{
    std::unique_ptr<GIniFile> ini(OpenUserIni());
    if (!ini)
        return;
    ini->WriteBool(kSection, "OverwritePrompt", OverwriteBox->GetChecked());
    ini->WriteString(kSection, "SrcDir", BOpenDialog->GetInitialDir().c_str());
    const GString dest = GetDestinationText();
    // A target that does not exist is not remembered, and the folders already stored stay as they
    // are.
    if (!GFileName(dest).DirExists())
        return;
    // The current target becomes the first, and the others follow without it. With A, B, C in the
    // list and B as target, the keys become DestDir1 = B, DestDir2 = A and DestDir3 = C.
    ini->WriteString(kSection, "DestDir1", dest);
    int key = 2;
    TStrings* recent = DestDirBox->GetItems();
    // At most seven are looked at, so with the target the keys cannot pass DestDir8.
    for (int i = 0; i < recent->GetCount() && i < kRecentFolders - 1; ++i)
    {
        const GString folder(recent->GetStrings(i).c_str());
        if (folder.Compare(dest) != 0)
            ini->WriteString(kSection, GString("DestDir") + GString(key++), folder);
    }
}

GString TBatchDialog::GetDestinationText()
{
    return GString(DestDirBox->GetText().c_str());
}

int TBatchDialog::GetInputCount()
{
    return InputList->GetItems()->GetCount();
}

GString TBatchDialog::GetInputName(int index)
{
    // An index out of range gives an empty name.
    if (index < 0 || index >= GetInputCount())
        return GString();
    return GString(InputList->GetItems()->GetStrings(index).c_str());
}

bool TBatchDialog::IsOverwriteWarned()
{
    return OverwriteBox->GetChecked();
}

unsigned char TBatchDialog::GetFormat() const
{
    // Without a selection the index is -1, and the first format is taken.
    return m_filter->FormatAt(std::max(0, TypeCombo->GetItemIndex()));
}

std::vector<GString> TBatchDialog::GetActionNames() const
{
    std::vector<GString> names;
    for (int i = 0; i < ActionListBox->GetItems()->GetCount(); ++i)
        names.push_back(GString(ActionListBox->GetItems()->GetStrings(i).c_str()));
    return names;
}

void TBatchDialog::AddImagesClick(GcButton*)
{
    if (!BOpenDialog->Execute())
        return;
    TStrings* files = BOpenDialog->GetFiles();
    for (int i = 0; i < files->GetCount(); ++i)
        InputList->GetItems()->Add(files->GetStrings(i));
    const GFileName chosen(BOpenDialog->GetFileName().c_str());
    // The next choice starts where this one was made, and WriteSettings stores this folder as
    // SrcDir.
    if (!chosen.IsEmpty())
        BOpenDialog->SetInitialDir(chosen.GetDirectory().GetData());
    UpdateStartButton();
}

void TBatchDialog::AddFolderClick(GcButton*)
{
    GcFolderBrowser browser(GetHandle(), Text(kAddFolder));
    GString folder;
    if (browser.Execute(folder))
        AddFolder(GFileName(folder));
    UpdateStartButton();
}

// Adds the files lying directly in the folder; subfolders are skipped, not entered, and file types
// are not filtered. A folder that cannot be opened adds nothing.
void TBatchDialog::AddFolder(const GFileName& folderName)
{
    GFileName folder = folderName;
    folder.AppendSeparator();
    DIR* dir = opendir(folder.GetData());
    if (!dir)
        return;
    while (const dirent* entry = readdir(dir))
    {
        const std::string name = entry->d_name;
        if (name == "." || name == "..")
            continue;
        const GString path = folder + name.c_str();
        struct stat st;
        if (stat(path.GetData(), &st) == 0 && S_ISDIR(st.st_mode))
            continue;
        InputList->GetItems()->Add(path.GetData());
    }
    closedir(dir);
    UpdateStartButton();
}

void TBatchDialog::RemoveInputsClick(GcButton*)
{
    // Backwards, because a deletion moves the later entries up one place and a forward loop would
    // skip the next.
    for (int i = InputList->GetItems()->GetCount() - 1; i >= 0; --i)
        if (InputList->GetSelected(i))
            InputList->GetItems()->Delete(i);
    UpdateStartButton();
}

void TBatchDialog::RemoveAllInputsClick(GcButton*)
{
    InputList->GetItems()->Clear();
    UpdateStartButton();
}

void TBatchDialog::TypeComboChange(TObject*)
{
    OptionsButton->SetEnabled(m_loader.HasEncodeOptions(GetFormat()));
}

void TBatchDialog::OptionsClick(GcButton*)
{
    OptionsButton->SetEnabled(m_loader.ShowEncodeOptions(GetFormat(), GetHandle()));
}

void TBatchDialog::TargetFolderClick(GcButton*)
{
    GcFolderBrowser browser(GetHandle(), Text(kSelectTarget));
    GString folder;
    if (browser.Execute(folder))
        DestDirBox->SetText(folder.GetData());
    // Updated here directly, without relying on the text set from code to raise OnChange.
    UpdateStartButton();
}

void TBatchDialog::onDstDirChange(TObject*)
{
    UpdateStartButton();
}

void TBatchDialog::ActionTreeChange(TObject*, TTreeNode* node)
{
    // Level 1 holds the actions; the categories at level 0 cannot be added.
    AddActionButton->SetEnabled(node && node->GetLevel() == 1);
}

void TBatchDialog::ActionTreeEnter(TObject*)
{
    TTreeNode* node = ActionTree->GetSelected();
    AddActionButton->SetEnabled(node && node->GetLevel() == 1);
}

void TBatchDialog::ActionTreeDblClick(TObject*)
{
    AddAction(ActionTree->GetSelected());
}

void TBatchDialog::AddActionClick(GcButton*)
{
    AddAction(ActionTree->GetSelected());
    UpdateStartButton();
}

void TBatchDialog::ActionListBoxClick(TObject*)
{
    UpdateActionButtons();
}

void TBatchDialog::ActionListBoxDblClick(TObject*)
{
    // Index -1, with nothing selected, is refused by EditActionParams.
    EditActionParams(ActionListBox->GetItemIndex());
}

void TBatchDialog::ParametersClick(GcButton*)
{
    EditActionParams(ActionListBox->GetItemIndex());
}

void TBatchDialog::RemoveActionClick(GcButton*)
{
    const int index = ActionListBox->GetItemIndex();
    if (index >= 0 && size_t(index) < m_actions.size())
    {
        // The action and its name go together, to keep both lists in step.
        m_actions.erase(m_actions.begin() + index);
        ActionListBox->GetItems()->Delete(index);
    }
    UpdateActionButtons();
    UpdateStartButton();
}

void TBatchDialog::ResetActionsClick(GcButton*)
{
    m_actions.clear();
    ActionListBox->GetItems()->Clear();
    UpdateActionButtons();
    UpdateStartButton();
}

// Exchanges two actions with their names and selects b, where the action from a now is. Both
// indices must lie inside the list; the callers check them. Moving entry 2 up is SwapActions(2,
// 1), which leaves entry 1 selected.
void TBatchDialog::SwapActions(int a, int b)
{
    std::swap(m_actions[size_t(a)], m_actions[size_t(b)]);
    TStrings* names = ActionListBox->GetItems();
    const AnsiString first = names->GetStrings(a);
    names->SetStrings(a, names->GetStrings(b));
    names->SetStrings(b, first);
    // The selection goes with the moved action.
    ActionListBox->SetItemIndex(b);
}

void TBatchDialog::UpButtonClick(GcButton*)
{
    const int index = ActionListBox->GetItemIndex();
    if (index > 0 && size_t(index) < m_actions.size())
        SwapActions(index, index - 1);
    UpdateActionButtons();
}

void TBatchDialog::DownButtonClick(GcButton*)
{
    const int index = ActionListBox->GetItemIndex();
    // Adding 1 to the index instead of subtracting 1 from the size avoids wrapping below zero when
    // the list is empty.
    if (index >= 0 && size_t(index) + 1 < m_actions.size())
        SwapActions(index, index + 1);
    UpdateActionButtons();
}

void TBatchDialog::LoadScriptClick(GcButton*)
{
    if (BSOpenDialog->Execute())
        LoadScript(GFileName(BSOpenDialog->GetFileName().c_str()));
    UpdateStartButton();
}

void TBatchDialog::SaveScriptClick(GcButton*)
{
    if (BSSaveDialog->Execute())
        SaveScript(GFileName(BSSaveDialog->GetFileName().c_str()));
}

void TBatchDialog::StartClick(GcButton*)
{
    // The dialog hides but lives on, because it is the job the run works from. The braces destroy
    // the status dialog before the settings are written.
    Hide();
    {
        TBatchStatusDialog run(this, GetFormat(), m_loader, m_effects);
        run.SetJob(this);
        run.RunModal();
    }
    WriteSettings();
    if (auto* main = dynamic_cast<TCustomForm*>(GetOwner()))
        main->BringToFront();
    SetModalResult(mrOk);
}

void TBatchDialog::CancelClick(GcButton*)
{
    SetModalResult(mrCancel);
}

// Start needs at least one input and some text for the target; whether that folder exists is not
// tested here, and actions are not required.
void TBatchDialog::UpdateStartButton()
{
    StartButton->SetEnabled(GetInputCount() > 0 && !GetDestinationText().IsEmpty());
}

// Derives the buttons of the action list from its selection. Each action but the first can go up
// and each but the last down: with three actions and index 2, Up is enabled and Down is not, since
// 2 + 1 < 3 fails.
void TBatchDialog::UpdateActionButtons()
{
    SaveScriptButton->SetEnabled(!m_actions.empty());
    const int index = ActionListBox->GetItemIndex();
    if (index >= 0 && size_t(index) < m_actions.size())
    {
        const BatchAction& action = *m_actions[size_t(index)];
        // An effect keeps the button even with a parameter count of 0.
        ParametersButton->SetEnabled(action.GetParamCount() > 0 || action.GetKind() == BatchAction::kEffect);
        UpButton->SetEnabled(index > 0);
        DownButton->SetEnabled(size_t(index) + 1 < m_actions.size());
    }
    else
    {
        ParametersButton->SetEnabled(false);
        UpButton->SetEnabled(false);
        DownButton->SetEnabled(false);
    }
}

void TBatchDialog::AddAction(TTreeNode* node)
{
    if (!node || node->GetLevel() != 1 || !node->GetData())
        return;
    const auto* action = static_cast<const BatchAction*>(node->GetData());
    ActionListBox->GetItems()->Add(node->GetText());
    // A clone, so that editing it leaves the template as it was and one template can be added many
    // times with different values.
    m_actions.push_back(action->Clone());
    ActionListBox->SetItemIndex(int(m_actions.size()) - 1);
    UpdateActionButtons();
}

void TBatchDialog::EditActionParams(int index)
{
    // The same condition as in UpdateActionButtons, repeated because a double click comes here
    // even while the button is disabled.
    if (index < 0 || size_t(index) >= m_actions.size() ||
        (m_actions[size_t(index)]->GetParamCount() <= 0 &&
         m_actions[size_t(index)]->GetKind() != BatchAction::kEffect))
    {
        ParametersButton->SetEnabled(false);
        return;
    }
    TBatchParamsDialog dialog(this);
    // The dialog receives the listed action itself, not a copy; m_actions still owns it.
    dialog.SetAction(m_actions[size_t(index)].get());
    dialog.SetCaption(GString(ActionListBox->GetItems()->GetStrings(index).c_str()));
    dialog.RunModal();
}

// The name is taken by value because its extension is set to hnb before saving.
void TBatchDialog::SaveScript(GFileName fileName)
{
    fileName.SetExtension("hnb");
    if (BatchScript::Save(fileName, m_actions, m_effects) != BatchScript::kOk)
        ShowErrorBox(Text(kErrorWriting));
}

// Reads into local lists first, so a file that cannot be opened or is no script leaves the present
// actions untouched. A script that breaks off later still replaces them with the part that was
// read, and the error is shown afterwards.
void TBatchDialog::LoadScript(const GFileName& fileName)
{
    BatchActionVector actions;
    std::vector<GString> names;
    const BatchScript::Result result = BatchScript::Load(fileName, m_effects, actions, names);
    if (result == BatchScript::kOpenFailed)
    {
        ShowErrorBox(Text(kErrorReading));
        return;
    }
    if (result == BatchScript::kNotAScript)
    {
        ShowErrorBox(FormatWithProductTitle(kNoScript, false));
        return;
    }
    // The magic was accepted: the list becomes what was read, up to a failure.
    m_actions = std::move(actions);
    ActionListBox->GetItems()->Clear();
    // The names must match the actions one for one, as the index of a name is used to reach its
    // action.
    for (const GString& name : names)
        ActionListBox->GetItems()->Add(name.GetData());
    if (result != BatchScript::kOk)
        ShowErrorBox(Text(kErrorReading));
    // An empty script gives -1, which selects nothing, so the next call disables the buttons that
    // need a selection.
    ActionListBox->SetItemIndex(int(m_actions.size()) - 1);
    UpdateActionButtons();
}
