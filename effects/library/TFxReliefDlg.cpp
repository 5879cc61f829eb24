/*
 * Builds two slider rows and a radio group, then ties them to the effect's "Distance", "Direction"
 * and "Mode" by key, with no handlers of its own.
 */
#include "TFxReliefDlg.h"

#include "FxRelief.h"
#include "TRadioGroup.h"
#include "TTrackBar.h"

namespace
{
const int kDepthId = 50078;
const int kDirectionId = 49956;
const int kDegreeId = 49152;
const int kModesId = 49627;
} // namespace

TFxReliefDlg::TFxReliefDlg(FxRelief* effect) : InternEffectPanel(nullptr, effect)
{
    GetFont()->SetName("MS Sans Serif");
    GetFont()->SetSize(8);
    SetBounds(0, 0, 211, 166);
    SetCaption(effect->GetDisplayName().GetData());

    DistLabel = AddLabel(16, 2, FieldCaption(kDepthId));
    DistBar = AddTrackBar(8, 16, 169, 25, "Distance", 1);
    DistBar->SetPosition(2);
    // Wide enough for three digits in the panel's font.
    DistEdit = AddIntEdit(176, 16, 28, "Distance", 3);
    DirLabel = AddLabel(16, 44, FieldCaption(kDirectionId));
    DirBar = AddTrackBar(8, 56, 169, 25, "Direction", 45);
    DirEdit = AddIntEdit(176, 56, 28, "Direction", 4);
    // The edit ends at 176 + 28 = 204, so the unit label at 205 follows it directly.
    DegLabel = AddLabel(205, 58, Caption(kDegreeId));
    ModeGroup = AddRadioGroup(4, 86, 205, 75, 0, kModesId);
    // The first mode is only a start choice, set before the group is bound to "Mode".
    ModeGroup->SetItemIndex(0);

    BindBar("Distance", DistBar, DistEdit);
    BindBar("Direction", DirBar, DirEdit);
    BindRadioGroup("Mode", ModeGroup);
}
