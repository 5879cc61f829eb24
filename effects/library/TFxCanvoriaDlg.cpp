/*
 * Builds a seven-page panel over an effect's parameter array and its brush and paper names.
 * Sliders and source lists are recorded with their parameter index, so shared handlers store their
 * values and UpdateControls can refresh them in loops. A user's change goes into the effect first
 * and then through ParamsChanged, which drops the preset selection before the base class takes
 * over. m_updating silences the handlers while the panel sets controls itself. Effect and panel
 * point at each other, and either side can end that link.
 */
#include "TFxCanvoriaDlg.h"

#include "CharMapPreview.h"
#include "Dialogs.h"
#include "FxCanvoria.h"
#include "RStr.h"
#include "ShowMessageBox.h"
#include "TBitBtn.h"
#include "TBitmap.h"
#include "TButton.h"
#include "TColor.h"
#include "TComboBox.h"
#include "TFxCanvoriaSaveDlg.h"
#include "TGroupBox.h"
#include "TImage.h"
#include "TIntEdit.h"
#include "TLabel.h"
#include "TListBox.h"
#include "TOpenDialog.h"
#include "TPageControl.h"
#include "TRadioButton.h"
#include "TTabSheet.h"
#include "TTrackBar.h"
#include "controls/tabcontrol.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>

namespace
{
const int kBrushPageId = 49891;
const int kSelectionId = 49260;
const int kLoadBrushId = 49892;
const int kDensityId = 49378;
const int kReliefId = 49950;
const int kPlacementId = 50126;
const int kHorizontalId = 49584;
const int kVerticalId = 50146;
const int kPlaceById = 49907;
const int kSizePageId = 49543;
const int kSizesId = 49897;
const int kSmallestSizeId = 50252;
const int kBiggestId = 50249;
const int kSizeById = 49545;
const int kVariationId = 50125;
const int kDirectionPageId = 49956;
const int kAngleId = 50191;
const int kSmallestAngleId = 50254;
const int kLargestId = 50251;
const int kAngleById = 50193;
const int kColorPageId = 49477;
const int kBrushColorId = 49894;
const int kFromImageId = 50163;
const int kSelectedPaintId = 49254;
const int kDeviationId = 49189;
const int kHueId = 49481;
const int kSaturationId = 49973;
const int kBrightnessId = 49556;
const int kTransparencyPageId = 50088;
const int kBrushTranspId = 49900;
const int kLowestId = 50253;
const int kHighestId = 50250;
const int kTranspById = 50090;
const int kPaperPageId = 49876;
const int kPaperColorId = 49878;
const int kStructureId = 50063;
const int kLoadStructureId = 50064;
const int kPresetsPageId = 50166;
const int kSavedId = 50255;
const int kDeleteId = 49700;
const int kSaveId = 50032;
const int kSourcesId = 50221;
const int kBitmapFilterId = 50190;
const int kExistsId = 49458;
const int kNotSavedId = 49461;
const int kReallyDeleteId = 49462;
const int kNotDeletedId = 49459;
// The save dialog's result for OK; SavePresetButtonClick saves nothing on any other result.
const int kModalOk = 1;

// Seven tabs do not fit one row of the panel's width: they wrap into rows.
class CanvoriaPageControl : public TPageControl
{
  public:
    using TPageControl::TPageControl;

