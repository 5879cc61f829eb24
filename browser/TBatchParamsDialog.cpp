/*
 * Edits the parameters of one batch action in place: an effect, a scaling, a page size or a
 * rotation. The constructor builds a group box for each of the four kinds, all hidden. Showing the
 * form reveals the box that fits the action's kind and fills it from the action, and closing it
 * with mrOk writes the controls back. Until then the action stays untouched, so any other way out
 * discards the edits. An action has to be set before the form is shown; without one it cancels
 * itself.
 */
#include "TBatchParamsDialog.h"

#include "BatchAction.h"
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
#include "TIntEdit.h"
#include "TLabel.h"
#include "TRadioButton.h"
#include "TTrackBar.h"

#include <algorithm>
#include <string>

namespace
{

// Resource ids of the dialog's texts. The ids ending in Items each name one text that holds all
// entries of a drop-down list. Several names, such as kAngle or kPlacement, also exist in
// BatchAction, where they select a field of the action; keep the BatchAction:: prefix there, or
// the resource id would be used as the field.
constexpr int kAngle = 49399;
constexpr int kWidth = 49341;
constexpr int kHeight = 49579;
constexpr int kPixels = 50284;
constexpr int kTimes = 50838;
constexpr int kPercent = 50839;
constexpr int kKeepAspect = 50011;
constexpr int kInterpolation = 49609;
constexpr int kInterpolationItems = 50835;
constexpr int kNoEnlarge = 50836;
constexpr int kNoReduce = 50837;
constexpr int kPlacement = 49903;
constexpr int kPlacementItems = 49692;
constexpr int kPaperColor = 49878;
constexpr int kPaintingMode = 50834;
constexpr int kModeItems = 49810;
constexpr int kTransparency = 50088;
constexpr int kOk = 49860;
constexpr int kCancel = 49185;

// Pixels by which the form gets shorter for every kind but effects: those boxes are 201 high, the
// effect box 297.
constexpr int kShrink = 84;

// The resource spells a line break as a backslash followed by the letter n. Turning that pair into
// a real CR LF lets the list's SetText split the text into separate entries.
GString Lines(int id)
{
    return LoadRStrGString(id).Replace("\\n", "\r\n");
}

// All boxes share the same top left corner and start hidden, because FormShow reveals just the one
// that fits the action.
TGroupBox* Box(TBatchParamsDialog* form, int height)
{
    auto* box = new TGroupBox(form);
    box->SetParent(form);
    box->SetBounds(4, 0, 277, height);
    box->SetVisible(false);
    return box;
}

// The range starts at 0 here; ShowEffectParams later replaces both limits for effect rows. The
// frequency is the distance between tick marks, so 359 with 15 gives a mark every 15 steps.
TTrackBar* Bar(TWinControl* parent, TComponent* owner, int left, int top, int maximum, int frequency)
{
    auto* bar = new TTrackBar(owner);
    bar->SetParent(parent);
    bar->SetBounds(left, top, 129, 25);
    bar->SetMin(0);
    bar->SetMax(maximum);
    bar->SetFrequency(frequency);
    return bar;
}

TIntEdit* IntEdit(TWinControl* parent, TComponent* owner, int left, int top, int maximum)
{
    auto* edit = new TIntEdit(owner);
    edit->SetParent(parent);
    edit->SetBounds(left, top, 33, 21);
    edit->SetMin(0);
    edit->SetMax(maximum);
    return edit;
}

// Six characters allow input up to 999999, far above what an action accepts; the limits are
// applied only in StoreSizeFields.
TEdit* Edit(TWinControl* parent, TComponent* owner, int left, int top)
{
    auto* edit = new TEdit(owner);
    edit->SetParent(parent);
    edit->SetBounds(left, top, 45, 21);
    edit->SetMaxLength(6);
    return edit;
}

// The style allows picking an entry but no typing. The drop-down is made as long as the list, so
// every entry shows without scrolling, with at least one line for an empty list.
TComboBox* List(TWinControl* parent, TComponent* owner, int left, int top, int width, int itemsId)
{
    auto* box = new TComboBox(owner);
    box->SetParent(parent);
    box->SetStyle(csDropDownList);
    box->SetBounds(left, top, width, 21);
    box->GetItems()->SetText(Lines(itemsId).GetData());
    box->SetDropDownCount(std::max(1, box->GetItems()->GetCount()));
    return box;
}

TCheckBox* Check(TWinControl* parent, TComponent* owner, int left, int top, int width, const GString& caption)
{
    auto* box = new TCheckBox(owner);
    box->SetParent(parent);
    box->SetBounds(left, top, width, 17);
    box->SetCaption(caption.GetData());
    return box;
}

TRadioButton* Radio(TWinControl* parent, TComponent* owner, int left, int top, const GString& caption)
{
    auto* radio = new TRadioButton(owner);
    radio->SetParent(parent);
    radio->SetBounds(left, top, 60, 17);
    radio->SetCaption(caption.GetData());
    return radio;
}

// Zero appears as an empty field, so a size that was not given does not look like a typed 0.
void ShowNumber(TEdit* edit, int32_t value)
{
    edit->SetText(value != 0 ? std::to_string(value).c_str() : "");
}

} // namespace

