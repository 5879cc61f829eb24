/*
 * Backs up one layer's changed rectangle and writes it back in place. WriteBackup and ReadRows
 * take the parts in the same order (pixels, effect pixels, paint mask), chosen by the same flags,
 * so the flags must answer alike at both times. The stream holds no rectangle or flags, which is
 * why both sides derive them from the operation.
 */
#include "BackupLayerPicOp.h"

#include "GBufferedReader.h"
#include "GBufferedWriter.h"
#include "GStream.h"
#include "Layer.h"
#include "LayerDeformation.h"
#include "Picture.h"
#include "PixMapARGB32.h"
#include "Selection.h"

BackupLayerPicOp::BackupLayerPicOp(BV::Picture* picture, int layerIndex)
    : BackupPicOp(picture), m_layerIndex(layerIndex)
{
    if (const BV::Layer* layer = picture ? picture->GetLayer(layerIndex) : nullptr)
        m_layerPosition = layer->GetPosition();
}

ClipRect BackupLayerPicOp::GetTargetRect() const
{
    return ClipRect::MovedBy(GetChangedRect(), m_layerPosition);
}

GRect BackupLayerPicOp::BackupRect(const GPoint& size) const
{
    // An operation that changes the size covers the layer from its origin: 300 x 200 gives the
    // whole 300 x 200 area.
    return ChangesSize() ? GRect::FromSize(size) : GRect(GetChangedRect());
}

bool BackupLayerPicOp::Backup(GStream& stream)
{
    // Gathered into blocks: the rows of a narrow rectangle would each be a system call.
    GBufferedWriter out(stream);
    const bool written = WriteBackup(out);
    // Finish stands first, so it runs even when writing failed, and its own failure fails the
    // backup.
    return out.Finish() && written;
}

bool BackupLayerPicOp::WriteBackup(GStream& stream) const
{
    const BV::Layer* layer = m_picture->GetLayer(m_layerIndex);
    if (!layer)
        return false;
    const GPoint size = layer->GetSize();
    // A layer that changes its size resets its deformation to its new rectangle: the old one goes
    // with the old size.
    if (ChangesSize() && (!size.WriteBE(stream) || !layer->GetDeformation().Write(stream)))
        return false;
    const GRect rect = BackupRect(size);
    // Nothing changed means no rows; the backup succeeds if the stream is still good.
    if (rect.IsEmpty())
        return stream.IsOk();
    if (ChangesPixels() && !layer->GetPixels()->WriteRect(stream, rect))
        return false;
    if (ChangesFxPixels())
    {
        const PixMapARGB32* fx = layer->GetFxPixels();
        if (!fx || !fx->WriteRect(stream, rect))
            return false;
    }
    if (ChangesPaintMask())
    {
        const Selection* mask = layer->GetPaintMask();
        if (!mask || !mask->WriteRect(stream, rect))
            return false;
    }
    return stream.IsOk();
}

bool BackupLayerPicOp::Restore(GStream& stream)
{
    BV::Layer* layer = m_picture->GetLayer(m_layerIndex);
    if (!layer)
        return false;
    // Stays the current size unless the backup carries the old one, which then also sets the
    // rectangle to read.
    GPoint size = layer->GetSize();
    if (ChangesSize())
    {
        LayerDeformation deformation;
        if (!size.ReadBE(stream) || size.x < 1 || size.y < 1 || !deformation.Read(stream) ||
            !layer->GetPixels()->SetSize(size))
            return false;
        // Reached once the pixels have the old size, so a failed resize leaves the deformation
        // alone.
        layer->SetDeformation(deformation);
    }
    const GRect rect = BackupRect(size);
    if (rect.IsEmpty())
        return stream.IsOk();
    // The rows of the parts follow each other: read in blocks, never past the last of them.
    const int bytesPerPixel =
        (ChangesPixels() ? 4 : 0) + (ChangesFxPixels() ? 4 : 0) + (ChangesPaintMask() ? 1 : 0);
    // With pixels and paint mask a pixel takes 5 bytes, so a 10 x 4 rectangle has 200 bytes to
    // read.
    GBufferedReader rows(stream, GBufferedReader::RectBytes(rect, bytesPerPixel));
    return ReadRows(rows, *layer, rect) && stream.IsOk();
}

bool BackupLayerPicOp::ReadRows(GStream& stream, BV::Layer& layer, const GRect& rect)
{
    if (ChangesPixels() && !layer.GetPixels()->ReadRect(stream, rect))
        return false;
    if (ChangesFxPixels())
    {
        PixMapARGB32* fx = layer.GetFxPixels();
        if (!fx || !fx->ReadRect(stream, rect))
            return false;
    }
    if (ChangesPaintMask())
    {
        Selection* mask = layer.GetPaintMask();
        if (!mask || !mask->ReadRect(stream, rect))
            return false;
    }
    return stream.IsOk();
}
