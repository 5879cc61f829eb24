// The parameter panel of emboss: the light (direction dial, colour, ambient light, shine, angle of
// incidence) and the relief's properties (depth, smoothing, reflection), each slider with its edit.
#pragma once
#include "InternEffectPanel.h"

class FxEmboss;
class TBitBtn;
class TDirectionControl;
class TGroupBox;
class TIntEdit;
class TLabel;
class TTrackBar;

class TFxEmbossDlg : public InternEffectPanel
{
  public:
    explicit TFxEmbossDlg(FxEmboss* effect);

    // The dial and its edit, then the wired controls.
    void UpdateControls() override;

    // The dial turned, or a direction typed in degrees.
    void DirectionChange();
    void DirEditChange();

    TGroupBox* LightBox = nullptr;
    TGroupBox* PropBox = nullptr;
    TLabel* Label1 = nullptr;
    TLabel* Label2 = nullptr;
    TLabel* Label3 = nullptr;
    TLabel* Label4 = nullptr;
    TLabel* Label5 = nullptr;
    TLabel* Label6 = nullptr;
    TLabel* Label8 = nullptr;
    TLabel* Label9 = nullptr;
    TLabel* Label11 = nullptr;
    TLabel* Label12 = nullptr;
    TDirectionControl* Direction = nullptr;
    TIntEdit* DirEdit = nullptr;
    TBitBtn* ColorButton = nullptr;
    TTrackBar* EnvBar = nullptr;
    TIntEdit* EnvEdit = nullptr;
    TTrackBar* GlanzBar = nullptr;
    TIntEdit* GlanzEdit = nullptr;
    TTrackBar* InclBar = nullptr;
    TIntEdit* InclEdit = nullptr;
    TTrackBar* DepthBar = nullptr;
    TIntEdit* DepthEdit = nullptr;
    TTrackBar* SmoothBar = nullptr;
    TIntEdit* SmoothEdit = nullptr;
    TTrackBar* MetalBar = nullptr;
    TIntEdit* MetalEdit = nullptr;

  private:
    FxEmboss* m_effect;
};
