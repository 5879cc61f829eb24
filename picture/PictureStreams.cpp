// The picture's state stream and its pixel backups.
#include "Picture.h"

#include "GBufferedReader.h"
#include "GBufferedWriter.h"
#include "GStream.h"
#include "Object.h"
#include "OwnedLayers.h"
#include "PixMapARGB32.h"
#include "Selection.h"
#include "StreamLE32.h"
#include "TextObject.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <memory>

namespace BV
{

// ---- Picture state stream

bool Picture::Write(GStream& stream) const
{
    if (!PutLE32(stream, GetLayerCount()) || !PutLE32(stream, GetCurrentLayerIndex()) ||
        stream.PutByte(m_modified ? 1 : 0) == -1 || !m_selection->Write(stream))
        return false;
    for (int i = 0; i < GetLayerCount(); ++i)
        if (!WriteLayer(stream, i))
            return false;
    return stream.IsOk();
}

bool Picture::Read(GStream& stream)
{
    // Everything is read aside first and replaces the picture's state only when the whole
    // stream came through: a picture is never left without its background.
    int32_t count = 0, current = 0;
    if (!GetLE32(stream, count) || !GetLE32(stream, current) || count < 1)
        return false;
    const int modified = stream.GetByte();
    if (modified != 0 && modified != 1)
        return false;
    std::unique_ptr<Selection> selection;
    try
    {
        bool ok = false;
        selection.reset(new Selection(stream, &ok));
        if (!ok)
            return false;
    }
    catch (...)
    {
        return false;
    }

    // The count is not trusted for anything but the loop: a damaged one ends at the stream's end.
    OwnedLayers read;
    for (int32_t i = 0; i < count; ++i)
    {
        std::unique_ptr<Layer> layer(ReadLayer(stream));
        if (!layer)
            return false;
        try
        {
            read.push_back(std::move(layer));
        }
        catch (...)
        {
            // Out of memory: the picture stays as it was.
            return false;
        }
    }
    // The selection has the picture's size, the background's.
    if (!stream.IsOk() || selection->GetSize() != read[0]->GetSize())
        return false;
    // The one step that can fail without memory comes first, while nothing has changed yet.
    if (!m_selection->Assign(*selection))
        return false;
    m_selection->SetBoundingRect(selection->GetBoundingRect());

    OwnedLayers old;
    old.swap(m_layers);
    m_layers.swap(read);
    for (const auto& layer : m_layers)
        layer->SetPicture(this);
    m_background = m_layers[0];
    m_currentObject = current >= 1 && current < count ? m_layers[current] : nullptr;
    m_modified = modified != 0;
    return true;
}

bool Picture::WriteLayer(GStream& stream, int index) const
{
    const Layer* layer = GetLayer(index);
    return layer && stream.PutByte(layer->GetKind()) != -1 && layer->Write(stream);
}

Layer* Picture::NewLayerOfKind(int kind)
{
    try
    {
        switch (kind)
        {
        case Layer::KindObject:
            return new Object();
        case Layer::KindTextObject:
            return new TextObject();
        default:
            return nullptr;
        }
    }
    catch (...)
    {
        return nullptr;
    }
}

Layer* Picture::ReadLayer(GStream& stream)
{
    std::unique_ptr<Layer> layer(NewLayerOfKind(stream.GetByte()));
    if (!layer || !layer->Read(stream))
        return nullptr;
    return layer.release();
}

// ---- Pixel backup

bool Picture::BackupPixels(GStream& stream) const
{
    if (!GetSize().WriteBE(stream))
        return false;
    const GPoint selectionSize = m_selection->GetSize();
    if (!WriteSelectionRect(stream, GRect::FromSize(selectionSize), false))
        return false;
    for (int i = GetLayerCount() - 1; i >= 0; --i)
    {
        const Layer* layer = m_layers[i];
        if (!layer->GetSize().WriteBE(stream) || !WriteLayerRect(stream, i, layer->GetRect(), false))
            return false;
    }
    return stream.IsOk();
}

bool Picture::HoldsPixelBackup(GStream& stream) const
{
    // Walks the parts by their sizes without reading pixels, so a short or foreign backup is
    // found out before the first layer is resized.
    const int start = stream.Tell();
    if (start < 0)
        return false;
    const auto sizeAt = [&stream](int64_t pos, GPoint& size)
    {
        return pos <= INT_MAX && stream.Seek(static_cast<int>(pos), GStream::SeekStart) &&
               size.ReadBE(stream) && size.x >= 1 && size.y >= 1;
    };
    GPoint size;
    if (!sizeAt(start, size))
        return false;
    const GPoint pictureSize = size;
    int64_t pos = int64_t(start) + 8 + 16 + int64_t(size.x) * size.y;
    GPoint layerSize;
    for (int i = GetLayerCount() - 1; i >= 0; --i)
    {
        if (!sizeAt(pos, layerSize) || PixMap::ByteSizeFor(layerSize, 32) < 0)
            return false;
        pos += 8 + int64_t(layerSize.x) * layerSize.y * 4;
    }
    // The background gives the picture its size, which the selection has too.
    if (layerSize != pictureSize || !stream.Seek(0, GStream::SeekEnd))
        return false;
    const int end = stream.Tell();
    return end >= 0 && pos <= end;
}

bool Picture::RestorePixels(GStream& stream)
{
    const int start = stream.Tell();
    const bool whole = HoldsPixelBackup(stream);
    if (start < 0 || !stream.Seek(start, GStream::SeekStart) || !whole)
        return false;

    GPoint size;
    if (!size.ReadBE(stream) || !m_selection->SetSize(size) ||
        !ReadSelectionRect(stream, GRect::FromSize(size)))
        return false;
    for (int i = GetLayerCount() - 1; i >= 0; --i)
    {
        Layer* layer = m_layers[i];
        GPoint layerSize;
        if (!layerSize.ReadBE(stream) || !layer->SetSize(layerSize) ||
            !ReadLayerRect(stream, i, layer->GetRect()))
            return false;
    }
    return stream.IsOk();
}

bool Picture::WriteLayerRect(GStream& stream, int index, const GRect& rect, bool preEffect) const
{
    const Layer* layer = GetLayer(index);
    if (!layer)
        return false;
    const PixMapARGB32* pixels = layer->GetPixels(preEffect);
    if (!pixels)
        return false;
    // The rows go out in blocks: a narrow column would otherwise cost a system call per pixel.
    GBufferedWriter rows(stream);
    const bool written = pixels->WriteRect(rows, rect - layer->GetPosition());
    return rows.Finish() && written && stream.IsOk();
}

bool Picture::ReadLayerRect(GStream& stream, int index, const GRect& rect)
{
    Layer* layer = GetLayer(index);
    if (!layer)
        return false;
    GBufferedReader rows(stream, GBufferedReader::RectBytes(rect, 4));
    return layer->GetPixels()->ReadRect(rows, rect - layer->GetPosition()) && stream.IsOk();
}

bool Picture::WriteSelectionRect(GStream& stream, const GRect& rect, bool snapshot) const
{
    const Selection* selection = GetSelection(snapshot);
    if (!selection || !ClipRect(selection->GetBoundingRect()).Write(stream))
        return false;
    GBufferedWriter rows(stream);
    const bool written = selection->WriteRect(rows, rect);
    return rows.Finish() && written && stream.IsOk();
}

bool Picture::ReadSelectionRect(GStream& stream, const GRect& rect)
{
    ClipRect bounds;
    if (!bounds.Read(stream))
        return false;
    bool read;
    {
        GBufferedReader rows(stream, GBufferedReader::RectBytes(rect, 1));
        read = m_selection->ReadRect(rows, rect);
    }
    if (!read || !stream.IsOk())
    {
        // Some rows may have come in: the bounds must still describe the bytes.
        m_selection->UpdateBounds();
        return false;
    }
    // Kept inside the mask, so code that walks the bounds never leaves it.
    const GPoint size = m_selection->GetSize();
    GRect inside(std::clamp(bounds.left, 0, size.x), std::clamp(bounds.top, 0, size.y),
                 std::clamp(bounds.right, 0, size.x), std::clamp(bounds.bottom, 0, size.y));
    inside.right = std::max(inside.right, inside.left);
    inside.bottom = std::max(inside.bottom, inside.top);
    m_selection->SetBoundingRect(inside);
    return true;
}

} // namespace BV
