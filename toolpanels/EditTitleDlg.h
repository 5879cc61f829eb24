// The task assistant's title page as the text panel sees it: the page registers itself with the
// panel (TextToolModeDlg::SetEditTitleDlg) while it is open, and the panel shows it every change of
// its fields that the page mirrors.
#pragma once
#include "TutorTextDlgControlsState.h"

class EditTitleDlg
{
  public:
    EditTitleDlg() = default;
    EditTitleDlg(const EditTitleDlg&) = delete;
    EditTitleDlg& operator=(const EditTitleDlg&) = delete;

    // The page's own controls take the state (its directions times 100 for its pickers).
    virtual void ShowTextState(const TutorTextDlgControlsState& state) = 0;

  protected:
    ~EditTitleDlg() = default;
};
