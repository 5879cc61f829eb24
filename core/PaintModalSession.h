// One painting stroke of a brush tool on a layer. The stroke paints through a paint effect that
// the session attaches for its duration, or, while an effect session runs on the layer, into
// that effect's paint mask. A stroke that stays becomes one result action.
#pragma once
#include "Effect.h"
#include "GParamSet.h"
#include "ModalSession.h"

class LayerBrush;
class EffectModalSession;
namespace BV
{
class Layer;
}

class PaintModalSession : public ModalSession
{
  public:
    // The layer and the brush are not owned; the effect parameters are copied. actionName: the
    // caption of the result action. transparency: 0 to 100.
    PaintModalSession(BV::Picture* picture, BV::Layer* layer, EffectId effect, const GParamSet& effectParams,
                      LayerBrush* brush, const GString& actionName, signed char mixOp, int transparency);

    unsigned char GetType() const override { return TypePaintModal; }
    // Paints into the running effect session's paint mask (keeping snapshots of it), or attaches
    // the brush effect with the session's parameters, mix operation and transparency.
    bool Start() override;
    // Ends the stroke. A stroke that stays in the picture (commit, or painted into an effect
    // session's mask) gives the result action when undo is on; a cancelled stroke of the
    // session's own effect is taken back and leaves none. A result that cannot keep its backup
    // is reported: the session's own stroke is then taken back, one in an effect session's mask
    // is left to that session's result.
    PictureAction* Finish(bool commit, bool undoable) override;
    GString GetTitle() const override { return GString(); }
    // The keyboard shortcuts and the undo buttons (129, 130).
    bool DisablesCommand(BV::CommandID command) const override { return command == 129 || command == 130; }

    BV::Layer* GetLayer() const { return m_layer; }
    bool HasOwnEffect() const { return m_ownEffect; }
    const GString& GetActionName() const { return m_actionName; }

  private:
    // The picture's running effect session on the session's layer, or none.
    EffectModalSession* FindEffectSession() const;

    BV::Layer* m_layer;
    EffectId m_effect;
    GParamSet m_effectParams;
    LayerBrush* m_brush;
    GString m_actionName;
    signed char m_mixOp;
    int m_transparency;
    bool m_ownEffect = false;
};
