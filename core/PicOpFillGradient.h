// Fills a layer with a colour gradient through an effect: inside a running effect session the
// gradient goes into the session's paint mask (and, for the paint effect, its colours into the
// effect's pixels); outside one the effect is attached for the fill, painted through the gradient
// and its result kept in the layer's own pixels.
#pragma once
#include "EffectSessionBackupLayerPicOp.h"
#include "GPoint.h"

struct GradientFill;

class PicOpFillGradient : public EffectSessionBackupLayerPicOp
{
  public:
    // The points are in picture coordinates; the gradient is not owned and only the first do
    // reads it.
    PicOpFillGradient(BV::Picture* picture, int index, unsigned char effectId, bool inSession,
                      const GPoint& start, const GPoint& end, const GradientFill* gradient,
                      signed char fxMixOp, int fxTransparency)
        : EffectSessionBackupLayerPicOp(picture, index, effectId, inSession), m_start(start), m_end(end),
          m_gradient(gradient), m_fxMixOp(fxMixOp), m_fxTransparency(fxTransparency)
    {
    }

    // An object: the whole layer; the background: the selection's bounds, the whole picture
    // without a selection. Empty without the layer.
    ClipRect GetChangedRect() const override;
    // False without the layer or the gradient, when the effect cannot be made or attached, or
    // when the gradient cannot be painted; the layer is then as it was.
    bool Execute() override;

  private:
    GPoint m_start;
    GPoint m_end;
    const GradientFill* m_gradient;
    signed char m_fxMixOp;
    int m_fxTransparency;
};
