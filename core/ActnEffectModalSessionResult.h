// The undo step of an applied effect session: the part of the layer that the effect (or the
// painting through its mask) may have changed, and the part of the selection that changed while
// the session ran. Undo puts back the pixels from before the effect and the selection from the
// session's start; redo the state after.
#pragma once
#include "BackupPictureAction.h"
#include "ClipRect.h"

class EffectModalSession;

class ActnEffectModalSessionResult : public BackupPictureAction
{
  public:
    // Reads the session's undo list and the layer to find both areas. The session and its
    // selection backup are used only here and in Prepare, while the session finishes.
    ActnEffectModalSessionResult(BV::Picture* picture, int layerIndex, EffectModalSession* session,
                                 GTmpFileStream* sessionBackup);
    ~ActnEffectModalSessionResult() override;

    // The effect's display name, "(", "Effect" and ")".
    GString GetName() const override { return m_name; }
    // Keeps the state before; the session and its backup are forgotten afterwards.
    bool Prepare() override;
    // otPicture: the layer area united with the selection area.
    OperationTargetRects GetTargetRects() const override;
    // The layer: its area, pixels changed.
    LayersChanges GetLayersChanges() const override;
    bool ChangesPictureSize() const override { return false; }
    bool ChangesPaintMask() const override { return false; }

    // Both areas, then the layer's pixels from before the effect inside the layer area and the
    // selection from the session's start inside the selection area.
    bool WriteStateBefore(GStream& stream) override;
    // Both areas, the layer's current pixels and the current selection inside them.
    bool WriteState(GStream& stream) override;
    bool ReadState(GStream& stream) override;

    int GetLayerIndex() const { return m_layerIndex; }
    const ClipRect& GetLayerArea() const { return m_layerArea; }
    const ClipRect& GetSelectionArea() const { return m_selectionArea; }

  private:
    int m_layerIndex;
    EffectModalSession* m_session;
    GTmpFileStream* m_sessionBackup;
    GString m_name;
    ClipRect m_layerArea;
    ClipRect m_selectionArea;
};
