// The batch converter dialog: the input files, the output format with its save options, the
// destination folder, whether to ask before a file is replaced, and the ordered list of actions
// applied to every picture, chosen from a tree of the five picture actions and the effects of the
// main window's effects menu. Action lists are saved to and loaded from script files in the user's
// "scripts" folder. Start hands the job to the run window, remembers the settings in the section
// "BatchConverter" of the user settings file and closes the dialog.
#pragma once
#include "BatchAction.h"
#include "BatchJob.h"
#include "DialogSkinForm.h"
#include "GFileName.h"
#include "GString.h"

#include <memory>
#include <vector>

class EffectFactory;
class GcButton;
class LoaderSrv;
class SaveFileDlgFilter;
class TCheckBox;
class TComboBox;
class TGroupBox;
class TLabel;
class TListBox;
class TMenuItem;
class TOpenDialog;
class TSaveDialog;
class TTreeNode;
class TTreeView;

class TBatchDialog : public DialogSkinForm, public BatchJob
{
  public:
    // effectsMenu: the main window's effects menu, whose categories the action tree offers (none
    // offers the picture actions alone).
    TBatchDialog(TComponent* owner, LoaderSrv& loader, EffectFactory& effects, TMenuItem* effectsMenu);
    ~TBatchDialog() override;
    AnsiString ClassName() const override { return "TBatchDialog"; }

    // ---- The job, as the run window reads it
    GString GetDestinationText() override;
    int GetInputCount() override;
    GString GetInputName(int index) override;
    const BatchActionVector& GetActions() override { return m_actions; }
    bool IsOverwriteWarned() override;

    // ---- Handlers
    void AddImagesClick(GcButton* button);
    void AddFolderClick(GcButton* button);
    void RemoveInputsClick(GcButton* button);
    void RemoveAllInputsClick(GcButton* button);
    void TypeComboChange(TObject* sender);
    void OptionsClick(GcButton* button);
    void TargetFolderClick(GcButton* button);
    void onDstDirChange(TObject* sender);
    void ActionTreeChange(TObject* sender, TTreeNode* node);
    void ActionTreeDblClick(TObject* sender);
    void ActionTreeEnter(TObject* sender);
    void AddActionClick(GcButton* button);
    void ActionListBoxClick(TObject* sender);
    void ActionListBoxDblClick(TObject* sender);
    void ParametersClick(GcButton* button);
    void RemoveActionClick(GcButton* button);
    void ResetActionsClick(GcButton* button);
    void UpButtonClick(GcButton* button);
    void DownButtonClick(GcButton* button);
    void LoadScriptClick(GcButton* button);
    void SaveScriptClick(GcButton* button);
    void StartClick(GcButton* button);
    void CancelClick(GcButton* button);

    // ---- Operations
    void UpdateStartButton();
    void UpdateActionButtons();
    void AddAction(TTreeNode* node);
    void EditActionParams(int index);
    // Every entry of the folder that is no folder itself, in the order the system lists them.
    void AddFolder(const GFileName& folder);
    void SaveScript(GFileName fileName);
    void LoadScript(const GFileName& fileName);
    // The scripts folder of the user data folder, with its separator.
    static GFileName GetScriptsFolder();
    // The format of the chosen file type.
    unsigned char GetFormat() const;
    // The section "BatchConverter" of the user settings file: read when the dialog is made,
    // written by Start after the run (the recent folders only when the destination exists).
    void ReadSettings();
    void WriteSettings();
    // The action names of the list, in order.
    std::vector<GString> GetActionNames() const;

    // ---- Controls
    TGroupBox* InputBox = nullptr;
    TListBox* InputList = nullptr;
    TGroupBox* ActionBox = nullptr;
    TTreeView* ActionTree = nullptr;
    TLabel* TasksLabel = nullptr;
    TListBox* ActionListBox = nullptr;
    TGroupBox* OutputBox = nullptr;
    TComboBox* TypeCombo = nullptr;
    TComboBox* DestDirBox = nullptr;
    TCheckBox* OverwriteBox = nullptr;
    TOpenDialog* BOpenDialog = nullptr;
    TSaveDialog* BSSaveDialog = nullptr;
    TOpenDialog* BSOpenDialog = nullptr;
    std::unique_ptr<GcButton> AddImagesButton, AddFolderButton, RemoveInputsButton, RemoveAllInputsButton;
    std::unique_ptr<GcButton> AddActionButton, RemoveActionButton, ResetActionsButton, ParametersButton;
    std::unique_ptr<GcButton> UpButton, DownButton, LoadScriptButton, SaveScriptButton;
    std::unique_ptr<GcButton> OptionsButton, TargetFolderButton, StartButton, CancelButton;

  private:
    void BuildActionTree(TMenuItem* effectsMenu);
    void AddEffectNodes(TTreeNode* category, TMenuItem* item);
    void SwapActions(int a, int b);

    LoaderSrv& m_loader;
    EffectFactory& m_effects;
    std::unique_ptr<SaveFileDlgFilter> m_filter;
    // The five picture actions' templates and a copy of each offered effect's table.
    BatchActionVector m_templates;
    BatchActionVector m_actions;
};
