/*
 * Lays out two rows of a right-aligned label and an edit, then ties the edits to the effect's "X"
 * and "Y". There are no sliders, so each BindBar call passes a null bar.
 */
#include "TFxPixelizeDlg.h"

#include "FxPixelize.h"

namespace
{
const int kColumnWidthId = 50030;
const int kLineHeightId = 50209;
} // namespace

TFxPixelizeDlg::TFxPixelizeDlg(FxPixelize* effect) : InternEffectPanel(nullptr, effect)
{
    GetFont()->SetName("MS Sans Serif");
    GetFont()->SetSize(8);
    SetBounds(0, 0, 210, 64);
    SetCaption(effect->GetDisplayName().GetData());

    // The designed labels end just left of the edits (at 106).
    ColumnLabel = AddRightLabel(6, 12, 100, FieldCaption(kColumnWidthId));
    xEdit = AddIntEdit(112, 8, 33, "X", 0);
    RowLabel = AddRightLabel(6, 36, 100, FieldCaption(kLineHeightId));
    yEdit = AddIntEdit(112, 32, 33, "Y", 1);

    BindBar("X", nullptr, xEdit);
    BindBar("Y", nullptr, yEdit);
}
