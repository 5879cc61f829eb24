/*
 * Builds the panel for hue, saturation and brightness, three slider and edit pairs that differ
 * only in place, key and tick spacing. BindBar does all the wiring, so no change handlers are
 * needed here.
 */
#include "TFxHSBDlg.h"

#include "FxHSB.h"
#include "TTrackBar.h"

namespace
{
const int kHueId = 49481;
const int kSaturationId = 49973;
const int kBrightnessId = 49556;
} // namespace

TFxHSBDlg::TFxHSBDlg(FxHSB* effect) : InternEffectPanel(nullptr, effect)
{
    GetFont()->SetName("MS Sans Serif");
    GetFont()->SetSize(8);
    SetBounds(0, 0, 210, 133);
    SetCaption(effect->GetDisplayName().GetData());

    Label1 = AddLabel(11, 4, 39, FieldCaption(kHueId));
    Label2 = AddLabel(10, 50, 48, FieldCaption(kSaturationId));
    Label3 = AddLabel(12, 92, 46, FieldCaption(kBrightnessId));
    HueBar = AddTrackBar(2, 22, 167, 25, "Hue", 30);
    SatBar = AddTrackBar(2, 66, 167, 25, "Saturation", 10);
    BrightBar = AddTrackBar(2, 106, 167, 25, "Brightness", 10);
    for (TTrackBar* bar : {HueBar, SatBar, BrightBar})
        bar->SetPageSize(16);
    HueEdit = AddIntEdit(168, 20, 33, "Hue", 1);
    SatEdit = AddIntEdit(168, 64, 33, "Saturation", 2);
    BrightEdit = AddIntEdit(168, 104, 33, "Brightness", 5);

    // The key has to match the one given to the bar and the edit above, and both controls must
    // exist before they are bound.
    BindBar("Hue", HueBar, HueEdit);
    BindBar("Saturation", SatBar, SatEdit);
    BindBar("Brightness", BrightBar, BrightEdit);
}
