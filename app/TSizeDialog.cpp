/*
 * Keeps a width and a height as floats and shows them in four linked fields, two in pixels and two
 * in percent of the initial size. Typing in one field runs its change handler, which updates the
 * stored side, rewrites the matching field and, with the ratio box ticked, derives the other side
 * too. Fields written by the dialog have their modified flag cleared, and the handlers ignore
 * unmodified fields, which keeps the four from answering each other. SetInitialSize must come
 * first, since percentages and ratio are measured against it. The ratio and interpolation choices
 * outlive the dialog in a static record when it closes with OK.
 */
#include "TSizeDialog.h"

#include "ClampIntEdit.h"
#include "DialogControls.h"
#include "GFunctor.h"
#include "GcButton.h"
#include "RStr.h"
#include "TCheckBox.h"
#include "TEdit.h"
#include "TGroupBox.h"
#include "TIntEdit.h"
#include "TLabel.h"
#include "TRadioGroup.h"
#include "TUpDown.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace
{

constexpr int kTitle = 50015;
constexpr int kSize = 49543;
constexpr int kWidth = 49341;
constexpr int kHeight = 49579;
constexpr int kPixels = 50284;
constexpr int kKeepRatio = 50011;
constexpr int kInterpolation = 49609;
constexpr int kInterpolationItems = 49637;
constexpr int kFixedNote = 49570;
constexpr int kResolution = 49242;
constexpr int kDpiX = 49389;
constexpr int kDpiY = 49391;
constexpr int kOk = 49860;
constexpr int kCancel = 49185;
// These limits serve both the pixel fields and the percent fields.
constexpr int kMinSize = 1;
constexpr int kMaxSize = 32000;
constexpr int kMaxDpi = 10000;

// A label ending just before the control at controlLeft, starting no further left than minLeft.
TLabel* MakeLabelBefore(TWinControl* parent, TComponent* owner, int minLeft, int controlLeft, int top,
                        const GString& text)
{
    TLabel* label = MakeLabel(parent, owner, minLeft, top, text);
    label->SetLeft(std::max(minLeft, std::min(label->GetLeft(), controlLeft - 3 - label->GetWidth())));
    return label;
}

TEdit* MakeEdit(TWinControl* parent, TComponent* owner, int left, int top)
{
    auto* edit = new TEdit(owner);
    edit->SetParent(parent);
    edit->SetBounds(left, top, 41, 21);
    return edit;
}

// Makes a resolution edit with its up-down, which is handed back through the reference. Both get
// the same range and the same start of 72, so they agree from the beginning.
TIntEdit* MakeDpiEdit(TWinControl* parent, TComponent* owner, int top, TUpDown*& upDown)
{
    auto* edit = new TIntEdit(owner);
    edit->SetParent(parent);
    edit->SetBounds(24, top, 41, 21);
    edit->SetMin(1);
    edit->SetMax(kMaxDpi);
    edit->SetPosition(72);
    upDown = new TUpDown(owner);
    upDown->SetParent(parent);
    upDown->SetMin(1);
    upDown->SetMax(kMaxDpi);
    upDown->SetPosition(72);
    // No thousands separator, so 1000 and above stay plain digits in the edit.
    upDown->SetThousands(false);
    upDown->SetWrap(false);
    upDown->SetAssociate(edit);
    // Set after the association, because attaching an up-down can move it. 65 is the edit's right
    // edge, 24 + 41.
    upDown->SetBounds(65, top, 10, 21);
    return edit;
}

} // namespace

// Created on the first call and shared by all size dialogs of the process.
TSizeDialog::Remembered& TSizeDialog::RememberedValues()
{
    static Remembered values;
    return values;
}

