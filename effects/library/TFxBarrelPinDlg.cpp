#include "TFxBarrelPinDlg.h"

#include "FxBarrelPin.h"
#include "TTrackBar.h"

namespace
{
const int kEffectLabelId = 50195;
const int kAvoidBordersId = 49928;
const int kBackgroundId = 49568;
} // namespace

TFxBarrelPinDlg::TFxBarrelPinDlg(FxBarrelPin* effect) : InternEffectPanel(nullptr, effect)
{
    GetFont()->SetName("MS Sans Serif");
    GetFont()->SetSize(8);
    SetBounds(0, 0, 208, 102);
    SetCaption(effect->GetDisplayName().GetData());

    Label5 = AddRightLabel(12, 4, 43, FieldCaption(kEffectLabelId));
    HorzBar = AddTrackBar(2, 20, 167, 31, "Value", 10);
    HorzBar->SetPageSize(10);
    HorzEdit = AddIntEdit(168, 20, 33, "Value", 1);
    // The box says whether borders may show: the negation of the switch.
    BorderBox = AddCheckBox(8, 48, 185, kAvoidBordersId);
    // Right edge at 97 as designed, wide enough for the caption in this font.
    Label7 = AddRightLabel(9, 80, 88, Caption(kBackgroundId));
    BackButton = AddColorButton(104, 76);

    BindBar("Value", HorzBar, HorzEdit);
    BindCheckBox("AvoidBorders", BorderBox);
    BindColorButton("Color", BackButton);
}
