/*
 * Builds a fixed-size modal prompt whose controls are all created in the constructor; the caller
 * then fills the edit, runs the dialog and reads the edit back. The two button handlers only set
 * the modal result, so the typed text stays in the edit whichever way the dialog ends, and the
 * caller has to look at the result before using it. Nothing here checks the text, so OK also
 * accepts an empty one.
 */
#include "TEditDlg.h"

#include "GcButton.h"
#include "RStr.h"
#include "TEdit.h"
#include "TLabel.h"

namespace
{
constexpr int kMaxTypedLength = 48;
constexpr int kTextOk = 49860;
constexpr int kTextCancel = 49185;
} // namespace

TEditDlg::TEditDlg(TComponent* owner, const GString& labelText, const GString& caption)
    : DialogSkinForm(owner)
{
    SetColor(clBtnFace);
    // The client size is measured inside the frame the window really has, skinned or not.
    HandleNeeded();
    SetClientWidth(205);
    SetClientHeight(85);
    // Placed again now that the size is known.
    PlaceOverMainWindow();
    SetCaption(caption);

    m_label = new TLabel(this);
    m_label->SetParent(this);
    m_label->SetBounds(8, 8, 57, 13);
    m_label->SetCaption(labelText.GetData());

    m_edit = new TEdit(this);
    m_edit->SetParent(this);
    m_edit->SetBounds(8, 28, 191, 21);
    m_edit->SetMaxLength(kMaxTypedLength);

    OkButton = std::make_unique<GcButton>(nullptr);
    OkButton->SetParentWindow(this);
    OkButton->SetBounds(22, 56, 75, 25);
    OkButton->SetCaption(LoadRStrGString(kTextOk));
    OkButton->SetOnClick(new GFunctor1_void<TEditDlg, GcButton*>(this, &TEditDlg::OkClicked));
    OkButton->Show();

    CancelButton = std::make_unique<GcButton>(nullptr);
    CancelButton->SetParentWindow(this);
    CancelButton->SetBounds(117, 56, 73, 25);
    CancelButton->SetCaption(LoadRStrGString(kTextCancel));
    CancelButton->SetOnClick(new GFunctor1_void<TEditDlg, GcButton*>(this, &TEditDlg::CancelClicked));
    CancelButton->Show();
    OkButton->SetDefault(true);
    CancelButton->SetCancel(true);

    // Typing starts at once.
    SetActiveControl(m_edit);
}

TEditDlg::~TEditDlg()
{
    // The buttons belong to the unique_ptrs, not to the form, and go while the form they have as
    // parent window still stands.
    OkButton.reset();
    CancelButton.reset();
}

void TEditDlg::SetText(const GString& text)
{
    m_edit->SetText(text.GetData());
}

GString TEditDlg::GetText()
{
    return GString(m_edit->GetText().c_str());
}

void TEditDlg::OkClicked(GcButton*)
{
    SetModalResult(1);
}

void TEditDlg::CancelClicked(GcButton*)
{
    SetModalResult(2);
}
