// A live effect on one layer of a picture, tuned by the user until it is applied or dropped.
// The layer keeps its pixels from before the effect; the session keeps the selection from its
// start in a temporary stream. Applied, the whole session becomes one result action; dropped,
// the layer and the selection are put back.
//
// Parameter changes run one way: the effect's panel changes the effect and tells the session
// (ParamsChanged); 350 ms after the last change the session makes them one undo step, which
// renders the layer and tells the layer's parameters listener, on which panels refresh. Undo and
// redo of that step go the same way from the layer on.
#pragma once
#include "ClipRect.h"
#include "Effect.h"
#include "GTimer.h"
#include "GTmpFileStream.h"
#include "ModalSession.h"

#include <memory>

namespace BV
{
class Layer;
}

class EffectModalSession : public ModalSession
{
  public:
    // The layer is not owned. paint: the effect is painted on through the layer's paint mask.
    // preset: the effect's preset index, -1 for none.
    EffectModalSession(BV::Picture* picture, BV::Layer* layer, bool paint, EffectId effect, int preset);
    // The selection backup goes with the session when it never finished.
    ~EffectModalSession() override;

    unsigned char GetType() const override { return TypeEffectModal; }
    // Makes the effect, backs the selection up, attaches the effect to the layer and renders it.
    // False, with the picture as it was, when one of these fails.
    bool Start() override;
    // Applies (commit) or drops the effect; with commit and undo on, the result action that
    // takes back the whole session. When that action cannot keep its backup, the session is
    // dropped instead and the user is told, so the history stays true to the picture.
    PictureAction* Finish(bool commit, bool undoable) override;
    GString GetTitle() const override;

    bool DisablesCommand(BV::CommandID command) const override;
    // The effect-parameter window (39).
    bool ShowsControl(BV::ControlID control) const override { return control == 39; }
    // The file browser window (43).
    bool HidesControl(BV::ControlID control) const override { return control == 43; }

    BV::Layer* GetLayer() const { return m_layer; }
    bool IsPaint() const { return m_paint; }
    EffectId GetEffectId() const { return m_effect; }
    int GetPreset() const { return m_preset; }
    // Whether the layer keeps its paint mask when the effect is detached.
    bool GetKeepPaintLayer() const { return m_keepPaintLayer; }
    void SetKeepPaintLayer(bool keep) { m_keepPaintLayer = keep; }
    // The selection at the session's start; none before Start and after Finish.
    GTmpFileStream* GetSelectionBackup() const { return m_selectionBackup.get(); }

    // The time after the last parameter change at which the changes become one undo step.
    static constexpr int kParamsStepDelay = 350;
    // The effect's parameters changed outside the undo history (its panel): the undo step
    // follows kParamsStepDelay after the last such change.
    void ParamsChanged();
    // A change waits for its undo step.
    bool IsParamsStepPending() const { return m_paramsTimer.IsRunning(); }
    // Makes the waiting undo step at once (before the session ends); nothing when none waits, or
    // while another session (a brush stroke) lies on top of this one.
    void FlushParamsStep();

    // A selection change renders the effect again in the changed area (outside paint mode the
    // selection limits the effect), and so does a change of the paint mask in paint mode. Every
    // target's rectangle joins the picture's changed area, so that the windows show it.
    void OnPictureChange(const PictureAction& action) override;

    // Whether some of the layer's pixels show a quick preview of parameters not rendered exactly
    // yet (the picture window's preview while a slider moves). Finishing renders the layer
    // exactly for the parameters it last took before it keeps the pixels.
    bool LayerShowsQuickPreview() const { return m_quickPreview; }
    void SetLayerShowsQuickPreview(bool shows) { m_quickPreview = shows; }

    // A part of the layer (picture coordinates) that changed inside the session without an
    // action on its undo list (a paint stroke whose result could not be kept); the result
    // action covers it too.
    void AddUnrecordedArea(const ClipRect& area) { m_unrecordedArea.Unite(area); }
    const ClipRect& GetUnrecordedArea() const { return m_unrecordedArea; }

  private:
    // The layer's pixels rendered exactly for the parameters the layer last took.
    void RenderStoredParams();
    // The parameter timer's tick: the step, or a new wait while a stroke lies on top.
    void OnParamsTimer(GTimer* timer);
    // The effect's parameters, when they differ from those the layer last took, go to the layer
    // through one undoable action; changed and changed back, only a quick preview's pixels go.
    void MakeParamsStep();
    // Reads the selection back as it was at the start.
    void RestoreSelection();

    BV::Layer* m_layer;
    bool m_paint;
    EffectId m_effect;
    int m_preset;
    bool m_keepPaintLayer = false;
    bool m_quickPreview = false;
    std::unique_ptr<GTmpFileStream> m_selectionBackup;
    ClipRect m_unrecordedArea;
    GTimer m_paramsTimer;
};
