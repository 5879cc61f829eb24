// Fills a layer with a colour gradient through an effect ("Fill with color gradient"), inside a
// running effect session on the layer or on its own.
#pragma once
#include "GPoint.h"
#include "LayerAction.h"

struct GradientFill;

class ActnFillGradient : public LayerAction
{
  public:
    // The points are in picture coordinates; the gradient is not owned and only the first do
    // reads it.
    ActnFillGradient(BV::Picture* picture, int layerIndex, unsigned char effectId, unsigned char inSession,
                     const GPoint& start, const GPoint& end, const GradientFill* gradient,
                     signed char fxMixOp, int fxTransparency)
        : LayerAction(picture, layerIndex), m_effectId(effectId), m_inSession(inSession), m_start(start),
          m_end(end), m_gradient(gradient), m_fxMixOp(fxMixOp), m_fxTransparency(fxTransparency)
    {
    }
    ~ActnFillGradient() override;

    // String 49752.
    GString GetName() const override;
    bool CreateSubActions() override;

  private:
    unsigned char m_effectId;
    unsigned char m_inSession;
    GPoint m_start;
    GPoint m_end;
    const GradientFill* m_gradient;
    signed char m_fxMixOp;
    int m_fxTransparency;
};
