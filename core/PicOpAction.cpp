#include "PicOpAction.h"

#include "GTmpFileStream.h"
#include "PicOp.h"

#include <memory>

namespace
{

// Bytes written so far: the stream stands at the end of what a backup wrote.
int64_t WrittenBytes(GStream& stream)
{
    const int end = stream.Tell();
    return end > 0 ? end : 0;
}

} // namespace

PicOpAction::PicOpAction(PicOp* operation)
    : PictureAction(operation ? operation->GetPicture() : nullptr), m_operation(operation)
{
}

PicOpAction::~PicOpAction() = default;

GString PicOpAction::GetName() const
{
    return GString("PicOpAction");
}

bool PicOpAction::Prepare()
{
    return m_operation != nullptr;
}

bool PicOpAction::Apply(bool reverse)
{
    if (!m_operation)
        return false;
    return reverse ? m_operation->Undo() : m_operation->Do();
}

bool PicOpAction::Toggle()
{
    if (!m_operation)
        return false;
    if (m_operation->CanCalcReverse())
    {
        if (!Apply(m_done))
            return false;
        m_done = !m_done;
        return true;
    }
    const bool ok = m_backup ? SwapWithBackup() : FirstToggle();
    if (ok)
        m_done = !m_done;
    return ok;
}

bool PicOpAction::FirstToggle()
{
    std::unique_ptr<GTmpFileStream> backup = NewTmpFileStream();
    if (!backup || !m_operation->Backup(*backup))
        return false;
    const int64_t bytes = WrittenBytes(*backup);
    if (!m_operation->Do())
    {
        // An operation may fail half-way (the selection scaled, the background not): the state
        // before is in the backup, so the picture goes back to it. The file goes too, so that a
        // new attempt starts afresh with the operation itself.
        if (backup->Seek(0, GStream::SeekStart))
            m_operation->Restore(*backup);
        return false;
    }
    m_backup = std::move(backup);
    m_backupBytes = bytes;
    return true;
}

bool PicOpAction::SwapWithBackup()
{
    std::unique_ptr<GTmpFileStream> current = NewTmpFileStream();
    if (!current || !m_operation->Backup(*current))
        return false;
    const int64_t bytes = WrittenBytes(*current);
    if (!m_backup->Seek(0, GStream::SeekStart))
        return false;
    if (!m_operation->Restore(*m_backup))
    {
        // A restore that stopped half-way must not leave a mixed picture: the state of a moment
        // ago is in the new file. The old backup stays for another attempt.
        if (current->Seek(0, GStream::SeekStart))
            m_operation->Restore(*current);
        return false;
    }
    // The old stream deletes its file as it goes.
    m_backup = std::move(current);
    m_backupBytes = bytes;
    return true;
}

OperationTargetRects PicOpAction::GetTargetRects() const
{
    OperationTargetRects rects;
    if (m_operation)
        rects[m_operation->GetTarget()] = m_operation->GetTargetRect();
    return rects;
}

LayersChanges PicOpAction::GetLayersChanges() const
{
    LayersChanges changes;
    if (m_operation)
        changes[m_operation->GetLayerIndex()] =
            LayerChanges(m_operation->GetTargetRect(), m_operation->ChangesPixels());
    return changes;
}

bool PicOpAction::ChangesPictureSize() const
{
    return m_operation && m_operation->GetTarget() == otPicture && m_operation->ChangesSize();
}

bool PicOpAction::ChangesPaintMask() const
{
    return m_operation && m_operation->ChangesPaintMask();
}
