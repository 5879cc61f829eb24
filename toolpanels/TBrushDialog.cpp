/*
 * Shows one brush on five pages of controls and writes the user's changes straight into it.
 * AddField and the range bars of the dots page record which getter and setter of Brush a control
 * stands for, so that LoadControls and a few shared handlers can serve them by index. LoadControls
 * carries values from the brush to the controls with m_loading on, and the handlers carry them
 * back only while it is off. The templates page passes clones between the library and the current
 * tool, so edits to a chosen template leave the library's brush as it was.
 */
#include "TBrushDialog.h"

#include "Brush.h"
#include "BrushSrv.h"
#include "ClampIntEdit.h"
#include "ColorVCL.h"
#include "Core.h"
#include "GFunctor.h"
#include "GcButton.h"
#include "InternEffectPanel.h"
#include "RStr.h"
#include "ShowMessageBox.h"
#include "SkinColors.h"
#include "TBitmap.h"
#include "TBitmapChooser.h"
#include "TCheckBox.h"
#include "TEdit.h"
#include "TEditDlg.h"
#include "TFont.h"
#include "TIntEdit.h"
#include "TLabel.h"
#include "TListBox.h"
#include "TPageControl.h"
#include "TSpeedButton.h"
#include "TTabSheet.h"
#include "TTrackBar.h"
#include "TUpDown.h"
#include "controls/tabcontrol.h"

#include <string>

namespace
{

constexpr int kCaption = 49891;
constexpr int kNoOptions = 50334;
constexpr int kShapePage = 49512, kColorPage = 49477, kDotsPage = 50092, kOrbitsPage = 49867,
              kTemplatesPage = 50287;
constexpr int kSize = 49543, kRotate = 49392, kLevel = 49418, kSoftEdge = 50175, kDistance = 49187,
              kPressure = 49400, kFlowRate = 49410;
constexpr int kMixColor = 49484, kPreserveColor = 49483, kBlur = 49987, kFade = 49248;
constexpr int kNumber = 49233, kRadius = 49921, kLinear = 49683, kHue = 49481, kSpeed = 49532,
              kSaturation = 49973, kBrightness = 49556;
constexpr int kActivateOrbits = 49868, kOrbitNumber = 49235, kOrbitingSpeed = 50104, kRadiusVariance = 49923,
              kVarianceSpeed = 50124, kExcludeCentre = 49758;
constexpr int kSave = 50032, kDelete = 49700, kSaveBrush = 49893, kBrushName = 49898, kNameExists = 49448;
constexpr int kModalOk = 1;

// The edits with their arrows: the edit's room, of which the arrows take the right part; wide
// enough for four digits in the dialog's font.
constexpr int kEditLeft = 139, kEditWidth = 45, kArrowsWidth = 15, kRowHeight = 21;
// The flatness field and its arrows beside it.
constexpr int kFlatLeft = kEditLeft, kFlatTop = 56, kFlatWidth = kEditWidth - kArrowsWidth,
              kFlatMaximum = 100, kFlatArrowsMaximum = 99;

// Five pages do not fit one row of tabs in the editor's width: they wrap into rows.
class BrushPageControl : public TPageControl
{
  public:
    using TPageControl::TPageControl;

  protected:
    void CreateParams(TCreateParams& params) override
    {
        TPageControl::CreateParams(params);
        params.Style |= TCS_MULTILINE;
    }
};
constexpr int kShapeSide = 70, kPreviewSide = 64;
constexpr int kNameLimit = 48;
// Never a grey and not the label's red: the preview has no see-through pixel.
constexpr TColor kNoSeeThrough = clFuchsia;

std::string Caption(int id, bool colon)
{
    std::string text = LoadRStr(id).c_str();
    return colon ? text + ":" : text;
}

} // namespace