TSizeDialog::TSizeDialog(TComponent* owner) : DialogSkinForm(owner)
{
    SetColor(clBtnFace);
    // The client size is measured inside the frame the window really has, skinned or not.
    HandleNeeded();
    SetClientWidth(261);
    SetClientHeight(317);
    PlaceOverMainWindow();
    SetCaption(LoadRStrGString(kTitle));
    const Remembered& remembered = RememberedValues();

    GroupBox1 = new TGroupBox(this);
    GroupBox1->SetParent(this);
    GroupBox1->SetBounds(4, 4, 253, 117);
    GroupBox1->SetCaption(LoadRStrGString(kSize).GetData());
    const GString height = GString("x ") + LoadRStrGString(kHeight);
    MakeLabel(GroupBox1, this, 8, 28, LoadRStrGString(kWidth));
    MakeLabel(GroupBox1, this, 8, 60, LoadRStrGString(kWidth));
    PixelX = MakeEdit(GroupBox1, this, 64, 24);
    PixelY = MakeEdit(GroupBox1, this, 160, 24);
    MakeLabelBefore(GroupBox1, this, 107, 160, 28, height);
    MakeLabelBefore(GroupBox1, this, 107, 160, 60, height);
    MakeLabel(GroupBox1, this, 208, 28, LoadRStrGString(kPixels));
    ProzX = MakeEdit(GroupBox1, this, 64, 56);
    ProzY = MakeEdit(GroupBox1, this, 160, 56);
    MakeLabel(GroupBox1, this, 208, 60, GString("%"));
    RatioBox = new TCheckBox(this);
    RatioBox->SetParent(GroupBox1);
    RatioBox->SetBounds(16, 88, 225, 17);
    RatioBox->SetCaption(LoadRStrGString(kKeepRatio).GetData());
    RatioBox->SetChecked(remembered.keepRatio);

    InterpolationGroup = new TRadioGroup(this);
    InterpolationGroup->SetParent(this);
    InterpolationGroup->SetBounds(4, 128, 141, 73);
    InterpolationGroup->SetCaption(LoadRStrGString(kInterpolation).GetData());
    // The resource holds the items in one string, parted by a literal backslash and n. Real line
    // breaks make SetText split it into one item per line.
    InterpolationGroup->GetItems()->SetText(
        LoadRStrGString(kInterpolationItems).Replace("\\n", "\r\n").GetData());
    // Keeps the index on one of the three items, whatever was stored.
    InterpolationGroup->SetItemIndex(std::clamp(remembered.interpolation, 0, 2));
    Label9 = new TLabel(this);
    Label9->SetParent(this);
    // With auto size off, the note wraps inside its fixed box instead of growing in one line.
    Label9->SetAutoSize(false);
    Label9->SetWordWrap(true);
    Label9->SetBounds(152, 132, 81, 52);
    Label9->SetCaption(LoadRStrGString(kFixedNote).GetData());

    ResBox = new TGroupBox(this);
    ResBox->SetParent(this);
    ResBox->SetBounds(4, 208, 253, 73);
    ResBox->SetCaption(LoadRStrGString(kResolution).GetData());
    DpiXEdit = MakeDpiEdit(ResBox, this, 20, DpiXEditA);
    DpiYEdit = MakeDpiEdit(ResBox, this, 44, DpiYEditA);
    DpiXEdit->SetTabOrder(0);
    DpiYEdit->SetTabOrder(2);
    MakeLabel(ResBox, this, 80, 24, LoadRStrGString(kDpiX));
    MakeLabel(ResBox, this, 80, 48, LoadRStrGString(kDpiY));

    OkButton = MakeButton(this, 53, 288, 65, kOk);
    OkButton->SetOnClick(new GFunctor1_void<TSizeDialog, GcButton*>(this, &TSizeDialog::OkClick));
    CancelButton = MakeButton(this, 149, 288, 65, kCancel);
    CancelButton->SetShortCut(27);
    CancelButton->SetOnClick(new GFunctor1_void<TSizeDialog, GcButton*>(this, &TSizeDialog::CancelClick));
    // Enter and Escape, as in every dialog.
    OkButton->SetDefault(true);
    CancelButton->SetCancel(true);

    // The handlers are attached last, when all the controls they touch exist and the setup above
    // can no longer trigger them.
    PixelX->OnChange = [this](TObject* sender) { PixelXChange(sender); };
    PixelY->OnChange = [this](TObject* sender) { PixelYChange(sender); };
    ProzX->OnChange = [this](TObject* sender) { ProzXChange(sender); };
    ProzY->OnChange = [this](TObject* sender) { ProzYChange(sender); };
    RatioBox->OnClick = [this](TObject* sender) { RatioBoxClick(sender); };
    DpiXEdit->OnChange = [this](TObject*) { DpiX = DpiXEdit->GetPosition(); };
    DpiYEdit->OnChange = [this](TObject*) { DpiY = DpiYEdit->GetPosition(); };
    // The up-down keeps itself within 1..10000; its position is the value.
    DpiXEditA->OnClick = [this](TObject*, TUDBtnType)
    { DpiX = std::clamp(DpiXEditA->GetPosition(), 1, kMaxDpi); };
    DpiYEditA->OnClick = [this](TObject*, TUDBtnType)
    { DpiY = std::clamp(DpiYEditA->GetPosition(), 1, kMaxDpi); };
    OnShow = [this](TObject* sender) { FormShow(sender); };
    OnClose = [this](TObject* sender, TCloseAction&) { FormClose(sender); };
}

