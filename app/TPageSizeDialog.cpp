/*
 * Runs a dialog that asks for a new canvas size, a placement and a paper colour. The size is held
 * in m_width and m_height, and comes either from the two edits, optionally tied by the initial
 * proportions, or from a chosen aspect format; using one way switches the other off. The
 * constructor fills the controls from a shared remembered record, SetInitialSize then supplies the
 * picture's size, and closing with OK writes the choices back to that record. Both ways calculate
 * from the initial size, so SetInitialSize has to come before the dialog is shown.
 */
#include "TPageSizeDialog.h"

#include "ClampIntEdit.h"
#include "CtColorChooser.h"
#include "DialogControls.h"
#include "GFunctor.h"
#include "GcButton.h"
#include "MonitorGammaTable.h"
#include "RStr.h"
#include "TCheckBox.h"
#include "TComboBox.h"
#include "TEdit.h"
#include "TGroupBox.h"
#include "TLabel.h"
#include "TRadioButton.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace
{

// Ids of the texts fetched through LoadRStrGString or handed to the label and button helpers.
// kPlacementItems and kAspectItems each name one text that holds a whole list, split into lines
// when its combo box is filled.
constexpr int kTitle = 50005;
constexpr int kNewSize = 49796;
constexpr int kPlacement = 49903;
constexpr int kPlacementItems = 49692;
constexpr int kWidth = 49341;
constexpr int kHeight = 49579;
constexpr int kPixels = 50284;
constexpr int kKeepRatio = 50011;
constexpr int kPaperColor = 49878;
constexpr int kStandardFormats = 50042;
constexpr int kAspectRatio = 50012;
constexpr int kAspectItems = 50273;
constexpr int kKeepContent = 49641;
constexpr int kCutBorders = 50101;
constexpr int kOriginalSize = 50122;
constexpr int kOk = 49860;
constexpr int kCancel = 49185;

TEdit* MakeEdit(TWinControl* parent, TComponent* owner, int left, int top)
{
    auto* edit = new TEdit(owner);
    edit->SetParent(parent);
    edit->SetBounds(left, top, 49, 21);
    return edit;
}

TRadioButton* MakeRadio(TWinControl* parent, TComponent* owner, int top, int textId)
{
    auto* radio = new TRadioButton(owner);
    radio->SetParent(parent);
    radio->SetBounds(16, top, 249, 17);
    radio->SetCaption(LoadRStrGString(textId).GetData());
    return radio;
}

// Rounds a calculated side to the nearest pixel and keeps it within 1 to kMaxSize: 533.33 gives
// 533, 0.2 gives 1. The upper limit is applied while the value is still a double, because
// converting a double too large for int is undefined.
int Side(double value)
{
    return std::clamp(int(std::min(std::trunc(value + 0.5), double(TPageSizeDialog::kMaxSize))), 1,
                      TPageSizeDialog::kMaxSize);
}

} // namespace

// Width to height pairs, indexed directly by the selected item of AspectList, so their order has
// to match the lines of the kAspectItems text. No term may be 0, since AspectSize divides by the
// second and by the ratio.
const TPageSizeDialog::Aspect TPageSizeDialog::kAspects[kAspectCount] = {
    {1, 1}, {3, 2}, {4, 3}, {9, 7}, {16, 9}, {2, 3}, {3, 4}, {7, 9}, {9, 16}};

// One record for the whole run of the program, created on the first call. It is returned by
// reference so that FormClose can change what the next dialog starts with.
TPageSizeDialog::Remembered& TPageSizeDialog::RememberedValues()
{
    static Remembered values;
    return values;
}

// Compares the picture's ratio q with the format's ratio r to decide which side stays. For 800 x
// 600 and 3:2, q is 1.33 and r is 1.5: cutting keeps the width and gives 800 x 533, keeping the
// content holds the height and gives 900 x 600. An index outside the table returns the initial
// size, with sides raised to at least 1.
void TPageSizeDialog::AspectSize(int initialWidth, int initialHeight, int aspectIndex, bool cut, int& width,
                                 int& height)
{
    width = std::max(1, initialWidth);
    height = std::max(1, initialHeight);
    if (aspectIndex < 0 || aspectIndex >= kAspectCount)
        return;
    const double r = double(kAspects[aspectIndex].a) / kAspects[aspectIndex].b;
    const double q = double(width) / height;
    const int w = width;
    const int h = height;
    // Cut: the largest canvas of the format inside the picture; keep: the smallest holding it.
    if (q > r)
    {
        width = cut ? Side(h * r) : w;
        height = cut ? h : Side(w / r);
    }
    else
    {
        width = cut ? w : Side(h * r);
        height = cut ? Side(w / r) : h;
    }
}

