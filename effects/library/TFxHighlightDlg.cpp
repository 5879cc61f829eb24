/*
 * Builds the three-page highlight panel and moves values between its controls and the FxHighlight.
 * The sliders, the colour and the check box are tied to the effect by key, while the direction,
 * the edge profile and the saved settings have handlers here. A change by the user goes from the
 * control to the effect and ends in ParamsChanged; UpdateControls carries values the other way.
 * Positions in PresetList are also record positions in m_settings, so the list is filled again
 * after a save or a successful delete.
 */
#include "TFxHighlightDlg.h"

#include "EdgeProfilePicture.h"
#include "FxHighlight.h"
#include "RStr.h"
#include "TBitBtn.h"
#include "TBitmap.h"
#include "TButton.h"
#include "TCheckBox.h"
#include "TComboBox.h"
#include "TDirectionControl.h"
#include "TIntEdit.h"
#include "TLabel.h"
#include "TMenuItem.h"
#include "TPSaveDialog.h"
#include "TPageControl.h"
#include "TPopupMenu.h"
#include "TSpeedButton.h"
#include "TTabSheet.h"
#include "TTrackBar.h"

#include <algorithm>
#include <string>

namespace
{
const int kLightId = 49678;
const int kPropertiesId = 49445;
const int kEdgeShapeId = 49929;
const int kDirectionId = 49956;
const int kLightColorId = 49680;
const int kIntensityId = 49682;
const int kShineId = 49536;
const int kIncidenceId = 49433;
const int kWidthId = 49341;
const int kDepthId = 50078;
const int kReflectionId = 50316;
const int kSmoothId = 49538;
const int kObserveBordersId = 49927;
const int kSettingsId = 49453;
const int kSaveId = 50032;
const int kDeleteId = 49700;
const int kModalOk = 1;

TTabSheet* MakePage(TPageControl* pages, int stringId)
{
    TTabSheet* page = new TTabSheet(pages);
    page->SetPageControl(pages);
    page->SetCaption(LoadRStr(stringId));
    return page;
}
} // namespace

