/*
 * Builds the panel in one pass: font, size and title first, then the labels, bars and edits, and
 * last the bindings that tie each bar to its edit.
 */
#include "TFxUnsharpMaskDlg.h"

#include "FxUnsharpMask.h"
#include "TTrackBar.h"

namespace
{
const int kRadiusId = 49921;
const int kThresholdId = 49541;
} // namespace

TFxUnsharpMaskDlg::TFxUnsharpMaskDlg(FxUnsharpMask* effect) : InternEffectPanel(nullptr, effect)
{
    GetFont()->SetName("MS Sans Serif");
    GetFont()->SetSize(8);
    SetBounds(0, 0, 208, 83);
    SetCaption(effect->GetDisplayName().GetData());

    Label1 = AddLabel(12, 2, 100, FieldCaption(kRadiusId));
    ValueBar = AddTrackBar(0, 16, 177, 25, "Sigma", 2);
    ValueBar->SetPageSize(16);
    ValueBar->SetPosition(2);
    Label2 = AddLabel(12, 40, 100, FieldCaption(kThresholdId));
    ThresBar = AddTrackBar(0, 56, 177, 25, "Threshold", 16);
    ValueEdit = AddIntEdit(176, 16, 29, "Sigma", 2);
    ThresEdit = AddIntEdit(176, 56, 29, "Threshold", 3);

    // The bar and the edit show whole radii.
    BindBar("Sigma", ValueBar, ValueEdit);
    // Both pointers must be set by now, and the name repeats the one given to the bar and the
    // edit.
    BindBar("Threshold", ThresBar, ThresEdit);
}