TPageSizeDialog::TPageSizeDialog(TComponent* owner) : DialogSkinForm(owner)
{
    SetColor(clBtnFace);
    // The client size is measured inside the frame the window really has, skinned or not.
    HandleNeeded();
    SetClientWidth(301);
    SetClientHeight(332);
    PlaceOverMainWindow();
    SetCaption(LoadRStrGString(kTitle));
    const Remembered& remembered = RememberedValues();

    GroupBox1 = new TGroupBox(this);
    GroupBox1->SetParent(this);
    GroupBox1->SetBounds(4, 4, 293, 161);
    GroupBox1->SetCaption(LoadRStrGString(kNewSize).GetData());
    SizeLabel = MakeLabel(GroupBox1, this, 24, 22, GString(""));
    MakeLabelBefore(GroupBox1, this, 104, 44, Colon(kPlacement));
    PositionBox = new TComboBox(this);
    PositionBox->SetParent(GroupBox1);
    PositionBox->SetStyle(csDropDownList);
    PositionBox->SetBounds(104, 40, 153, 21);
    // The text separates its items with a backslash followed by the letter n, two plain
    // characters; they become real line breaks so that SetText makes one item of each line.
    PositionBox->GetItems()->SetText(LoadRStrGString(kPlacementItems).Replace("\\n", "\r\n").GetData());
    PositionBox->SetDropDownCount(9);
    // Nine placements, 0 to 8; a remembered value outside that range is brought to the nearest
    // end.
    PositionBox->SetItemIndex(std::clamp(remembered.placement, 0, 8));
    MakeLabelBefore(GroupBox1, this, 72, 76, LoadRStrGString(kWidth));
    WidthEdit = MakeEdit(GroupBox1, this, 72, 72);
    MakeLabelBefore(GroupBox1, this, 176, 76, LoadRStrGString(kHeight));
    HeightEdit = MakeEdit(GroupBox1, this, 176, 72);
    MakeLabel(GroupBox1, this, 232, 76, LoadRStrGString(kPixels));
    SizeRelation = new TCheckBox(this);
    SizeRelation->SetParent(GroupBox1);
    SizeRelation->SetBounds(16, 104, 265, 17);
    SizeRelation->SetCaption(LoadRStrGString(kKeepRatio).GetData());
    SizeRelation->SetChecked(remembered.keepRatio);
    MakeLabelBefore(GroupBox1, this, 96, 132, Colon(kPaperColor));
    // Created without an owner, so the unique_ptr alone decides when it is destroyed.
    PaperColor = std::make_unique<CtColorChooser>(nullptr);
    PaperColor->SetParentWindow(GroupBox1);
    PaperColor->SetBounds(96, 128, PaperColor->GetWidth(), PaperColor->GetHeight());
    // The chooser's own click would run the colour dialog on the corrected swatch colour.
    PaperColor->SetOnClick(
        new GFunctor1_void<TPageSizeDialog, GcButton*>(this, &TPageSizeDialog::PaperColorClick));
    PaperColor->Show();
    // Only the low 24 bits, the three colour channels, are kept.
    m_paperColor = remembered.paperColor & 0xFFFFFF;
    ShowPaperColor();

    GroupBox2 = new TGroupBox(this);
    GroupBox2->SetParent(this);
    GroupBox2->SetBounds(4, 168, 293, 129);
    GroupBox2->SetCaption(LoadRStrGString(kStandardFormats).GetData());
    MakeLabel(GroupBox2, this, 16, 24, Colon(kAspectRatio));
    AspectList = new TComboBox(this);
    AspectList->SetParent(GroupBox2);
    AspectList->SetStyle(csDropDownList);
    AspectList->SetBounds(40, 40, 209, 21);
    AspectList->GetItems()->SetText(LoadRStrGString(kAspectItems).Replace("\\n", "\r\n").GetData());
    AspectList->SetDropDownCount(kAspectCount);
    AspectList->SetItemIndex(remembered.aspectIndex);
    RadioKeep = MakeRadio(GroupBox2, this, 84, kKeepContent);
    RadioCrop = MakeRadio(GroupBox2, this, 104, kCutBorders);
    (remembered.cutEdges ? RadioCrop : RadioKeep)->SetChecked(true);
    // A remembered index of -1 means no format was chosen; keeping or cutting has no meaning then,
    // so both radio buttons are disabled.
    const bool aspect = AspectList->GetItemIndex() >= 0;
    RadioKeep->SetEnabled(aspect);
    RadioCrop->SetEnabled(aspect);

    OkButton = MakeButton(this, 74, 304, 75, kOk);
    OkButton->SetOnClick(new GFunctor1_void<TPageSizeDialog, GcButton*>(this, &TPageSizeDialog::OkClick));
    CancelButton = MakeButton(this, 154, 304, 75, kCancel);
    // 27 is the key code of Escape.
    CancelButton->SetShortCut(27);
    CancelButton->SetOnClick(
        new GFunctor1_void<TPageSizeDialog, GcButton*>(this, &TPageSizeDialog::CancelClick));
    OkButton->SetDefault(true);
    CancelButton->SetCancel(true);

    // The handlers are attached last, so filling in the remembered values above cannot run them
    // before the dialog is complete.
    WidthEdit->OnChange = [this](TObject* sender) { WidthEditChange(sender); };
    HeightEdit->OnChange = [this](TObject* sender) { HeightEditChange(sender); };
    SizeRelation->OnClick = [this](TObject* sender) { SizeRelationClick(sender); };
    AspectList->OnChange = [this](TObject* sender) { AspectListChange(sender); };
    // The radio buttons share the list's handler, because the size depends on the format and on
    // keep or cut together.
    RadioKeep->OnClick = [this](TObject* sender) { AspectListChange(sender); };
    RadioCrop->OnClick = [this](TObject* sender) { AspectListChange(sender); };
    OnShow = [this](TObject* sender) { FormShow(sender); };
    OnClose = [this](TObject* sender, TCloseAction&) { FormClose(sender); };
}

