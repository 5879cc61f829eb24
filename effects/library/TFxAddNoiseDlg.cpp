/*
 * Builds the add-noise panel in its constructor: it makes the controls at fixed places, then ties
 * them by parameter key to the effect, after which the base class carries changes both ways.
 */
#include "TFxAddNoiseDlg.h"

#include "FxAddNoise.h"

namespace
{
const int kStrengthId = 50049;
const int kDensityId = 49378;
const int kColoredId = 49478;
} // namespace

TFxAddNoiseDlg::TFxAddNoiseDlg(FxAddNoise* effect) : InternEffectPanel(nullptr, effect)
{
    GetFont()->SetName("MS Sans Serif");
    GetFont()->SetSize(8);
    SetBounds(0, 0, 208, 84);
    SetCaption(effect->GetDisplayName().GetData());

    Label1 = AddLabel(4, 8, 34, FieldCaption(kStrengthId));
    Label2 = AddLabel(4, 40, 34, FieldCaption(kDensityId));
    AmountBar = AddTrackBar(56, 6, 121, 25, "Amount", 10);
    DensityBar = AddTrackBar(56, 38, 121, 25, "Density", 10);
    AmountEdit = AddIntEdit(176, 6, 25, "Amount", 1);
    DensityEdit = AddIntEdit(176, 34, 25, "Density", 2);
    ColorBox = AddCheckBox(8, 66, 81, kColoredId);

    // Binding follows creation, as it takes the finished bar and edit; the same key ties both to
    // one parameter.
    BindBar("Amount", AmountBar, AmountEdit);
    BindBar("Density", DensityBar, DensityEdit);
    BindCheckBox("Color", ColorBox);
}
