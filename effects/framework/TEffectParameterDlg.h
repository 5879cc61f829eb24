// The effect parameter panel: the panel at the top of the main window's east side in which the user
// works on the effect of the current layer: how its result is mixed into the layer, the effect's own
// panel embedded, and the buttons Paint, Fast preview, Reset, Apply and Cancel. It stays hidden
// until an effect session shows it.
#pragma once
#include "GFunctor.h"
#include "GcForm.h"

#include <memory>

class Effect;
class EffectModalSession;
class EffectParamsDlgListener;
class EffectSrv;
class GcButton;
class GcComboBox;
class GcTrackBar;
class TForm;
class TPreviewBoxDlg;
namespace BV
{
class Layer;
}

class TEffectParameterDlg : public GcForm
{
  public:
    // The panel's width in the east column.
    static constexpr int kWidth = 212;

    // Every parameter change of an effect the service makes reaches the panel through it, and the
    // fast preview makes its copy there; without a service neither happens. The service must
    // outlive the panel.
    TEffectParameterDlg(GcComponent* owner, EffectSrv* effectSrv);
    ~TEffectParameterDlg() override;

    void DoLayout() override;
    void EnabledChanged() override;

    // The main window it reports to (none: nobody).
    void SetListener(EffectParamsDlgListener* listener) { m_listener = listener; }
    // Binds the panel to the effect of a layer, or unbinds it (none).
    void SetLayer(BV::Layer* layer);
    BV::Layer* GetLayer() const { return m_layer; }
    // A parameter of the bound effect changed (its panel, Reset): the fast preview renders anew
    // when it is open; otherwise the layer's effect session is told (it makes the undo step) and
    // then the main window (its quick preview). Nothing while the panel itself restores
    // parameters.
    void ParamsChanged();
    // The fast-preview window closes; take: its parameters go to the layer's effect.
    void ClosePreview(bool take);

    // The controls, for the main window's tests and the layout's.
    GcComboBox* GetMixComboBox() const { return m_mixCombo.get(); }
    GcTrackBar* GetTransparencyBar() const { return m_transparencyBar.get(); }
    GcButton* GetPaintButton() const { return m_paintButton.get(); }
    GcButton* GetFastPreviewButton() const { return m_fastPreviewButton.get(); }
    GcButton* GetResetButton() const { return m_resetButton.get(); }
    GcButton* GetApplyButton() const { return m_applyButton.get(); }
    GcButton* GetCancelButton() const { return m_cancelButton.get(); }
    TPreviewBoxDlg* GetPreviewWindow() const { return m_preview; }
    // The effect panel shown inside this panel, or none.
    TForm* GetEmbeddedPanel() const;

  private:
    // The handlers of the controls.
    void MixChanged(GcComboBox* box);
    void TransparencyChanged(GcTrackBar* bar, bool dragging);
    void PaintClicked(GcButton* button);
    void FastPreviewClicked(GcButton* button);
    void ResetClicked(GcButton* button);
    void ApplyClicked(GcButton* button);
    void CancelClicked(GcButton* button);
    // The bound layer's callbacks.
    void LayerMixOpChanged(BV::Layer* layer);
    void LayerTransparencyChanged(BV::Layer* layer);
    void LayerPaintModeChanged(BV::Layer* layer);
    // The effect took parameters (an undo step made, undone or redone): its panel shows them.
    void LayerParamsChanged(BV::Layer* layer);
    void LayerDestroyed(BV::Layer* layer);

    Effect* GetEffect() const;
    // The effect session of the bound layer; none without one.
    EffectModalSession* GetSession() const;
    // The change reaches the session, then the main window.
    void PassParamsChange();
    void LayoutControls();
    void RequestSize();
    void EnableButtons(bool enabled);
    // Takes the effect's panel out of this panel when it is in here.
    void TakeOutPanel(Effect* effect);
    void AddRemovalListener();
    void RemoveRemovalListener();
    void ClearLayerCallbacks();

    EffectParamsDlgListener* m_listener = nullptr;
    BV::Layer* m_layer = nullptr;
    // Owned by the preview window, which this panel owns while it is open.
    Effect* m_workingCopy = nullptr;
    TPreviewBoxDlg* m_preview = nullptr;
    bool m_busy = false;
    // The transparency a drag of the track bar started from; -1 outside a drag.
    int m_dragStart = -1;
    // The removal listener in the bound layer's list, which owns it.
    GFunctorBase1_void<BV::Layer*>* m_removalListener = nullptr;
    // The effect service the refresh was registered with.
    EffectSrv* m_effectSrv = nullptr;

    std::unique_ptr<GcComboBox> m_mixCombo;
    std::unique_ptr<GcTrackBar> m_transparencyBar;
    std::unique_ptr<GcButton> m_fastPreviewButton;
    std::unique_ptr<GcButton> m_resetButton;
    std::unique_ptr<GcButton> m_paintButton;
    std::unique_ptr<GcButton> m_applyButton;
    std::unique_ptr<GcButton> m_cancelButton;
};
