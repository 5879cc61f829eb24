/*
 * Saves the undeformed pixels and the deformation of the layers whose pixels a wrapped action
 * changes, drops them when done and puts them back when undone. Prepare writes one record per such
 * layer to a temporary stream and must succeed before Toggle, which alternates between DropBases
 * and RestoreBases. The action reports no name, rectangles or layer changes of its own.
 */
#include "ActnBackupDeformationBase.h"

#include "CoreHost.h"
#include "GTmpFileStream.h"
#include "Layer.h"
#include "LayerDeformation.h"
#include "Picture.h"
#include "PixMapARGB32.h"

#include <memory>

ActnBackupDeformationBase::~ActnBackupDeformationBase() = default;

GString ActnBackupDeformationBase::GetName() const
{
    return GString();
}

OperationTargetRects ActnBackupDeformationBase::GetTargetRects() const
{
    return OperationTargetRects();
}

LayersChanges ActnBackupDeformationBase::GetLayersChanges() const
{
    return LayersChanges();
}

bool ActnBackupDeformationBase::Prepare()
{
    if (!m_wrapped || !m_picture)
        return false;
    std::unique_ptr<GTmpFileStream> backup = NewTmpFileStream();
    if (!backup)
        return false;
    // RestoreBases walks this same list with the same filter and relies on the order, since a
    // record carries no layer index.
    for (const auto& [index, change] : m_wrapped->GetLayersChanges())
    {
        if (!change.pixelsChanged)
            continue;
        const BV::Layer* layer = m_picture->GetLayer(index);
        if (!layer)
            return false;
        const PixMapARGB32* base = layer->GetUndeformedPixels();
        // A record is a byte 1 or 0, the pixels only after a 1, then the deformation.
        if (backup->PutByte(base ? 1 : 0) == -1 || (base && !base->Write(*backup)))
            return false;
        // Dropping the base resets the deformation of every such layer, with a base or without
        // (a layer without one may still have been moved apart from its corners): undo needs it.
        if (!layer->GetDeformation().Write(*backup))
            return false;
    }
    if (!backup->IsOk())
        return false;
    const int end = backup->Tell();
    m_backupBytes = end > 0 ? end : 0;
    // The member is set only once everything is written, so a failed Prepare leaves no half-filled
    // backup for Toggle to use.
    m_backup = std::move(backup);
    return true;
}

bool ActnBackupDeformationBase::Toggle()
{
    // Each run starts at the first record, so undo can read the same backup again after a redo.
    if (!m_wrapped || !m_picture || !m_backup || !m_backup->Seek(0, GStream::SeekStart))
        return false;
    const bool ok = m_done ? RestoreBases() : DropBases();
    // A failed run keeps the state, so the next call tries the same direction again.
    if (ok)
        m_done = !m_done;
    return ok;
}

bool ActnBackupDeformationBase::DropBases()
{
    int handled = 0;
    for (const auto& [index, change] : m_wrapped->GetLayersChanges())
    {
        if (!change.pixelsChanged)
            continue;
        BV::Layer* layer = m_picture->GetLayer(index);
        if (!layer)
            return false;
        layer->SetUndeformedPixels(nullptr);
        // The fresh deformation is set up from the layer's present rectangle, replacing the one
        // Prepare saved.
        LayerDeformation plain;
        plain.Init(layer->GetRect());
        layer->SetDeformation(plain);
        ++handled;
    }
    // With no layer whose pixels change, nothing is handled and Toggle reports failure, though
    // Prepare accepts an empty backup.
    return handled > 0;
}

bool ActnBackupDeformationBase::RestoreBases()
{
    int handled = 0;
    for (const auto& [index, change] : m_wrapped->GetLayersChanges())
    {
        if (!change.pixelsChanged)
            continue;
        BV::Layer* layer = m_picture->GetLayer(index);
        if (!layer)
            return false;
        const int hasBase = m_backup->GetByte();
        // Any other value, such as a failed read, means the stream is not at the start of a
        // record.
        if (hasBase != 0 && hasBase != 1)
            return false;
        std::unique_ptr<PixMapARGB32> base;
        if (hasBase == 1)
        {
            try
            {
                // The 1 by 1 size is only a placeholder to have an object that Read can fill.
                base.reset(new PixMapARGB32(GPoint(1, 1)));
            }
            catch (...)
            {
                return false;
            }
            if (!base->Read(*m_backup))
                return false;
        }
        // Read for layers without a base too; skipping it would leave the stream in the middle of
        // a record for the next layer.
        LayerDeformation deformation;
        if (!deformation.Read(*m_backup))
            return false;
        // A layer that had no base has none after the drop either.
        if (base)
            layer->SetUndeformedPixels(base.release());
        layer->SetDeformation(deformation);
        if (hasBase == 1)
            g_coreHost.ConsoleLine(deformation.GetBounds().GetSize().ToText());
        ++handled;
    }
    return handled > 0;
}