  protected:
    void CreateParams(TCreateParams& params) override
    {
        // The base call fills in the params, so the extra style is added after it.
        TPageControl::CreateParams(params);
        params.Style |= TCS_MULTILINE;
    }
};

TTabSheet* MakeSheet(TPageControl* pages, TComponent* owner, int captionId)
{
    // The owner, here the panel, frees the sheet; the page control is only its parent.
    TTabSheet* sheet = new TTabSheet(owner);
    sheet->SetParent(pages);
    sheet->SetCaption(LoadRStr(captionId));
    return sheet;
}

TButton* MakeButton(TWinControl* parent, TComponent* owner, int left, int top, int width,
                    const AnsiString& caption)
{
    TButton* button = new TButton(owner);
    button->SetParent(parent);
    button->SetBounds(left, top, width, 25);
    button->SetCaption(caption);
    return button;
}

TRadioButton* MakeRadio(TWinControl* parent, TComponent* owner, int top, int captionId)
{
    // No click handler is set here: the page that makes a pair of radios also has to switch the
    // other one off.
    TRadioButton* radio = new TRadioButton(owner);
    radio->SetParent(parent);
    radio->SetBounds(8, top, 170, 17);
    radio->SetCaption(LoadRStr(captionId));
    return radio;
}

TImage* MakeImage(TWinControl* parent, TComponent* owner, int left, int top, int side)
{
    TImage* image = new TImage(owner);
    image->SetParent(parent);
    image->SetBounds(left, top, side, side);
    // DrawPreviews paints into this bitmap, so it is given its format and the image's own size
    // here: 64 pixels square for the brush, 96 for the paper.
    TBitmap* bitmap = image->GetPicture()->GetBitmap();
    bitmap->SetPixelFormat(pf24bit);
    bitmap->SetSize(side, side);
    return image;
}

std::string Lower(std::string text)
{
    // The lambda takes unsigned char because tolower is undefined for negative values, which
    // characters above 127 have where char is signed.
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    return text;
}
} // namespace

TFxCanvoriaDlg::TFxCanvoriaDlg(FxCanvoria* effect)
    : InternEffectPanel(nullptr, effect), m_effect(effect),
      m_brushMap(effect->Brush, CharMap::KindBrush, effect->GetMediaFolder()),
      m_paperMap(effect->Paper, CharMap::KindPaper, effect->GetMediaFolder())
{
    // Registers the panel with the effect; the destructor takes the entry back. The effect must
    // not be null, as the initialisers above already read it.
    m_effect->m_canvoriaDlg = this;
    // Controls made below report their first values as changes; none is the user's.
    m_updating = true;
    GetFont()->SetName("MS Sans Serif");
    GetFont()->SetSize(8);
    SetBounds(0, 0, 210, 361);
    SetCaption(effect->GetDisplayName().GetData());

    PageControl = new CanvoriaPageControl(this);
    PageControl->SetParent(this);
    PageControl->SetBounds(0, 0, 210, 361);
    BrushSheet = MakeSheet(PageControl, this, kBrushPageId);
    SizeSheet = MakeSheet(PageControl, this, kSizePageId);
    DirectionSheet = MakeSheet(PageControl, this, kDirectionPageId);
    ColorSheet = MakeSheet(PageControl, this, kColorPageId);
    TransparencySheet = MakeSheet(PageControl, this, kTransparencyPageId);
    PaperSheet = MakeSheet(PageControl, this, kPaperPageId);
    PresetsSheet = MakeSheet(PageControl, this, kPresetsPageId);
    PageControl->SetActivePage(BrushSheet);

    // These calls fill m_sliders and m_sourceLists, and BuildBrushSheet sets the bar position that
    // later pages start from, so it stays first.
    BuildBrushSheet();
    BuildSizeSheet();
    BuildDirectionSheet();
    BuildColorSheet();
    BuildTransparencySheet();
    BuildPaperSheet();
    BuildPresetsSheet();

    OpenDialog = new TOpenDialog(this);
    OpenDialog->SetFilter(LoadRStr(kBitmapFilterId));
    OpenDialog->SetOptions(TOpenOptions() << ofHideReadOnly << ofNoChangeDir << ofEnableSizing);

    // Needs the sliders of all pages, so it follows the last Build call.
    for (const Slider& slider : m_sliders)
        HideTrackBarSelection(slider.bar->GetHandle());
    m_updating = false;

    // Both need every page: the list fill also sets the delete button, and UpdateControls draws
    // the swatches and previews. UpdateControls raises the flag again for itself.
    FillPresetList();
    UpdateControls();
}

