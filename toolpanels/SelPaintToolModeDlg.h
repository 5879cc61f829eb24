// The option panel of the selection brush: the three combine buttons (new, add, subtract) and a
// divider in front of the paint panel's controls. A new panel adds to the selection.
#pragma once
#include "PaintToolModeDlg.h"
#include "SelPaintToolMode.h"
#include "SelToolModeDlg.h"

class SelPaintToolModeDlg : public PaintToolModeDlg,
                            public SelToolModeDlg,
                            public SelPaintToolMode::CombinePanel
{
  public:
    SelPaintToolModeDlg(ToolMode* tool, BrushSrv* brushes);
    ~SelPaintToolModeDlg() override;

    int GetCombineMode() const override { return SelToolModeDlg::GetCombineMode(); }
};