TSizeDialog::~TSizeDialog()
{
    // The skinned components go before the windows they lie on.
    OkButton.reset();
    CancelButton.reset();
}

// Divides by the initial ratio and rounds by adding a half and truncating. For 800 x 600, a width
// of 333 gives 333 / 1.333 = 249.75, so 250. Without a usable initial size the side itself is
// returned, truncated and clamped.
int TSizeDialog::OtherSide(double side, double initialSide, double initialOther)
{
    if (initialSide <= 0 || initialOther <= 0)
        return std::clamp(int(side), kMinSize, kMaxSize);
    // A side the ratio makes 0 or beyond the limit is held within the sizes that can be typed.
    const double other = std::trunc(side / (initialSide / initialOther) + 0.5);
    // Clamped while still a double, so a huge result can't overflow the int. For 4000 x 100, a
    // width of 1 gives 0.025, which rounds to 0 and is raised to 1.
    return int(std::clamp(other, double(kMinSize), double(kMaxSize)));
}

// Initial and current size start equal, so the percent fields begin at 100 for a picture that
// isn't empty.
void TSizeDialog::SetInitialSize(int width, int height)
{
    m_initialWidth = m_width = float(width);
    m_initialHeight = m_height = float(height);
    ShowValues();
}

// Truncates as the pixel field does, so the caller gets the number the user saw.
int TSizeDialog::GetNewWidth() const
{
    return int(m_width);
}

int TSizeDialog::GetNewHeight() const
{
    return int(m_height);
}

int TSizeDialog::GetInterpolation() const
{
    return InterpolationGroup->GetItemIndex();
}

// Truncates too: 333 of 800 is 41.625 and shows as 41. The percentage is therefore for display,
// and the size isn't recomputed from it unless the user types one. An initial side of 0 gives 0
// instead of a division by zero.
int TSizeDialog::Percent(float size, float initial) const
{
    return initial > 0 ? int(100.0 * size / initial) : 0;
}

// Clearing the flag marks the text as written by the dialog and not typed, which is what the
// change handlers test.
void TSizeDialog::SetField(TEdit* edit, int value)
{
    edit->SetText(std::to_string(value).c_str());
    edit->SetModified(false);
}

void TSizeDialog::ShowValues()
{
    SetField(PixelX, int(m_width));
    SetField(PixelY, int(m_height));
    SetField(ProzX, Percent(m_width, m_initialWidth));
    SetField(ProzY, Percent(m_height, m_initialHeight));
    DpiXEdit->SetPosition(DpiX);
    DpiYEdit->SetPosition(DpiY);
    DpiXEditA->SetPosition(DpiX);
    DpiYEditA->SetPosition(DpiY);
}

// Works from the stored width, including a fraction left by a typed percentage, not from the
// number shown. The percent field is left to the caller.
void TSizeDialog::HeightFromWidth()
{
    m_height = float(OtherSide(m_width, m_initialWidth, m_initialHeight));
    SetField(PixelY, int(m_height));
}

