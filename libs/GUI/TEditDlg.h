// The one-line input dialog: a skinned modal dialog with a label over an edit and OK and Cancel
// buttons. OK ends the modal run with 1, Cancel with 2.
#pragma once
#include "DialogSkinForm.h"
#include "GString.h"

#include <memory>

class GcButton;
class TEdit;
class TLabel;

class TEditDlg : public DialogSkinForm
{
  public:
    TEditDlg(TComponent* owner, const GString& labelText, const GString& caption);
    ~TEditDlg() override;
    AnsiString ClassName() const override { return "TEditDlg"; }

    // Shown whole even beyond the typing limit.
    void SetText(const GString& text);
    GString GetText();

  private:
    void OkClicked(GcButton* button);
    void CancelClicked(GcButton* button);

    // Both owned by the form.
    TLabel* m_label;
    TEdit* m_edit;
    std::unique_ptr<GcButton> OkButton;
    std::unique_ptr<GcButton> CancelButton;
};
