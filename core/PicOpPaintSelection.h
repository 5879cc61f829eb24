// Records a selection stroke that the user already painted while dragging the brush: the mask is
// painted, so doing only widens the selection's bounds; the state before lies in the picture's
// selection snapshot, which the first backup saves.
#pragma once
#include "BackupSelectionPicOp.h"

class LayerBrush;
class BrushStroke;

class PicOpPaintSelection : public BackupSelectionPicOp
{
  public:
    // Neither the stroke (the action's copy) nor the brush is owned; both are read only once,
    // when the changed rectangle is first needed.
    PicOpPaintSelection(BV::Picture* picture, const BrushStroke* stroke, LayerBrush* brush)
        : BackupSelectionPicOp(picture), m_stroke(stroke), m_brush(brush)
    {
    }

    // The stroke's bounds painted with the brush, inside the picture. Taken once, at the first
    // backup or do: measuring the stroke restarts the brush, which by a later undo or redo may be
    // painting something else or be gone.
    ClipRect GetChangedRect() const override;
    // Unites the changed rectangle into the selection's bounds; true.
    bool Execute() override;
    // True while the picture holds a selection snapshot.
    bool UsesSelectionSnapshot() const override;

  private:
    mutable const BrushStroke* m_stroke;
    mutable LayerBrush* m_brush;
    mutable ClipRect m_changed;
    mutable bool m_measured = false;
};