TBrushDialog::TBrushDialog(TComponent* owner, BrushSrv* library, const std::string& tipFile)
    : TForm(owner, 0), m_library(library)
{
    // Controls made below report their first values as changes; none is the user's.
    m_loading = true;
    SetBorderStyle(bsNone);
    SetFormStyle(fsStayOnTop);
    SetColor(ColorVCL::ToTColor(g_skinColors[kDialogBgColor]));
    GetFont()->SetName("MS Sans Serif");
    GetFont()->SetSize(8);
    SetClientWidth(kWidth);
    SetClientHeight(kHeight);
    SetCaption(LoadRStr(kCaption));

    PageControl1 = new BrushPageControl(this);
    PageControl1->SetParent(this);
    PageControl1->SetBounds(0, 0, kWidth, kHeight);
    const auto sheet = [this](int captionId)
    {
        auto* page = new TTabSheet(this);
        page->SetParent(PageControl1);
        page->SetCaption(LoadRStr(captionId));
        return page;
    };
    ShapeSheet = sheet(kShapePage);
    ColorSheet = sheet(kColorPage);
    DotsSheet = sheet(kDotsPage);
    OrbitsSheet = sheet(kOrbitsPage);
    TemplatesSheet = sheet(kTemplatesPage);
    PageControl1->SetActivePage(ShapeSheet);

    NoOptions = new TLabel(this);
    NoOptions->SetParent(this);
    NoOptions->SetWordWrap(true);
    NoOptions->SetBounds(8, 8, kWidth - 16, 60);
    NoOptions->SetCaption(LoadRStr(kNoOptions));
    // Hidden until SetBrush meets a tool without a brush of this kind; it then stands in place of
    // the pages.
    NoOptions->SetVisible(false);

    BuildShapePage();
    BuildColorPage();
    BuildDotsPage();
    BuildOrbitsPage();
    BuildTemplatesPage();
    // Comes after the pages, since the list of sliders is filled while the dots page is built.
    for (const Slider& slider : m_sliders)
        InternEffectPanel::HideTrackBarSelection(slider.bar->GetHandle());

    // Made without an owner component, so that m_chooser alone decides when it goes.
    m_chooser = std::make_unique<TBitmapChooser>(nullptr, this, tipFile);
    m_loading = false;
    FillTemplates();
}

TBrushDialog::~TBrushDialog()
{
    // The chooser keeps a plain pointer to this dialog, so it goes while the dialog is still
    // whole.
    m_chooser.reset();
    // The toolkit's components go before the windows they live in.
    DeleteButton.reset();
    SaveButton.reset();
}

// ---- Building

TLabel* TBrushDialog::AddLabel(TTabSheet* page, int left, int top, int width, const std::string& text)
{
    auto* label = new TLabel(this);
    label->SetParent(page);
    label->SetBounds(left, top, width, 13);
    label->SetCaption(AnsiString(text.c_str()));
    return label;
}

TCheckBox* TBrushDialog::AddCheckBox(TTabSheet* page, int top, int captionId)
{
    auto* box = new TCheckBox(this);
    box->SetParent(page);
    box->SetBounds(6, top, 178, 17);
    box->SetCaption(LoadRStr(captionId));
    return box;
}

