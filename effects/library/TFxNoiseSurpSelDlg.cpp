#include "TFxNoiseSurpSelDlg.h"

#include "FxNoiseSurpSel.h"
#include "TTrackBar.h"

namespace
{
const int kStrengthId = 50049;
const int kVeryStrongId = 50003;
} // namespace

TFxNoiseSurpSelDlg::TFxNoiseSurpSelDlg(FxNoiseSurpSel* effect) : InternEffectPanel(nullptr, effect)
{
    GetFont()->SetName("MS Sans Serif");
    GetFont()->SetSize(8);
    // 16 wider than the slider row needs: the check box's caption takes 214 pixels in the panel font.
    SetBounds(0, 0, 224, 78);
    SetCaption(effect->GetDisplayName().GetData());
    IgnoreOwnChanges();

    Label1 = AddLabel(8, 8, 150, FieldCaption(kStrengthId));
    AmountBar = AddTrackBar(0, 22, 177, 25, "Amount", 10);
    AmountBar->SetPosition(50);
    AmountEdit = AddIntEdit(176, 22, 25, "Amount", 1);
    HighBox = AddCheckBox(8, 56, 216, kVeryStrongId);

    BindBar("Amount", AmountBar, AmountEdit);
    BindCheckBox("HQ", HighBox);
}
