/*
 * Keeps a map's size and its block of pixel bytes in step while the map is resized, streamed,
 * turned or scaled. The byte count is worked out from size and bits per pixel, and new blocks come
 * from the service that GetStorageSrv names. Operations that build a fresh block hand it to
 * ReplaceStorage, which frees the old one and then announces the size; SetSize and Read can also
 * reuse the block in place. Size changes here end in SizeChanged, called once block and size
 * agree.
 */
#include "PixMap.h"

#include "GStream.h"
#include "MemChunk.h"
#include "MemSrv.h"
#include "Resample.h"

#include <algorithm>
#include <climits>
#include <cstdint>

PixMap::PixMap(short format, const GPoint& size) : BasePixMap(format, size) {}

// No pixels are copied in this body; a derived class brings its own block, as PixChannel's copy
// constructor does.
PixMap::PixMap(const PixMap& other) : BasePixMap(other) {}

PixMap::~PixMap()
{
    delete m_storage;
}

// Yields -1 for a negative argument or a result above INT_MAX, so callers test for a negative
// value before allocating. A 3 x 5 map at 32 bits gives 480 bits, hence 60 bytes.
int PixMap::ByteSizeFor(const GPoint& size, int bitsPerPixel)
{
    if (size.x < 0 || size.y < 0 || bitsPerPixel < 0)
        return -1;
    // 128 bits: a damaged or hostile size must not wrap into a small block.
    const __int128 bytes = (__int128(size.x) * size.y * bitsPerPixel) >> 3;
    return bytes > INT_MAX ? -1 : static_cast<int>(bytes);
}

int PixMap::GetByteSizeFor(const GPoint& size) const
{
    return ByteSizeFor(size, GetBitsPerPixel());
}

// The destination is where the corner of the already clipped source lands, so a negative source
// left or top does not shift it. Source 10 x 10, rectangle (-2, 0, 6, 4), target 5 x 5 and
// destination (3, -1) give from (0, 1) and to (3, 0, 5, 3). On false both outputs stay unwritten.
bool PixMap::ClipCopy(const GPoint& sourceSize, const GRect& sourceRect, const GPoint& destSize,
                      const GPoint& destination, GPoint* from, GRect* to)
{
    // 64 bits: a rectangle near the int limits must not wrap into the maps.
    const int64_t sl = std::max<int64_t>(sourceRect.left, 0);
    const int64_t st = std::max<int64_t>(sourceRect.top, 0);
    const int64_t sr = std::min<int64_t>(sourceRect.right, sourceSize.x);
    const int64_t sb = std::min<int64_t>(sourceRect.bottom, sourceSize.y);
    if (sr <= sl || sb <= st)
        return false;
    const int64_t dl = std::max<int64_t>(destination.x, 0);
    const int64_t dt = std::max<int64_t>(destination.y, 0);
    const int64_t dr = std::min<int64_t>(int64_t(destination.x) + (sr - sl), destSize.x);
    const int64_t db = std::min<int64_t>(int64_t(destination.y) + (sb - st), destSize.y);
    if (dr <= dl || db <= dt)
        return false;
    *from = GPoint(static_cast<int>(sl + dl - destination.x), static_cast<int>(st + dt - destination.y));
    *to = GRect(static_cast<int>(dl), static_cast<int>(dt), static_cast<int>(dr), static_cast<int>(db));
    return true;
}

unsigned char* PixMap::GetData() const
{
    return m_storage ? m_storage->GetData() : nullptr;
}

// The caller owns the returned chunk until it passes it to ReplaceStorage or deletes it.
MemChunk* PixMap::NewStorage(const GPoint& size, bool zeroFill) const
{
    const int bytes = GetByteSizeFor(size);
    MemSrv* srv = GetStorageSrv();
    if (bytes < 0 || !srv)
        return nullptr;
    return srv->NewChunk(static_cast<uint32_t>(bytes), zeroFill);
}

// Takes ownership. The current block is deleted first, so the argument must never be that same
// block; PixChannel::Swap clears m_storage beforehand for this reason.
void PixMap::ReplaceStorage(MemChunk* storage, const GPoint& size)
{
    delete m_storage;
    m_storage = storage;
    m_size = size;
    SizeChanged();
}

