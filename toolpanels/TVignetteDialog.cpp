/*
 * Builds a modal box with one number field and two buttons, whose clicks set the modal result. The
 * field runs from 0 to a maximum that the caller can move, and its value can still be read after
 * the box has ended, as long as the object lives.
 */
#include "TVignetteDialog.h"

#include "GcButton.h"
#include "GcNumEdit.h"
#include "RStr.h"
#include "TGroupBox.h"
#include "TLabel.h"

namespace
{

constexpr int kTitle = 50157;
constexpr int kPixelsLabel = 50284;
constexpr int kOk = 49860;
constexpr int kCancel = 49185;
constexpr int kDefaultMaximum = 63;

} // namespace

TVignetteDialog::TVignetteDialog(TComponent* owner) : DialogSkinForm(owner)
{
    SetColor(clBtnFace);
    // The client size is measured inside the frame the window really has, skinned or not.
    HandleNeeded();
    SetClientWidth(166);
    SetClientHeight(112);
    PlaceOverMainWindow();
    SetCaption(LoadRStrGString(kTitle));

    GroupBox = new TGroupBox(this);
    GroupBox->SetParent(this);
    GroupBox->SetBounds(4, 0, 157, 73);

    // Made without an owner, so the unique_ptr frees it; the group box and the label belong to the
    // dialog.
    PixelsEdit = std::make_unique<GcNumEdit>(nullptr);
    PixelsEdit->SetParentWindow(GroupBox);
    PixelsEdit->SetBounds(80, 24, 35, 23);
    PixelsEdit->SetRange(0, kDefaultMaximum);
    PixelsEdit->SetValue(0);
    PixelsEdit->Show();

    Label2 = new TLabel(this);
    Label2->SetParent(GroupBox);
    Label2->SetBounds(120, 28, 34, 13);
    Label2->SetCaption(LoadRStrGString(kPixelsLabel).GetData());

    OkButton = std::make_unique<GcButton>(nullptr);
    OkButton->SetParentWindow(this);
    OkButton->SetBounds(7, 80, 73, 25);
    OkButton->SetCaption(LoadRStrGString(kOk));
    OkButton->SetOnClick(new GFunctor1_void<TVignetteDialog, GcButton*>(this, &TVignetteDialog::OkClick));
    OkButton->Show();

    CancelButton = std::make_unique<GcButton>(nullptr);
    CancelButton->SetParentWindow(this);
    CancelButton->SetBounds(87, 80, 73, 25);
    CancelButton->SetCaption(LoadRStrGString(kCancel));
    CancelButton->SetOnClick(
        new GFunctor1_void<TVignetteDialog, GcButton*>(this, &TVignetteDialog::CancelClick));
    CancelButton->Show();
    OkButton->SetDefault(true);
    CancelButton->SetCancel(true);
}

TVignetteDialog::~TVignetteDialog()
{
    // The toolkit's components go before the windows they live in.
    CancelButton.reset();
    OkButton.reset();
    PixelsEdit.reset();
}

// A value above the default maximum needs SetMaxPixels first: 100 against 0..63 would be held at
// 63.
void TVignetteDialog::SetPixels(int pixels)
{
    PixelsEdit->SetValue(pixels);
}

int TVignetteDialog::GetPixels() const
{
    return PixelsEdit->GetIntValue();
}

// The lower end stays 0, so callers must be ready for an answer of 0.
void TVignetteDialog::SetMaxPixels(int maximum)
{
    PixelsEdit->SetRange(0, maximum);
}

// Setting the result ends the modal run; the number stays in the field for GetPixels.
void TVignetteDialog::OkClick(GcButton*)
{
    SetModalResult(mrOk);
}

// The field is not reset, so callers must go by the modal result and not by the value.
void TVignetteDialog::CancelClick(GcButton*)
{
    SetModalResult(mrCancel);
}