// Makes one row, an edit with arrows in its right end, and ties it to a getter and setter of Brush
// through an entry in m_fields. A captionId of 0 leaves out the label, for rows that have one of
// their own. The preview flag says whether a change of the value redraws the picture on the shape
// button; formDefault is what shows until a brush is loaded.
TBrushDialog::Field& TBrushDialog::AddField(TTabSheet* page, int top, int captionId, bool colon, int minimum,
                                            int maximum, int formDefault, int (Brush::*get)() const,
                                            void (Brush::*set)(int), bool preview, TEdit*& edit,
                                            TUpDown*& arrows, int labelLeft)
{
    // The label ends 2 pixels short of the edit: beside the shape button it starts at 80 and is
    // 139 - 2 - 80 = 57 wide.
    if (captionId)
        AddLabel(page, labelLeft, top + 4, kEditLeft - 2 - labelLeft, Caption(captionId, colon));
    edit = new TEdit(this);
    edit->SetParent(page);
    edit->SetBounds(kEditLeft, top, kEditWidth, kRowHeight);
    edit->SetText(AnsiString(std::to_string(formDefault).c_str()));
    arrows = new TUpDown(this);
    arrows->SetParent(page);
    arrows->SetBounds(kEditLeft + kEditWidth - kArrowsWidth, top, kArrowsWidth, kRowHeight);
    arrows->SetMin(minimum);
    arrows->SetMax(maximum);
    arrows->SetPosition(formDefault);
    // An up-down control otherwise writes a separator into numbers from 1000 up, and the distance
    // field goes to 5000.
    arrows->SetThousands(false);
    arrows->SetAssociate(edit);
    const size_t index = m_fields.size();
    m_fields.push_back({edit, arrows, minimum, maximum, get, set, preview});
    // The handlers go on after the first values are set, so setting those runs no handler. They
    // capture the index and look the entry up at each event, so rows added later do not disturb
    // them.
    edit->OnChange = [this, index](TObject*) { FieldChange(index); };
    arrows->OnClick = [this, index](TObject*, TUDBtnType) { ArrowsClick(index); };
    return m_fields.back();
}

void TBrushDialog::BuildShapePage()
{
    TTabSheet* page = ShapeSheet;
    BrushShape = new TSpeedButton(this);
    BrushShape->SetParent(page);
    BrushShape->SetBounds(4, 4, kShapeSide, kShapeSide);
    BrushShape->OnClick = [this](TObject* sender) { BrushShapeClick(sender); };

    // Beside the shape button the label column starts right of it.
    constexpr int beside = 4 + kShapeSide + 6;
    AddField(page, 6, kSize, true, 1, 200, 31, &Brush::GetSize, &Brush::SetSize, true, BrushSize, BrushSizeA,
             beside);
    AddField(page, 31, kRotate, true, 0, 359, 0, &Brush::GetRotate, &Brush::SetRotate, true, BrushRotate,
             BrushRotateA, beside);

    AddLabel(page, beside, kFlatTop + 4, kFlatLeft - beside - 4, Caption(kLevel, false));
    // Flatness is not one of the m_fields: its edit and arrows are separate controls with no
    // SetAssociate between them, so FlatChange and FlatArrowsClick copy the number across and
    // LoadControls sets both.
    BrushFlat = new TIntEdit(this);
    BrushFlat->SetParent(page);
    BrushFlat->SetBounds(kFlatLeft, kFlatTop, kFlatWidth, kRowHeight);
    BrushFlat->SetMax(kFlatMaximum);
    BrushFlat->SetPosition(0);
    BrushFlat->OnChange = [this](TObject* sender) { FlatChange(sender); };
    BrushFlatA = new TUpDown(this);
    BrushFlatA->SetParent(page);
    BrushFlatA->SetBounds(kFlatLeft + kFlatWidth, kFlatTop, kArrowsWidth, kRowHeight);
    BrushFlatA->SetMin(0);
    BrushFlatA->SetMax(kFlatArrowsMaximum);
    BrushFlatA->SetPosition(0);
    BrushFlatA->OnClick = [this](TObject*, TUDBtnType) { FlatArrowsClick(); };

    AddField(page, 84, kSoftEdge, false, 0, 100, 0, &Brush::GetSoft, &Brush::SetSoft, true, BrushSoft,
             BrushSoftA);
    AddField(page, 109, kDistance, true, 1, 5000, 10, &Brush::GetStep, &Brush::SetStep, false, BrushStep,
             BrushStepA);
    AddField(page, 134, kPressure, true, 1, 100, 100, &Brush::GetPressure, &Brush::SetPressure, true,
             BrushPressure, BrushPressureA);
    AddField(page, 159, kFlowRate, false, 0, 100, 0, &Brush::GetSpray, &Brush::SetSpray, false, BrushSpray,
             BrushSprayA);
}

