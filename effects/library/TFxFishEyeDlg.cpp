#include "TFxFishEyeDlg.h"

#include "FxFishEye.h"
#include "TTrackBar.h"

namespace
{
const int kEffectLabelId = 50195;
} // namespace

TFxFishEyeDlg::TFxFishEyeDlg(FxFishEye* effect) : InternEffectPanel(nullptr, effect), m_effect(effect)
{
    GetFont()->SetName("MS Sans Serif");
    GetFont()->SetSize(8);
    SetBounds(0, 0, 208, 59);
    SetCaption(effect->GetDisplayName().GetData());

    Label5 = AddRightLabel(12, 4, 43, FieldCaption(kEffectLabelId));
    // Only the strengths that bulge the picture out.
    HorzBar = AddTrackBar(2, 20, 167, 31, 0, 100, 10);
    HorzBar->SetPageSize(10);
    HorzEdit = AddIntEdit(168, 20, 33, 0, 100, 1);

    BindBar("Value", HorzBar, HorzEdit);
}

void TFxFishEyeDlg::UpdateControls()
{
    // A negative strength (from the descriptor table or a stored set) lies below the bar's range:
    // the bar shows 0, and its change event must not overwrite the strength with that.
    const int value = m_effect->Value;
    InternEffectPanel::UpdateControls();
    m_effect->Value = value;
}
