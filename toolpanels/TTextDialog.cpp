/*
 * Builds the window's controls in code, fills them from the text tool's style block and writes the
 * user's changes back into it. The handlers bring the paired controls of a value into line (a
 * field with its picker, bar or arrows) and then go through ApplyStyle, which copies the fields
 * into the style and has the tool apply it. The shadow colour and the edge shape go another way:
 * their handlers write the style directly. m_loading, set while LoadControls fills the controls,
 * stops their change events from writing half-loaded values back. The two control lists, filled as
 * the rows are built, decide what the group switches enable.
 */
#include "TTextDialog.h"

#include "ColorButtonGlyph.h"
#include "EdgeProfilePicture.h"
#include "GFunctor.h"
#include "GcButton.h"
#include "InternEffectPanel.h"
#include "MonitorGammaTable.h"
#include "RStr.h"
#include "TBitBtn.h"
#include "TBitmap.h"
#include "TCheckBox.h"
#include "TDirectionControl.h"
#include "TGroupBox.h"
#include "TImageList.h"
#include "TIntEdit.h"
#include "TLabel.h"
#include "TMenuItem.h"
#include "TMyColorDialog.h"
#include "TPopupMenu.h"
#include "TSpeedButton.h"
#include "TTrackBar.h"
#include "TUpDown.h"
#include "TextToolMode.h"

#include <string>

namespace
{
constexpr int kTitle = 50075;
constexpr int kShadow = 49983;
constexpr int kDirection = 49956;
constexpr int kDistance = 49187;
constexpr int kPixels = 50284;
constexpr int kTransparency = 50088;
constexpr int kEdgeBlur = 49931;
constexpr int kShadowColor = 49986;
constexpr int kHighlighting = 49182;
constexpr int kEdgeShape = 49929;
constexpr int kWidth = 49341;
constexpr int kIncidence = 49433;
constexpr int kDepth = 50078;
constexpr int kShine = 49536;
constexpr int kReflection = 50316;
constexpr int kOk = 49860;
constexpr int kDegree = 49152;
// The style and the image list number the shapes 0 to 6, while the menu shows them as 1 to 7.
constexpr int kShapes = 7;

// The client area holds both groups, which end at 4 + 154 = 158 and 162 + 206 = 368, and below
// them the button from 375 to 400.
constexpr int kClientWidth = 248;
constexpr int kClientHeight = 405;
// Places inside the groups.
constexpr int kLabelLeft = 10;
constexpr int kRightColumn = 128;
// A bar ends at 118 + 78 = 196, exactly where its edit begins, so these three values change
// together.
constexpr int kBarLeft = 118;
constexpr int kBarWidth = 78;
constexpr int kBarEditLeft = 196;

// Adds the colon to a stored text. Rows that show the text just as it is stored call LoadRStr
// directly.
AnsiString FieldCaption(int id)
{
    return LoadRStr(id) + ":";
}

// The picker's direction in whole degrees, 0..359.
int Degrees(const TDirectionControl* picker)
{
    // The picker counts in hundredths of a degree and may be negative or past a full turn. -4500
    // gives -45, then 315; 36000 gives 360, then 0.
    return (picker->GetDirection() / 100 % 360 + 360) % 360;
}
} // namespace

