// The plug-in folders dialog: the folders searched for filter plug-ins, whether only files with
// the extension .8bf are examined and whether subfolders are searched. OK stores them in the
// program-wide settings; Cancel leaves them as they were.
#pragma once
#include "DialogSkinForm.h"
#include "GString.h"

#include <functional>
#include <memory>

class GcButton;
class TCheckBox;
class TGroupBox;
class TLabel;
class TListBox;

class TPluginPrefs : public DialogSkinForm
{
  public:
    explicit TPluginPrefs(TComponent* owner);
    ~TPluginPrefs() override;
    AnsiString ClassName() const override { return "TPluginPrefs"; }

    // Fills the list from the stored folders (empty parts kept) and the two boxes.
    void FormShow(TObject* sender);
    // With OK, the list joined by ";" and the boxes become the settings; the list is emptied.
    void FormClose(TObject* sender);
    void DirsClick(TObject* sender);
    // Add: the chosen folder goes to the end of the list.
    void AddClick(GcButton* button);
    // Delete: the first selected folder leaves the list.
    void DeleteClick(GcButton* button);
    void OkClick(GcButton* button);
    void CancelClick(GcButton* button);

    // Asks the user for a folder; true with it. The shell's folder browser unless replaced.
    std::function<bool(GString& folder)> ChooseFolder;

    TGroupBox* GroupBox = nullptr;
    TLabel* Label1 = nullptr;
    TListBox* Dirs = nullptr;
    TCheckBox* TypeBox = nullptr;
    TCheckBox* SubBox = nullptr;
    std::unique_ptr<GcButton> AddButton;
    std::unique_ptr<GcButton> DeleteButton;
    std::unique_ptr<GcButton> OkButton;
    std::unique_ptr<GcButton> CancelButton;

  private:
    void UpdateDeleteState();
};
