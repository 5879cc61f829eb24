// The window of a loader option dialog: a skinned dialog of a fixed client size with a skinned OK
// and Cancel button (73 x 25). OK ends the modal run with mrOk, Cancel with mrCancel; the dialog
// that made the form places its own controls on it.
#pragma once
#include "DialogSkinForm.h"
#include "GString.h"

#include <memory>

class GcButton;
class TStrings;

class TLoaderOptionsForm : public DialogSkinForm
{
  public:
    TLoaderOptionsForm(int clientWidth, int clientHeight, const GString& caption, int okLeft, int okTop,
                       int cancelLeft, int cancelTop);
    ~TLoaderOptionsForm() override;
    AnsiString ClassName() const override { return "TLoaderOptionsForm"; }

    GcButton* GetOkButton() const { return OkButton.get(); }
    GcButton* GetCancelButton() const { return CancelButton.get(); }

    // A string resource listing items, separated by a line break written as "\n" or CR LF, into the
    // list it replaces.
    static void LoadItems(TStrings* items, int stringId);

  private:
    void OkClicked(GcButton* button);
    void CancelClicked(GcButton* button);

    std::unique_ptr<GcButton> OkButton;
    std::unique_ptr<GcButton> CancelButton;
};
