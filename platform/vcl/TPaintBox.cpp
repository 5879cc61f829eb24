/*
 * Gives the canvas the control's own font and colour before each OnPaint, so handlers start from
 * them.
 */
#include "TPaintBox.h"

TPaintBox::TPaintBox(TComponent* owner) : TGraphicControl(owner)
{
    SetControlStyle(GetControlStyle() | csReplicatable);
    SetBounds(0, 0, 105, 105);
}

void TPaintBox::Paint()
{
    GetCanvas()->SetFont(GetFont());
    GetCanvas()->GetBrush()->SetColor(GetColor());
    if (OnPaint)
        OnPaint(this);
}
