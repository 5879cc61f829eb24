/*
 * Builds a small panel whose slider and numeric edit both work on the effect's "Value" parameter,
 * leaving the handling of changes to the base panel.
 */
#include "TFxChromAbberDlg.h"

#include "FxChromAbber.h"

namespace
{
const int kEffectLabelId = 50195;
} // namespace

TFxChromAbberDlg::TFxChromAbberDlg(FxChromAbber* effect) : InternEffectPanel(nullptr, effect)
{
    GetFont()->SetName("MS Sans Serif");
    GetFont()->SetSize(8);
    SetBounds(0, 0, 208, 60);
    SetCaption(effect->GetDisplayName().GetData());

    Label1 = AddLabel(16, 12, 43, FieldCaption(kEffectLabelId));
    ValBar = AddTrackBar(4, 32, 205, 25, "Value", 16);
    ValEdit = AddIntEdit(168, 8, 29, "Value", 1);

    // Both controls must exist by now, since their members start as null.
    BindBar("Value", ValBar, ValEdit);
}
