// Records a selection stroke painted with a brush ("Mask with brush") as one undoable step.
#pragma once
#include "BrushStroke.h"
#include "LayerAction.h"

class LayerBrush;

class ActnSelectionPaint : public LayerAction
{
  public:
    // Keeps a copy of the stroke; the brush is not owned and is read only by the first do.
    ActnSelectionPaint(BV::Picture* picture, int layerIndex, const BrushStroke& stroke, LayerBrush* brush)
        : LayerAction(picture, layerIndex), m_stroke(stroke), m_brush(brush)
    {
    }
    ~ActnSelectionPaint() override;

    // String 49733.
    GString GetName() const override;
    // Hands the brush to the operation, which measures the stroke with it once; the action keeps
    // no pointer to it.
    bool CreateSubActions() override;

  private:
    BrushStroke m_stroke;
    LayerBrush* m_brush;
};