void TBrushDialog::BuildColorPage()
{
    TTabSheet* page = ColorSheet;
    AddField(page, 8, kMixColor, false, 0, 100, 0, &Brush::GetChange, &Brush::SetChange, false, BrushChange,
             BrushChangeA);
    AddField(page, 33, kPreserveColor, false, 0, 100, 0, &Brush::GetHold, &Brush::SetHold, false, BrushHold,
             BrushHoldA);
    AddField(page, 58, kBlur, false, 0, 100, 0, &Brush::GetSmear, &Brush::SetSmear, false, BrushSmear,
             BrushSmearA);
    AddField(page, 83, kFade, true, 0, 100, 0, &Brush::GetFader, &Brush::SetFader, false, BrushFader,
             BrushFaderA);
}

// Each of the last three rows edits two numbers of the brush: the bar one from 0 to 255, the field
// beside it one from 0 to 100, under the speed label. EnableFields opens these fields only while
// the linear box is ticked; the bars stay open either way.
void TBrushDialog::BuildDotsPage()
{
    TTabSheet* page = DotsSheet;
    AddField(page, 6, kNumber, true, 1, 100, 1, &Brush::GetDots, &Brush::SetDots, false, BrushDots,
             BrushDotsA);
    AddField(page, 31, kRadius, true, 0, 100, 0, &Brush::GetDotRadius, &Brush::SetDotRadius, false,
             BrushDotRadius, BrushDotRadiusA);
    BrushDotLinear = AddCheckBox(page, 58, kLinear);
    BrushDotLinear->OnClick = [this](TObject*)
    {
        if (m_loading || !m_brush)
            return;
        m_brush->SetDotLinear(BrushDotLinear->GetChecked());
        // Reloading brings the speed fields in or out of use through EnableFields. It also sets
        // the box itself, and m_loading stops that from coming back here.
        LoadControls();
    };
    AddLabel(page, kEditLeft, 80, kEditWidth, Caption(kSpeed, true));

    // A range bar with its number, and the speed of the linear walk beside it.
    const auto row = [&](int top, int captionId, int (Brush::*getMax)() const, void (Brush::*setMax)(int),
                         int (Brush::*get)() const, void (Brush::*set)(int), TTrackBar*& bar, TLabel*& value,
                         TEdit*& edit, TUpDown*& arrows)
    {
        AddLabel(page, 4, top + 4, 62, Caption(captionId, false));
        bar = new TTrackBar(this);
        bar->SetParent(page);
        bar->SetBounds(64, top - 2, 54, 25);
        bar->SetMin(0);
        bar->SetMax(255);
        bar->SetTickStyle(tsNone);
        bar->SetPageSize(16);
        value = AddLabel(page, 118, top + 4, 20, "0");
        const size_t index = m_sliders.size();
        m_sliders.push_back({bar, value, getMax, setMax});
        bar->OnChange = [this, index](TObject*) { SliderChange(index); };
        AddField(page, top, 0, false, 0, 100, 10, get, set, false, edit, arrows);
    };
    row(98, kHue, &Brush::GetDotHueMax, &Brush::SetDotHueMax, &Brush::GetDotHue, &Brush::SetDotHue,
        BrushDotHueMax, BrushDotHueMaxValue, BrushDotHue, BrushDotHueA);
    row(126, kSaturation, &Brush::GetDotSatMax, &Brush::SetDotSatMax, &Brush::GetDotSat, &Brush::SetDotSat,
        BrushDotSatMax, BrushDotSatMaxValue, BrushDotSat, BrushDotSatA);
    row(154, kBrightness, &Brush::GetDotBrightMax, &Brush::SetDotBrightMax, &Brush::GetDotBright,
        &Brush::SetDotBright, BrushDotBrightMax, BrushDotBrightMaxValue, BrushDotBright, BrushDotBrightA);
}

