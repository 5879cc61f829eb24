#include "TFxCanvoriaSaveDlg.h"

#include "Controls.h"
#include "GcButton.h"
#include "RStr.h"
#include "TEdit.h"
#include "TLabel.h"

namespace
{
const int kCaptionId = 49456;
const int kNameId = 49781;
const int kUnnamedId = 50105;
const int kOkId = 49860;
const int kCancelId = 49185;
} // namespace

TFxCanvoriaSaveDlg::TFxCanvoriaSaveDlg(TComponent* owner) : DialogSkinForm(owner)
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
    Label1->SetBounds(8, 12, 40, 13);
    Label1->SetCaption(LoadRStr(kNameId) + ":");

    PresetName = new TEdit(this);
    PresetName->SetParent(this);
    PresetName->SetBounds(56, 8, 162, 21);
    PresetName->SetMaxLength(kMaxNameLength);
    PresetName->SetText(LoadRStr(kUnnamedId));

    OkButton = std::make_unique<GcButton>(nullptr);
    OkButton->SetParentWindow(this);
    OkButton->SetBounds(32, 38, 75, 25);
    OkButton->SetCaption(LoadRStrGString(kOkId));
    OkButton->SetOnClick(
        new GFunctor1_void<TFxCanvoriaSaveDlg, GcButton*>(this, &TFxCanvoriaSaveDlg::OkClicked));
    OkButton->Show();

    CancelButton = std::make_unique<GcButton>(nullptr);
    CancelButton->SetParentWindow(this);
    CancelButton->SetBounds(119, 38, 75, 25);
    CancelButton->SetCaption(LoadRStrGString(kCancelId));
    CancelButton->SetOnClick(
        new GFunctor1_void<TFxCanvoriaSaveDlg, GcButton*>(this, &TFxCanvoriaSaveDlg::CancelClicked));
    CancelButton->Show();

    SetActiveControl(PresetName);
}

TFxCanvoriaSaveDlg::~TFxCanvoriaSaveDlg()
{
    OkButton.reset();
    CancelButton.reset();
}

GString TFxCanvoriaSaveDlg::GetPresetName() const
{
    return GString(PresetName->GetText().c_str());
}

void TFxCanvoriaSaveDlg::WndProc(TMessage& message)
{
    if (message.Msg == CM_DIALOGKEY && (message.WParam == VK_RETURN || message.WParam == VK_ESCAPE))
    {
        SetModalResult(message.WParam == VK_RETURN ? 1 : 2);
        message.Result = 1;
        return;
    }
    DialogSkinForm::WndProc(message);
}

void TFxCanvoriaSaveDlg::OkClicked(GcButton*)
{
    SetModalResult(1);
}

void TFxCanvoriaSaveDlg::CancelClicked(GcButton*)
{
    SetModalResult(2);
}