// Builds the controls for all kinds at once, before the action's kind matters. The client size of
// 284 by 331 fits the effect box, the tallest; FormShow reduces it for the others.
TBatchParamsDialog::TBatchParamsDialog(TComponent* owner) : DialogSkinForm(owner)
{
    SetColor(clBtnFace);
    HandleNeeded();
    SetClientWidth(284);
    SetClientHeight(331);
    PlaceOverMainWindow();

    RotateBox = Box(this, 201);
    MakeLabel(RotateBox, this, 8, 16, Colon(kAngle));
    RotBar = Bar(RotateBox, this, 88, 12, 359, 15);
    RotEdit = IntEdit(RotateBox, this, 216, 12, 359);
    Pair(RotBar, RotEdit);

    ScaleBox = Box(this, 201);
    BuildSizeFields(ScaleBox, Scale);
    MakeLabel(ScaleBox, this, 16, 128, Colon(kInterpolation));
    SInterpBox = List(ScaleBox, this, 120, 124, 89, kInterpolationItems);
    SSizeUBox = Check(ScaleBox, this, 16, 156, 249, LoadRStrGString(kNoEnlarge));
    SSizeDBox = Check(ScaleBox, this, 16, 176, 249, LoadRStrGString(kNoReduce));
    SSizeUBox->OnClick = [this](TObject* sender) { SSizeUBoxClick(sender); };
    SSizeDBox->OnClick = [this](TObject* sender) { SSizeDBoxClick(sender); };
    Scale.pixelRadio->OnClick = [this](TObject* sender) { SPixelRadioClick(sender); };
    Scale.percentRadio->OnClick = [this](TObject* sender) { SPercRadioClick(sender); };

    PageBox = Box(this, 201);
    BuildSizeFields(PageBox, Page);
    MakeLabel(PageBox, this, 16, 128, Colon(kPlacement));
    PPlacemBox = List(PageBox, this, 120, 124, 89, kPlacementItems);
    MakeLabel(PageBox, this, 16, 160, Colon(kPaperColor));
    // Made without an owner and attached to the box by window, so the dialog holds it in a smart
    // pointer and releases it in the destructor.
    PPaperColor = std::make_unique<CtColorChooser>(nullptr);
    PPaperColor->SetParentWindow(PageBox);
    PPaperColor->SetBounds(120, 156, PPaperColor->GetWidth(), PPaperColor->GetHeight());
    PPaperColor->SetOnClick(
        new GFunctor1_void<TBatchParamsDialog, GcButton*>(this, &TBatchParamsDialog::PPaperColorClick));
    PPaperColor->Show();
    Page.pixelRadio->OnClick = [this](TObject* sender) { PPixelRadioClick(sender); };
    Page.percentRadio->OnClick = [this](TObject* sender) { PPercRadioClick(sender); };

    FxBox = Box(this, 297);
    MakeLabel(FxBox, this, 8, 16, Colon(kPaintingMode));
    FModeBox = List(FxBox, this, 112, 12, 137, kModeItems);
    MakeLabel(FxBox, this, 8, 44, Colon(kTransparency));
    FTransBar = Bar(FxBox, this, 104, 40, 99, 5);
    FTransEdit = IntEdit(FxBox, this, 234, 40, 99);
    Pair(FTransBar, FTransEdit);
    // Each row stacks the controls for all three parameter types in the same place, hidden;
    // ShowEffectParams reveals those that match the parameter. Rows are 28 pixels apart: row 0
    // starts at 68, row 1 at 96.
    for (int k = 0; k < kRows; ++k)
    {
        const int y = 68 + 28 * k;
        Row& row = Rows[k];
        row.label = MakeLabel(FxBox, this, 8, y + 4, GString());
        row.bar = Bar(FxBox, this, 104, y, 100, 1);
        row.edit = IntEdit(FxBox, this, 234, y, 100);
        Pair(row.bar, row.edit);
        row.box = Check(FxBox, this, 16, y + 4, 249, GString());
        row.text = new TEdit(this);
        row.text->SetParent(FxBox);
        row.text->SetBounds(112, y, 153, 21);
        for (TControl* control : {(TControl*)row.label, (TControl*)row.bar, (TControl*)row.edit,
                                  (TControl*)row.box, (TControl*)row.text})
            control->SetVisible(false);
    }

    OkButton = MakeButton(this, 56, 304, 73, kOk);
    OkButton->SetOnClick(
        new GFunctor1_void<TBatchParamsDialog, GcButton*>(this, &TBatchParamsDialog::OkClick));
    OkButton->SetDefault(true);
    CancelButton = MakeButton(this, 152, 304, 73, kCancel);
    CancelButton->SetShortCut(27);
    CancelButton->SetCancel(true);
    CancelButton->SetOnClick(
        new GFunctor1_void<TBatchParamsDialog, GcButton*>(this, &TBatchParamsDialog::CancelClick));

    OnShow = [this](TObject* sender) { FormShow(sender); };
    OnClose = [this](TObject* sender, TCloseAction&) { FormClose(sender); };
}

