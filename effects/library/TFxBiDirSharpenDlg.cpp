/*
 * Builds a panel with a single slider, whose two ends are named by the captions below it, and
 * binds it to the effect.
 */
#include "TFxBiDirSharpenDlg.h"

#include "FxBiDirSharpen.h"
#include "TLabel.h"
#include "TTrackBar.h"

namespace
{
const int kSoftId = 50176;
const int kSharpenId = 49976;
} // namespace

TFxBiDirSharpenDlg::TFxBiDirSharpenDlg(FxBiDirSharpen* effect) : InternEffectPanel(nullptr, effect)
{
    GetFont()->SetName("MS Sans Serif");
    GetFont()->SetSize(8);
    SetBounds(0, 0, 210, 51);
    SetCaption(effect->GetDisplayName().GetData());

    SharpenBar = AddTrackBar(12, 8, 185, 25, "Sharp", 1);
    SharpenBar->SetTickStyle(tsNone);
    Label1 = AddLabel(8, 32, 74, Caption(kSoftId));
    Label3 = AddLabel(158, 32, 43, Caption(kSharpenId));
    Label3->SetAlignment(taRightJustify);

    // There is no numeric edit here, so null is passed in its place.
    BindBar("Sharp", SharpenBar, nullptr);
}