TFxCanvoriaDlg::~TFxCanvoriaDlg()
{
    // Controls going away may still report (an edit losing the focus).
    m_updating = true;
    // Clears the link only if it still names this panel. If another panel has registered with the
    // effect since, its entry stays.
    if (m_effect && m_effect->m_canvoriaDlg == this)
        m_effect->m_canvoriaDlg = nullptr;
}

void TFxCanvoriaDlg::ForgetEffect()
{
    // The flag stays set for good: the bar, edit, list and radio handlers test it first and return
    // before they would use the null pointer. The destructor then leaves the effect alone.
    m_updating = true;
    m_effect = nullptr;
}

TTrackBar* TFxCanvoriaDlg::AddSlider(TGroupBox* box, int labelLeft, int top, int labelId, const char* suffix,
                                     int param, int frequency, TIntEdit** edit, int editLeft, int tabOrder)
{
    // The caption stands 4 pixels below the row's top and the bar 2 above it, which lines both up
    // with the edit.
    AddLabel(labelLeft, top + 4, Caption(labelId) + suffix, box);
    const int minimum = int(FxCanvoria::kParams[param].GetMinimum());
    const int maximum = int(FxCanvoria::kParams[param].GetMaximum());
    // Without an edit the bar takes the room up to the box's edge.
    const int right = edit ? editLeft - 2 : box->GetWidth() - 6;
    // With m_barLeft at 62 and an edit at 152 the bar ends at 150 and is 88 wide. Without an edit,
    // in a box 196 wide and with m_barLeft at 72, it ends at 190 and is 118 wide.
    TTrackBar* bar = AddTrackBar(m_barLeft, top - 2, right - m_barLeft, 25, minimum, maximum, frequency, box);
    Slider slider{bar, nullptr, param};
    if (edit)
    {
        *edit = AddIntEdit(editLeft, top, 33, minimum, maximum, tabOrder, box);
        slider.edit = *edit;
    }
    m_sliders.push_back(slider);
    const size_t index = m_sliders.size() - 1;
    // The handlers capture the index, not a reference to the entry: later AddSlider calls may make
    // the vector move its entries, and a reference would then dangle.
    bar->OnChange = [this, index](TObject*) { BarChange(m_sliders[index]); };
    if (slider.edit)
        slider.edit->OnChange = [this, index](TObject*) { EditChange(m_sliders[index]); };
    return bar;
}

TComboBox* TFxCanvoriaDlg::AddSourceList(TGroupBox* box, int top, int labelId, const char* suffix, int param)
{
    AddLabel(8, top, Caption(labelId) + suffix, box);
    TComboBox* list = new TComboBox(this);
    list->SetParent(box);
    list->SetStyle(csDropDownList);
    list->SetBounds(8, top + 16, box->GetWidth() - 16, 21);
    // One line per source, the lines parted by "\n" in the string table.
    list->GetItems()->SetText(LoadRStrGString(kSourcesId).Replace("\\n", "\n").GetData());
    list->OnChange = [this, list, param](TObject*) { SourceChange(list, param); };
    // Recorded so that UpdateControls can select the line whose index equals the parameter's
    // value; the order of the lines in the string therefore carries meaning.
    m_sourceLists.emplace_back(list, param);
    return list;
}

