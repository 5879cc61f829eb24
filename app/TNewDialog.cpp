/*
 * Builds the controls of the new-picture dialog in code and carries their values from one dialog
 * to the next. The constructor fills them from a record that lives as long as the program, and
 * closing with OK writes them back there. The paper colour exists twice: m_paperColor holds the
 * chosen value, while the chooser normally shows a gamma-corrected copy, so results must be taken
 * from the member and not from the chooser.
 */
#include "TNewDialog.h"

#include "CtColorChooser.h"
#include "DialogControls.h"
#include "GFunctor.h"
#include "GcButton.h"
#include "GcNumEdit.h"
#include "MonitorGammaTable.h"
#include "RStr.h"
#include "TComboBox.h"
#include "TGroupBox.h"
#include "TLabel.h"

#include <algorithm>

namespace
{

constexpr int kPixels = 50284;

// Makes a visible number edit for whole steps from 1 to the maximum. It has no owner component, so
// the returned pointer alone keeps it alive.
std::unique_ptr<GcNumEdit> MakeEdit(TWinControl* parent, int left, int top, double maximum, int value)
{
    auto edit = std::make_unique<GcNumEdit>(nullptr);
    edit->SetRange(1, maximum);
    edit->SetStep(1);
    edit->SetValue(value);
    edit->SetParentWindow(parent);
    edit->SetBounds(left, top, 47, 23);
    edit->Show();
    return edit;
}

} // namespace

// The position in this table is also the index in the list box and the remembered standardIndex,
// so reordering changes what an index means. The default index 5 is 800 x 600, matching the
// default width and height.
const TNewDialog::StandardSize TNewDialog::kStandardSizes[kStandardSizeCount] = {
    {"32 x 32", 32, 32},       {"64 x 64", 64, 64},         {"120 x 100", 120, 100},
    {"320 x 200", 320, 200},   {"640 x 480", 640, 480},     {"800 x 600", 800, 600},
    {"1024 x 768", 1024, 768}, {"1280 x 1024", 1280, 1024}, {"1600 x 1200", 1600, 1200}};

TNewDialog::Remembered& TNewDialog::RememberedValues()
{
    // Created on the first call and then shared by all dialogs through the returned reference.
    static Remembered values;
    return values;
}

TNewDialog::TNewDialog(TComponent* owner) : DialogSkinForm(owner)
{
    SetColor(clBtnFace);
    // The client size is measured inside the frame the window really has, skinned or not.
    HandleNeeded();
    SetClientWidth(254);
    SetClientHeight(283);
    PlaceOverMainWindow();
    SetCaption(LoadRStrGString(49804));
    const Remembered& remembered = RememberedValues();

    // The controls of a group lie on its window, which would hide them on the form's.
    GroupBox1 = new TGroupBox(this);
    GroupBox1->SetParent(this);
    GroupBox1->SetBounds(4, 4, 245, 149);
    GroupBox1->SetCaption(LoadRStrGString(49318).GetData());
    Label7 = MakeLabelBefore(GroupBox1, this, 100, 22, Colon(50043));
    StandardBox = new TComboBox(this);
    StandardBox->SetParent(GroupBox1);
    StandardBox->SetStyle(csDropDownList);
    StandardBox->SetBounds(100, 20, 93, 21);
    for (const StandardSize& size : kStandardSizes)
        StandardBox->GetItems()->Add(size.text);
    StandardBox->SetDropDownCount(kStandardSizeCount);
    // Selected before the handler is attached. StandardBoxChange writes to the width and height
    // edits, which are only made further down, and it would replace remembered sizes that were
    // typed in.
    StandardBox->SetItemIndex(remembered.standardIndex);
    StandardBox->OnChange = [this](TObject* sender) { StandardBoxChange(sender); };
    Label8 = MakeLabel(GroupBox1, this, 200, 22, LoadRStrGString(kPixels));
    Label2 = MakeLabelBefore(GroupBox1, this, 100, 52, Colon(49341));
    WidthEdit = MakeEdit(GroupBox1, 100, 48, 32000, remembered.width);
    Label6 = MakeLabel(GroupBox1, this, 152, 52, LoadRStrGString(kPixels));
    Label3 = MakeLabelBefore(GroupBox1, this, 100, 80, Colon(49579));
    HeightEdit = MakeEdit(GroupBox1, 100, 76, 32000, remembered.height);
    Label9 = MakeLabel(GroupBox1, this, 152, 80, LoadRStrGString(kPixels));
    Label1 = MakeLabelBefore(GroupBox1, this, 116, 122, Colon(49878));
    ColorChooser = std::make_unique<CtColorChooser>(nullptr);
    ColorChooser->SetParentWindow(GroupBox1);
    ColorChooser->SetBounds(116, 116, ColorChooser->GetWidth(), ColorChooser->GetHeight());
    // The chooser's own click would run the colour dialog on the corrected swatch colour.
    ColorChooser->SetOnClick(new GFunctor1_void<TNewDialog, GcButton*>(this, &TNewDialog::ChooseColor));
    ColorChooser->Show();
    // Only the 24 colour bits are kept. The member must be set before ShowPaperColor, which
    // derives the swatch from it.
    m_paperColor = remembered.paperColor & 0xFFFFFF;
    ShowPaperColor();

    ResBox = new TGroupBox(this);
    ResBox->SetParent(this);
    ResBox->SetBounds(4, 160, 245, 89);
    ResBox->SetCaption(LoadRStrGString(49242).GetData());
    DpiXEdit = MakeEdit(ResBox, 36, 20, 10000, remembered.dpiX);
    Label4 = MakeLabel(ResBox, this, 88, 24, LoadRStrGString(49389));
    DpiYEdit = MakeEdit(ResBox, 36, 52, 10000, remembered.dpiY);
    Label5 = MakeLabel(ResBox, this, 88, 56, LoadRStrGString(49391));

    OkButton = MakeButton(this, 46, 256, 73, 49860);
    OkButton->SetOnClick(new GFunctor1_void<TNewDialog, GcButton*>(this, &TNewDialog::OkClick));
    CancelButton = MakeButton(this, 138, 256, 73, 49185);
    CancelButton->SetShortCut(27);
    CancelButton->SetOnClick(new GFunctor1_void<TNewDialog, GcButton*>(this, &TNewDialog::CancelClick));
    OkButton->SetDefault(true);
    CancelButton->SetCancel(true);

    // Connected for every way of closing; FormClose itself looks at the modal result.
    OnClose = [this](TObject* sender, TCloseAction&) { FormClose(sender); };
}

