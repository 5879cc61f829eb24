/*
 * Lays out one strength slider with its numeric edit and a high-quality check box, then binds them
 * to the effect's parameters by name, with no handlers of its own.
 */
#include "TFxDentBumpDlg.h"

#include "FxDentBump.h"
#include "TLabel.h"
#include "TTrackBar.h"

namespace
{
const int kCaptionId = 49369;
const int kBumpId = 49292;
const int kDentId = 49368;
const int kHighQualityId = 49578;
} // namespace

TFxDentBumpDlg::TFxDentBumpDlg(FxDentBump* effect) : InternEffectPanel(nullptr, effect)
{
    GetFont()->SetName("MS Sans Serif");
    GetFont()->SetSize(8);
    SetBounds(0, 0, 210, 78);
    SetCaption(Caption(kCaptionId));

    Label1 = AddLabel(8, 2, Caption(kBumpId));
    Label2 = AddLabel(144, 2, Caption(kDentId));
    Label2->SetAlignment(taRightJustify);
    FaktorBar = AddTrackBar(0, 16, 177, 33, "Faktor", 10);
    FaktorBar->SetPageSize(10);
    FaktorBar->SetTickMarks(tmTopLeft);
    FaktorEdit = AddIntEdit(176, 24, 33, "Faktor", 1);
    HQBox = AddCheckBox(8, 56, 153, kHighQualityId);

    // Bar and edit share one binding because both stand for the same parameter, "Faktor".
    BindBar("Faktor", FaktorBar, FaktorEdit);
    BindCheckBox("HQ", HQBox);
}