// The tool must not be null, since the initialiser already takes the address of its style. The
// window keeps both pointers, so the tool has to outlive it.
TTextDialog::TTextDialog(TComponent* owner, TextToolMode* tool)
    : DialogSkinForm(owner), m_tool(tool), m_style(&tool->GetStyle())
{
    SetColor(clBtnFace);
    // The window must exist before the client size is set, because the frame around the client
    // area is part of the calculation.
    HandleNeeded();
    SetClientWidth(kClientWidth);
    SetClientHeight(kClientHeight);
    SetFormStyle(fsStayOnTop);
    SetCentered(true);
    SetCaption(LoadRStrGString(kTitle));

    // The shadow. The group's switch stands where its caption would.
    ShadowGroup = new TGroupBox(this);
    ShadowGroup->SetParent(this);
    ShadowGroup->SetBounds(2, 4, 244, 154);
    // The switch is deliberately not in m_shadowControls: EnableControls would disable it along
    // with the group, and the user could not turn the shadow on again.
    SBox = new TCheckBox(this);
    SBox->SetParent(ShadowGroup);
    SBox->SetBounds(8, 0, 66, 17);
    SBox->SetCaption(LoadRStr(kShadow));
    SBox->OnClick = [this](TObject*) { SBoxClick(); };

    // Labels, pickers and buttons are entered in the control list here; AddEdit and AddArrows
    // enter what they make themselves.
    m_shadowControls.push_back(AddLabel(ShadowGroup, kLabelLeft, 22, FieldCaption(kDirection)));
    SDirEdit = AddEdit(ShadowGroup, kLabelLeft, 40, 0, 359);
    SDirEdit->OnChange = [this](TObject*) { SDirEditChange(); };
    m_shadowControls.push_back(AddLabel(ShadowGroup, kLabelLeft + 35, 44, LoadRStr(kDegree)));
    SDirection = new TDirectionControl(this, 0);
    SDirection->SetParent(ShadowGroup);
    SDirection->SetBounds(66, 24, 39, 39);
    SDirection->OnChange = [this](TObject*) { SDirectionChange(); };
    m_shadowControls.push_back(SDirection);
    m_shadowControls.push_back(AddLabel(ShadowGroup, kRightColumn, 22, FieldCaption(kShadowColor)));
    SClrBtn = new TBitBtn(this);
    SClrBtn->SetParent(ShadowGroup);
    SClrBtn->SetBounds(kRightColumn, 40, 29, 21);
    SClrBtn->OnClick = [this](TObject*) { SClrBtnClick(); };
    m_shadowControls.push_back(SClrBtn);

    // The edit and arrows entries are references to the dialog's members, so the loop below sets
    // SDistEdit and the others through them. The field entry names the style value that the row
    // edits.
    struct ShadowRow
    {
        int top;
        AnsiString caption;
        int maximum;
        AnsiString unit;
        TIntEdit*& edit;
        TUpDown*& arrows;
        int32_t TextStyle::*field;
    };
    const ShadowRow rows[] = {
        {72, FieldCaption(kDistance), 100, LoadRStr(kPixels), SDistEdit, SDistA, &TextStyle::shadowDistance},
        {98, FieldCaption(kTransparency), 99, "%", STransEdit, STransEditA, &TextStyle::shadowTransparency},
        {124, LoadRStr(kEdgeBlur), 100, LoadRStr(kPixels), SSmoothEdit, SSmoothEditA, &TextStyle::shadowBlur},
    };
    for (const ShadowRow& row : rows)
    {
        m_shadowControls.push_back(AddLabel(ShadowGroup, kLabelLeft, row.top + 4, row.caption));
        row.edit = AddEdit(ShadowGroup, kRightColumn, row.top, 0, row.maximum);
        row.arrows = AddArrows(ShadowGroup, row.edit, 0, row.maximum);
        m_shadowControls.push_back(AddLabel(ShadowGroup, kRightColumn + 50, row.top + 4, row.unit));
        // The handlers run long after the rows array is gone, so they capture copies of the
        // pointers and not the row.
        TIntEdit* edit = row.edit;
        TUpDown* arrows = row.arrows;
        int32_t TextStyle::*field = row.field;
        edit->OnChange = [this, edit, field](TObject*) { ShadowEditChange(edit, field); };
        arrows->OnClick = [this, arrows, edit](TObject*, TUDBtnType) { ShadowArrowsClick(arrows, edit); };
    }

    // The highlighting.
    BevelGroup = new TGroupBox(this);
    BevelGroup->SetParent(this);
    BevelGroup->SetBounds(2, 162, 244, 206);
    BBox = new TCheckBox(this);
    BBox->SetParent(BevelGroup);
    BBox->SetBounds(8, 0, 108, 17);
    BBox->SetCaption(LoadRStr(kHighlighting));
    BBox->OnClick = [this](TObject*) { BBoxClick(); };

    m_bevelControls.push_back(AddLabel(BevelGroup, kLabelLeft, 22, FieldCaption(kDirection)));
    BDirEdit = AddEdit(BevelGroup, kLabelLeft, 40, 0, 359);
    BDirEdit->OnChange = [this](TObject*) { BDirEditChange(); };
    m_bevelControls.push_back(AddLabel(BevelGroup, kLabelLeft + 35, 44, LoadRStr(kDegree)));
    BDirection = new TDirectionControl(this, 0);
    BDirection->SetParent(BevelGroup);
    BDirection->SetBounds(66, 24, 39, 39);
    BDirection->OnChange = [this](TObject*) { BDirectionChange(); };
    m_bevelControls.push_back(BDirection);
    m_bevelControls.push_back(AddLabel(BevelGroup, kRightColumn, 22, FieldCaption(kEdgeShape)));
    BevelBtn = new TSpeedButton(this);
    BevelBtn->SetParent(BevelGroup);
    BevelBtn->SetBounds(kRightColumn, 38, 41, 41);
    BevelBtn->OnClick = [this](TObject*) { BevelBtnClick(); };
    m_bevelControls.push_back(BevelBtn);

    // The minimum and maximum bound both the bar and its edit, so the two can show the same
    // values. The rows are 24 pixels apart.
    AddBarRow(84, kWidth, true, 1, 32, 4, nullptr, BevelWBar, BevelWEdit);
    // The unit text is a temporary that lives until the call returns, so AddBarRow may use the
    // pointer during the call but must not keep it.
    AddBarRow(108, kIncidence, true, 0, 90, 10, LoadRStr(kDegree).c_str(), BInclBar, BInclEdit);
    AddBarRow(132, kDepth, true, 1, 100, 10, nullptr, BDepthBar, BDepthEdit);
    AddBarRow(156, kShine, false, 0, 1000, 100, "%", BGlanzBar, BGlanzEdit);
    AddBarRow(180, kReflection, false, 0, 255, 32, nullptr, BMetalBar, BMetalEdit);

    // The shapes, the button's picture and the menu's.
    ImageList1 = new TImageList(kEdgeProfilePictureSize, kEdgeProfilePictureSize, this);
    ImageList1->SetMasked(false);
    PopupMenu1 = new TPopupMenu(this);
    PopupMenu1->SetImages(ImageList1);
    for (int shape = 0; shape < kShapes; ++shape)
    {
        const std::unique_ptr<TBitmap> picture = EdgeProfilePicture(shape);
        ImageList1->Add(picture.get(), nullptr);
        TMenuItem* item = new TMenuItem(PopupMenu1);
        item->SetCaption(AnsiString(std::to_string(shape + 1).c_str()));
        item->SetImageIndex(shape);
        // The shape is captured by value, which gives each item its own number.
        item->OnClick = [this, shape](TObject*) { ShapeItemClick(shape); };
        PopupMenu1->GetItems()->Add(item);
    }

    // The button has no owning component, so the unique_ptr frees it; the controls created with
    // this as their owner are freed by the dialog.
    OkButton = std::make_unique<GcButton>(nullptr);
    OkButton->SetParentWindow(this);
    OkButton->SetBounds(85, 375, 75, 25);
    OkButton->SetCaption(LoadRStrGString(kOk));
    OkButton->SetOnClick(new GFunctor1_void<TTextDialog, GcButton*>(this, &TTextDialog::OkClick));
    OkButton->Show();

    OnShow = [this](TObject*) { FormShow(); };
    // The handlers are attached by now and may run while the controls are filled; m_loading keeps
    // them from applying anything. EnableControls comes after, since it reads the switches that
    // LoadControls sets.
    LoadControls();
    EnableControls();
    DrawSwatch();
}

