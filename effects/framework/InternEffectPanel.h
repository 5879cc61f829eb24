// The base of every effect's parameter panel: a border-less form holding the effect's controls,
// embedded in other windows, that reports each change to its effect.
#pragma once
#include "TForm.h"

#include <cstdint>

class Effect;
class EffectEnv;

class InternEffectPanel : public TForm
{
  public:
    // Coloured with the skin's dialog background.
    InternEffectPanel(TComponent* owner, Effect* effect);
    ~InternEffectPanel() override;

    // Sets every control from the effect's parameters.
    virtual void UpdateControls() = 0;
    // Every control change handler ends here: the effect tells its listener of a real change.
    virtual void ParamsChanged();

    // No selection range drawn in the track bar.
    static void HideTrackBarSelection(HWND trackBar);
    // A 0x00RRGGBB colour through the monitor gamma curves, for swatches.
    uint32_t GammaCorrectColor(uint32_t color);
    uint32_t PickColor(uint32_t color);
    void PickGradient(uint32_t* table);

    Effect* GetEffect() const { return m_effect; }

  private:
    EffectEnv* GetEnv() const;

    Effect* m_effect;
};
