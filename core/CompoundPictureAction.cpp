/*
 * Runs a list of picture actions as if it were one. Prepare lets the derived class fill
 * m_subActions through CreateSubActions, which hands over its parts with AddSubAction and
 * AddPicOp, and then prepares each part. Toggle and Apply refuse to work before that has
 * succeeded; both walk the list forwards or backwards and, when a part fails, walk back over those
 * already done. The remaining queries merge the parts' answers into one.
 */
#include "CompoundPictureAction.h"

#include "PicOp.h"
#include "PicOpAction.h"

#include <memory>
#include <new>

CompoundPictureAction::~CompoundPictureAction() = default;

bool CompoundPictureAction::AddSubAction(PictureAction* action)
{
    if (!action)
        return false;
    // Ownership passes at once, so the action is deleted when the list cannot grow. The caller
    // must not touch it after a false result.
    std::unique_ptr<PictureAction> owned(action);
    try
    {
        m_subActions.push_back(std::move(owned));
    }
    catch (...)
    {
        return false;
    }
    return true;
}

bool CompoundPictureAction::AddPicOp(PicOp* operation)
{
    if (!operation)
        return false;
    std::unique_ptr<PicOp> owned(operation);
    // The action takes the operation only once it exists.
    PicOpAction* action = new (std::nothrow) PicOpAction(owned.get());
    if (!action)
        return false;
    // From here the action holds the operation; without the release it would be deleted twice.
    owned.release();
    return AddSubAction(action);
}

bool CompoundPictureAction::Prepare()
{
    // A second call must not build the parts again. After a failure m_prepared stays false and the
    // list is empty, so a later call starts afresh.
    if (m_prepared)
        return true;
    bool ok = CreateSubActions();
    if (ok)
    {
        // Every sub-action is asked, also after one has failed.
        for (PictureAction* action : m_subActions)
            if (!action || !action->Prepare())
                ok = false;
    }
    if (!ok)
    {
        // A failed action holds no operations and no files.
        m_subActions.Clear();
        return false;
    }
    m_prepared = true;
    return true;
}

bool CompoundPictureAction::Toggle()
{
    if (!m_prepared)
        return false;
    const int count = static_cast<int>(m_subActions.size());
    // m_done chooses the direction and flips only after every part went through, so a failed call
    // leaves the next one going the same way. With three parts, a failure at index 2 toggles back
    // 1, then 0.
    if (!m_done)
    {
        for (int i = 0; i < count; ++i)
        {
            if (m_subActions[i]->Toggle())
                continue;
            for (int j = i - 1; j >= 0; --j)
                if (!m_subActions[j]->Toggle())
                    break;
            return false;
        }
    }
    else
    {
        for (int i = count - 1; i >= 0; --i)
        {
            if (m_subActions[i]->Toggle())
                continue;
            for (int j = i + 1; j < count; ++j)
                if (!m_subActions[j]->Toggle())
                    break;
            return false;
        }
    }
    m_done = !m_done;
    return true;
}

bool CompoundPictureAction::Apply(bool reverse)
{
    if (!m_prepared)
        return false;
    const int count = static_cast<int>(m_subActions.size());
    // One loop serves both directions: with three parts and reverse, i runs 2, 1, 0 while n counts
    // the rounds. Unlike Toggle, this neither reads nor changes m_done.
    const int first = reverse ? count - 1 : 0;
    const int step = reverse ? -1 : 1;
    for (int n = 0, i = first; n < count; ++n, i += step)
    {
        if (m_subActions[i]->Apply(reverse))
            continue;
        // Take back what went through, as far as the parts can run the other way; parts that
        // need a backup cannot, and stay as they are.
        for (int j = i - step; j >= 0 && j < count; j -= step)
            if (!m_subActions[j]->Apply(!reverse))
                break;
        return false;
    }
    return true;
}

OperationTargetRects CompoundPictureAction::GetTargetRects() const
{
    OperationTargetRects rects;
    for (const PictureAction* action : m_subActions)
    {
        for (const auto& [target, rect] : action->GetTargetRects())
        {
            // The windows repaint an overlay change of a part with the picture around it.
            const OperationTarget into = target == otOverlay ? otPicture : target;
            auto it = rects.find(into);
            if (it == rects.end())
                rects[into] = rect;
            else
                it->second.Unite(rect);
        }
    }
    return rects;
}

LayersChanges CompoundPictureAction::GetLayersChanges() const
{
    LayersChanges changes;
    for (const PictureAction* action : m_subActions)
    {
        for (const auto& [index, change] : action->GetLayersChanges())
        {
            // The first change of a layer is copied whole; later ones only widen its area and can
            // turn pixelsChanged on, not off.
            auto it = changes.find(index);
            if (it == changes.end())
            {
                changes[index] = change;
                continue;
            }
            it->second.area.Unite(change.area);
            it->second.pixelsChanged = it->second.pixelsChanged || change.pixelsChanged;
        }
    }
    return changes;
}

bool CompoundPictureAction::ChangesPictureSize() const
{
    if (!m_prepared)
        return false;
    for (const PictureAction* action : m_subActions)
        if (action->ChangesPictureSize())
            return true;
    return false;
}

bool CompoundPictureAction::ChangesPaintMask() const
{
    if (!m_prepared)
        return false;
    for (const PictureAction* action : m_subActions)
        if (action->ChangesPaintMask())
            return true;
    return false;
}

int64_t CompoundPictureAction::GetMemorySize() const
{
    // Summed in 64 bits: 32000 x 32000 pixels of 4 bytes are already 4,096,000,000 bytes, more
    // than an int holds. An empty list gives 0.
    int64_t bytes = 0;
    for (const PictureAction* action : m_subActions)
        bytes += action->GetMemorySize();
    return bytes;
}
