#include "TFxTwirlDlg.h"

#include "FxTwirl.h"
#include "TTrackBar.h"

namespace
{
const int kLeftId = 49695;
const int kRightId = 49947;
} // namespace

TFxTwirlDlg::TFxTwirlDlg(FxTwirl* effect) : InternEffectPanel(nullptr, effect)
{
    GetFont()->SetName("MS Sans Serif");
    GetFont()->SetSize(8);
    SetBounds(0, 0, 208, 59);
    SetCaption(effect->GetDisplayName().GetData());

    Label1 = AddLabel(8, 8, 68, Caption(kLeftId));
    // Right edge at 204 as designed, wide enough for the caption in this font.
    Label2 = AddRightLabel(112, 8, 92, Caption(kRightId));
    FaktorBar = AddTrackBar(8, 26, 193, 33, "Factor", 50);
    FaktorBar->SetPageSize(10);
    FaktorBar->SetPosition(100);

    BindBar("Factor", FaktorBar, nullptr);
}
