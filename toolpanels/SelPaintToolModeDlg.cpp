/*
 * Lets the paint panel list its eight entries first, then inserts the combine buttons and a
 * divider before them.
 */
#include "SelPaintToolModeDlg.h"

#include "GcButton.h"
#include "GcImage.h"

SelPaintToolModeDlg::SelPaintToolModeDlg(ToolMode* tool, BrushSrv* brushes) : PaintToolModeDlg(tool, brushes)
{
    GcComponentVector& controls = Controls();
    controls.insert(controls.begin(), {SelNew.get(), SelAdd.get(), SelSub.get(), CreateDivider()});
    SetCombineMode(CombineAdd);
}

SelPaintToolModeDlg::~SelPaintToolModeDlg() = default;