void TSizeDialog::WidthFromHeight()
{
    m_width = float(OtherSide(m_height, m_initialHeight, m_initialWidth));
    SetField(PixelX, int(m_width));
}

void TSizeDialog::PixelXChange(TObject*)
{
    if (!PixelX->GetModified())
        return;
    int width = 0;
    // If no usable number comes out, the stored size and the other fields stay as they are.
    if (!ClampIntEdit(*PixelX, width, kMinSize, kMaxSize, int(m_width)))
        return;
    m_width = float(width);
    SetField(ProzX, Percent(m_width, m_initialWidth));
    if (!RatioBox->GetChecked())
        return;
    HeightFromWidth();
    // Copies the percentage instead of recomputing it, so both fields agree despite rounding. For
    // 100 x 10, a width of 33 gives a height of 3, which by itself would show 30 beside 33.
    ProzY->SetText(ProzX->GetText());
    ProzY->SetModified(false);
}

void TSizeDialog::PixelYChange(TObject*)
{
    if (!PixelY->GetModified())
        return;
    int height = 0;
    if (!ClampIntEdit(*PixelY, height, kMinSize, kMaxSize, int(m_height)))
        return;
    m_height = float(height);
    SetField(ProzY, Percent(m_height, m_initialHeight));
    if (!RatioBox->GetChecked())
        return;
    WidthFromHeight();
    ProzX->SetText(ProzY->GetText());
    ProzX->SetModified(false);
}

// The percent counterpart of PixelXChange: it sets the width from the initial width, not from the
// current one, so repeated typing doesn't compound.
void TSizeDialog::ProzXChange(TObject*)
{
    if (!ProzX->GetModified())
        return;
    int percent = 0;
    if (!ClampIntEdit(*ProzX, percent, kMinSize, kMaxSize, Percent(m_width, m_initialWidth)))
        return;
    // The fraction is kept: 33 percent of 101 is stored as about 33.33 and shown as 33. At least
    // one pixel remains, as with 1 percent of 50, which would be 0.5.
    m_width = std::max(1.0f, float(percent) * m_initialWidth * 0.01f);
    SetField(PixelX, int(m_width));
    if (!RatioBox->GetChecked())
        return;
    HeightFromWidth();
    ProzY->SetText(ProzX->GetText());
    ProzY->SetModified(false);
}

void TSizeDialog::ProzYChange(TObject*)
{
    if (!ProzY->GetModified())
        return;
    int percent = 0;
    if (!ClampIntEdit(*ProzY, percent, kMinSize, kMaxSize, Percent(m_height, m_initialHeight)))
        return;
    m_height = std::max(1.0f, float(percent) * m_initialHeight * 0.01f);
    SetField(PixelY, int(m_height));
    if (!RatioBox->GetChecked())
        return;
    // The height leads here, so the width follows it, and the percentage is copied the other way
    // round.
    WidthFromHeight();
    ProzX->SetText(ProzY->GetText());
    ProzX->SetModified(false);
}

// Ticking the box keeps the width and fits the height to it; unticking changes no number. The
// percentage is recomputed here, so it may differ slightly from that of the width.
void TSizeDialog::RatioBoxClick(TObject*)
{
    if (!RatioBox->GetChecked())
        return;
    HeightFromWidth();
    SetField(ProzY, Percent(m_height, m_initialHeight));
}

// DpiX and DpiY are public and can be set after construction; this brings them into the controls.
void TSizeDialog::FormShow(TObject*)
{
    ShowValues();
}

// Any result but OK leaves the remembered choices untouched.
void TSizeDialog::FormClose(TObject*)
{
    if (GetModalResult() != mrOk)
        return;
    Remembered& remembered = RememberedValues();
    remembered.keepRatio = RatioBox->GetChecked();
    remembered.interpolation = GetInterpolation();
}

void TSizeDialog::OkClick(GcButton*)
{
    SetModalResult(mrOk);
}

void TSizeDialog::CancelClick(GcButton*)
{
    SetModalResult(mrCancel);
}
