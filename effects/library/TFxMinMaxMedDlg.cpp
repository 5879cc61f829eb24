/*
 * Builds the panel for a filter with a horizontal and a vertical radius, each set by a slider and
 * an edit limited to 0 to kMedianMaxRadius. Values travel through the effect's getters and setters
 * instead of parameter keys.
 */
#include "TFxMinMaxMedDlg.h"

#include "MedianEffect.h"
#include "MedianRender.h"
#include "TTrackBar.h"

namespace
{
const int kHorizontalRadiusId = 49592;
const int kVerticalRadiusId = 50154;
} // namespace

TFxMinMaxMedDlg::TFxMinMaxMedDlg(MedianEffect* effect) : InternEffectPanel(nullptr, effect)
{
    GetFont()->SetName("MS Sans Serif");
    GetFont()->SetSize(8);
    SetBounds(0, 0, 210, 92);
    IgnoreOwnChanges();

    Label2 = AddLabel(16, 4, 150, Caption(kHorizontalRadiusId));
    HorzBar = AddTrackBar(0, 20, 177, 25, 0, kMedianMaxRadius, 4);
    // A starting position only: nothing is bound yet, so it does not reach the effect.
    HorzBar->SetPosition(2);
    Label1 = AddLabel(16, 46, 150, Caption(kVerticalRadiusId));
    VertBar = AddTrackBar(0, 60, 177, 25, 0, kMedianMaxRadius, 4);
    VertBar->SetPosition(2);
    VertEdit = AddIntEdit(178, 60, 25, 0, kMedianMaxRadius, 2);
    HorzEdit = AddIntEdit(178, 20, 25, 0, kMedianMaxRadius, 3);

    // The filters name their two values differently.
    BindBar(
        HorzBar, HorzEdit, [effect] { return effect->GetHorzValue(); },
        [effect](int value) { effect->SetHorzValue(value); });
    // The edit must already exist here, which is why both edits are made before either binding.
    BindBar(
        VertBar, VertEdit, [effect] { return effect->GetVertValue(); },
        [effect](int value) { effect->SetVertValue(value); });
}
