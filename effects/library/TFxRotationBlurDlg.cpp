/*
 * Builds a slider with its edit and a drop-down list, then binds them to the effect's "Distance"
 * and "Mode" by key.
 */
#include "TFxRotationBlurDlg.h"

#include "FxRotationBlur.h"
#include "TComboBox.h"
#include "TTrackBar.h"

namespace
{
const int kAmountId = 49288;
const int kModeId = 49763;
const int kModeItemsId = 49290;
const int kCaptionId = 49398;
} // namespace

TFxRotationBlurDlg::TFxRotationBlurDlg(FxRotationBlur* effect) : InternEffectPanel(nullptr, effect)
{
    GetFont()->SetName("MS Sans Serif");
    GetFont()->SetSize(8);
    SetBounds(0, 0, 210, 96);
    // The title is a string of its own, not the effect's display name, so changing that name
    // leaves this caption as it is.
    SetCaption(Caption(kCaptionId));

    Label1 = AddLabel(16, 8, FieldCaption(kAmountId));
    DistBar = AddTrackBar(0, 24, 177, 25, "Distance", 5);
    DistBar->SetPosition(3);
    // Wide enough for three digits in the panel's font.
    DistEdit = AddIntEdit(176, 24, 31, "Distance", 2);
    Label2 = AddLabel(16, 68, FieldCaption(kModeId));
    ModeBox = AddComboBox(80, 64, 105, kModeItemsId);

    BindBar("Distance", DistBar, DistEdit);
    BindComboBox("Mode", ModeBox);
}
