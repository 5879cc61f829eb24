/*
 * Sets a slider above three captions and ties it to the effect's "Sharp". No number is shown, so
 * the edit passed to BindBar is null.
 */
#include "TFxSharpenDlg.h"

#include "FxSharpen.h"
#include "TTrackBar.h"

namespace
{
const int kSlightlyId = 49672;
const int kMediumId = 49757;
const int kStrongId = 50048;
} // namespace

TFxSharpenDlg::TFxSharpenDlg(FxSharpen* effect) : InternEffectPanel(nullptr, effect)
{
    GetFont()->SetName("MS Sans Serif");
    GetFont()->SetSize(8);
    SetBounds(0, 0, 210, 51);
    SetCaption(effect->GetDisplayName().GetData());

    SharpenBar = AddTrackBar(24, 8, 153, 25, "Sharp", 1);
    SharpenBar->SetPosition(0);
    // The captions start 64 apart, at 24, 88 and 152, along a bar that spans 24 to 177.
    Label1 = AddLabel(24, 32, 50, Caption(kSlightlyId));
    Label2 = AddLabel(88, 32, 50, Caption(kMediumId));
    Label3 = AddLabel(152, 32, 50, Caption(kStrongId));

    BindBar("Sharp", SharpenBar, nullptr);
}