TNewDialog::~TNewDialog()
{
    // The skinned components go before the windows they lie on.
    OkButton.reset();
    CancelButton.reset();
    ColorChooser.reset();
    DpiYEdit.reset();
    DpiXEdit.reset();
    HeightEdit.reset();
    WidthEdit.reset();
}

int TNewDialog::GetNewWidth() const
{
    // Read straight from the edit, so the value is there only as long as the dialog exists. The
    // other size and resolution getters work the same way.
    return WidthEdit->GetIntValue();
}

int TNewDialog::GetNewHeight() const
{
    return HeightEdit->GetIntValue();
}

int TNewDialog::GetDpiX() const
{
    return DpiXEdit->GetIntValue();
}

int TNewDialog::GetDpiY() const
{
    return DpiYEdit->GetIntValue();
}

void TNewDialog::StandardBoxChange(TObject*)
{
    const int index = StandardBox->GetItemIndex();
    // No selection gives a negative index, and the edits then keep their values.
    if (index < 0 || index >= kStandardSizeCount)
        return;
    // This goes one way only: typing another size does not change the selection in the list. The
    // remembered index and the remembered width and height can therefore differ, and each is
    // restored by itself.
    WidthEdit->SetValue(kStandardSizes[index].width);
    HeightEdit->SetValue(kStandardSizes[index].height);
}

void TNewDialog::FormClose(TObject*)
{
    // After Cancel the record stays as the last OK left it.
    if (GetModalResult() != mrOk)
        return;
    Remembered& remembered = RememberedValues();
    const int index = StandardBox->GetItemIndex();
    // Without a valid selection the earlier index stays, so the record never holds one outside the
    // table.
    if (index >= 0 && index < kStandardSizeCount)
        remembered.standardIndex = index;
    remembered.width = GetNewWidth();
    remembered.height = GetNewHeight();
    remembered.dpiX = GetDpiX();
    remembered.dpiY = GetDpiY();
    // Taken from the member: the swatch colour has been through the gamma curves, and storing it
    // would correct the colour once more with each new dialog.
    remembered.paperColor = m_paperColor;
}

void TNewDialog::OkClick(GcButton*)
{
    // FormClose relies on this result to tell OK from Cancel.
    SetModalResult(mrOk);
}

void TNewDialog::CancelClick(GcButton*)
{
    SetModalResult(mrCancel);
}

void TNewDialog::ChooseColor(GcButton*)
{
    // The colour dialog works on the colour itself; the swatch goes back to its corrected form after.
    ColorChooser->SetColor(m_paperColor);
    ColorChooser->Choose();
    // Must be read before ShowPaperColor, which puts the corrected colour into the chooser.
    m_paperColor = ColorChooser->GetColor() & 0xFFFFFF;
    ShowPaperColor();
}

void TNewDialog::ShowPaperColor()
{
    // Calculated from the chosen colour each time, so repeated calls do not add up corrections.
    ColorChooser->SetColor(ApplyChannelTables(m_paperColor, MonitorGammaTable.data()));
}
