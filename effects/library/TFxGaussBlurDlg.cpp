/*
 * Builds the blur panel: a slider and a numeric edit that share the effect's Sigma through one
 * getter and one setter. Both lambdas keep the raw effect pointer, so the effect must outlive the
 * controls that call them.
 */
#include "TFxGaussBlurDlg.h"

#include "FxGaussBlur.h"
#include "TTrackBar.h"

namespace
{
const int kRadiusId = 49921;
} // namespace

TFxGaussBlurDlg::TFxGaussBlurDlg(FxGaussBlur* effect) : InternEffectPanel(nullptr, effect)
{
    GetFont()->SetName("MS Sans Serif");
    GetFont()->SetSize(8);
    SetBounds(0, 0, 210, 53);
    SetCaption(effect->GetDisplayName().GetData());

    RadiusLabel = AddLabel(16, 8, 33, Caption(kRadiusId));
    ValueBar = AddTrackBar(0, 24, 161, 25, "Sigma", 5);
    ValueBar->SetPageSize(16);
    ValueEdit = AddIntEdit(168, 24, 33, "Sigma", 0);

    // The bars show whole radii.
    BindBar(
        ValueBar, ValueEdit, [effect] { return FxGaussBlur::RadiusOf(effect->Sigma); },
        [effect](int radius) { effect->Sigma = float(radius); });
}