// Releases the smart-pointer controls in a fixed order while the form and its group boxes still
// exist.
TBatchParamsDialog::~TBatchParamsDialog()
{
    OkButton.reset();
    CancelButton.reset();
    PPaperColor.reset();
}

// Keeps bar and edit at one value in both directions. Moving the bar to 90 sets the edit to 90;
// the edit's handler then finds both equal and stops, which ends the loop. Storing reads only the
// bar, so typed numbers count only because they are passed on to it here. The handlers capture
// plain pointers, so both controls must live equally long.
void TBatchParamsDialog::Pair(TTrackBar* bar, TIntEdit* edit)
{
    bar->OnChange = [bar, edit](TObject*) { edit->SetPosition(bar->GetPosition()); };
    // Only what the user typed moves the bar: the bar's own setting of the edit comes back here
    // with the same value.
    edit->OnChange = [bar, edit](TObject*)
    {
        if (edit->GetPosition() != bar->GetPosition())
            bar->SetPosition(edit->GetPosition());
    };
}

// Creates the size controls that the scale and page boxes have in common and records them in f, so
// that ShowSizeFields, SelectUnit and StoreSizeFields serve both. It uses the box down to about
// 117 pixels; callers place their own controls below that.
void TBatchParamsDialog::BuildSizeFields(TGroupBox* box, SizeFields& f)
{
    MakeLabel(box, this, 16, 16, LoadRStrGString(kWidth));
    MakeLabel(box, this, 80, 16, LoadRStrGString(kHeight));
    f.widthPixels = Edit(box, this, 16, 32);
    MakeLabel(box, this, 66, 36, LoadRStrGString(kTimes));
    f.heightPixels = Edit(box, this, 76, 32);
    f.pixelRadio = Radio(box, this, 128, 36, LoadRStrGString(kPixels));
    f.widthPercent = Edit(box, this, 16, 64);
    MakeLabel(box, this, 66, 68, LoadRStrGString(kTimes));
    f.heightPercent = Edit(box, this, 76, 64);
    f.percentRadio = Radio(box, this, 128, 68, LoadRStrGString(kPercent));
    f.keepAspect = Check(box, this, 16, 100, 249, LoadRStrGString(kKeepAspect));
}

