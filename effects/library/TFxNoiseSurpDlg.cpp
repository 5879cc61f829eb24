/*
 * Lays out one row in the constructor, a label above a slider with an edit beside it, then ties
 * both controls to the effect's "Amount" by key, so no change handler is needed here.
 */
#include "TFxNoiseSurpDlg.h"

#include "FxNoiseSurp.h"
#include "TTrackBar.h"

namespace
{
const int kStrengthId = 50049;
} // namespace

TFxNoiseSurpDlg::TFxNoiseSurpDlg(FxNoiseSurp* effect) : InternEffectPanel(nullptr, effect)
{
    GetFont()->SetName("MS Sans Serif");
    GetFont()->SetSize(8);
    SetBounds(0, 0, 208, 51);
    SetCaption(effect->GetDisplayName().GetData());
    IgnoreOwnChanges();

    Label1 = AddLabel(8, 8, 150, FieldCaption(kStrengthId));
    AmountBar = AddTrackBar(4, 22, 173, 25, "Amount", 10);
    AmountBar->SetPosition(50);
    AmountEdit = AddIntEdit(180, 16, 25, "Amount", 1);

    BindBar("Amount", AmountBar, AmountEdit);
}