void TFxCanvoriaDlg::BuildBrushSheet()
{
    BrushBox = AddGroupBox(2, 2, 196, 178, kSelectionId, BrushSheet);
    BrushImage = MakeImage(BrushBox, this, 8, 18, 64);
    LoadButton = MakeButton(BrushBox, this, 84, 38, 100, LoadRStr(kLoadBrushId) + "...");
    LoadButton->OnClick = [this](TObject*) { LoadButtonClick(); };
    DensityBar = AddSlider(BrushBox, 8, 104, kDensityId, ":", kCanvBrushDensity, 4, &DensityEdit, 152, 2);
    BrushReliefBar =
        AddSlider(BrushBox, 8, 144, kReliefId, ":", kCanvBrushRelief, 1, &BrushReliefEdit, 152, 4);

    PlacementBox = AddGroupBox(2, 184, 196, 124, kPlacementId, BrushSheet);
    // The longer captions of this box and of the deviation box push their bars right.
    m_barLeft = 66;
    PlaceHorzBar =
        AddSlider(PlacementBox, 8, 20, kHorizontalId, "", kCanvPlaceHorz, 10, &PlaceHorzEdit, 152, 1);
    PlaceVertBar =
        AddSlider(PlacementBox, 8, 52, kVerticalId, "", kCanvPlaceVert, 10, &PlaceVertEdit, 152, 3);
    // The signs stand at 24 and 56, the row tops 20 and 52 plus the 4 pixels that AddSlider gives
    // its captions.
    AddLabel(186, 24, "%", PlacementBox);
    AddLabel(186, 56, "%", PlacementBox);
    PlaceType = AddSourceList(PlacementBox, 80, kPlaceById, "", kCanvPlaceType);
    // AddSlider reads m_barLeft at each call, so the usual position must be back before the next
    // page is built.
    m_barLeft = 62;
}

void TFxCanvoriaDlg::BuildSizeSheet()
{
    SizeBox = AddGroupBox(2, 2, 196, 178, kSizesId, SizeSheet);
    SizeMinBar = AddSlider(SizeBox, 8, 20, kSmallestSizeId, "", kCanvMinSize, 10, &SizeMinEdit, 152, 1);
    SizeMaxBar = AddSlider(SizeBox, 8, 52, kBiggestId, "", kCanvMaxSize, 10, &SizeMaxEdit, 152, 3);
    SizeType = AddSourceList(SizeBox, 86, kSizeById, "", kCanvSizeType);
    SizeVarBar = AddSlider(SizeBox, 8, 144, kVariationId, "", kCanvSizeVar, 10, &SizeVarEdit, 152, 6);
}

void TFxCanvoriaDlg::BuildDirectionSheet()
{
    OrientationBox = AddGroupBox(2, 2, 198, 178, kAngleId, DirectionSheet);
    OrientMinBar =
        AddSlider(OrientationBox, 8, 20, kSmallestAngleId, "", kCanvMinOrient, 30, &OrientMinEdit, 160, 1);
    OrientMaxBar =
        AddSlider(OrientationBox, 8, 52, kLargestId, "", kCanvMaxOrient, 30, &OrientMaxEdit, 160, 3);
    OrientType = AddSourceList(OrientationBox, 86, kAngleById, "", kCanvOrientType);
    OrientVarBar =
        AddSlider(OrientationBox, 8, 144, kVariationId, "", kCanvOrientVar, 10, &OrientVarEdit, 160, 6);
}

void TFxCanvoriaDlg::BuildColorSheet()
{
    BrushColorBox = AddGroupBox(2, 2, 196, 92, kBrushColorId, ColorSheet);
    BrushColor1 = MakeRadio(BrushColorBox, this, 18, kFromImageId);
    BrushColor2 = MakeRadio(BrushColorBox, this, 38, kSelectedPaintId);
    AddLabel(8, 66, FieldCaption(kBrushColorId), BrushColorBox);
    BrushColorButton = AddColorButton(96, 62, BrushColorBox);
    // The handler acts only for the radio that is now checked. Clearing the other one may report a
    // click too, but that one is unchecked by then and its handler returns without storing
    // anything. Type 0 takes the colour from the image, type 1 the chosen colour.
    BrushColor1->OnClick = [this](TObject*)
    {
        if (m_updating || !BrushColor1->GetChecked())
            return;
        BrushColor2->SetChecked(false);
        m_effect->Param[kCanvBrushType] = 0;
        ParamsChanged();
    };
    BrushColor2->OnClick = [this](TObject*)
    {
        if (m_updating || !BrushColor2->GetChecked())
            return;
        BrushColor1->SetChecked(false);
        m_effect->Param[kCanvBrushType] = 1;
        ParamsChanged();
    };
    BrushColorButton->OnClick = [this](TObject*) { BrushColorButtonClick(); };

    Abweichung = AddGroupBox(2, 100, 196, 118, kDeviationId, ColorSheet);
    // Applies to the three bars of this box, which have no edits and use the room up to its edge.
    m_barLeft = 72;
    HueBar = AddSlider(Abweichung, 8, 20, kHueId, "", kCanvColorHVar, 16, nullptr, 0, 0);
    SatBar = AddSlider(Abweichung, 8, 52, kSaturationId, "", kCanvColorSVar, 16, nullptr, 0, 0);
    BrightBar = AddSlider(Abweichung, 8, 84, kBrightnessId, "", kCanvColorBVar, 16, nullptr, 0, 0);
    m_barLeft = 62;
}

