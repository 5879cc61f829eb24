// A pixel map: a rectangle of equally sized pixels stored row by row, top row first, without
// padding, in one block of the memory service that the map owns. The concrete maps allocate
// the storage in their constructors; this class holds what all pixel formats share.
#pragma once
#include "BasePixMap.h"
#include "GRect.h"

#include <cstdint>

class GProgressListener;
class GStream;
class MemChunk;
class MemSrv;

class PixMap : public BasePixMap
{
  public:
    // Size and format; the storage stays empty.
    PixMap(short format, const GPoint& size);
    // Size and format of the other map; the storage stays empty.
    PixMap(const PixMap& other);
    PixMap& operator=(const PixMap&) = delete;
    ~PixMap() override;

    int GetByteSize() const { return GetByteSizeFor(m_size); }
    // width * height * bits per pixel / 8, or -1 when the size is negative or too large for
    // one block of the memory service (computed in 64 bits, so it never wraps).
    int GetByteSizeFor(const GPoint& size) const;
    // The same for any bits per pixel: the exact byte count, or -1.
    static int ByteSizeFor(const GPoint& size, int bitsPerPixel);

    // Changes the size; the pixels are then undefined (callers fill or copy them). The current
    // size returns true and keeps the pixels. False, map unchanged, when no storage is had.
    virtual bool SetSize(const GPoint& newSize);

    // Width and height big-endian, format little-endian, then the storage as a 4-byte
    // little-endian byte count followed by the bytes.
    virtual bool Write(GStream& stream) const;
    // Reads the form of Write. A record whose format is not this map's, whose size is negative,
    // or whose byte count does not match its size is refused, and so is a short one: the map
    // then keeps its size and format (a same-size block read in place may be cleared).
    virtual bool Read(GStream& stream);

    // Anticlockwise by a quarter turn.
    virtual bool Rotate90() = 0;
    // Mirrors left to right.
    virtual bool FlipHorizontal() = 0;
    // Mirrors top to bottom.
    virtual bool FlipVertical() = 0;

    // FlipHorizontal, then FlipVertical; true.
    bool Rotate180();
    // Rotate180, then Rotate90: a quarter turn clockwise. What Rotate90 returns.
    bool Rotate270();

    // Resamples to the new size (mode 0 nearest, 1 linear, 2 cubic); the listener may be null.
    // False, map unchanged, when no storage is had or the resampling fails.
    bool ScaleTo(const GPoint& newSize, unsigned char mode, GProgressListener* listener);

    // The clipping rule of every rectangle copy between maps: the source rectangle is clipped
    // to the source, placed with its top-left corner at the destination and clipped to the
    // destination map. False when nothing remains; else the source's top-left pixel in *from
    // and the destination rectangle in *to (no coordinate overflows, whatever the input).
    static bool ClipCopy(const GPoint& sourceSize, const GRect& sourceRect, const GPoint& destSize,
                         const GPoint& destination, GPoint* from, GRect* to);

    // The storage, or null when none is held.
    MemChunk* GetStorage() const { return m_storage; }
    // The first byte of the storage, or null.
    unsigned char* GetData() const;

  protected:
    // The memory service that backs maps of this class (its class-wide service).
    virtual MemSrv* GetStorageSrv() const = 0;
    // Called after every change of size, for maps that keep views of their pixels.
    virtual void SizeChanged() {}

    // A new block for a map of the given size from GetStorageSrv(); null when the size cannot
    // be held or the service has no memory (or is not set).
    // zeroFill: the block reads as zero (the memory service clears only what it reuses).
    MemChunk* NewStorage(const GPoint& size, bool zeroFill = false) const;
    // Takes the block as the storage and the size as the map's, and deletes the old block.
    void ReplaceStorage(MemChunk* storage, const GPoint& size);

    MemChunk* m_storage = nullptr;
};
