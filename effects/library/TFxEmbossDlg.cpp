/*
 * Builds the emboss panel in two group boxes and connects its controls to the effect. The sliders
 * and the colour button are bound to parameters by name, while the direction is handled here
 * because its dial and its edit use different units. The effect and the dial hold hundredths of a
 * degree, the edit whole degrees. A change in either one is written to the effect, copied to the
 * other and then reported through ParamsChanged.
 */
#include "TFxEmbossDlg.h"

#include "FxEmboss.h"
#include "TDirectionControl.h"
#include "TGroupBox.h"
#include "TIntEdit.h"
#include "TTrackBar.h"

namespace
{
const int kLightId = 49678;
const int kDirectionId = 49956;
const int kLightColorId = 49680;
const int kIntensityId = 49682;
const int kShineId = 49536;
const int kIncidenceId = 49433;
const int kPropertiesId = 49445;
const int kDepthId = 50078;
const int kSmoothId = 49538;
const int kReflectionId = 50316;
} // namespace

TFxEmbossDlg::TFxEmbossDlg(FxEmboss* effect) : InternEffectPanel(nullptr, effect), m_effect(effect)
{
    GetFont()->SetName("MS Sans Serif");
    GetFont()->SetSize(8);
    SetBounds(0, 0, 204, 347);
    SetCaption(effect->GetDisplayName().GetData());

    // The bars of both groups stand at the left, their edits at the right.
    const auto addBar = [this](TWinControl* parent, int top, int minimum, int maximum, int frequency)
    { return AddTrackBar(4, top, 149, 25, minimum, maximum, frequency, parent); };
    // The left position is a parameter because the direction edit stands at 16, beside its dial,
    // and the others at 156.
    const auto addEdit =
        [this](TWinControl* parent, int left, int top, int minimum, int maximum, int tabOrder)
    { return AddIntEdit(left, top, 29, minimum, maximum, tabOrder, parent); };
    LightBox = AddGroupBox(4, 2, 197, 191, kLightId);
    Label2 = AddLabel(8, 22, FieldCaption(kDirectionId), LightBox);
    Direction = new TDirectionControl(this, 0);
    Direction->SetParent(LightBox);
    Direction->SetBounds(64, 24, 39, 39);
    DirEdit = addEdit(LightBox, 16, 40, 0, 360, 2);
    Label11 = AddLabel(48, 44, "\xB0", LightBox);
    Label3 = AddLabel(128, 24, FieldCaption(kLightColorId), LightBox);
    ColorButton = AddColorButton(136, 44, LightBox);
    Label6 = AddLabel(8, 64, FieldCaption(kIntensityId), LightBox);
    EnvBar = addBar(LightBox, 80, 1, 100, 10);
    EnvEdit = addEdit(LightBox, 156, 80, 0, 100, 1);
    Label4 = AddLabel(8, 104, Caption(kShineId), LightBox);
    GlanzBar = addBar(LightBox, 120, 0, 300, 50);
    GlanzEdit = addEdit(LightBox, 156, 120, 0, 300, 5);
    Label9 = AddLabel(8, 144, FieldCaption(kIncidenceId), LightBox);
    InclBar = addBar(LightBox, 160, 0, 90, 10);
    InclEdit = addEdit(LightBox, 156, 160, 0, 90, 7);
    Label12 = AddLabel(188, 164, "\xB0", LightBox);

    PropBox = AddGroupBox(4, 194, 197, 151, kPropertiesId);
    Label5 = AddLabel(16, 16, FieldCaption(kDepthId), PropBox);
    DepthBar = addBar(PropBox, 32, 1, 100, 10);
    DepthEdit = addEdit(PropBox, 156, 32, 1, 100, 1);
    Label8 = AddLabel(16, 60, FieldCaption(kSmoothId), PropBox);
    SmoothBar = addBar(PropBox, 74, 0, 100, 10);
    SmoothEdit = addEdit(PropBox, 156, 74, 0, 100, 3);
    Label1 = AddLabel(16, 104, Caption(kReflectionId), PropBox);
    MetalBar = addBar(PropBox, 118, 0, 255, 16);
    MetalEdit = addEdit(PropBox, 156, 118, 0, 255, 5);

    // These two bypass the named bindings, since the edit's number has to be scaled by 100 on its
    // way to and from the effect.
    Direction->OnChange = [this](TObject*) { DirectionChange(); };
    DirEdit->OnChange = [this](TObject*) { DirEditChange(); };
    BindColorButton("Color", ColorButton);
    BindBar("EnvLight", EnvBar, EnvEdit);
    BindBar("Glanz", GlanzBar, GlanzEdit);
    BindBar("Inclination", InclBar, InclEdit);
    BindBar("Depth", DepthBar, DepthEdit);
    BindBar("Smooth", SmoothBar, SmoothEdit);
    BindBar("Metal", MetalBar, MetalEdit);
}

void TFxEmbossDlg::UpdateControls()
{
    Direction->SetDirection(m_effect->Direction);
    // The division drops the fraction: a direction of 4550 shows as 45. The effect keeps its 4550,
    // as a refresh writes only to the controls.
    DirEdit->SetPosition(m_effect->Direction / 100);
    InternEffectPanel::UpdateControls();
}

void TFxEmbossDlg::DirectionChange()
{
    m_effect->Direction = Direction->GetDirection();
    // The edit is set from code here, so DirEditChange finds it unmodified and does not write the
    // truncated degrees over the dial's finer value.
    DirEdit->SetPosition(m_effect->Direction / 100);
    ParamsChanged();
}

void TFxEmbossDlg::DirEditChange()
{
    // Only what the user typed: the refresh and the dial set the edit too.
    if (!DirEdit->GetModified())
        return;
    // Typing 45 stores 4500, so a fraction set earlier with the dial is lost once the user types.
    m_effect->Direction = DirEdit->GetPosition() * 100;
    Direction->SetDirection(m_effect->Direction);
    ParamsChanged();
}