// Enables the fields of the chosen unit and greys the other pair. The greyed fields keep their
// text and are still stored on OK. Only the opposite radio button is cleared; the chosen one has
// to be checked already, by the user's click or by ShowSizeFields.
void TBatchParamsDialog::SelectUnit(const SizeFields& f, bool pixels)
{
    const TColor on = clWindow;
    const TColor off = clMenu;
    f.widthPixels->SetEnabled(pixels);
    f.heightPixels->SetEnabled(pixels);
    f.widthPixels->SetColor(pixels ? on : off);
    f.heightPixels->SetColor(pixels ? on : off);
    f.widthPercent->SetEnabled(!pixels);
    f.heightPercent->SetEnabled(!pixels);
    f.widthPercent->SetColor(pixels ? off : on);
    f.heightPercent->SetColor(pixels ? off : on);
    (pixels ? f.percentRadio : f.pixelRadio)->SetChecked(false);
}

void TBatchParamsDialog::SPixelRadioClick(TObject*)
{
    SelectUnit(Scale, true);
}

void TBatchParamsDialog::SPercRadioClick(TObject*)
{
    SelectUnit(Scale, false);
}

void TBatchParamsDialog::PPixelRadioClick(TObject*)
{
    SelectUnit(Page, true);
}

void TBatchParamsDialog::PPercRadioClick(TObject*)
{
    SelectUnit(Page, false);
}

// Ticking one of the two limits clears the other, while unticking changes nothing, so both may be
// off. Clearing the other box cannot bounce back, since its handler acts only when its own box is
// checked.
void TBatchParamsDialog::SSizeUBoxClick(TObject*)
{
    if (SSizeUBox->GetChecked())
        SSizeDBox->SetChecked(false);
}

void TBatchParamsDialog::SSizeDBoxClick(TObject*)
{
    if (SSizeDBox->GetChecked())
        SSizeUBox->SetChecked(false);
}

// Keeps the low 24 bits, so 0xFF112233 becomes 0x112233. m_paperColor holds the uncorrected colour
// and is what FormClose stores; the swatch's colour has red and blue swapped and the monitor
// curves applied, and must not be stored.
void TBatchParamsDialog::SetPaperColor(uint32_t color)
{
    m_paperColor = color & 0xFFFFFF;
    // The swatch shows the colour as the monitor curves present it.
    PPaperColor->SetColor(ApplyChannelTables(SwapRedBlue(m_paperColor), MonitorGammaTable.data()));
}

void TBatchParamsDialog::PPaperColorClick(GcButton*)
{
    // The colour dialog works on the colour itself; the swatch goes back to its corrected form after.
    PPaperColor->SetColor(SwapRedBlue(m_paperColor));
    // The outcome of the choice is not tested: the swatch is read back either way. It must
    // therefore hold the uncorrected colour by now, or an unchanged colour would be stored with
    // the monitor curves applied and shift further each time.
    PPaperColor->Choose();
    // Swaps red and blue back to the action's order; SetPaperColor then stores the colour and
    // corrects the swatch again.
    SetPaperColor(SwapRedBlue(PPaperColor->GetColor() & 0xFFFFFF));
}

void TBatchParamsDialog::ShowSizeFields(const SizeFields& f)
{
    ShowNumber(f.widthPixels, m_action->GetInt(BatchAction::kWidthPixels));
    ShowNumber(f.heightPixels, m_action->GetInt(BatchAction::kHeightPixels));
    ShowNumber(f.widthPercent, m_action->GetInt(BatchAction::kWidthPercent));
    ShowNumber(f.heightPercent, m_action->GetInt(BatchAction::kHeightPercent));
    const bool percent = m_action->GetInt(BatchAction::kPercentMode) != 0;
    (percent ? f.percentRadio : f.pixelRadio)->SetChecked(true);
    // Called directly, so that the enabled fields match the action without relying on the radio
    // button's click handler.
    SelectUnit(f, !percent);
    f.keepAspect->SetChecked(m_action->GetInt(BatchAction::kKeepAspect) != 0);
}

