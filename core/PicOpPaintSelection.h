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
    // Neither the stroke (the action's copy) nor the brush is owned. Both are read once, at the
    // first toggle (its backup, or its do when nothing is backed up), and then let go: by a later
    // undo or redo the brush may be painting something else or be gone.
    PicOpPaintSelection(BV::Picture* picture, const BrushStroke* stroke, LayerBrush* brush)
        : BackupSelectionPicOp(picture), m_stroke(stroke), m_brush(brush)
    {
    }

    // The stroke's bounds painted with the brush, inside the picture, as taken at the first
    // toggle; empty before it.
    ClipRect GetChangedRect() const override { return m_changed; }
    bool Backup(GStream& stream) override;
    bool Do() override;
    // Unites the changed rectangle into the selection's bounds; true.
    bool Execute() override;
    // True while the picture holds a selection snapshot.
    bool UsesSelectionSnapshot() const override;

  private:
    // Measures the stroke with the brush, the first time only.
    void TakeChangedRect();

    const BrushStroke* m_stroke;
    LayerBrush* m_brush;
    ClipRect m_changed;
    bool m_measured = false;
};