bool PixMap::SetSize(const GPoint& newSize)
{
    if (newSize == m_size)
        return true;
    const int bytes = GetByteSizeFor(newSize);
    if (bytes < 0)
        return false;
    if (!m_storage)
    {
        MemChunk* storage = NewStorage(newSize);
        if (!storage)
            return false;
        ReplaceStorage(storage, newSize);
        return true;
    }
    // Only the byte count reaches the chunk: no rows are moved here to suit a new width, so
    // callers such as RestorePixels write the pixels afterwards.
    if (!m_storage->Resize(bytes))
        return false;
    m_size = newSize;
    SizeChanged();
    return true;
}

bool PixMap::Write(GStream& stream) const
{
    if (!m_size.WriteBE(stream))
        return false;
    const uint16_t format = static_cast<uint16_t>(m_format);
    // Low byte first whatever the machine's byte order, matching how Read joins the two.
    const unsigned char f[2] = {static_cast<unsigned char>(format), static_cast<unsigned char>(format >> 8)};
    if (stream.Write(f, 2) != 2)
        return false;
    if (m_storage)
        return m_storage->Write(stream);
    // A map without storage holds no pixels: an empty record, as MemChunk writes it.
    const unsigned char none[4] = {0, 0, 0, 0};
    return GetByteSize() == 0 && stream.Write(none, 4) == 4;
}

bool PixMap::Read(GStream& stream)
{
    GPoint size;
    if (!size.ReadBE(stream))
        return false;
    unsigned char f[2];
    if (stream.Read(f, 2) != 2)
        return false;
    const short format = static_cast<short>(f[0] | f[1] << 8);
    // Only a record of this map's own format and of a size a block can hold fits this map.
    const int bytes = GetByteSizeFor(size);
    if (format != m_format || bytes < 0)
        return false;

    // The byte count must be exactly what the size needs: a damaged backup must never give a map
    // whose storage is smaller (or larger) than its size says.
    const int position = stream.Tell();
    unsigned char c[4];
    if (stream.Read(c, 4) != 4)
        return false;
    // Widening to unsigned before the shift keeps a top byte of 128 or more out of the sign bit.
    const uint32_t count = uint32_t(c[0]) | uint32_t(c[1]) << 8 | uint32_t(c[2]) << 16 | uint32_t(c[3]) << 24;
    if (count != static_cast<uint32_t>(bytes))
        return false;

    if (bytes == 0)
    {
        // MemChunk refuses empty records; an empty map is a valid one.
        if (m_storage ? !m_storage->Resize(0) : !(m_storage = NewStorage(size)))
            return false;
    }
    else
    {
        // An empty chunk is enough to start with, as its Read brings in the bytes and the size is
        // checked after it.
        if (!m_storage)
            m_storage = NewStorage(GPoint(0, 0));
        // Goes back to the count, since the chunk's own Read expects it at the head of its record.
        if (!m_storage || !stream.Seek(position, GStream::SeekStart) || !m_storage->Read(stream) ||
            m_storage->GetSize() != bytes)
            return false;
    }
    m_size = size;
    SizeChanged();
    return true;
}

bool PixMap::Rotate180()
{
    FlipHorizontal();
    FlipVertical();
    return true;
}

bool PixMap::Rotate270()
{
    // A half turn followed by Rotate90's quarter turn makes three quarters in the same direction,
    // with width and height exchanged.
    Rotate180();
    return Rotate90();
}

bool PixMap::ScaleTo(const GPoint& newSize, unsigned char mode, GProgressListener* listener)
{
    const int bytesPerPixel = GetBitsPerPixel() >> 3;
    if (!m_storage || bytesPerPixel < 1)
        return false;
    MemChunk* storage = NewStorage(newSize);
    if (!storage)
        return false;
    // Resampling goes into a separate block, so the old pixels and size survive a failure.
    if (!ResampleImage(m_storage->GetData(), storage->GetData(), newSize.x, newSize.y, m_size.x, m_size.y,
                       bytesPerPixel, mode, listener))
    {
        // Not yet handed to ReplaceStorage, so it must be freed here.
        delete storage;
        return false;
    }
    ReplaceStorage(storage, newSize);
    return true;
}