TPageSizeDialog::~TPageSizeDialog()
{
    // The skinned components go before the windows they lie on.
    OkButton.reset();
    CancelButton.reset();
    PaperColor.reset();
}

// Starts from the picture's own size; if a format was remembered, AspectListChange replaces that
// with the format's size at once, otherwise it returns and the size stands.
void TPageSizeDialog::SetInitialSize(int width, int height)
{
    m_initialWidth = m_width = width;
    m_initialHeight = m_height = height;
    ShowSize();
    AspectListChange(nullptr);
}

// Clearing the modified flags marks the texts as written by the dialog: the edit handlers return
// early on a clear flag, so the two edits do not keep recalculating each other.
void TPageSizeDialog::ShowSize()
{
    HeightEdit->SetText(std::to_string(m_height).c_str());
    HeightEdit->SetModified(false);
    WidthEdit->SetText(std::to_string(m_width).c_str());
    WidthEdit->SetModified(false);
}

// Deselects the format once the size no longer comes from it. The radio buttons keep their check
// marks, so the keep or cut choice is still there when a format is picked again.
void TPageSizeDialog::DropAspect()
{
    AspectList->SetItemIndex(-1);
    RadioKeep->SetEnabled(false);
    RadioCrop->SetEnabled(false);
}

// Reacts to typing only. When ClampIntEdit returns false, the height and the chosen format stay
// untouched.
void TPageSizeDialog::WidthEditChange(TObject*)
{
    if (!WidthEdit->GetModified())
        return;
    if (!ClampIntEdit(*WidthEdit, m_width, 1, kMaxSize, m_width))
        return;
    if (SizeRelation->GetChecked() && m_initialWidth > 0 && m_initialHeight > 0)
    {
        // The ratio is taken from the initial size, not the current one, so rounding does not add
        // up while typing. For 800 x 600, a width of 400 gives a height of 300.
        m_height = Side(m_width / (double(m_initialWidth) / m_initialHeight));
        HeightEdit->SetText(std::to_string(m_height).c_str());
        HeightEdit->SetModified(false);
    }
    DropAspect();
}

