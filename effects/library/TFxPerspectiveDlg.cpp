/*
 * Builds the tilt controls and keeps them in step with the effect. Depth and the background colour
 * are tied by key, while the direction pair is wired by hand: a click writes ToFront and reports
 * the change, and UpdateControls reads ToFront back.
 */
#include "TFxPerspectiveDlg.h"

#include "FxPerspective.h"
#include "RStr.h"
#include "TLabel.h"
#include "TRadioButton.h"
#include "TTrackBar.h"

namespace
{
const int kToFrontId = 49778;
const int kToBackId = 49774;
const int kBackgroundId = 49568;

TRadioButton* MakeRadio(TFxPerspectiveDlg* panel, int top, int stringId)
{
    TRadioButton* radio = new TRadioButton(panel);
    radio->SetParent(panel);
    radio->SetBounds(96, top, 105, 17);
    radio->SetCaption(LoadRStr(stringId));
    return radio;
}
} // namespace

TFxPerspectiveDlg::TFxPerspectiveDlg(FxPerspective* effect)
    : InternEffectPanel(nullptr, effect), m_effect(effect)
{
    GetFont()->SetName("MS Sans Serif");
    GetFont()->SetSize(8);
    SetBounds(0, 0, 210, 128);
    SetCaption(effect->GetDisplayName().GetData());
    // Only what the user typed: setting the edit from the bar changes nothing.
    ActOnTypingOnly();

    // Made lying, turned upright with its box.
    RBar = AddTrackBar(34, 8, 89, 31, "Depth", 5);
    RBar->SetOrientation(trVertical);
    RBar->SetPageSize(10);
    RBar->SetPosition(45);
    // The upright bar is 89 high from 8 and so ends at 97, which puts the edit at 98 just beneath
    // it.
    REdit = AddIntEdit(26, 98, 33, "Depth", 1);
    Label1 = AddLabel(62, 102, 8, "\xB0");
    FrontRadio = MakeRadio(this, 16, kToFrontId);
    BackRadio = MakeRadio(this, 40, kToBackId);
    // Checked before OnClick is assigned below, so this start state cannot run the handler and
    // write to the effect.
    FrontRadio->SetChecked(true);
    Label7 = AddLabel(104, 80, 8, Caption(kBackgroundId));
    Label7->SetAutoSize(true);
    BackButton = AddColorButton(120, 100);

    BindBar("Depth", RBar, REdit);
    FrontRadio->OnClick = [this](TObject*)
    {
        m_effect->ToFront = FrontRadio->GetChecked();
        ParamsChanged();
    };
    // One handler serves both buttons, since it reads FrontRadio whichever was clicked: choosing
    // BackRadio stores false.
    BackRadio->OnClick = FrontRadio->OnClick;
    BindColorButton("BackgroundColor", BackButton);
}

void TFxPerspectiveDlg::UpdateControls()
{
    InternEffectPanel::UpdateControls();
    if (m_effect->ToFront)
        FrontRadio->SetChecked(true);
    else
        BackRadio->SetChecked(true);
}
