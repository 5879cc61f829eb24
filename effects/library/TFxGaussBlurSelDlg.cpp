/*
 * Builds the selective blur's panel with two slider and edit pairs. Sigma is a float shown as a
 * whole radius, so it is bound through a getter and a setter, while Threshold is bound directly by
 * its key.
 */
#include "TFxGaussBlurSelDlg.h"

#include "FxGaussBlurSel.h"
#include "TTrackBar.h"

namespace
{
const int kRadiusId = 49921;
const int kThresholdId = 49541;
} // namespace

TFxGaussBlurSelDlg::TFxGaussBlurSelDlg(FxGaussBlurSel* effect) : InternEffectPanel(nullptr, effect)
{
    GetFont()->SetName("MS Sans Serif");
    GetFont()->SetSize(8);
    SetBounds(0, 0, 210, 94);
    SetCaption(effect->GetDisplayName().GetData());

    Label1 = AddLabel(16, 4, 36, FieldCaption(kRadiusId));
    ValueBar = AddTrackBar(4, 20, 165, 25, "Sigma", 1);
    ValueBar->SetPageSize(16);
    Label2 = AddLabel(16, 48, 51, FieldCaption(kThresholdId));
    ThresBar = AddTrackBar(4, 64, 165, 25, "Threshold", 16);
    // Explicit limits instead of the parameter key: the lowest radius is 1, and the cast drops a
    // fraction of kMaxSigma.
    ValueEdit = AddIntEdit(173, 20, 33, 1, int(FxGaussBlurSel::kMaxSigma), 1);
    ThresEdit = AddIntEdit(173, 64, 33, "Threshold", 3);

    // The bars show whole radii.
    BindBar(
        ValueBar, ValueEdit, [effect] { return FxGaussBlurSel::RadiusOf(effect->Sigma); },
        [effect](int radius) { effect->Sigma = float(radius); });
    BindBar("Threshold", ThresBar, ThresEdit);
}