// Counterpart of ShowSizeFields, writing both units whichever one is chosen, so the numbers of the
// inactive unit survive for the next edit.
void TBatchParamsDialog::StoreSizeFields(const SizeFields& f)
{
    // Every field is stored, typed or not: the record takes what the dialog shows.
    const struct
    {
        TEdit* edit;
        int offset;
        int maximum;
    } fields[] = {{f.widthPixels, BatchAction::kWidthPixels, 32000},
                  {f.heightPixels, BatchAction::kHeightPixels, 32000},
                  {f.widthPercent, BatchAction::kWidthPercent, 8000},
                  {f.heightPercent, BatchAction::kHeightPercent, 8000}};
    for (const auto& field : fields)
    {
        int value = 0;
        // The limits are 0 to 32000 for pixels and 0 to 8000 for percent.
        ClampIntEdit(*field.edit, value, 0, field.maximum, 0);
        m_action->SetInt(field.offset, value);
    }
    // Only the pixel button is asked: anything but a checked pixel button is stored as percent.
    m_action->SetInt(BatchAction::kPercentMode, f.pixelRadio->GetChecked() ? 0 : 1);
    m_action->SetInt(BatchAction::kKeepAspect, f.keepAspect->GetChecked() ? 1 : 0);
}

// Copies the action into the controls of its kind. FormClose has the matching switch, so a
// parameter added here needs its counterpart there.
void TBatchParamsDialog::FormShow(TObject*)
{
    if (!m_action)
    {
        // With nothing to edit the dialog ends as cancelled, and FormClose then stores nothing.
        SetModalResult(mrCancel);
        return;
    }
    switch (m_action->GetKind())
    {
    case BatchAction::kEffect:
        FxBox->SetVisible(true);
        ShowEffectParams();
        break;
    case BatchAction::kScale:
        ScaleBox->SetVisible(true);
        ShowSizeFields(Scale);
        // The clamp keeps the selection on one of the first three entries: a stored 7 selects
        // entry 2, a stored -1 entry 0.
        SInterpBox->SetItemIndex(std::clamp(m_action->GetInt(BatchAction::kInterpolation), 0, 2));
        SSizeUBox->SetChecked(m_action->GetInt(BatchAction::kNoEnlarge) != 0);
        SSizeDBox->SetChecked(m_action->GetInt(BatchAction::kNoReduce) != 0);
        break;
    case BatchAction::kPageSize:
        PageBox->SetVisible(true);
        ShowSizeFields(Page);
        PPlacemBox->SetItemIndex(std::clamp(m_action->GetInt(BatchAction::kPlacement), 0, 8));
        SetPaperColor(uint32_t(m_action->GetInt(BatchAction::kPaperColor)));
        break;
    case BatchAction::kRotate:
        RotateBox->SetVisible(true);
        // The edit copies the bar rather than the action, so both show the same angle even if the
        // bar adjusted the stored value to its range of 0 to 359.
        RotBar->SetPosition(m_action->GetInt(BatchAction::kAngle));
        RotEdit->SetPosition(RotBar->GetPosition());
        break;
    default:
        break;
    }
    // The shorter boxes leave a gap above the buttons, so these move up from 304 to 220 and the
    // client height drops from 331 to 247.
    if (m_action->GetKind() != BatchAction::kEffect)
    {
        OkButton->SetBounds(56, 304 - kShrink, 73, 25);
        CancelButton->SetBounds(152, 304 - kShrink, 73, 25);
        SetClientHeight(331 - kShrink);
    }
}

