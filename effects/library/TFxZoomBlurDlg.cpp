/*
 * Fills the panel from top to bottom with the strength slider, its edit and the mode list, then
 * binds them by parameter name.
 */
#include "TFxZoomBlurDlg.h"

#include "FxZoomBlur.h"
#include "TComboBox.h"
#include "TTrackBar.h"

namespace
{
const int kStrengthId = 50049;
const int kModeId = 49763;
const int kModeItemsId = 49291;
const int kCaptionId = 49619;
} // namespace

TFxZoomBlurDlg::TFxZoomBlurDlg(FxZoomBlur* effect) : InternEffectPanel(nullptr, effect)
{
    GetFont()->SetName("MS Sans Serif");
    GetFont()->SetSize(8);
    SetBounds(0, 0, 210, 92);
    SetCaption(Caption(kCaptionId));

    Label1 = AddLabel(16, 8, FieldCaption(kStrengthId));
    DistBar = AddTrackBar(8, 24, 161, 25, "Distance", 5);
    DistBar->SetPosition(3);
    DistEdit = AddIntEdit(168, 24, 33, "Distance", 2);
    Label2 = AddLabel(16, 68, FieldCaption(kModeId));
    ModeBox = AddComboBox(80, 64, 105, kModeItemsId);

    // The bindings take the control pointers, which are null until the calls above have set them.
    BindBar("Distance", DistBar, DistEdit);
    BindComboBox("Mode", ModeBox);
}