void TBrushDialog::BuildOrbitsPage()
{
    TTabSheet* page = OrbitsSheet;
    OrbitsActivate = AddCheckBox(page, 6, kActivateOrbits);
    OrbitsActivate->OnClick = [this](TObject*)
    {
        if (m_loading || !m_brush)
            return;
        m_brush->SetOrbitsActive(OrbitsActivate->GetChecked());
        LoadControls();
    };
    AddField(page, 30, kOrbitNumber, true, 1, 100, 1, &Brush::GetOrbitNum, &Brush::SetOrbitNum, false,
             BrushOrbitNum, BrushOrbitNumA);
    AddField(page, 55, kRadius, true, 0, 100, 0, &Brush::GetOrbitRadius, &Brush::SetOrbitRadius, false,
             BrushOrbitRadius, BrushOrbitRadiusA);
    AddField(page, 80, kOrbitingSpeed, false, 0, 100, 0, &Brush::GetOrbitRotSpeed, &Brush::SetOrbitRotSpeed,
             false, BrushOrbitRotSpeed, BrushOrbitRotSpeedA);
    AddField(page, 105, kRadiusVariance, true, 0, 100, 0, &Brush::GetOrbitGrowAm, &Brush::SetOrbitGrowAm,
             false, BrushOrbitGrowAm, BrushOrbitGrowAmA);
    AddField(page, 130, kVarianceSpeed, false, 0, 100, 0, &Brush::GetOrbitSpeedGrow,
             &Brush::SetOrbitSpeedGrow, false, BrushOrbitSpeedGrow, BrushOrbitSpeedGrowA);
    OrbitsMiddle = AddCheckBox(page, 158, kExcludeCentre);
    OrbitsMiddle->OnClick = [this](TObject*)
    {
        // No other control depends on this flag, so nothing is reloaded.
        if (!m_loading && m_brush)
            m_brush->SetCentreExcluded(OrbitsMiddle->GetChecked());
    };
}

void TBrushDialog::BuildTemplatesPage()
{
    TTabSheet* page = TemplatesSheet;
    TemplatesListBox = new TListBox(this);
    TemplatesListBox->SetParent(page);
    TemplatesListBox->SetBounds(4, 4, 183, 145);
    TemplatesListBox->OnClick = [this](TObject* sender) { TemplatesListBoxClick(sender); };

    SaveButton = std::make_unique<GcButton>(nullptr);
    SaveButton->SetParentWindow(page);
    SaveButton->SetBounds(6, 155, 89, 25);
    SaveButton->SetCaption(LoadRStrGString(kSave) + "...");
    SaveButton->SetOnClick(new GFunctor1_void<TBrushDialog, GcButton*>(this, &TBrushDialog::SaveButtonClick));
    SaveButton->Show();

    DeleteButton = std::make_unique<GcButton>(nullptr);
    DeleteButton->SetParentWindow(page);
    DeleteButton->SetBounds(100, 155, 84, 25);
    DeleteButton->SetCaption(LoadRStrGString(kDelete) + "...");
    DeleteButton->SetOnClick(
        new GFunctor1_void<TBrushDialog, GcButton*>(this, &TBrushDialog::DeleteButtonClick));
    // Stays off until a click on a template finds a brush the user saved.
    DeleteButton->SetEnabled(false);
    DeleteButton->Show();
}

// ---- Showing a brush

void TBrushDialog::SetBrush(LayerBrush* layerBrush)
{
    Brush* brush = dynamic_cast<Brush*>(layerBrush);
    if (!brush)
    {
        // Nothing of another tool's brush is kept: the next one is loaded whatever its address.
        m_brush = nullptr;
        PageControl1->Hide();
        NoOptions->Show();
        DeleteButton->SetEnabled(false);
        return;
    }
    NoOptions->Hide();
    PageControl1->Show();
    // For the same brush nothing is reloaded, so the template selection and the Delete button keep
    // their state. Code that changes the shown brush from outside has to call LoadControls itself,
    // as the tip chooser does.
    if (brush == m_brush)
        return;
    TemplatesListBox->SetItemIndex(-1);
    // Only a brush chosen from the templates may be deleted.
    DeleteButton->SetEnabled(false);
    m_brush = brush;
    LoadControls();
}