// The button is a skinned component docked into the window: it goes before the window.
TTextDialog::~TTextDialog()
{
    OkButton.reset();
}

TLabel* TTextDialog::AddLabel(TGroupBox* group, int left, int top, const AnsiString& caption)
{
    auto* label = new TLabel(this);
    label->SetParent(group);
    label->SetAutoSize(true);
    label->SetBounds(left, top, 40, 13);
    label->SetCaption(caption);
    return label;
}

// The group decides which list the edit joins, so ShadowGroup must be set before the first call.
TIntEdit* TTextDialog::AddEdit(TGroupBox* group, int left, int top, int minimum, int maximum)
{
    auto* edit = new TIntEdit(this);
    edit->SetParent(group);
    edit->SetBounds(left, top, 33, 21);
    edit->SetMin(minimum);
    edit->SetMax(maximum);
    (group == ShadowGroup ? m_shadowControls : m_bevelControls).push_back(edit);
    return edit;
}

// Meant for the shadow group: the arrows join m_shadowControls whatever group is passed.
TUpDown* TTextDialog::AddArrows(TGroupBox* group, TIntEdit* edit, int minimum, int maximum)
{
    auto* arrows = new TUpDown(this);
    arrows->SetParent(group);
    arrows->SetMin(minimum);
    arrows->SetMax(maximum);
    arrows->SetAssociate(edit);
    // The window attaches itself to the edit when it is made: make it, then put both back.
    arrows->GetHandle();
    const int left = edit->GetLeft();
    const int top = edit->GetTop();
    edit->SetBounds(left, top, 33, 21);
    // The edit's 33 pixels and the arrows' 15 make 48, which leaves 2 before the unit label that
    // the constructor puts 50 to the right of the edit.
    arrows->SetBounds(left + 33, top, 15, 21);
    m_shadowControls.push_back(arrows);
    return arrows;
}

