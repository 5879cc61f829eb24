#include "TPSaveDialog.h"

#include "GcButton.h"
#include "RStr.h"
#include "TEdit.h"
#include "TLabel.h"

namespace
{
constexpr int kCaptionId = 49456;
constexpr int kNameId = 49781;
constexpr int kUnnamedId = 50105;
constexpr int kOkId = 49860;
constexpr int kCancelId = 49185;
// The name field of a settings record holds 63 characters and its terminator.
constexpr int kMaxNameLength = 63;
} // namespace

TPSaveDialog::TPSaveDialog(TComponent* owner) : DialogSkinForm(owner)
{
    SetColor(clBtnFace);
    // The client size is measured inside the frame the window really has, skinned or not.
    HandleNeeded();
    SetClientWidth(226);
    SetClientHeight(70);
    PlaceOverMainWindow();
    SetCaption(LoadRStrGString(kCaptionId));

    Label1 = new TLabel(this);
    Label1->SetParent(this);
    Label1->SetBounds(8, 12, 65, 13);
    Label1->SetCaption(LoadRStr(kNameId) + ":");

    PresetName = new TEdit(this);
    PresetName->SetParent(this);
    PresetName->SetBounds(80, 8, 137, 21);
    PresetName->SetMaxLength(kMaxNameLength);
    PresetName->SetText(LoadRStr(kUnnamedId));

    OkButton = std::make_unique<GcButton>(nullptr);
    OkButton->SetParentWindow(this);
    OkButton->SetBounds(32, 40, 73, 25);
    OkButton->SetCaption(LoadRStrGString(kOkId));
    OkButton->SetOnClick(new GFunctor1_void<TPSaveDialog, GcButton*>(this, &TPSaveDialog::OkClicked));
    OkButton->Show();

    CancelButton = std::make_unique<GcButton>(nullptr);
    CancelButton->SetParentWindow(this);
    CancelButton->SetBounds(120, 40, 73, 25);
    CancelButton->SetCaption(LoadRStrGString(kCancelId));
    CancelButton->SetOnClick(new GFunctor1_void<TPSaveDialog, GcButton*>(this, &TPSaveDialog::CancelClicked));
    CancelButton->Show();

    SetActiveControl(PresetName);
}

TPSaveDialog::~TPSaveDialog()
{
    OkButton.reset();
    CancelButton.reset();
}

GString TPSaveDialog::GetPresetName()
{
    return GString(PresetName->GetText().c_str());
}

void TPSaveDialog::SetPresetName(const GString& text)
{
    PresetName->SetText(text.GetData());
}

void TPSaveDialog::OkClicked(GcButton*)
{
    SetModalResult(1);
}

void TPSaveDialog::CancelClicked(GcButton*)
{
    SetModalResult(2);
}
