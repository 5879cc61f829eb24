/*
 * Lays out two radio groups for the deinterlace effect and binds each to one named parameter; the
 * class adds no event handling of its own.
 */
#include "TFxDeinterlaceDlg.h"

#include "FxDeinterlace.h"
#include "TRadioGroup.h"

namespace
{
const int kRemoveLinesId = 50208;
const int kEvenOddId = 50256;
const int kInterpolationId = 49609;
const int kNoLinearId = 49635;
} // namespace

TFxDeinterlaceDlg::TFxDeinterlaceDlg(FxDeinterlace* effect) : InternEffectPanel(nullptr, effect)
{
    GetFont()->SetName("MS Sans Serif");
    GetFont()->SetSize(8);
    SetBounds(0, 0, 205, 138);
    SetCaption(effect->GetDisplayName().GetData());

    Lines = AddRadioGroup(8, 4, 189, 61, kRemoveLinesId, kEvenOddId);
    Interpol = AddRadioGroup(8, 71, 189, 61, kInterpolationId, kNoLinearId);
    // Binding comes after creation, because it takes the group pointers stored above.
    BindRadioGroup("Odd", Lines);
    BindRadioGroup("Interp", Interpol);
}