// The page step equals the tick spacing, so a bar of 0..1000 with a frequency of 100 pages by one
// tick, 100 at a time.
TTrackBar* TTextDialog::AddBar(TGroupBox* group, int top, int minimum, int maximum, int frequency)
{
    auto* bar = new TTrackBar(this);
    bar->SetParent(group);
    bar->SetBounds(kBarLeft, top, kBarWidth, 24);
    bar->SetMax(maximum);
    bar->SetMin(minimum);
    bar->SetFrequency(frequency);
    bar->SetPageSize(frequency);
    InternEffectPanel::HideTrackBarSelection(bar->GetHandle());
    m_bevelControls.push_back(bar);
    return bar;
}

void TTextDialog::AddBarRow(int top, int captionId, bool colon, int minimum, int maximum, int frequency,
                            const char* unit, TTrackBar*& bar, TIntEdit*& edit)
{
    m_bevelControls.push_back(
        AddLabel(BevelGroup, kLabelLeft, top + 4, colon ? FieldCaption(captionId) : LoadRStr(captionId)));
    bar = AddBar(BevelGroup, top, minimum, maximum, frequency);
    edit = AddEdit(BevelGroup, kBarEditLeft, top + 1, minimum, maximum);
    // A null unit means a row without a unit label.
    if (unit)
        m_bevelControls.push_back(AddLabel(BevelGroup, kBarEditLeft + 35, top + 5, unit));
    // The parameters are references to members and end with the call, so the handlers capture the
    // pointers themselves.
    TTrackBar* b = bar;
    TIntEdit* e = edit;
    bar->OnChange = [this, b, e](TObject*) { BarChange(b, e); };
    edit->OnChange = [this, b, e](TObject*) { BarEditChange(b, e); };
}

