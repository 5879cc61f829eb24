#include "TFxColorizeDlg.h"

#include "FxColorize.h"

namespace
{
const int kColorId = 49477;
} // namespace

TFxColorizeDlg::TFxColorizeDlg(FxColorize* effect) : InternEffectPanel(nullptr, effect)
{
    GetFont()->SetName("MS Sans Serif");
    GetFont()->SetSize(8);
    SetBounds(0, 0, 210, 46);
    SetCaption(effect->GetDisplayName().GetData());

    // Right edge at 89 as designed, wide enough for the caption in this font.
    Label1 = AddRightLabel(19, 16, 70, FieldCaption(kColorId));
    ColorButton = AddColorButton(96, 12);

    BindColorButton("Color", ColorButton);
}