void TFxCanvoriaDlg::BuildTransparencySheet()
{
    TransparencyBox = AddGroupBox(2, 2, 196, 178, kBrushTranspId, TransparencySheet);
    TranspMinBar =
        AddSlider(TransparencyBox, 8, 20, kLowestId, "", kCanvMinTransp, 10, &TranspMinEdit, 152, 1);
    TranspMaxBar =
        AddSlider(TransparencyBox, 8, 52, kHighestId, "", kCanvMaxTransp, 10, &TranspMaxEdit, 152, 3);
    TranspType = AddSourceList(TransparencyBox, 86, kTranspById, ":", kCanvTranspType);
    TranspVarBar =
        AddSlider(TransparencyBox, 8, 144, kVariationId, "", kCanvTranspVar, 10, &TranspVarEdit, 152, 6);
}

void TFxCanvoriaDlg::BuildPaperSheet()
{
    PaperColorBox = AddGroupBox(2, 2, 196, 92, kPaperColorId, PaperSheet);
    PaperColor2 = MakeRadio(PaperColorBox, this, 18, kFromImageId);
    PaperColor1 = MakeRadio(PaperColorBox, this, 38, kSelectedPaintId);
    AddLabel(8, 66, FieldCaption(kPaperColorId), PaperColorBox);
    PaperColorButton = AddColorButton(96, 62, PaperColorBox);
    // The values run the other way from the brush colour: here 0 stands for the chosen colour and
    // 1 for the image, and PaperColor2 is the upper radio.
    PaperColor1->OnClick = [this](TObject*)
    {
        if (m_updating || !PaperColor1->GetChecked())
            return;
        PaperColor2->SetChecked(false);
        m_effect->Param[kCanvBgType] = 0;
        ParamsChanged();
    };
    PaperColor2->OnClick = [this](TObject*)
    {
        if (m_updating || !PaperColor2->GetChecked())
            return;
        PaperColor1->SetChecked(false);
        m_effect->Param[kCanvBgType] = 1;
        ParamsChanged();
    };
    PaperColorButton->OnClick = [this](TObject*) { PaperColorButtonClick(); };

    Struktur = AddGroupBox(2, 100, 196, 188, kStructureId, PaperSheet);
    PaperImage = MakeImage(Struktur, this, 8, 18, 96);
    LoadPButton = MakeButton(Struktur, this, 8, 120, 120, LoadRStr(kLoadStructureId));
    LoadPButton->OnClick = [this](TObject*) { LoadPButtonClick(); };
    PaperReliefBar =
        AddSlider(Struktur, 8, 156, kReliefId, ":", kCanvPaperRelief, 16, &PaperReliefEdit, 152, 2);
}

void TFxCanvoriaDlg::BuildPresetsSheet()
{
    PresetsBox = AddGroupBox(2, 2, 196, 300, kSavedId, PresetsSheet);
    PresetListBox = new TListBox(this);
    PresetListBox->SetParent(PresetsBox);
    PresetListBox->SetBounds(8, 18, 178, 240);
    // A click loads the preset at once; there is no separate button for it.
    PresetListBox->OnClick = [this](TObject*) { PresetListBoxClick(); };
    DeletePresetButton = MakeButton(PresetsBox, this, 8, 266, 75, LoadRStr(kDeleteId));
    DeletePresetButton->OnClick = [this](TObject*) { DeletePresetButtonClick(); };
    SavePresetButton = MakeButton(PresetsBox, this, 111, 266, 75, LoadRStr(kSaveId) + "...");
    SavePresetButton->OnClick = [this](TObject*) { SavePresetButtonClick(); };
}

