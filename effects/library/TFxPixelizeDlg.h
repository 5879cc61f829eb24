// The parameter panel of the mosaic effect: the cell's width and height as two numeric edits.
#pragma once
#include "InternEffectPanel.h"

class FxPixelize;
class TIntEdit;
class TLabel;

class TFxPixelizeDlg : public InternEffectPanel
{
  public:
    explicit TFxPixelizeDlg(FxPixelize* effect);

    TLabel* ColumnLabel = nullptr;
    TIntEdit* xEdit = nullptr;
    TLabel* RowLabel = nullptr;
    TIntEdit* yEdit = nullptr;
};
