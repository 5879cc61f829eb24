/*
 * Lets the user edit one text in a memo and ends the modal run with mrOk or mrCancel. The caller
 * fills the memo through SetText or SetCaption beforehand and reads GetText afterwards; the dialog
 * itself stores nothing, so a cancelled text is dropped by not reading it.
 */
#include "TDescriptionDialog.h"

#include "GFunctor.h"
#include "GcButton.h"
#include "RStr.h"
#include "TMemo.h"

namespace
{
constexpr int kTitle = 50702; // "Description"
constexpr int kOk = 49860;
constexpr int kCancel = 49185;
} // namespace

TDescriptionDialog::TDescriptionDialog(TComponent* owner) : DialogSkinForm(owner)
{
    SetColor(clBtnFace);
    HandleNeeded();
    SetClientWidth(285);
    SetClientHeight(172);
    // The base's caption is the title; this class's SetCaption fills the memo.
    DialogSkinForm::SetCaption(LoadRStrGString(kTitle));

    Memo = new TMemo(this);
    Memo->SetParent(this);
    Memo->SetBounds(4, 4, 277, 133);
    Memo->SetScrollBars(ssVertical);
    // Return goes to the default button, OK, instead of starting a new line in the memo.
    Memo->SetWantReturns(false);

    OkButton = std::make_unique<GcButton>(nullptr);
    OkButton->SetParentWindow(this);
    OkButton->SetBounds(66, 144, 75, 25);
    OkButton->SetCaption(LoadRStrGString(kOk));
    OkButton->SetOnClick(
        new GFunctor1_void<TDescriptionDialog, GcButton*>(this, &TDescriptionDialog::OkClick));
    OkButton->Show();
    CancelButton = std::make_unique<GcButton>(nullptr);
    CancelButton->SetParentWindow(this);
    CancelButton->SetBounds(146, 144, 73, 25);
    CancelButton->SetCaption(LoadRStrGString(kCancel));
    CancelButton->SetOnClick(
        new GFunctor1_void<TDescriptionDialog, GcButton*>(this, &TDescriptionDialog::CancelClick));
    CancelButton->Show();
    OkButton->SetDefault(true);
    CancelButton->SetCancel(true);
    // The text is typed straight away.
    SetActiveControl(Memo);
    PlaceOverMainWindow();
}

TDescriptionDialog::~TDescriptionDialog()
{
    OkButton.reset();
    CancelButton.reset();
}

void TDescriptionDialog::SetText(const GString& text)
{
    // SetCaption ends up here as well. A text that comes before the constructor has made the memo
    // is dropped.
    if (Memo)
        Memo->SetText(text.GetData());
}

// Needs the memo, so it can be called once the constructor is done. The text is as the memo holds
// it, whichever button was pressed.
GString TDescriptionDialog::GetText() const
{
    return GString(Memo->GetText().c_str());
}

void TDescriptionDialog::SelectAll()
{
    Memo->SelectAll();
}

void TDescriptionDialog::OkClick(GcButton*)
{
    SetModalResult(mrOk);
}

void TDescriptionDialog::CancelClick(GcButton*)
{
    SetModalResult(mrCancel);
}