void TTextDialog::LoadControls()
{
    // The earlier value is put back at the end, so a load inside another load does not lift the
    // block too soon.
    const bool was = m_loading;
    m_loading = true;
    const TextStyle& s = *m_style;
    SBox->SetChecked(s.shadowOn != 0);
    // The style holds whole degrees and the picker hundredths: 45 becomes 4500.
    SDirection->SetDirection(s.shadowDirection * 100);
    SDirEdit->SetPosition(s.shadowDirection);
    SDistEdit->SetPosition(s.shadowDistance);
    // The arrows take their value from the edit and not from the style, so both start from the
    // same number whatever the edit made of it.
    SDistA->SetPosition(SDistEdit->GetPosition());
    STransEdit->SetPosition(s.shadowTransparency);
    STransEditA->SetPosition(STransEdit->GetPosition());
    SSmoothEdit->SetPosition(s.shadowBlur);
    SSmoothEditA->SetPosition(SSmoothEdit->GetPosition());
    BBox->SetChecked(s.bevelOn != 0);
    BDirection->SetDirection(s.lightDirection * 100);
    BDirEdit->SetPosition(s.lightDirection);
    const struct
    {
        TTrackBar* bar;
        TIntEdit* edit;
        int32_t value;
    } pairs[] = {{BevelWBar, BevelWEdit, s.bevelWidth},
                 {BInclBar, BInclEdit, s.lightIncidence},
                 {BDepthBar, BDepthEdit, s.bevelDepth},
                 {BGlanzBar, BGlanzEdit, s.bevelShine},
                 {BMetalBar, BMetalEdit, s.bevelReflection}};
    // Setting a bar or an edit may raise the handler of its partner; that handler only passes the
    // same value across and ends in the blocked ApplyStyle.
    for (const auto& pair : pairs)
    {
        pair.bar->SetPosition(pair.value);
        pair.edit->SetPosition(pair.value);
    }
    ShowShape();
    m_loading = was;
}

// Goes by the switches and not by the style, so after a change of the style LoadControls has to
// run first.
void TTextDialog::EnableControls()
{
    const bool shadow = SBox->GetChecked();
    for (TControl* control : m_shadowControls)
        control->SetEnabled(shadow);
    const bool bevel = BBox->GetChecked();
    for (TControl* control : m_bevelControls)
        control->SetEnabled(bevel);
}

// Copies all the fields at once, whichever control changed, so a field that is out of date would
// overwrite its value in the style. Bars, pickers and arrows are not read here: their handlers
// must update the edit first. The shadow colour and the edge shape have no field and are left as
// they are.
void TTextDialog::ApplyStyle()
{
    if (m_loading)
        return;
    TextStyle& s = *m_style;
    s.shadowOn = SBox->GetChecked() ? 1 : 0;
    s.shadowDistance = SDistEdit->GetPosition();
    s.shadowDirection = SDirEdit->GetPosition();
    s.shadowTransparency = STransEdit->GetPosition();
    s.shadowBlur = SSmoothEdit->GetPosition();
    s.bevelOn = BBox->GetChecked() ? 1 : 0;
    s.lightDirection = BDirEdit->GetPosition();
    s.bevelWidth = BevelWEdit->GetPosition();
    s.bevelDepth = BDepthEdit->GetPosition();
    s.bevelShine = BGlanzEdit->GetPosition();
    s.lightIncidence = BInclEdit->GetPosition();
    s.bevelReflection = BMetalEdit->GetPosition();
    // The style is complete before the tool applies it, and followers are told last, when the text
    // already has the new look.
    m_tool->ApplyStyle();
    if (OnStyleApplied)
        OnStyleApplied(this);
}

void TTextDialog::FormShow()
{
    // The style may have been changed elsewhere (the task assistant's title page) while the
    // window was hidden: it shows what the text gets.
    LoadControls();
    // LoadControls does not cover the colour button, so its swatch is drawn separately.
    DrawSwatch();
    EnableControls();
}

// During a load the style is the source and is not written, but the controls' usability still
// follows the switch.
void TTextDialog::SBoxClick()
{
    if (!m_loading)
        m_style->shadowOn = SBox->GetChecked() ? 1 : 0;
    EnableControls();
    ApplyStyle();
}

// Works like SBoxClick, for the highlighting switch and its group.
void TTextDialog::BBoxClick()
{
    if (!m_loading)
        m_style->bevelOn = BBox->GetChecked() ? 1 : 0;
    EnableControls();
    ApplyStyle();
}

// The field is set first because ApplyStyle takes the direction from it and not from the picker.
void TTextDialog::SDirectionChange()
{
    SDirEdit->SetPosition(Degrees(SDirection));
    ApplyStyle();
}

void TTextDialog::SDirEditChange()
{
    // Leaving the field unchanged passes nothing on.
    const int value = SDirEdit->GetPosition();
    // This also ends the exchange between picker and field. With the picker at 4550 the field
    // shows 45; its change event finds 45 on both sides and returns, so the picker is not pulled
    // back to 4500.
    if (value == Degrees(SDirection))
        return;
    SDirection->SetDirection(value * 100);
    ApplyStyle();
}

