// The parameter panel of find edges: the contour switch and the vertical radius, horizontal
// radius and intensity sliders with their numeric edits.
#pragma once
#include "InternEffectPanel.h"

class FxEdges;
class TCheckBox;
class TIntEdit;
class TLabel;
class TTrackBar;

class TFxEdgesDlg : public InternEffectPanel
{
  public:
    explicit TFxEdgesDlg(FxEdges* effect);

    TCheckBox* Konturen = nullptr;
    TLabel* Label1 = nullptr;
    TLabel* Label2 = nullptr;
    TLabel* Label3 = nullptr;
    TTrackBar* VertBar = nullptr;
    TTrackBar* HorzBar = nullptr;
    TTrackBar* IntensBar = nullptr;
    TIntEdit* VertEdit = nullptr;
    TIntEdit* HorzEdit = nullptr;
    TIntEdit* IntensEdit = nullptr;
};
