/*
 * Records a brush stroke's effect on the selection. The first Backup or Do measures the stroke's
 * bounds, and execution widens the selection's bounding rectangle by them.
 */
#include "PicOpPaintSelection.h"

#include "BrushStroke.h"
#include "Picture.h"
#include "Selection.h"

void PicOpPaintSelection::TakeChangedRect()
{
    if (m_measured)
        return;
    // Set even without a stroke or brush, so measuring happens once and later calls never touch
    // those pointers.
    m_measured = true;
    if (m_stroke && m_brush)
        m_changed = m_stroke->GetBounds(*m_brush).Intersect(m_picture->GetRect());
    // From here on the rectangle is the operation's own.
    m_stroke = nullptr;
    m_brush = nullptr;
}

bool PicOpPaintSelection::Backup(GStream& stream)
{
    TakeChangedRect();
    return BackupSelectionPicOp::Backup(stream);
}

bool PicOpPaintSelection::Do()
{
    TakeChangedRect();
    return BackupSelectionPicOp::Do();
}

bool PicOpPaintSelection::Execute()
{
    Selection* selection = m_picture->GetSelection();
    ClipRect bounds(selection->GetBoundingRect());
    // The union keeps the area selected before the stroke inside the bounds.
    bounds.Unite(GetChangedRect());
    selection->SetBoundingRect(bounds);
    return true;
}

bool PicOpPaintSelection::UsesSelectionSnapshot() const
{
    return m_picture->GetSelection(true) != nullptr;
}