void TPageSizeDialog::HeightEditChange(TObject*)
{
    if (!HeightEdit->GetModified())
        return;
    if (!ClampIntEdit(*HeightEdit, m_height, 1, kMaxSize, m_height))
        return;
    if (SizeRelation->GetChecked() && m_initialWidth > 0 && m_initialHeight > 0)
    {
        // The mirror of the width's case, with the ratio turned over: for 800 x 600, a height of
        // 300 gives a width of 400.
        m_width = Side(m_height / (double(m_initialHeight) / m_initialWidth));
        WidthEdit->SetText(std::to_string(m_width).c_str());
        WidthEdit->SetModified(false);
    }
    DropAspect();
}

// Ticking the box lets the width lead and recalculates the height: with an initial 800 x 600, an
// entered 400 x 500 becomes 400 x 300. Unticking leaves the size and the format alone.
void TPageSizeDialog::SizeRelationClick(TObject*)
{
    if (!SizeRelation->GetChecked())
        return;
    if (m_initialWidth > 0 && m_initialHeight > 0)
    {
        m_height = Side(m_width / (double(m_initialWidth) / m_initialHeight));
        HeightEdit->SetText(std::to_string(m_height).c_str());
        HeightEdit->SetModified(false);
    }
    DropAspect();
}

void TPageSizeDialog::AspectListChange(TObject*)
{
    const int index = AspectList->GetItemIndex();
    if (index < 0 || index >= kAspectCount)
        return;
    // A format sets its own proportions, so the initial ones can no longer be kept.
    // SizeRelationClick does nothing for an unticked box, so it would not drop the format just
    // chosen.
    SizeRelation->SetChecked(false);
    // Calculated from the initial size again, so trying several formats in turn does not build one
    // result on another.
    AspectSize(m_initialWidth, m_initialHeight, index, RadioCrop->GetChecked(), m_width, m_height);
    RadioKeep->SetEnabled(true);
    RadioCrop->SetEnabled(true);
    ShowSize();
}

// The original size is written here because it is not yet known in the constructor.
void TPageSizeDialog::FormShow(TObject*)
{
    SizeLabel->SetCaption((LoadRStrGString(kOriginalSize) + " " +
                           GString(std::to_string(m_initialWidth).c_str()) + " x " +
                           GString(std::to_string(m_initialHeight).c_str()) + " " + LoadRStrGString(kPixels))
                              .GetData());
    ShowSize();
    const bool aspect = AspectList->GetItemIndex() >= 0;
    RadioKeep->SetEnabled(aspect);
    RadioCrop->SetEnabled(aspect);
}

// Anything but OK leaves the remembered values as they were.
void TPageSizeDialog::FormClose(TObject*)
{
    if (GetModalResult() != mrOk)
        return;
    Remembered& remembered = RememberedValues();
    remembered.keepRatio = SizeRelation->GetChecked();
    remembered.placement = PositionBox->GetItemIndex();
    remembered.paperColor = m_paperColor;
    // This is -1 when the size was last set by hand, so the next dialog opens with no format
    // selected.
    remembered.aspectIndex = AspectList->GetItemIndex();
    remembered.cutEdges = !RadioKeep->GetChecked();
}

void TPageSizeDialog::OkClick(GcButton*)
{
    SetModalResult(mrOk);
}

void TPageSizeDialog::CancelClick(GcButton*)
{
    SetModalResult(mrCancel);
}

// Without putting the uncorrected colour back first, the corrected swatch colour would be read as
// the chosen one, and each further click would correct it once more.
void TPageSizeDialog::PaperColorClick(GcButton*)
{
    // The colour dialog works on the colour itself; the swatch goes back to its corrected form after.
    PaperColor->SetColor(m_paperColor);
    PaperColor->Choose();
    m_paperColor = PaperColor->GetColor() & 0xFFFFFF;
    ShowPaperColor();
}

// Only the swatch receives the corrected colour; m_paperColor stays uncorrected, and that is the
// value FormClose remembers.
void TPageSizeDialog::ShowPaperColor()
{
    PaperColor->SetColor(ApplyChannelTables(m_paperColor, MonitorGammaTable.data()));
}
