// The effect parameter panel: the panel at the top of the main window's east side that shows the
// parameters of the effect being edited. It stays hidden until an effect session shows it.
#pragma once
#include "GcForm.h"

class EffectParamsDlgListener;
namespace BV
{
class Layer;
}

class TEffectParameterDlg : public GcForm
{
  public:
    // The panel's width in the east column.
    static constexpr int kWidth = 220;

    explicit TEffectParameterDlg(GcComponent* owner);
    ~TEffectParameterDlg() override;

    // The main window it reports to (none: nobody).
    void SetListener(EffectParamsDlgListener* listener) { m_listener = listener; }
    // Binds the panel to the effect of a layer, or unbinds it (none).
    void SetLayer(BV::Layer* layer);
    BV::Layer* GetLayer() const { return m_layer; }
    // A parameter of the bound effect changed: render the fast preview anew when it is open,
    // else restart the main window's parameter timer.
    void RefreshPreview();
    // The fast-preview window closes; take: its parameters go to the layer's effect.
    void ClosePreview(bool take);

  private:
    EffectParamsDlgListener* m_listener = nullptr;
    BV::Layer* m_layer = nullptr;
};
