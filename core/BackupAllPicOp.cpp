/*
 * Keeps a whole-picture backup in a stream as a layer count, one record per layer and then the
 * picture's own pixel backup. Backup and Restore must agree on this order byte for byte. Restore
 * holds the records in memory, restores the pixels and then applies the records, so a damaged
 * record fails before the picture is touched.
 */
#include "BackupAllPicOp.h"

#include "GStream.h"
#include "Layer.h"
#include "LayerDeformation.h"
#include "Picture.h"
#include "PixMapARGB32.h"

#include <cstdint>
#include <memory>
#include <vector>

// The pixel backup alone does not take a picture back: scaling, cropping and turning also move
// the objects, reset or turn their deformations and give them undeformed pixels. So the place,
// the deformation and the undeformed pixels of every layer are kept in front of it.

namespace
{

bool PutBE32(GStream& stream, int32_t v)
{
    const uint32_t u = static_cast<uint32_t>(v);
    // Highest byte first, whatever the machine's order: 258 becomes 00 00 01 02.
    const unsigned char b[4] = {static_cast<unsigned char>(u >> 24), static_cast<unsigned char>(u >> 16),
                                static_cast<unsigned char>(u >> 8), static_cast<unsigned char>(u)};
    return stream.Write(b, 4) == 4;
}

bool GetBE32(GStream& stream, int32_t& v)
{
    unsigned char b[4];
    if (stream.Read(b, 4) != 4)
        return false;
    // Widened to unsigned before shifting, so that a top byte of 0x80 or more is not shifted into
    // an int's sign bit.
    v = static_cast<int32_t>(uint32_t(b[0]) << 24 | uint32_t(b[1]) << 16 | uint32_t(b[2]) << 8 |
                             uint32_t(b[3]));
    return true;
}

// One layer's record while it is read aside; it owns the map, which is freed if a later record
// fails.
struct LayerPlace
{
    GPoint position;
    LayerDeformation deformation;
    std::unique_ptr<PixMapARGB32> base;
};

} // namespace

ClipRect BackupAllPicOp::GetTargetRect() const
{
    return m_picture->GetRect();
}

bool BackupAllPicOp::Backup(GStream& stream)
{
    const int count = m_picture->GetLayerCount();
    if (!PutBE32(stream, count))
        return false;
    for (int i = 0; i < count; ++i)
    {
        const BV::Layer* layer = m_picture->GetLayer(i);
        const PixMapARGB32* base = layer->GetUndeformedPixels();
        if (!layer->GetPosition().WriteBE(stream) || !layer->GetDeformation().Write(stream) ||
            stream.PutByte(base ? 1 : 0) == -1 || (base && !base->Write(stream)))
            return false;
    }
    return m_picture->BackupPixels(stream);
}

bool BackupAllPicOp::Restore(GStream& stream)
{
    int32_t count = 0;
    // Compared before the resize below, so a damaged count never sets the size of the vector.
    if (!GetBE32(stream, count) || count != m_picture->GetLayerCount())
        return false;
    std::vector<LayerPlace> places;
    try
    {
        places.resize(count);
        for (LayerPlace& place : places)
        {
            if (!place.position.ReadBE(stream) || !place.deformation.Read(stream))
                return false;
            const int hasBase = stream.GetByte();
            if (hasBase == 1)
            {
                place.base.reset(new PixMapARGB32(GPoint(1, 1)));
                if (!place.base->Read(stream))
                    return false;
            }
            else if (hasBase != 0)
            {
                return false;
            }
        }
    }
    catch (...)
    {
        return false;
    }
    if (!m_picture->RestorePixels(stream))
        return false;
    for (int i = 0; i < count; ++i)
    {
        BV::Layer* layer = m_picture->GetLayer(i);
        layer->SetPosition(places[i].position, false);
        // Ownership of the map leaves the record here; a layer backed up without one gets null.
        layer->SetUndeformedPixels(places[i].base.release());
        layer->SetDeformation(places[i].deformation);
    }
    return true;
}