// Draws the picture on the shape button: the brush's own preview, or a white 64 by 64 square when
// there is no brush.
void TBrushDialog::RefreshPreview()
{
    TBitmap preview;
    if (m_brush)
        m_brush->MakePreview(preview);
    else
    {
        preview.SetPixelFormat(pf24bit);
        preview.SetSize(kPreviewSide, kPreviewSide);
        preview.GetCanvas()->GetBrush()->SetColor(clWhite);
        preview.GetCanvas()->FillRect(Bounds(0, 0, kPreviewSide, kPreviewSide));
    }
    preview.SetTransparentColor(kNoSeeThrough);
    BrushShape->SetGlyph(&preview);
}

// Copies the brush's values into the controls and then settles which of them are in use. m_loading
// is on meanwhile, since setting a control can fire the handler that writes to the brush; it ends
// off whatever it was before, so calls do not nest.
void TBrushDialog::LoadControls()
{
    if (!m_brush)
        return;
    m_loading = true;
    // The orbit number field starts at 1, so a brush holding 0 is changed to 1 before it is shown.
    if (m_brush->GetOrbitNum() == 0)
        m_brush->SetOrbitNum(1);
    RefreshPreview();
    for (const Field& field : m_fields)
    {
        const int value = (m_brush->*field.get)();
        // The arrows are linked to the edit and may write into it, so the text is set after them
        // and the brush's own number is what stays.
        field.arrows->SetPosition(value);
        field.edit->SetText(AnsiString(std::to_string(value).c_str()));
    }
    BrushFlat->SetPosition(m_brush->GetFlat());
    BrushFlatA->SetPosition(m_brush->GetFlat());
    for (const Slider& slider : m_sliders)
    {
        const int value = (m_brush->*slider.get)();
        slider.bar->SetPosition(value);
        // Set here as well as in SliderChange, so that the number is right even if the bar does
        // not report a change. It is read back from the bar and so shows where the bar stands.
        slider.value->SetCaption(AnsiString(std::to_string(slider.bar->GetPosition()).c_str()));
    }
    BrushDotLinear->SetChecked(m_brush->IsDotLinear());
    OrbitsActivate->SetChecked(m_brush->IsOrbitsActive());
    OrbitsMiddle->SetChecked(m_brush->IsCentreExcluded());
    EnableFields();
    m_loading = false;
}

// Puts the linear speed fields and the orbit controls in or out of use by the brush's two flags;
// without a brush both groups are off. Must run again whenever either flag changes.
void TBrushDialog::EnableFields()
{
    // A field that takes no input looks so: the dialog's face instead of the window colour.
    const auto enable = [](TWinControl* control, bool enabled)
    {
        control->SetEnabled(enabled);
        if (auto* edit = dynamic_cast<TEdit*>(control))
            edit->SetColor(enabled ? clWindow : clBtnFace);
    };
    const bool linear = m_brush && m_brush->IsDotLinear();
    for (TWinControl* control :
         {static_cast<TWinControl*>(BrushDotHue), static_cast<TWinControl*>(BrushDotHueA),
          static_cast<TWinControl*>(BrushDotSat), static_cast<TWinControl*>(BrushDotSatA),
          static_cast<TWinControl*>(BrushDotBright), static_cast<TWinControl*>(BrushDotBrightA)})
        enable(control, linear);
    const bool orbits = m_brush && m_brush->IsOrbitsActive();
    for (TWinControl* control :
         {static_cast<TWinControl*>(BrushOrbitNum), static_cast<TWinControl*>(BrushOrbitNumA),
          static_cast<TWinControl*>(BrushOrbitRadius), static_cast<TWinControl*>(BrushOrbitRadiusA),
          static_cast<TWinControl*>(BrushOrbitRotSpeed), static_cast<TWinControl*>(BrushOrbitRotSpeedA),
          static_cast<TWinControl*>(BrushOrbitGrowAm), static_cast<TWinControl*>(BrushOrbitGrowAmA),
          static_cast<TWinControl*>(BrushOrbitSpeedGrow), static_cast<TWinControl*>(BrushOrbitSpeedGrowA),
          static_cast<TWinControl*>(OrbitsMiddle)})
        enable(control, orbits);
}

