/*
 * Builds a small name dialog in code and turns its keys and clicks into a modal result. The
 * constructor places a label, an edit and two buttons from the caller's layout; both button
 * handlers and WndProc end in SetModalResult, 1 for OK and 2 for Cancel. The name stays in the
 * edit, so the caller reads it with GetPresetName while the dialog object still exists.
 */
#include "SettingsNameDialog.h"

#include "Controls.h"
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
} // namespace

SettingsNameDialog::SettingsNameDialog(TComponent* owner, const Layout& layout, int maxNameLength)
    : DialogSkinForm(owner)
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
    Label1->SetBounds(8, 12, layout.labelWidth, 13);
    Label1->SetCaption(LoadRStr(kNameId) + ":");

    PresetName = new TEdit(this);
    PresetName->SetParent(this);
    PresetName->SetBounds(layout.editLeft, 8, layout.editWidth, 21);
    PresetName->SetMaxLength(maxNameLength);
    PresetName->SetText(LoadRStr(kUnnamedId));

    // Made without an owner: the unique_ptr alone deletes the button, and SetParentWindow only
    // puts it on the dialog.
    OkButton = std::make_unique<GcButton>(nullptr);
    OkButton->SetParentWindow(this);
    OkButton->SetBounds(layout.okLeft, layout.buttonTop, layout.buttonWidth, 25);
    OkButton->SetCaption(LoadRStrGString(kOkId));
    OkButton->SetOnClick(
        new GFunctor1_void<SettingsNameDialog, GcButton*>(this, &SettingsNameDialog::OkClicked));
    OkButton->Show();

    CancelButton = std::make_unique<GcButton>(nullptr);
    CancelButton->SetParentWindow(this);
    CancelButton->SetBounds(layout.cancelLeft, layout.buttonTop, layout.buttonWidth, 25);
    CancelButton->SetCaption(LoadRStrGString(kCancelId));
    CancelButton->SetOnClick(
        new GFunctor1_void<SettingsNameDialog, GcButton*>(this, &SettingsNameDialog::CancelClicked));
    CancelButton->Show();

    // Comes last because the edit must already exist and have its parent to take the focus.
    SetActiveControl(PresetName);
}

SettingsNameDialog::~SettingsNameDialog()
{
    // The buttons go first, while the window they stand on still exists; left to the member
    // destructors, they would still precede the base.
    OkButton.reset();
    CancelButton.reset();
}

GString SettingsNameDialog::GetPresetName() const
{
    return GString(PresetName->GetText().c_str());
}

void SettingsNameDialog::SetPresetName(const GString& text)
{
    PresetName->SetText(text.GetData());
}

void SettingsNameDialog::WndProc(TMessage& message)
{
    if (message.Msg == CM_DIALOGKEY && (message.WParam == VK_RETURN || message.WParam == VK_ESCAPE))
    {
        // Return gives 1 and Escape 2. Result 1 marks the key as handled, and the early return
        // keeps it from the base class.
        SetModalResult(message.WParam == VK_RETURN ? 1 : 2);
        message.Result = 1;
        return;
    }
    DialogSkinForm::WndProc(message);
}

void SettingsNameDialog::OkClicked(GcButton*)
{
    SetModalResult(1);
}

void SettingsNameDialog::CancelClicked(GcButton*)
{
    SetModalResult(2);
}