// The same exchange as for the shadow, with the result going to lightDirection.
void TTextDialog::BDirectionChange()
{
    BDirEdit->SetPosition(Degrees(BDirection));
    ApplyStyle();
}

void TTextDialog::BDirEditChange()
{
    const int value = BDirEdit->GetPosition();
    if (value == Degrees(BDirection))
        return;
    BDirection->SetDirection(value * 100);
    ApplyStyle();
}

// Compares with the style, so a change event that brings no new value does not make the tool apply
// the style again.
void TTextDialog::ShadowEditChange(TIntEdit* edit, int32_t TextStyle::*field)
{
    if (edit->GetPosition() == m_style->*field)
        return;
    ApplyStyle();
}

// The arrows keep a position of their own, which must reach the field before ApplyStyle reads it.
void TTextDialog::ShadowArrowsClick(TUpDown* arrows, TIntEdit* edit)
{
    edit->SetPosition(arrows->GetPosition());
    ApplyStyle();
}

// Setting the edit may call BarEditChange, which gives the bar the position it already has, so the
// exchange stops there.
void TTextDialog::BarChange(TTrackBar* bar, TIntEdit* edit)
{
    edit->SetPosition(bar->GetPosition());
    ApplyStyle();
}

// Typing 20 into the width field moves its bar to 20, and BarChange then applies the style.
void TTextDialog::BarEditChange(TTrackBar* bar, TIntEdit* edit)
{
    // The bar applies when it moves; a value it already shows changes nothing.
    bar->SetPosition(edit->GetPosition());
}

void TTextDialog::SClrBtnClick()
{
    {
        // The dialog keeps red in the low byte.
        TMyColorDialog dialog(nullptr);
        // The style keeps red in the high byte of its 24 bits: 0xFF8000 goes to the dialog as
        // 0x0080FF, and the answer is swapped back the same way. The mask drops the byte above the
        // colour.
        dialog.CurrentColor = SwapRedBlue(static_cast<uint32_t>(m_style->shadowColor) & 0xFFFFFF);
        if (dialog.RunModal() == 1)
        {
            m_style->shadowColor = static_cast<int32_t>(SwapRedBlue(dialog.CurrentColor & 0xFFFFFF));
            DrawSwatch();
        }
    }
    // Runs once the colour dialog has been destroyed, and after a cancel too; the colour is then
    // the old one.
    ApplyStyle();
}

// The monitor's gamma table changes the swatch alone; the colour in the style stays uncorrected.
void TTextDialog::DrawSwatch()
{
    SetColorButtonGlyph(SClrBtn, ApplyChannelTables(static_cast<uint32_t>(m_style->shadowColor) & 0xFFFFFF,
                                                    MonitorGammaTable.data()));
}

void TTextDialog::BevelBtnClick()
{
    // Popup expects screen coordinates. The menu's corner is the button's top left corner.
    const TPoint corner = BevelBtn->ClientToScreen(TPoint(0, 0));
    PopupMenu1->Popup(corner.x, corner.y);
}

void TTextDialog::ShapeItemClick(int shape)
{
    if (shape < 0 || shape >= kShapes)
        return;
    // Written directly, as ApplyStyle does not copy the shape; it must be in the style before both
    // calls below.
    m_style->bevelShape = shape;
    ShowShape();
    ApplyStyle();
}

// A shape outside 0..6 is shown as shape 0, without changing the style. If the image list yields
// no picture, the button keeps the one it has.
void TTextDialog::ShowShape()
{
    const int shape = m_style->bevelShape >= 0 && m_style->bevelShape < kShapes ? m_style->bevelShape : 0;
    TBitmap picture;
    if (ImageList1->GetBitmap(shape, &picture))
        BevelBtn->SetGlyph(&picture);
}

// The changes were applied as they were made, so closing has nothing to write back.
void TTextDialog::OkClick(GcButton*)
{
    CloseWindow();
}