// ---- Editing

void TBrushDialog::FieldChange(size_t index)
{
    const Field& field = m_fields[index];
    // Text the program wrote (loading, the arrows) is not the user's.
    if (m_loading || !m_brush || !field.edit->GetModified())
        return;
    int value = 0;
    // The brush's present value goes along as the last argument. If the call returns false, the
    // brush is left alone.
    if (!ClampIntEdit(*field.edit, value, field.minimum, field.maximum, (m_brush->*field.get)()))
        return;
    (m_brush->*field.set)(value);
    if (field.preview)
        RefreshPreview();
}

// Takes the value from the arrows, because the text they write is ignored by FieldChange as not
// typed by the user. The limits checked are the same ones the row was made with.
void TBrushDialog::ArrowsClick(size_t index)
{
    const Field& field = m_fields[index];
    if (m_loading || !m_brush)
        return;
    const int value = field.arrows->GetPosition();
    if (value < field.minimum || value > field.maximum)
        return;
    (m_brush->*field.set)(value);
    if (field.preview)
        RefreshPreview();
}

void TBrushDialog::FlatChange(TObject*)
{
    if (m_loading || !m_brush)
        return;
    const int value = BrushFlat->GetPosition();
    BrushFlatA->SetPosition(value);
    if (value == m_brush->GetFlat())
        return;
    m_brush->SetFlat(value);
    RefreshPreview();
}

void TBrushDialog::FlatArrowsClick()
{
    if (m_loading || !m_brush)
        return;
    const int value = BrushFlatA->GetPosition();
    if (value < 0 || value > kFlatArrowsMaximum)
        return;
    BrushFlat->SetPosition(value);
    // Setting the edit may already have run FlatChange, which stores the number and redraws. Going
    // from 30 to 31, the brush then holds 31 here and a second redraw is skipped; otherwise the
    // lines below do the work.
    if (value == m_brush->GetFlat())
        return;
    m_brush->SetFlat(value);
    RefreshPreview();
}

void TBrushDialog::SliderChange(size_t index)
{
    const Slider& slider = m_sliders[index];
    slider.value->SetCaption(AnsiString(std::to_string(slider.bar->GetPosition()).c_str()));
    if (!m_loading && m_brush)
        (m_brush->*slider.set)(slider.bar->GetPosition());
}

// ---- Templates

void TBrushDialog::FillTemplates()
{
    TemplatesListBox->Clear();
    if (!m_library)
        return;
    // Lines follow the library's order, since TemplatesListBoxClick uses a line's index as the
    // index of the brush. Refill after each change to the library, or the two go out of step.
    for (const auto& brush : m_library->GetBrushes())
        TemplatesListBox->GetItems()->Add(AnsiString(brush->GetName().GetData()));
}

void TBrushDialog::TemplatesListBoxClick(TObject*)
{
    const int index = TemplatesListBox->GetItemIndex();
    if (!m_library || index < 0 || size_t(index) >= m_library->GetCount())
        return;
    std::unique_ptr<Brush> copy = m_library->GetBrush(size_t(index)).Clone();
    // m_brush and the Delete button are set before the tool gets the copy. If that leads to
    // SetBrush with the same brush, it returns early; otherwise it would clear the selection and
    // turn Delete off again.
    m_brush = copy.get();
    DeleteButton->SetEnabled(copy->IsUserBrush());
    LoadControls();
    // Ownership leaves this dialog here; m_brush stays as a plain pointer and is only compared by
    // address until the tool is known to hold it.
    Core::SetToolBrush(copy.release());
    // Without a tool to take it the copy is gone again: show what the current tool holds.
    if (Core::GetCurrentToolBrush() != m_brush)
        SetBrush(Core::GetCurrentToolBrush());
}