TFxHighlightDlg::TFxHighlightDlg(FxHighlight* effect)
    : InternEffectPanel(nullptr, effect), m_effect(effect), m_settings(effect->GetUserFolder())
{
    GetFont()->SetName("MS Sans Serif");
    GetFont()->SetSize(8);
    SetClientWidth(210);
    SetClientHeight(302);
    SetCaption(effect->GetDisplayName().GetData());

    PageControl1 = new TPageControl(this);
    PageControl1->SetParent(this);
    PageControl1->SetBounds(0, 0, 209, 221);
    TabSheet1 = MakePage(PageControl1, kLightId);
    TabSheet2 = MakePage(PageControl1, kPropertiesId);
    TabSheet3 = MakePage(PageControl1, kEdgeShapeId);

    // The light.
    AddLabel(8, 14, FieldCaption(kDirectionId), TabSheet1);
    Direction = new TDirectionControl(TabSheet1, 0);
    Direction->SetParent(TabSheet1);
    Direction->SetBounds(64, 12, 39, 39);
    Direction->OnChange = [this](TObject*) { DirectionChange(); };
    // The edit works in whole degrees, 0 to 359, while the effect and the dial count hundredths of
    // a degree.
    DirEdit = AddIntEdit(16, 32, 29, 0, 359, 0, TabSheet1);
    DirEdit->OnChange = [this](TObject*) { DirEditChange(); };
    AddLabel(48, 36, "\xB0", TabSheet1);
    AddLabel(136, 16, FieldCaption(kLightColorId), TabSheet1);
    ColorButton = AddColorButton(144, 36, TabSheet1);
    AddSlider(TabSheet1, 64, 80, kIntensityId, 10, 5, "EnvLight", EnvBar, EnvEdit);
    AddSlider(TabSheet1, 104, 120, kShineId, 21, 6, "Glanz", GlanzBar, GlanzEdit, "%");
    AddSlider(TabSheet1, 148, 164, kIncidenceId, 5, 7, "Inclination", InclBar, InclEdit, "\xB0");

    // The properties.
    AddSlider(TabSheet2, 8, 24, kWidthId, 3, 7, "BevelW", BevelWBar, BevelWEdit);
    BevelWBar->SetPageSize(10);
    AddSlider(TabSheet2, 52, 66, kDepthId, 10, 6, "Depth", DepthBar, DepthEdit);
    AddSlider(TabSheet2, 96, 110, kReflectionId, 16, 5, "Metal", MetalBar, MetalEdit);
    AddSlider(TabSheet2, 140, 154, kSmoothId, 10, 4, "Smooth", SmoothBar, SmoothEdit);

    // The edge shape.
    AddLabel(16, 28, FieldCaption(kEdgeShapeId), TabSheet3);
    BevelBtn = new TSpeedButton(TabSheet3);
    BevelBtn->SetParent(TabSheet3);
    BevelBtn->SetBounds(128, 12, 41, 41);
    BevelBtn->OnClick = [this](TObject*) { BevelBtnClick(); };
    EdgeBox = AddCheckBox(8, 68, 185, kObserveBordersId, TabSheet3);
    EdgeBox->SetChecked(true);
    PopupMenu1 = new TPopupMenu(this);
    // The captions count from 1 but ItemClick gets the index from 0: the item captioned 3 chooses
    // profile 2.
    for (int i = 0; i < FxHighlight::kProfiles; ++i)
    {
        TMenuItem* item = new TMenuItem(PopupMenu1);
        item->SetCaption(AnsiString(std::to_string(i + 1).c_str()));
        // The bitmap is freed at the end of each pass, so the pointer handed to the item is valid
        // only until then.
        const std::unique_ptr<TBitmap> picture = EdgeProfilePicture(i);
        item->SetBitmap(picture.get());
        // The index is captured by value because the loop variable is gone when the click comes.
        item->OnClick = [this, i](TObject*) { ItemClick(i); };
        PopupMenu1->GetItems()->Add(item);
    }

    // The saved settings.
    Label14 = AddLabel(12, 226, FieldCaption(kSettingsId));
    PresetList = new TComboBox(this);
    PresetList->SetParent(this);
    PresetList->SetStyle(csDropDownList);
    PresetList->SetBounds(12, 246, 185, 21);
    PresetList->OnChange = [this](TObject*) { PresetListChange(); };
    SaveButton = new TButton(this);
    SaveButton->SetParent(this);
    SaveButton->SetBounds(12, 276, 89, 21);
    SaveButton->SetCaption(LoadRStr(kSaveId) + "...");
    SaveButton->OnClick = [this](TObject*) { SaveButtonClick(); };
    DelButton = new TButton(this);
    DelButton->SetParent(this);
    DelButton->SetBounds(108, 276, 89, 21);
    DelButton->SetCaption(LoadRStr(kDeleteId));
    DelButton->SetEnabled(false);
    DelButton->OnClick = [this](TObject*) { DelButtonClick(); };

    // The controls report what the panel sets as changes of their own: not the user's.
    IgnoreOwnChanges();
    BindColorButton("Color", ColorButton);
    BindCheckBox("Edge", EdgeBox);
    // Fill needs PresetList and DelButton, and UpdateControls needs the dial, its edit and
    // BevelBtn, so both calls come after the controls are made. Called from the constructor, the
    // virtual UpdateControls runs this class's version.
    Fill(-1);
    UpdateControls();
}

TFxHighlightDlg::~TFxHighlightDlg() = default;

// The bar and the edit are returned through references to the panel's members. The same key goes
// to both controls and to the binding, so one string decides which parameter the row edits.
void TFxHighlightDlg::AddSlider(TTabSheet* page, int labelTop, int barTop, int stringId, int frequency,
                                int tabOrder, const char* key, TTrackBar*& bar, TIntEdit*& edit,
                                const char* unit)
{
    AddLabel(8, labelTop, stringId == kShineId ? Caption(stringId) : FieldCaption(stringId), page);
    bar = AddTrackBar(4, barTop, 149, 25, key, frequency, page);
    edit = AddIntEdit(156, barTop, 29, key, tabOrder, page);
    if (unit)
        AddLabel(188, barTop + 4, unit, page);
    BindBar(key, bar, edit);
}