void TFxCanvoriaDlg::UpdateControls()
{
    // The old flag is kept and put back instead of being cleared, so a caller that had already
    // silenced the handlers finds them still silent afterwards.
    const bool wasUpdating = m_updating;
    m_updating = true;
    for (const Slider& slider : m_sliders)
    {
        slider.bar->SetPosition(m_effect->Param[slider.param]);
        if (slider.edit)
            slider.edit->SetPosition(m_effect->Param[slider.param]);
    }
    for (const auto& [list, param] : m_sourceLists)
        list->SetItemIndex(m_effect->Param[param]);
    // Zero selects the first radio of a pair and any other value the second, so exactly one of the
    // two is checked.
    BrushColor1->SetChecked(m_effect->Param[kCanvBrushType] == 0);
    BrushColor2->SetChecked(m_effect->Param[kCanvBrushType] != 0);
    PaperColor1->SetChecked(m_effect->Param[kCanvBgType] == 0);
    PaperColor2->SetChecked(m_effect->Param[kCanvBgType] != 0);
    UpdateDeleteButton();
    DrawSwatch(BrushColorButton, kCanvBrushColor);
    DrawSwatch(PaperColorButton, kCanvBgColor);
    // Draws from the maps as they are; when Brush or Paper has changed, the maps must be made anew
    // before this method runs.
    DrawPreviews();
    m_updating = wasUpdating;
}

void TFxCanvoriaDlg::ParamsChanged()
{
    if (m_updating)
        return;
    // Settings changed by hand no longer match the selected preset, so the selection goes, and
    // with it the right to delete. PresetListBoxClick calls the base version directly to avoid
    // this.
    PresetListBox->SetItemIndex(-1);
    UpdateDeleteButton();
    InternEffectPanel::ParamsChanged();
}

void TFxCanvoriaDlg::UpdateDeleteButton()
{
    // Depends on the list's selection and on a parameter of the effect, so it has to run again
    // after either changes: a load, a refill of the list or an edit by hand.
    DeletePresetButton->SetEnabled(PresetListBox->GetItemIndex() >= 0 &&
                                   m_effect->Param[kCanvUserDefined] != 0);
}

void TFxCanvoriaDlg::BarChange(const Slider& slider)
{
    if (m_updating)
        return;
    m_effect->Param[slider.param] = slider.bar->GetPosition();
    // Needs no guard, because setting an edit from code does not report a change.
    if (slider.edit)
        slider.edit->SetPosition(m_effect->Param[slider.param]);
    ParamsChanged();
}

// The edits report only what the user typed.
void TFxCanvoriaDlg::EditChange(const Slider& slider)
{
    if (m_updating)
        return;
    m_effect->Param[slider.param] = slider.edit->GetPosition();
    // The bar's own change report would count the change a second time.
    m_updating = true;
    slider.bar->SetPosition(m_effect->Param[slider.param]);
    m_updating = false;
    // Must follow the clearing of the flag, since ParamsChanged returns at once while it is set.
    ParamsChanged();
}

void TFxCanvoriaDlg::SourceChange(TComboBox* list, int param)
{
    if (m_updating)
        return;
    const int index = list->GetItemIndex();
    // A list without a selection gives -1, which is no source, and the parameter keeps its value.
    if (index < 0)
        return;
    m_effect->Param[param] = std::clamp(index, int(FxCanvoria::kParams[param].GetMinimum()),
                                        int(FxCanvoria::kParams[param].GetMaximum()));
    ParamsChanged();
}

void TFxCanvoriaDlg::DrawSwatch(TBitBtn* button, int param)
{
    DrawColorButton(button, uint32_t(m_effect->Param[param]));
}