void TBatchParamsDialog::ShowEffectParams()
{
    // Indexes stop at 18; a larger mode value selects entry 18.
    FModeBox->SetItemIndex(std::min<int>(m_action->GetMixOp(), 18));
    FTransBar->SetPosition(m_action->GetTransparency());
    FTransEdit->SetPosition(FTransBar->GetPosition());
    const std::vector<BatchAction::Descriptor> descriptors = m_action->GetDescriptors();
    // Parameter k belongs to row k, and StoreEffectParams relies on the same pairing. Parameters
    // beyond the last row are neither shown nor stored, so they keep their values; a parameter of
    // another type leaves its row empty.
    for (size_t k = 0; k < descriptors.size() && k < size_t(kRows); ++k)
    {
        const BatchAction::Descriptor& d = descriptors[k];
        Row& row = Rows[k];
        if (d.type == BatchAction::kInteger)
        {
            const int32_t low = m_action->GetMinimum(d);
            const int32_t high = m_action->GetMaximum(d);
            row.label->SetCaption((m_action->GetName(d) + ":").GetData());
            // The limits are set before the position, because the row was built for 0 to 100 and a
            // value such as 150 would lie outside that range.
            row.edit->SetMax(high);
            row.edit->SetMin(low);
            row.edit->SetPosition(m_action->GetValue(d));
            row.bar->SetMax(high);
            row.bar->SetMin(low);
            // The paired edit may already have passed its value to the bar while the bar still had
            // its old range. Setting it again under the new limits gives the bar, which is what
            // gets stored, the action's value.
            row.bar->SetPosition(m_action->GetValue(d));
            // Widens the tick spacing with the range: 0 to 100 gives 5, 0 to 255 gives 11. Adding
            // 1 keeps the spacing from becoming 0 when the range is shorter than 25.
            row.bar->SetFrequency((high - low) / 25 + 1);
            row.bar->SetVisible(true);
            row.edit->SetVisible(true);
            row.label->SetVisible(true);
        }
        else if (d.type == BatchAction::kSwitch)
        {
            row.box->SetCaption(m_action->GetName(d).GetData());
            row.box->SetChecked(m_action->GetValue(d) != 0);
            row.box->SetVisible(true);
        }
        else if (d.type == BatchAction::kText)
        {
            row.text->SetText(m_action->GetText(d).GetData());
            row.label->SetCaption((m_action->GetName(d) + ":").GetData());
            row.text->SetVisible(true);
            row.label->SetVisible(true);
        }
    }
}

// Walks the descriptors in the same order and up to the same row limit as ShowEffectParams,
// reading from each row the control that was revealed for its type.
void TBatchParamsDialog::StoreEffectParams()
{
    // A list without a selection reports -1, which is stored as mode 0 instead of wrapping round
    // to 255.
    m_action->SetMixOp((unsigned char)std::max(0, FModeBox->GetItemIndex()));
    m_action->SetTransparency((unsigned char)FTransBar->GetPosition());
    const std::vector<BatchAction::Descriptor> descriptors = m_action->GetDescriptors();
    for (size_t k = 0; k < descriptors.size() && k < size_t(kRows); ++k)
    {
        const BatchAction::Descriptor& d = descriptors[k];
        const Row& row = Rows[k];
        if (d.type == BatchAction::kInteger)
            m_action->SetValue(d, row.bar->GetPosition());
        else if (d.type == BatchAction::kSwitch)
            m_action->SetValue(d, row.box->GetChecked() ? 1 : 0);
        else if (d.type == BatchAction::kText)
            m_action->SetText(d, GString(row.text->GetText().c_str()));
    }
}

// The only place where the action is changed. Any result other than mrOk leaves it as it was.
void TBatchParamsDialog::FormClose(TObject*)
{
    if (GetModalResult() != mrOk || !m_action)
        return;
    switch (m_action->GetKind())
    {
    case BatchAction::kEffect:
        StoreEffectParams();
        break;
    case BatchAction::kScale:
        StoreSizeFields(Scale);
        m_action->SetInt(BatchAction::kInterpolation, std::max(0, SInterpBox->GetItemIndex()));
        m_action->SetInt(BatchAction::kNoEnlarge, SSizeUBox->GetChecked() ? 1 : 0);
        m_action->SetInt(BatchAction::kNoReduce, SSizeDBox->GetChecked() ? 1 : 0);
        break;
    case BatchAction::kPageSize:
        StoreSizeFields(Page);
        m_action->SetInt(BatchAction::kPlacement, std::max(0, PPlacemBox->GetItemIndex()));
        // SetPaperColor has already cut the colour to 24 bits, so it fits the signed field without
        // turning negative.
        m_action->SetInt(BatchAction::kPaperColor, int32_t(m_paperColor));
        break;
    case BatchAction::kRotate:
        m_action->SetInt(BatchAction::kAngle, RotBar->GetPosition());
        break;
    default:
        break;
    }
}

// Sets only the result; the values are stored in FormClose, which looks for mrOk.
void TBatchParamsDialog::OkClick(GcButton*)
{
    SetModalResult(mrOk);
}

void TBatchParamsDialog::CancelClick(GcButton*)
{
    SetModalResult(mrCancel);
}