void TFxHighlightDlg::UpdateControls()
{
    // The object lives until the function returns, so it covers the dial and its edit as well as
    // the controls set by the base class.
    const SettingControls setting(this);
    Direction->SetDirection(m_effect->Direction);
    // Hundredths become whole degrees with the fraction cut off: 4550 shows 45, and a full turn of
    // 36000 shows 0, which keeps it within the edit's upper limit of 359.
    DirEdit->SetPosition(m_effect->Direction / 100 % 360);
    InternEffectPanel::UpdateControls();
    ShowProfile();
}

void TFxHighlightDlg::ShowProfile()
{
    const std::unique_ptr<TBitmap> picture = EdgeProfilePicture(m_effect->BevelNr);
    BevelBtn->SetGlyph(picture.get());
}

void TFxHighlightDlg::DirectionChange()
{
    if (IsOwnChange())
        return;
    // The dial's value is stored at full precision; only the edit shows it cut to whole degrees.
    m_effect->Direction = Direction->GetDirection();
    DirEdit->SetPosition(m_effect->Direction / 100 % 360);
    ParamsChanged();
}

void TFxHighlightDlg::DirEditChange()
{
    if (IsOwnChange())
        return;
    // Typing 45 stores 4500, so an earlier fraction of a degree is lost. The dial is then set from
    // the stored value to stay in step.
    m_effect->Direction = DirEdit->GetPosition() * 100;
    Direction->SetDirection(m_effect->Direction);
    ParamsChanged();
}

void TFxHighlightDlg::BevelBtnClick()
{
    // Popup takes screen coordinates, so the button's top left corner is converted first.
    const TPoint corner = BevelBtn->ClientToScreen(TPoint(0, 0));
    PopupMenu1->Popup(corner.x, corner.y);
}

void TFxHighlightDlg::ItemClick(int profile)
{
    // Clamping keeps BevelNr a valid profile index for any caller, not just for the menu items.
    m_effect->BevelNr = std::clamp(profile, 0, FxHighlight::kProfiles - 1);
    ShowProfile();
    ParamsChanged();
}

void TFxHighlightDlg::Fill(int index)
{
    const SettingControls setting(this);
    TStrings* items = PresetList->GetItems();
    items->Clear();
    // Records are added in their stored order, which lets the handlers use the list position
    // directly as the record index.
    for (int i = 0; i < m_settings.GetCount(); ++i)
        items->Add(m_settings.GetRecord(i).GetName().GetData());
    // An index outside this range is not passed to the list, which then keeps the state that
    // clearing and refilling left it in.
    if (index >= -1 && index < m_settings.GetCount())
        PresetList->SetItemIndex(index);
    DelButton->SetEnabled(m_settings.CanDelete(index));
}

void TFxHighlightDlg::PresetListChange()
{
    if (IsOwnChange())
        return;
    const int index = PresetList->GetItemIndex();
    // When no setting is taken, the button, the controls and the picture stay as they are.
    if (!m_settings.Choose(index, *m_effect))
        return;
    DelButton->SetEnabled(m_settings.CanDelete(index));
    // The effect has changed beneath the controls, so they are reloaded before the change is
    // reported.
    UpdateControls();
    ParamsChanged();
}

void TFxHighlightDlg::SaveButtonClick()
{
    TPSaveDialog dialog(this);
    if (dialog.ShowModal() == kModalOk)
        SaveAs(dialog.GetPresetName());
}

void TFxHighlightDlg::SaveAs(const GString& name)
{
    // Save returns the index of the stored entry, so the refilled list selects it.
    Fill(m_settings.Save(*m_effect, name));
}

void TFxHighlightDlg::DelButtonClick()
{
    // Deleting leaves nothing selected and does not touch the effect's current parameters, hence
    // no ParamsChanged.
    if (m_settings.Delete(PresetList->GetItemIndex()))
        Fill(-1);
}