void TFxCanvoriaDlg::BrushColorButtonClick()
{
    // The mask keeps the 24 colour bits and clears the top byte, so 0xFF102030 is stored as
    // 0x00102030.
    m_effect->Param[kCanvBrushColor] =
        int(PickColor(uint32_t(m_effect->Param[kCanvBrushColor])) & 0x00FFFFFFu);
    // ParamsChanged does not refresh the controls, so the button is redrawn here.
    DrawSwatch(BrushColorButton, kCanvBrushColor);
    ParamsChanged();
}

void TFxCanvoriaDlg::PaperColorButtonClick()
{
    m_effect->Param[kCanvBgColor] = int(PickColor(uint32_t(m_effect->Param[kCanvBgColor])) & 0x00FFFFFFu);
    DrawSwatch(PaperColorButton, kCanvBgColor);
    ParamsChanged();
}

void TFxCanvoriaDlg::MakeMaps()
{
    // Needed after a preset load, which may change both names. It comes before UpdateControls,
    // whose previews are drawn from these maps.
    m_brushMap = CharMap(m_effect->Brush, CharMap::KindBrush, m_effect->GetMediaFolder());
    m_paperMap = CharMap(m_effect->Paper, CharMap::KindPaper, m_effect->GetMediaFolder());
}

void TFxCanvoriaDlg::DrawPreviews()
{
    DrawBrushPreview(m_brushMap, *BrushImage->GetPicture()->GetBitmap());
    // The drawing goes into the bitmap only; the image has to be told to show it.
    BrushImage->Invalidate();
    DrawPaperPreview(m_paperMap, *PaperImage->GetPicture()->GetBitmap());
    PaperImage->Invalidate();
}

void TFxCanvoriaDlg::LoadButtonClick()
{
    PickImage(CharMap::KindBrush);
}

void TFxCanvoriaDlg::LoadPButtonClick()
{
    PickImage(CharMap::KindPaper);
}

void TFxCanvoriaDlg::PickImage(int kind)
{
    GFileName folder(m_effect->GetMediaFolder());
    folder.AppendDirectory(kind == CharMap::KindBrush ? "art_brushes" : "art_paper");
    OpenDialog->SetInitialDir(folder.GetData());
    // Clears the name left from an earlier choice, as one dialog serves both brushes and papers.
    OpenDialog->SetFileName("");
    if (OpenDialog->Execute())
    {
        const GFileName chosen(OpenDialog->GetFileName().c_str());
        // Compared as written, in lower case, after "." and ".." and doubled separators are resolved.
        const auto normal = [](const char* path)
        { return Lower(std::filesystem::path(path).lexically_normal().string()); };
        const bool inFolder = normal(chosen.GetDirectory().GetData()) == normal(folder.GetData());
        // A picture from the effect's own folder is stored by file name alone, so the setting does
        // not depend on where the media folder lies; one from elsewhere keeps its full path.
        // Windows ignores case in paths, hence the comparison in lower case.
        const GString name = inFolder ? chosen.GetFileName(true) : GString(chosen);
        if (kind == CharMap::KindBrush)
        {
            m_effect->Brush = name;
            m_brushMap = CharMap(name, CharMap::KindBrush, m_effect->GetMediaFolder());
        }
        else
        {
            m_effect->Paper = name;
            m_paperMap = CharMap(name, CharMap::KindPaper, m_effect->GetMediaFolder());
        }
        DrawPreviews();
    }
    ParamsChanged();
}