// Asks for a name until one is free, and returns an empty string when the user cancels or the name
// comes out empty, which the caller takes as giving up. Both m_brush and m_library must be set.
// Each round opens a new dialog that again offers the shown brush's name, not the text just
// refused.
GString TBrushDialog::AskFreeName()
{
    const GString prompt = LoadRStrGString(kBrushName) + ":";
    for (;;)
    {
        TEditDlg dialog(this, prompt, LoadRStrGString(kSaveBrush));
        GString shown = m_brush->GetName();
        if (shown.GetLength() > kNameLimit)
            shown = GString(std::string(shown.GetData(), kNameLimit).c_str());
        dialog.SetText(shown);
        if (dialog.RunModal() != kModalOk)
            return GString();
        // The name as the brush will keep it: up to its first '.'.
        Brush named;
        named.SetName(dialog.GetText());
        const GString name = named.GetName();
        if (name.GetLength() == 0)
            return GString();
        const Brush* holder = m_library->FindBrush(name);
        // Compares the objects, not their names: a clone of a template is not the template, so the
        // template's own name counts as taken.
        if (!holder || holder == m_brush)
            return name;
        ShowMessageBox(LoadRStrGString(kNameExists), MsgButtonsOk, MsgIconWarning, false, GString());
    }
}

// A failed write is only reported: the change stays in the library in memory, and the callers
// carry on as after a success.
void TBrushDialog::SaveLibrary()
{
    if (m_library->Save())
        return;
    GString text;
    text.Format("Cannot open the file %s!", m_library->GetFilePath().c_str());
    ShowMessageBox(text, MsgButtonsOk, MsgIconWarning, false, GString());
}

// Renames the shown brush and stores a clone under that name, so the tool and the library hold
// separate brushes. The user mark is set on the clone alone; it is what later allows it to be
// deleted.
void TBrushDialog::SaveButtonClick(GcButton*)
{
    if (!m_brush || !m_library)
        return;
    const GString name = AskFreeName();
    if (name.GetLength() == 0)
        return;
    m_brush->SetName(name);
    std::unique_ptr<Brush> saved = m_brush->Clone();
    saved->SetUserBrush(true);
    m_library->AddBrush(std::move(saved));
    SaveLibrary();
    // The shown brush is the current tool's already, unless the tool lost it meanwhile.
    if (Core::GetCurrentToolBrush() != m_brush)
        SetBrush(Core::GetCurrentToolBrush());
    FillTemplates();
}

// Finds the library's brush by name, as the shown one is a copy of it, and reads the user mark
// from the library's own.
void TBrushDialog::DeleteButtonClick(GcButton*)
{
    if (!m_brush || !m_library)
        return;
    // Only a brush the user saved goes.
    const Brush* held = m_library->FindBrush(m_brush->GetName());
    if (!held || !held->IsUserBrush())
        return;
    m_library->RemoveBrush(m_brush->GetName());
    SaveLibrary();
    FillTemplates();
    DeleteButton->SetEnabled(false);
    // With nothing left to show in its place, the copy of the deleted brush stays in the editor.
    if (m_library->GetCount() == 0)
        return;
    // A copy of the first brush, given to the current tool as a template click gives it: edits
    // from here on change the tool's brush, never the library's.
    std::unique_ptr<Brush> copy = m_library->GetBrush(0).Clone();
    m_brush = copy.get();
    // Selection and Delete are left alone here, unlike after a click: the refilled list has no
    // line chosen, and Delete stays off until the user picks one.
    LoadControls();
    Core::SetToolBrush(copy.release());
    if (Core::GetCurrentToolBrush() != m_brush)
        SetBrush(Core::GetCurrentToolBrush());
}

// ---- The tip chooser

void TBrushDialog::BrushShapeClick(TObject*)
{
    if (!m_chooser || !m_brush)
        return;
    // PopUp wants screen coordinates: the point is the button's lower left corner, so that the
    // chooser opens just below it.
    const TPoint corner = BrushShape->ClientToScreen(TPoint(0, BrushShape->GetHeight()));
    m_chooser->PopUp(corner.x, corner.y);
}
