/*
 * Builds two label, slider and edit rows, the upper for the effect's "X" and the lower for "Y",
 * and binds them by key at the end.
 */
#include "TFxRandomizeDlg.h"

#include "FxRandomize.h"
#include "TTrackBar.h"

namespace
{
const int kHorizontalId = 49582;
const int kVerticalId = 50144;
} // namespace

TFxRandomizeDlg::TFxRandomizeDlg(FxRandomize* effect) : InternEffectPanel(nullptr, effect)
{
    GetFont()->SetName("MS Sans Serif");
    GetFont()->SetSize(8);
    SetBounds(0, 0, 210, 93);
    SetCaption(effect->GetDisplayName().GetData());

    Label1 = AddLabel(8, 4, 160, Caption(kHorizontalId));
    Label2 = AddLabel(8, 46, 160, Caption(kVerticalId));
    HorzBar = AddTrackBar(0, 20, 177, 25, "X", 10);
    VertBar = AddTrackBar(0, 60, 177, 25, "Y", 10);
    // Both bars must exist by now, as the list copies their pointers. They start at 5, before any
    // binding.
    for (TTrackBar* bar : {HorzBar, VertBar})
    {
        bar->SetPageSize(10);
        bar->SetPosition(5);
    }
    HorzEdit = AddIntEdit(178, 20, 25, "X", 2);
    VertEdit = AddIntEdit(178, 60, 25, "Y", 3);

    BindBar("X", HorzBar, HorzEdit);
    BindBar("Y", VertBar, VertEdit);
}