void TFxCanvoriaDlg::FillPresetList()
{
    // Clearing the list also loses its selection, which is why the delete button is set again at
    // the end.
    PresetListBox->Clear();
    // Listed by full path: the process's current folder is never changed.
    std::vector<std::string> names;
    std::error_code error;
    std::filesystem::directory_iterator it(std::filesystem::path(m_effect->GetPresetFolder().GetData()),
                                           error);
    // With error codes nothing is thrown for a missing or unreadable folder: the list stays empty,
    // or ends at the entry where reading failed.
    for (; !error && it != std::filesystem::directory_iterator(); it.increment(error))
    {
        std::error_code kindError;
        // If the kind cannot be determined the test gives false, and the entry is listed like a
        // file.
        if (it->is_directory(kindError))
            continue;
        const std::string name = it->path().filename().string();
        // Names that begin with a dot are left out.
        if (!name.empty() && name[0] != '.')
            names.push_back(name);
    }
    std::sort(names.begin(), names.end(),
              [](const std::string& a, const std::string& b)
              {
                  const std::string la = Lower(a), lb = Lower(b);
                  // Sorted without regard to case, with the exact spelling to settle ties: "Oil"
                  // comes before "oil", so the order does not depend on how the folder is read.
                  return la != lb ? la < lb : a < b;
              });
    for (const std::string& name : names)
        PresetListBox->GetItems()->Add(name.c_str());
    UpdateDeleteButton();
}

void TFxCanvoriaDlg::PresetListBoxClick()
{
    const int index = PresetListBox->GetItemIndex();
    if (index >= 0)
        m_effect->LoadPresetFile(GString(PresetListBox->GetItems()->GetStrings(index).c_str()));
    // The order matters: the load changes the names, the maps follow the names, and UpdateControls
    // draws the maps.
    MakeMaps();
    UpdateControls();
    // The base's: the effect renders the preset and the list keeps its selection.
    InternEffectPanel::ParamsChanged();
}

void TFxCanvoriaDlg::ShowLoadedPreset(const GString& name)
{
    // A name that is not in the list gives -1, which selects nothing. The selection is set first
    // because UpdateControls sets the delete button by it. The preset is already in the effect, so
    // nothing is loaded or reported here.
    PresetListBox->SetItemIndex(PresetListBox->GetItems()->IndexOf(name.GetData()));
    MakeMaps();
    UpdateControls();
}

void TFxCanvoriaDlg::SavePresetButtonClick()
{
    TFxCanvoriaSaveDlg dialog(this);
    if (dialog.RunModal() != kModalOk)
        return;
    // The name is read while the dialog, a local object, still exists.
    SavePreset(dialog.GetPresetName());
}

void TFxCanvoriaDlg::SavePreset(const GString& name)
{
    // A name that is no plain file name of the preset folder would be written elsewhere, or not at all.
    if (!FxCanvoria::IsValidPresetName(name))
    {
        ShowErrorBox(LoadRStrGString(kNotSavedId));
        return;
    }
    const GFileName path = m_effect->GetPresetPath(name);
    // An existing preset is never replaced: the user gets a message and has to pick another name.
    // A folder of that name is refused in the same way.
    if (path.FileExists() || path.DirExists())
    {
        ShowErrorBox(LoadRStrGString(kExistsId));
        return;
    }
    if (!m_effect->SavePresetFile(path))
    {
        ShowErrorBox(LoadRStrGString(kNotSavedId));
        return;
    }
    // The list is read from the folder again, which puts the new file in its sorted place. It is
    // not selected, so the delete button stays off until the user clicks a preset.
    FillPresetList();
    PresetListBox->SetItemIndex(-1);
    UpdateDeleteButton();
}

void TFxCanvoriaDlg::DeletePresetButtonClick()
{
    const int index = PresetListBox->GetItemIndex();
    if (index < 0)
        return;
    // Any answer other than Yes leaves the file alone.
    if (ShowMessageBox(LoadRStrGString(kReallyDeleteId), MsgButtonsYesNo, MsgIconWarning, false, GString()) !=
        MsgAnswerYes)
        return;
    const GString name(PresetListBox->GetItems()->GetStrings(index).c_str());
    const GFileName path = m_effect->GetPresetPath(name);
    // The name is checked before Delete runs, so a name that fails the check never reaches the
    // file system. The list is read again only after a successful deletion, which also drops the
    // selection; otherwise it stays as it was and a message appears.
    if (FxCanvoria::IsValidPresetName(name) && path.Delete())
        FillPresetList();
    else
        ShowErrorBox(LoadRStrGString(kNotDeletedId));
}
