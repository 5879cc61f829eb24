/*
 * Stacks three slider rows 42 apart and ties each to a parameter of the effect by key. The edits
 * carry a fixed number range of their own, which for the threshold is narrower than the bar's.
 */
#include "TFxThresholdDlg.h"

#include "FxThreshold.h"
#include "TTrackBar.h"

namespace
{
const int kMinimumId = 49749;
const int kMaximumId = 49741;
const int kThresholdId = 49541;
} // namespace

TFxThresholdDlg::TFxThresholdDlg(FxThreshold* effect) : InternEffectPanel(nullptr, effect)
{
    GetFont()->SetName("MS Sans Serif");
    GetFont()->SetSize(8);
    SetBounds(0, 0, 208, 133);
    SetCaption(effect->GetDisplayName().GetData());
    // A threshold of 256 stays 256 although its edit shows 255.
    IgnoreOwnChanges();

    Label1 = AddLabel(12, 8, 100, FieldCaption(kMinimumId));
    MinBar = AddTrackBar(-2, 22, 171, 25, "Min", 16);
    MinBar->SetPosition(0);
    Label2 = AddLabel(12, 50, 100, FieldCaption(kMaximumId));
    MaxBar = AddTrackBar(-2, 64, 171, 25, "Max", 16);
    // The start positions 0, 255 and 127 are set ahead of the binding at the end.
    MaxBar->SetPosition(255);
    ThresholdLabel = AddLabel(12, 92, 100, FieldCaption(kThresholdId));
    ThresholdBar = AddTrackBar(-2, 106, 171, 25, "Threshold", 16);
    ThresholdBar->SetPosition(127);
    // Every edit takes 0..255: only the threshold's bar reaches 256.
    MinEdit = AddIntEdit(168, 22, 29, 0, 255, 3);
    MaxEdit = AddIntEdit(168, 64, 29, 0, 255, 4);
    ThresholdEdit = AddIntEdit(168, 106, 29, 0, 255, 5);

    // The edits were made without a key, so these calls are what links them to their parameters.
    BindBar("Min", MinBar, MinEdit);
    BindBar("Max", MaxBar, MaxEdit);
    BindBar("Threshold", ThresholdBar, ThresholdEdit);
}
