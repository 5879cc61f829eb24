/*
 * Stacks three identical rows 40 apart, one per colour channel, and ties each slider and edit to
 * the parameter of the same name.
 */
#include "TFxRGBDlg.h"

#include "FxRGB.h"
#include "TTrackBar.h"

namespace
{
const int kRedId = 49960;
const int kGreenId = 49549;
const int kBlueId = 49338;
} // namespace

TFxRGBDlg::TFxRGBDlg(FxRGB* effect) : InternEffectPanel(nullptr, effect)
{
    GetFont()->SetName("MS Sans Serif");
    GetFont()->SetSize(8);
    SetBounds(0, 0, 211, 127);
    SetCaption(effect->GetDisplayName().GetData());

    Label1 = AddLabel(12, 4, 60, FieldCaption(kRedId));
    Label2 = AddLabel(12, 44, 60, FieldCaption(kGreenId));
    Label3 = AddLabel(12, 84, 60, FieldCaption(kBlueId));
    RedBar = AddTrackBar(0, 16, 169, 25, "Red", 32);
    GreenBar = AddTrackBar(0, 56, 169, 25, "Green", 32);
    BlueBar = AddTrackBar(0, 96, 169, 25, "Blue", 32);
    // The list copies the pointers, so the loop must come after the three bars are made.
    for (TTrackBar* bar : {RedBar, GreenBar, BlueBar})
    {
        bar->SetPageSize(16);
        bar->SetPosition(0);
    }
    // Tab orders fall from 5 to 3 down the panel, which numbers the edits from blue up to red.
    RedEdit = AddIntEdit(169, 16, 33, "Red", 5);
    GreenEdit = AddIntEdit(169, 56, 33, "Green", 4);
    BlueEdit = AddIntEdit(169, 96, 33, "Blue", 3);

    BindBar("Red", RedBar, RedEdit);
    BindBar("Green", GreenBar, GreenEdit);
    BindBar("Blue", BlueBar, BlueEdit);
}
