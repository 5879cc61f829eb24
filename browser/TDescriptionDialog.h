// The dialog in which the image browser edits one picture's description: a memo and OK and
// Cancel. Its caption text goes into the memo (SetText), the window's title is "Description".
#pragma once
#include "DialogSkinForm.h"
#include "GString.h"

#include <memory>

class GcButton;
class TMemo;

class TDescriptionDialog : public DialogSkinForm
{
  public:
    explicit TDescriptionDialog(TComponent* owner);
    ~TDescriptionDialog() override;
    AnsiString ClassName() const override { return "TDescriptionDialog"; }

    // The text goes into the memo, not into the title.
    void SetCaption(const GString& text) override { SetText(text); }
    void SetText(const GString& text);
    GString GetText() const;
    void SelectAll();

    void OkClick(GcButton* button);
    void CancelClick(GcButton* button);

    TMemo* Memo = nullptr;
    std::unique_ptr<GcButton> OkButton;
    std::unique_ptr<GcButton> CancelButton;
};
