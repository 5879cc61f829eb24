// A live effect on one layer of a picture, tuned by the user until it is applied or dropped.
// The layer keeps its pixels from before the effect; the session keeps the selection from its
// start in a temporary stream. Applied, the whole session becomes one result action; dropped,
// the layer and the selection are put back.
#pragma once
#include "ClipRect.h"
#include "Effect.h"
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
};
