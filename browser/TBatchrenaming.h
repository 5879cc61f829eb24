// The "Rename sequence" dialog of the image browser: a template in which every run of "#" becomes
// a running number padded to the run's length, a start number, and a preview of the old and new
// names. It renames nothing itself: the browser renames the files with MakeName after Rename.
#pragma once
#include "DialogSkinForm.h"
#include "GString.h"

#include <memory>
#include <vector>

class GcButton;
class TEdit;
class TGroupBox;
class TIntEdit;
class TLabel;
class TListItem;
class TListView;
class TUpDown;

class TBatchrenaming : public DialogSkinForm
{
  public:
    explicit TBatchrenaming(TComponent* owner);
    // Deletes the file list, not the items.
    ~TBatchrenaming() override;
    AnsiString ClassName() const override { return "TBatchrenaming"; }

    // The name for the file: the template with every "#" run replaced by the number padded to the
    // run's length (runs past 9 get the extra zeros in front), or the number appended when the
    // template has no "#"; the old name's extension follows.
    static GString MakeName(const GString& oldName, const GString& templ, int number);
    // The template as a file name can hold it: "<", ">", ":", the double quote, "/", the
    // backslash and the control characters 1 to 31 become "_".
    static GString FilterTemplate(const GString& text);

    // The browser's items to rename, in list order; their names come from their descriptions.
    std::vector<TListItem*> Files;

    GString GetTemplate() const;
    int GetStartNumber() const;

    // What the dialog does on its events (public for the browser and the tests).
    void FormShow(TObject* sender);
    void UpdatePreview();
    void TemplateEditChange(TObject* sender);
    void StartEditChange(TObject* sender);
    void StartEditAClick(TObject* sender);
    void RenameClick(GcButton* button);
    void CancelClick(GcButton* button);

    TGroupBox* GroupBox = nullptr;
    TLabel* TemplateLabel = nullptr;
    TEdit* TemplateEdit = nullptr;
    TLabel* StartLabel = nullptr;
    TIntEdit* StartEdit = nullptr;
    TUpDown* StartEditA = nullptr;
    TLabel* HintLabel = nullptr;
    TListView* NamePreview = nullptr;
    std::unique_ptr<GcButton> RenameButton;
    std::unique_ptr<GcButton> CancelButton;

    static constexpr int kMaxTemplate = 200;
    static constexpr int kMaxStart = 9999;

  private:
    bool m_filtering = false;
};
