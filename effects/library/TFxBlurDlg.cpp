/*
 * Builds the blur panel: two rows of caption, slider and numeric edit, each row bound to the
 * effect under its own key, "X" or "Y", once the controls have been made.
 */
#include "TFxBlurDlg.h"

#include "FxBlur.h"

namespace
{
const int kHorizontalRadiusId = 49592;
const int kVerticalRadiusId = 50154;
} // namespace

TFxBlurDlg::TFxBlurDlg(FxBlur* effect) : InternEffectPanel(nullptr, effect)
{
    GetFont()->SetName("MS Sans Serif");
    GetFont()->SetSize(8);
    SetBounds(0, 0, 201, 90);
    SetCaption(effect->GetDisplayName().GetData());

    Label1 = AddLabel(10, 8, 90, Caption(kHorizontalRadiusId));
    Label2 = AddLabel(8, 46, 79, Caption(kVerticalRadiusId));
    HorzBar = AddTrackBar(8, 20, 161, 25, "X", 4);
    VertBar = AddTrackBar(8, 60, 161, 25, "Y", 4);
    VertEdit = AddIntEdit(170, 60, 25, "Y", 2);
    HorzEdit = AddIntEdit(170, 20, 25, "X", 3);

    BindBar("X", HorzBar, HorzEdit);
    BindBar("Y", VertBar, VertEdit);
}
